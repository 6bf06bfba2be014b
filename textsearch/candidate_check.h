// Whether a candidate start is a match: the pattern compared under its mode
// (search_plan.h), sixteen bytes at a time with SSE2, which both vector
// widths' scans call. The answer is where the first disagreement lies, which
// is also the measure of the work a rejected candidate cost and tells the
// filter which pattern byte tells this text's false starts apart.
#pragma once

#include <stdint.h>

#include "textsearch/byte_mapping.h"
#include "textsearch/search_plan.h"
#include "textsearch/vector_ops.h"

// Bits of the sixteen pattern bytes from i that the text at at + i matches.
inline uint32_t AgreeingBits16(const SearchPattern& p, const uint8_t* at, uint32_t i) {
  const v16::Bytes text = v16::Load(at + i);
  v16::Bytes caseBits, wanted;
  switch (p.mode) {
    case SearchMode::kExact:
      return v16::EqualMask(text, v16::Load(p.bytes + i));
    case SearchMode::kFolded:
      wanted = v16::Load(p.bytes + i);
      caseBits = v16::LetterCaseBits(wanted);
      wanted = v16::Or(wanted, caseBits);
      break;
    default:
      caseBits = v16::Load(p.caseBits + i);
      wanted = v16::Load(p.wanted + i);
  }
  return v16::EqualMask(v16::Or(text, caseBits), wanted);
}

// FirstDifference of a pattern of 16 bytes or more: out of line, so that
// the constants of its case bits stay out of the filter's registers (inlined,
// they held three of the eight, and the case-blind character search lost a
// sixth).
__attribute__((noinline)) inline uint32_t FirstDifferenceOfLong(const SearchPattern& p, const uint8_t* at) {
  const uint32_t m = p.m;
  for (uint32_t i = 0;; i += 16) {
    if (i > m - 16) i = m - 16;  // the last sixteen overlap the ones before
    const uint32_t differ = ~AgreeingBits16(p, at, i) & 0xFFFF;
    if (differ) return i + uint32_t(__builtin_ctz(differ));
    if (i == m - 16) return m;
  }
}

// Index of the first pattern byte that the text at at does not match, or m
// for a match; available bytes of text from at (at least m) may be read.
inline uint32_t FirstDifference(const SearchPattern& p, const uint8_t* at, uint32_t available) {
  const uint32_t m = p.m;
  if (m < 16) {
    if (available >= 16) {
      const v16::Bytes text = v16::Or(v16::Load(at), v16::LoadAligned(p.headCaseBits));
      const uint32_t differ = ~v16::EqualMask(text, v16::LoadAligned(p.head)) & p.headMask;
      return differ ? uint32_t(__builtin_ctz(differ)) : m;
    }
    uint32_t i = 0;
    while (i < m && uint8_t(at[i] | p.headCaseBits[i]) == p.head[i]) ++i;
    return i;
  }
  return FirstDifferenceOfLong(p, at);
}
