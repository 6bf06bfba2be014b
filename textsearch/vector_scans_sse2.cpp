// The vector scans for SSE2, which every processor that runs a supported
// Windows has.
#include <stddef.h>

#include "textsearch/candidate_check.h"
#include "textsearch/pair_learning.h"
#include "textsearch/sjis.h"
#include "textsearch/vector_ops.h"
#include "textsearch/vector_scans.h"
#include "textsearch/work_budget.h"

namespace sse2 {
using V = Sse2Ops;
#include "textsearch/vector_scans.inc"
}  // namespace sse2

const VectorScans kSse2Scans = sse2::kScans;
