// The byte mappings Two-Way is instantiated over, and the engine's one case
// policy: letter case is ASCII-only, 0x61-0x7A against 0x41-0x5A, by a fixed
// mapping with no locale. Every other byte, 0x80 and up included,
// is its own case.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

// 0x20 at the ASCII letters of v, else 0: moved so that 'a'-'z' (after
// ORing 0x20) land on the 26 smallest signed bytes.
inline __m128i LetterCaseBits16(__m128i v) {
  const __m128i moved = _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(char(0x80 - 'a')));
  return _mm_and_si128(_mm_cmplt_epi8(moved, _mm_set1_epi8(char(0x80 + 26))), _mm_set1_epi8(0x20));
}

// The exact mapping compiles to plain byte compares, so the exact scans pay
// nothing for sharing code with the case-blind ones.
struct ExactBytes {
  static uint8_t Compared(uint8_t b) { return b; }
  static __m128i Compared16(__m128i v) { return v; }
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

// Letters compare after upper-casing, or sixteen at a time after
// lower-casing, which tells the same bytes apart.
struct FoldedBytes {
  static uint8_t Compared(uint8_t b) { return kAsciiCase.upper[b]; }
  static __m128i Compared16(__m128i v) { return _mm_or_si128(v, LetterCaseBits16(v)); }
};

// A-Z, a-z.
inline bool IsAsciiLetter(uint8_t b) { return uint8_t((b | 0x20) - 'a') <= 'z' - 'a'; }
// a-z.
inline bool IsAsciiLower(uint8_t b) { return uint8_t(b - 'a') <= 'z' - 'a'; }
// ORing 0x20 maps exactly the two cases of a letter onto its lower case, and
// no other byte onto a lower-case letter: a letter compared as (b | 0x20)
// matches either case and nothing else.
inline uint8_t LetterCaseBit(uint8_t b) { return IsAsciiLetter(b) ? 0x20 : 0; }
