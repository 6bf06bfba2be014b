// Which vector instructions the search code uses: SSE2 always (every
// processor that runs a supported Windows has it), AVX2 where the processor
// has it (with POPCNT, which every such processor has) and the operating
// system saves the ymm registers on a switch. Code for AVX2 is compiled for
// it alone (vector_scans_avx2.cpp), so the rest of the library stays SSE2
// and runs anywhere.
#pragma once

enum class SimdLevel { kSse2, kAvx2 };

// What the processor and the system allow; decided on the first call and
// kept for the process.
SimdLevel ProcessorSimdLevel();

// The level the searches use: the processor's, held down by the cap. Read
// inline by every search; worked out on the first and after a new cap.
extern int g_activeSimdLevel;  // a SimdLevel, or -1 until worked out
SimdLevel WorkOutActiveSimdLevel();
inline SimdLevel ActiveSimdLevel() {
  return g_activeSimdLevel >= 0 ? SimdLevel(g_activeSimdLevel) : WorkOutActiveSimdLevel();
}

// Holds the searches to a lower level at run time, for tests and benchmarks;
// never reached from the host. The cap starts at the build's
// TEXTSEARCH_SIMD_CAP: AVX2, or SSE2 in the plugin variant textsearch_sse2.
void CapSimdLevel(SimdLevel cap);
