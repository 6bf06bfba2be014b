// Whether a candidate start is a match: the pattern compared under its mode
// (search_plan.h), sixteen bytes at a time with SSE2, which both vector
// widths' scans call. The answer is where the first disagreement lies, which
// is also the measure of the work a rejected candidate cost and tells the
// filter which pattern byte tells this text's false starts apart.
#pragma once

#include <emmintrin.h>
#include <stdint.h>

#include "textsearch/byte_mapping.h"
#include "textsearch/search_plan.h"

inline __m128i LoadUnaligned(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadAligned(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }

// Bits of the sixteen pattern bytes from i that the text at at + i matches.
inline uint32_t AgreeingBits16(const SearchPattern& p, const uint8_t* at, uint32_t i) {
  const __m128i text = LoadUnaligned(at + i);
  __m128i caseBits, wanted;
  switch (p.mode) {
    case SearchMode::kExact:
      return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(text, LoadUnaligned(p.bytes + i))));
    case SearchMode::kFolded:
      wanted = LoadUnaligned(p.bytes + i);
      caseBits = LetterCaseBits16(wanted);
      wanted = _mm_or_si128(wanted, caseBits);
      break;
    default:
      caseBits = LoadUnaligned(p.caseBits + i);
      wanted = LoadUnaligned(p.wanted + i);
  }
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(text, caseBits), wanted)));
}

// Index of the first pattern byte that the text at at does not match, or m
// for a match; available bytes of text from at (at least m) may be read.
inline uint32_t FirstDifference(const SearchPattern& p, const uint8_t* at, uint32_t available) {
  const uint32_t m = p.m;
  if (m < 16) {
    if (available >= 16) {
      const __m128i text = _mm_or_si128(LoadUnaligned(at), LoadAligned(p.headCaseBits));
      const uint32_t differ = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(text, LoadAligned(p.head)))) & p.headMask;
      return differ ? uint32_t(__builtin_ctz(differ)) : m;
    }
    uint32_t i = 0;
    while (i < m && uint8_t(at[i] | p.headCaseBits[i]) == p.head[i]) ++i;
    return i;
  }
  for (uint32_t i = 0;; i += 16) {
    if (i > m - 16) i = m - 16;  // the last sixteen overlap the ones before
    const uint32_t differ = ~AgreeingBits16(p, at, i) & 0xFFFF;
    if (differ) return i + uint32_t(__builtin_ctz(differ));
    if (i == m - 16) return m;
  }
}
