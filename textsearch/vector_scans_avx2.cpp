// The vector scans for AVX2, run only where the processor and the system
// have it (simd_level.h). Only the code after the pragma (GCC's, or clang's
// attribute for every function) is compiled for AVX2: the headers above it
// stay SSE2 code, whichever copy of an inline function the linker keeps.
#include <stddef.h>

#include "textsearch/candidate_check.h"
#include "textsearch/pair_learning.h"
#include "textsearch/sjis.h"
#include "textsearch/vector_ops.h"
#include "textsearch/vector_scans.h"
#include "textsearch/work_budget.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
namespace avx2 {
using V = Avx2Ops;
#include "textsearch/vector_scans.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

const VectorScans kAvx2Scans = avx2::kScans;
