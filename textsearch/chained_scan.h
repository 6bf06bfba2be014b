// How the machine runs the bad-character scan. The scan itself is one loop
// (ScanOneChain); on long ranges eight copies of it run side by side over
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
constexpr uint32_t kChains = 8;
constexpr uint32_t kBatchSteps = 4;
// Patterns this long skip far enough on one chain.
constexpr uint32_t kLongestPattern = 4096;
constexpr uint32_t kNone = UINT32_MAX;

// A part is long against the pattern, so that its chain makes many steps
// before the lockstep ends: a chain moves about m bytes a step at best.
inline uint32_t PartLength(uint32_t m) { return m <= 64 ? 32 * 1024 : 256 * m; }

// Each chain's position lives in a variable of its own (at0 ... at7) rather
// than an array, so that the compiler keeps them all in registers.
#define TEXTSEARCH_EACH_CHAIN(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)

// Eight chains over eight consecutive parts of partLength bytes from base,
// each part reaching m - 1 bytes into the next so that every occurrence that
// starts in it lies inside it. Gives the leftmost occurrence that starts in
// the block, or kNone. The caller guarantees base + 8 * partLength + m - 1 ≤ n.
template <typename Bytes>
uint32_t ScanBlock(const uint8_t* text, const uint8_t* pattern, uint32_t base, uint32_t m, uint32_t partLength) {
  const int32_t* const skip = g_skipTable;
  // atK is the text byte under the pattern's last byte on chain K. While every
  // chain is before its roomK, a batch of steps and the look after it stay
  // inside the chain's part.
#define DECLARE_CHAIN(k)                                                     \
  const uint8_t* at##k = text + base + k * partLength + m - 1;              \
  const uint8_t* const end##k = text + base + (k + 1) * partLength + m - 1; \
  const uint8_t* const room##k = end##k - kBatchSteps * m;
  TEXTSEARCH_EACH_CHAIN(DECLARE_CHAIN)
#undef DECLARE_CHAIN

  uint32_t found = kNone, foundChain = kChains;
#define INSIDE(k) &&at##k < room##k
  while (true TEXTSEARCH_EACH_CHAIN(INSIDE)) {
#undef INSIDE
    // A chain that meets a zero entry stays on it for the rest of the batch.
    for (uint32_t step = 0; step < kBatchSteps; ++step) {
#define STEP(k) at##k += skip[*at##k];
      TEXTSEARCH_EACH_CHAIN(STEP)
#undef STEP
    }
#define LOOK(k)                                                              \
  if (skip[*at##k] == 0) {                                                   \
    uint32_t q = uint32_t(at##k - text);                                     \
    const bool match = MatchOrShift<Bytes>(text, pattern, m, q);             \
    at##k = text + q;                                                        \
    if (match) {                                                             \
      found = q - (m - 1), foundChain = k;                                   \
      break;                                                                 \
    }                                                                        \
  }
    TEXTSEARCH_EACH_CHAIN(LOOK)
#undef LOOK
  }

  // The chains to the left of a hit, or all of them, finish on their own; the
  // leftmost part with an occurrence wins.
  const uint8_t* at[kChains] = {at0, at1, at2, at3, at4, at5, at6, at7};
  const uint8_t* end[kChains] = {end0, end1, end2, end3, end4, end5, end6, end7};
  for (uint32_t k = 0; k < foundChain; ++k) {
    const uint32_t stop = uint32_t(end[k] - text);
    const uint32_t hit = ScanOneChain<Bytes>(text, pattern, stop, m, uint32_t(at[k] - text));
    if (hit != stop) return hit;
  }
  return found;
}
#undef TEXTSEARCH_EACH_CHAIN
}  // namespace chained_scan

// The leftmost occurrence in [0, n), or n.
template <typename Bytes>
uint32_t ScanWithSkipTable(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  using namespace chained_scan;
  uint32_t base = 0;
  if (m <= kLongestPattern) {
    const uint32_t partLength = PartLength(m), blockLength = kChains * partLength;
    for (; n - base >= blockLength + m - 1; base += blockLength) {
      const uint32_t hit = ScanBlock<Bytes>(text, pattern, base, m, partLength);
      if (hit != kNone) return hit;
    }
  }
  return base + ScanOneChain<Bytes>(text + base, pattern, n - base, m, m - 1);
}
