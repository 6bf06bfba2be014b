// The bad-character scan: the engine every other search path of textsearch
// must agree with. One loop over the skip table (ScanOneChain), instantiated
// over a byte mapping so that the exact and the case-blind scan share it.
#pragma once

#include <stdint.h>

#include "textsearch/skip_table.h"

// Byte mappings the engine is instantiated over. The exact one compiles to
// plain byte compares, so the exact scanner pays nothing for sharing code.
struct ExactBytes {
  static constexpr bool kFolded = false;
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
  static constexpr bool kFolded = true;
  static uint8_t Compared(uint8_t b) { return kAsciiCase.upper[b]; }
  static void Enter(int32_t* table, uint8_t b, int32_t shift) {
    table[kAsciiCase.upper[b]] = shift;
    table[kAsciiCase.lower[b]] = shift;
  }
};

// text[q] equals the pattern's last byte (its entry is 0). True when the whole
// pattern ends there; otherwise q moves on by the bad-character rule. Adds the
// bytes compared to *compared, the measure of work that keeps the callers
// linear (side_by_side_chains.h).
// The end of a compare at q that matched k bytes from the pattern's end:
// true for the whole pattern; otherwise q moves on by the bad-character rule
// from the mismatching byte, and never back.
template <typename Bytes>
inline bool MatchedOrShifted(const uint8_t* text, uint32_t m, uint32_t k, uint32_t& q, uint32_t* compared) {
  *compared += k;
  if (k == m) return true;
  const uint32_t r = q - k;
  const uint32_t candidate = r + uint32_t(g_skipTable[Bytes::Compared(text[r])]);
  q = candidate > q ? candidate : q + 1;
  return false;
}

template <typename Bytes>
inline bool MatchOrShift(const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q, uint32_t* compared) {
  uint32_t k = 1;
  while (k < m && Bytes::Compared(pattern[m - 1 - k]) == Bytes::Compared(text[q - k])) ++k;
  return MatchedOrShifted<Bytes>(text, m, k, q, compared);
}

// The plain scan, resumed at q (the index under the pattern's last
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
    uint32_t compared = 0;
    if (MatchOrShift<Bytes>(text, pattern, m, q, &compared)) return q - (m - 1);
  }
}
