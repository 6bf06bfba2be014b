// Byte primitives of the search paths, in our own SSE2 code: the plugin's
// speed must not depend on whichever C runtime the host process carries.
// Every load stays inside the ranges given: tails are read by an overlapping
// load that ends at the range's last byte, or byte by byte.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

#include "textsearch/bad_char_scan.h"

// Index of the first byte equal to b in [text, text + n), or n. Takes the
// AVX2 code where the processor has it (simd_level.h).
uint32_t FindByte(const uint8_t* text, uint32_t n, uint8_t b);
// As FindByte for an ASCII letter, either case: the text's bytes get 0x20
// ORed in, which maps exactly the two cases of a letter onto its lower case.
uint32_t FindLetterEitherCase(const uint8_t* text, uint32_t n, uint8_t letter);

// Leftmost occurrence of pattern[0, m) in text[0, n), or n; 2 ≤ m. Starts
// whose first and last bytes agree, sixteen at a time, each verified whole:
// nothing to build, so it wins where a table would cost more than the scan,
// and up to n·m compares, so it is for short ranges only.
uint32_t FindInShortRange(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);

inline __m128i LoadUnaligned(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Upper-cases the ASCII letters of 16 bytes: 'a'..'z' lose 0x20.
inline __m128i UpperCase16(__m128i v) {
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'a')));
  const __m128i lower = _mm_cmplt_epi8(moved, _mm_set1_epi8(char(0x80 + 26)));
  return _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20)));
}

template <typename Bytes>
inline __m128i Compared16(__m128i v) {
  if constexpr (Bytes::kFolded) return UpperCase16(v);
  return v;
}

// Whether a[0, m) equals b[0, m) under the mapping: sixteen bytes at a time,
// the last sixteen overlapping, shorter ones byte by byte.
template <typename Bytes>
inline bool EqualUnder(const uint8_t* a, const uint8_t* b, uint32_t m) {
  if (m < 16) {
    for (uint32_t i = 0; i < m; ++i)
      if (Bytes::Compared(a[i]) != Bytes::Compared(b[i])) return false;
    return true;
  }
  for (uint32_t i = 0;; i += 16) {
    if (i > m - 16) i = m - 16;
    const __m128i x = Compared16<Bytes>(LoadUnaligned(a + i)), y = Compared16<Bytes>(LoadUnaligned(b + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return false;
    if (i == m - 16) return true;
  }
}

inline void CopyBytes(uint8_t* to, const uint8_t* from, uint32_t m) {
  uint32_t i = 0;
  for (; i + 16 <= m; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), LoadUnaligned(from + i));
  for (; i < m; ++i) to[i] = from[i];
}
