// How the machine runs the bad-character scan. The scan itself is one loop
// (ScanOneChain); on long ranges several copies of it run side by side over
// consecutive parts, because a single chain is bound by the latency of its
// load-load-add step, not by the work in it. Every result is the one the
// single loop gives over the whole range: the leftmost occurrence.
#pragma once

#include <stdint.h>

#include "textsearch/skip_table.h"

// Byte mappings the engine is instantiated over. The exact one compiles to
// plain byte compares, so the exact scanner pays nothing for sharing code.
struct ExactBytes {
  static uint8_t Compared(uint8_t b) { return b; }
  static void Enter(int32_t* table, uint8_t b, int32_t shift) { table[b] = shift; }
};

struct AsciiCaseMaps {
  uint8_t upper[256];
  uint8_t lower[256];
  constexpr AsciiCaseMaps() : upper(), lower() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      lower[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    }
  }
};
inline constexpr AsciiCaseMaps kAsciiCase;

// Letters compare after upper-casing; both cases of a letter get its entry, so
// the fast skip can look the raw text byte up.
struct FoldedBytes {
  static uint8_t Compared(uint8_t b) { return kAsciiCase.upper[b]; }
  static void Enter(int32_t* table, uint8_t b, int32_t shift) {
    table[kAsciiCase.upper[b]] = shift;
    table[kAsciiCase.lower[b]] = shift;
  }
};

// text[q] equals the pattern's last byte (its entry is 0). True when the whole
// pattern ends there; otherwise q moves on by the bad-character rule.
template <typename Bytes>
inline bool MatchOrShift(const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q) {
  uint32_t k = 1;
  while (k < m && Bytes::Compared(pattern[m - 1 - k]) == Bytes::Compared(text[q - k])) ++k;
  if (k == m) return true;
  const uint32_t r = q - k;
  const uint32_t candidate = r + uint32_t(g_skipTable[Bytes::Compared(text[r])]);
  q = candidate > q ? candidate : q + 1;
  return false;
}

// The scan as specified, resumed at q (the index under the pattern's last
// byte, at least m - 1): the start of the leftmost occurrence ending before
// n, or n. q < n ≤ 2^31 - 1 and every shift is at most m, so q never wraps.
template <typename Bytes>
uint32_t ScanOneChain(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, uint32_t q) {
  const int32_t* const skip = g_skipTable;
  for (;;) {
    while (q < n) {
      const int32_t shift = skip[text[q]];
      if (shift == 0) break;
      q += uint32_t(shift);
    }
    if (q >= n) return n;
    if (MatchOrShift<Bytes>(text, pattern, m, q)) return q - (m - 1);
  }
}

namespace chained_scan {
constexpr uint32_t kChains = 4;
constexpr uint32_t kPartLength = 16 * 1024;
constexpr uint32_t kBlockLength = kChains * kPartLength;
constexpr uint32_t kBatchSteps = 4;
// Patterns this long skip far enough on one chain.
constexpr uint32_t kLongestPattern = kPartLength / 8;
constexpr uint32_t kNone = UINT32_MAX;

// Four chains over four consecutive parts of [base, base + kBlockLength),
// each part reaching m - 1 bytes into the next so that every occurrence that
// starts in it lies inside it. Gives the leftmost occurrence that starts in
// the block, or kNone. The caller guarantees base + kBlockLength + m - 1 ≤ n.
template <typename Bytes>
uint32_t ScanBlock(const uint8_t* text, const uint8_t* pattern, uint32_t base, uint32_t m) {
  const int32_t* const skip = g_skipTable;
  uint32_t q[kChains], end[kChains];
  for (uint32_t k = 0; k < kChains; ++k) {
    q[k] = base + k * kPartLength + m - 1;
    end[k] = base + (k + 1) * kPartLength + m - 1;
  }
  // While every chain is this far from its end, a batch of steps and the look
  // after it stay inside its part.
  const uint32_t reach = kBatchSteps * m;
  uint32_t q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  uint32_t found = kNone, foundChain = kChains;
  while (q0 < end[0] - reach && q1 < end[1] - reach && q2 < end[2] - reach && q3 < end[3] - reach) {
    // A chain that meets a zero entry stays on it for the rest of the batch.
    for (uint32_t step = 0; step < kBatchSteps; ++step) {
      q0 += uint32_t(skip[text[q0]]);
      q1 += uint32_t(skip[text[q1]]);
      q2 += uint32_t(skip[text[q2]]);
      q3 += uint32_t(skip[text[q3]]);
    }
    if (skip[text[q0]] == 0 && MatchOrShift<Bytes>(text, pattern, m, q0)) return q0 - (m - 1);
    if (skip[text[q1]] == 0 && MatchOrShift<Bytes>(text, pattern, m, q1)) {
      found = q1 - (m - 1), foundChain = 1;
      break;
    }
    if (skip[text[q2]] == 0 && MatchOrShift<Bytes>(text, pattern, m, q2)) {
      found = q2 - (m - 1), foundChain = 2;
      break;
    }
    if (skip[text[q3]] == 0 && MatchOrShift<Bytes>(text, pattern, m, q3)) {
      found = q3 - (m - 1), foundChain = 3;
      break;
    }
  }
  // The chains to the left of a hit, or all of them, finish on their own; the
  // leftmost part with an occurrence wins.
  q[0] = q0, q[1] = q1, q[2] = q2, q[3] = q3;
  for (uint32_t k = 0; k < foundChain; ++k) {
    const uint32_t hit = ScanOneChain<Bytes>(text, pattern, end[k], m, q[k]);
    if (hit != end[k]) return hit;
  }
  return found;
}
}  // namespace chained_scan

// The leftmost occurrence in [0, n), or n.
template <typename Bytes>
uint32_t ScanWithSkipTable(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  using namespace chained_scan;
  uint32_t base = 0;
  if (m <= kLongestPattern) {
    for (; n - base >= kBlockLength + m - 1; base += kBlockLength) {
      const uint32_t hit = ScanBlock<Bytes>(text, pattern, base, m);
      if (hit != kNone) return hit;
    }
  }
  return base + ScanOneChain<Bytes>(text + base, pattern, n - base, m, m - 1);
}
