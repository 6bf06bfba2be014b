/*
 * Finds the first position of a byte, a letter in either case, or a short pattern, by turning
 * sixteen or 32 byte compares at a time into a bit mask whose lowest set bit is the leftmost hit.
 * The two byte searches pick AVX2 or SSE2 code on each call and share templates that differ only
 * in ORing 0x20 into both sides. The pattern search filters starts by their first and last bytes,
 * then compares the survivors whole. A miss gives n, and no state is kept between calls.
 */
#include "textsearch/byte_ops.h"

#include <immintrin.h>
#include <stdint.h>

#include "textsearch/simd_level.h"

namespace {

// x must not be 0, for which the builtin's result is undefined; callers test the mask first.
inline uint32_t LowestBit(uint32_t x) { return uint32_t(__builtin_ctz(x)); }

inline uint32_t Matches16(const uint8_t* p, __m128i b, __m128i caseBit) {
  const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), caseBit);
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, b)));
}

__attribute__((target("avx2"))) inline uint32_t Matches32(const uint8_t* p, __m256i b, __m256i caseBit) {
  const __m256i v = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), caseBit);
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, b)));
}

// The address must be 32-byte aligned, or the load faults. The result stays a vector so that four
// of them can be ORed and tested with a single movemask.
template <bool kCaseBlind>
__attribute__((target("avx2"))) inline __m256i AlignedMatches32(const __m256i* at, __m256i needle, __m256i caseBit) {
  const __m256i v = _mm256_load_si256(at);
  return _mm256_cmpeq_epi8(kCaseBlind ? _mm256_or_si256(v, caseBit) : v, needle);
}

// n ≥ 32. The first 32 bytes unaligned, then aligned rounds of 128 bytes and
// of 32, then the last 32 bytes again, overlapping, for the tail.
template <bool kCaseBlind>
__attribute__((target("avx2"))) uint32_t FindByteAvx2(const uint8_t* text, uint32_t n, uint8_t b) {
  const __m256i caseBit = _mm256_set1_epi8(kCaseBlind ? 0x20 : 0);
  const __m256i needle = _mm256_set1_epi8(char(kCaseBlind ? b | 0x20 : b));
  if (const uint32_t hits = Matches32(text, needle, caseBit)) return LowestBit(hits);
  // Moves to the next 32-byte boundary, 1 to 32 bytes on and all of them already checked. As n is
  // at least 32, n - i can't wrap below.
  uint32_t i = 32 - uint32_t(reinterpret_cast<uintptr_t>(text) & 31);
  for (; n - i >= 128; i += 128) {
    const __m256i* p = reinterpret_cast<const __m256i*>(text + i);
    const __m256i a = AlignedMatches32<kCaseBlind>(p, needle, caseBit);
    const __m256i c = AlignedMatches32<kCaseBlind>(p + 1, needle, caseBit);
    const __m256i d = AlignedMatches32<kCaseBlind>(p + 2, needle, caseBit);
    const __m256i e = AlignedMatches32<kCaseBlind>(p + 3, needle, caseBit);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, c), _mm256_or_si256(d, e))) == 0) continue;
    // Needs no bound: the combined test proved a hit in these 128 bytes, and going upwards finds
    // the leftmost.
    for (uint32_t k = 0;; k += 32)
      if (const uint32_t hits = Matches32(text + i + k, needle, caseBit)) return i + k + LowestBit(hits);
  }
  for (; n - i >= 32; i += 32)
    if (const uint32_t hits = Matches32(text + i, needle, caseBit)) return i + LowestBit(hits);
  if (i < n) {
    // Here i - last is 1 to 31, and the shift drops bytes already searched. With n = 70 and i =
    // 64, last is 38, so the shift by 26 makes bit 0 stand for index 64.
    const uint32_t last = n - 32;
    if (const uint32_t hits = Matches32(text + last, needle, caseBit) >> (i - last)) return i + LowestBit(hits);
  }
  return n;
}

template <bool kCaseBlind>
uint32_t FindByteSse2(const uint8_t* text, uint32_t n, uint8_t b) {
  const uint8_t caseBits = kCaseBlind ? 0x20 : 0;
  // Too short for one 16-byte load, so it goes byte by byte; n = 0 returns 0, which is n.
  if (n < 16) {
    uint32_t i = 0;
    while (i < n && uint8_t(text[i] | caseBits) != uint8_t(b | caseBits)) ++i;
    return i;
  }
  const __m128i caseBit = _mm_set1_epi8(char(caseBits));
  const __m128i needle = _mm_set1_epi8(char(b | caseBits));
  if (const uint32_t hits = Matches16(text, needle, caseBit)) return LowestBit(hits);
  uint32_t i = 16 - uint32_t(reinterpret_cast<uintptr_t>(text) & 15);
  for (; n - i >= 64; i += 64) {
    const __m128i* p = reinterpret_cast<const __m128i*>(text + i);
    auto match = [&](const __m128i* at) {
      const __m128i v = _mm_load_si128(at);
      return _mm_cmpeq_epi8(kCaseBlind ? _mm_or_si128(v, caseBit) : v, needle);
    };
    const __m128i a = match(p), c = match(p + 1), d = match(p + 2), e = match(p + 3);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, c), _mm_or_si128(d, e))) == 0) continue;
    for (uint32_t k = 0;; k += 16)
      if (const uint32_t hits = Matches16(text + i + k, needle, caseBit)) return i + k + LowestBit(hits);
  }
  for (; n - i >= 16; i += 16)
    if (const uint32_t hits = Matches16(text + i, needle, caseBit)) return i + LowestBit(hits);
  if (i < n) {
    const uint32_t last = n - 16;
    if (const uint32_t hits = Matches16(text + last, needle, caseBit) >> (i - last)) return i + LowestBit(hits);
  }
  return n;
}

// The first start of mask (bit i: start at + i) where the whole pattern is.
inline uint32_t FirstWhole(const uint8_t* text, uint32_t at, uint32_t mask, const uint8_t* pattern, uint32_t m) {
  // Clearing the lowest set bit each round tries the starts in ascending order, so the first whole
  // match is the leftmost.
  for (; mask; mask &= mask - 1) {
    const uint32_t start = at + LowestBit(mask);
    if (EqualUnder<ExactBytes>(text + start, pattern, m)) return start;
  }
  return UINT32_MAX;
}

// Reads up to at + m + 14, so the caller must keep at + 16 within the number of starts.
inline uint32_t EndsAgree16(const uint8_t* at, __m128i first, __m128i last, uint32_t m) {
  const __m128i a = _mm_cmpeq_epi8(LoadUnaligned(at), first), b = _mm_cmpeq_epi8(LoadUnaligned(at + m - 1), last);
  return uint32_t(_mm_movemask_epi8(_mm_and_si128(a, b)));
}

}  // namespace

uint32_t FindInShortRange(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  if (m > n) return n;
  const uint32_t starts = n - m + 1;
  if (starts < 16) {
    for (uint32_t p = 0; p < starts; ++p)
      if (text[p] == pattern[0] && text[p + m - 1] == pattern[m - 1] && EqualUnder<ExactBytes>(text + p, pattern, m))
        return p;
    return n;
  }
  const __m128i first = _mm_set1_epi8(char(pattern[0])), last = _mm_set1_epi8(char(pattern[m - 1]));
  // Blocks of sixteen starts; the last one overlaps the one before it.
  for (uint32_t p = 0;; p += 16) {
    const uint32_t at = p + 16 <= starts ? p : starts - 16;
    // The shift pair clears starts the previous block tried. With 20 starts, the second block has
    // p = 16 and at = 4, so its low 12 bits go.
    const uint32_t hit = FirstWhole(text, at, EndsAgree16(text + at, first, last, m) >> (p - at) << (p - at), pattern, m);
    if (hit != UINT32_MAX) return hit;
    if (p + 16 >= starts) return n;
  }
}

uint32_t FindByte(const uint8_t* text, uint32_t n, uint8_t b) {
  // The length test guards the AVX2 code's first load, which reads 32 bytes unconditionally.
  if (n >= 32 && ActiveSimdLevel() == SimdLevel::kAvx2) return FindByteAvx2<false>(text, n, b);
  return FindByteSse2<false>(text, n, b);
}

// letter must be an ASCII letter: for '@' (0x40) the OR would also accept 0x60.
uint32_t FindLetterEitherCase(const uint8_t* text, uint32_t n, uint8_t letter) {
  if (n >= 32 && ActiveSimdLevel() == SimdLevel::kAvx2) return FindByteAvx2<true>(text, n, letter);
  return FindByteSse2<true>(text, n, letter);
}
