// Which vector instructions the search code uses: SSE2 always (every
// processor that runs a supported Windows has it), AVX2 where the processor
// has it (with POPCNT, which every such processor has) and the operating
// system saves the ymm registers on a switch.
// Code for AVX2 lives in functions compiled with target("avx2"), so the rest
// of the library stays SSE2 and runs anywhere.
#pragma once

enum class SimdLevel { kSse2, kAvx2 };

// Decided on the first call and kept for the process.
SimdLevel ActiveSimdLevel();

// For tests and benchmarks, never reached from the host: true makes every
// later search take the SSE2 code even where AVX2 is there.
void ForceBaselineSimd(bool force);
