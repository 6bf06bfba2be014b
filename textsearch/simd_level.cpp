#include "textsearch/simd_level.h"

#include <cpuid.h>
#include <stdint.h>

namespace {

bool ProcessorAndSystemHaveAvx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const unsigned kPopcnt = 1u << 23, kOsxsave = 1u << 27, kAvx = 1u << 28;
  if ((c & (kPopcnt | kOsxsave | kAvx)) != (kPopcnt | kOsxsave | kAvx)) return false;
  // XGETBV (spelt as bytes: the instruction needs no compiler option then):
  // the system must save both the xmm and the upper ymm halves.
  uint32_t low, high;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & (1u << 5)) != 0;
}

#ifndef TEXTSEARCH_SIMD_CAP
#define TEXTSEARCH_SIMD_CAP kAvx2
#endif

// Process-wide, like the match mode: written once, on the first search (and
// by a new cap), and the same for every search after it.
int g_detected = -1;  // -1 until the first search asks
SimdLevel g_cap = SimdLevel::TEXTSEARCH_SIMD_CAP;

}  // namespace

SimdLevel ProcessorSimdLevel() {
  if (g_detected < 0) g_detected = ProcessorAndSystemHaveAvx2() ? 1 : 0;
  return g_detected ? SimdLevel::kAvx2 : SimdLevel::kSse2;
}

int g_activeSimdLevel = -1;

SimdLevel WorkOutActiveSimdLevel() {
  const SimdLevel processor = ProcessorSimdLevel();
  const SimdLevel active = processor < g_cap ? processor : g_cap;
  g_activeSimdLevel = int(active);
  return active;
}

void CapSimdLevel(SimdLevel cap) {
  g_cap = cap;
  g_activeSimdLevel = -1;
}
