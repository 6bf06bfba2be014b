#include "textsearch/pair_filter.h"

#include <immintrin.h>

#include "textsearch/bad_char_scan.h"
#include "textsearch/byte_ops.h"
#include "textsearch/byte_rank.h"
#include "textsearch/simd_level.h"
#include "textsearch/sjis.h"
#include "textsearch/two_way.h"

namespace {

constexpr uint32_t kWorkPerByte = 4;

// Weight of a pattern byte: both cases count for a letter of a case-blind search.
template <typename Bytes>
uint32_t Weight(uint8_t b) {
  if (!Bytes::kFolded) return kByteFrequency[b];
  return kByteFrequency[kAsciiCase.upper[b]] + (kAsciiCase.upper[b] != kAsciiCase.lower[b] ? kByteFrequency[kAsciiCase.lower[b]] : 0);
}

// Bytes of pattern and text that agree, from the start, in whole chunks of
// sixteen (m when all do): the measure of a verification's work.
template <typename Bytes>
inline uint32_t AgreeingPrefix(const uint8_t* text, const uint8_t* pattern, uint32_t m) {
  if (m < 16) return EqualUnder<Bytes>(text, pattern, m) ? m : 0;
  for (uint32_t i = 0;; i += 16) {
    if (i > m - 16) i = m - 16;
    const __m128i x = Compared16<Bytes>(LoadUnaligned(text + i)), y = Compared16<Bytes>(LoadUnaligned(pattern + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) != 0xFFFF) return i;
    if (i == m - 16) return m;
  }
}

// What a filter run shares between its blocks: the verification of the
// candidates a block's mask names, and the account of work done.
struct Candidates {
  const uint8_t* text;
  const uint8_t* pattern;
  uint32_t m;
  uint32_t work;  // bytes verified, plus sixteen a candidate
  uint32_t n;
  // A pattern shorter than sixteen bytes, padded: compared as (text | caseBits)
  // == head over headMask, which is exactly the comparison under Bytes.
  __m128i head, caseBits;
  uint32_t headMask;
};

template <typename Bytes>
Candidates MakeCandidates(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  Candidates c{text, pattern, m, 0, n, _mm_setzero_si128(), _mm_setzero_si128(), 0};
  if (m >= 16) return c;
  alignas(16) uint8_t head[16] = {}, caseBits[16] = {};
  for (uint32_t i = 0; i < m; ++i) {
    caseBits[i] = uint8_t(Bytes::kFolded && IsAsciiLetter(pattern[i]) ? 0x20 : 0);
    head[i] = uint8_t(pattern[i] | caseBits[i]);
  }
  c.head = _mm_load_si128(reinterpret_cast<const __m128i*>(head));
  c.caseBits = _mm_load_si128(reinterpret_cast<const __m128i*>(caseBits));
  c.headMask = (1u << m) - 1;
  return c;
}

// Bytes of the pattern that agree at start, as AgreeingPrefix: one compare for
// a short pattern with sixteen bytes of text to read.
template <typename Bytes>
inline uint32_t AgreeingAt(const Candidates& c, uint32_t start) {
  if (c.m >= 16 || c.n - start < 16) return AgreeingPrefix<Bytes>(c.text + start, c.pattern, c.m);
  const __m128i v = _mm_or_si128(LoadUnaligned(c.text + start), c.caseBits);
  return (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c.head))) & c.headMask) == c.headMask ? c.m : 0;
}

// The first candidate of mask (bit i: start at + i) that is an occurrence, or kNone.
template <typename Bytes>
inline uint32_t VerifyMask(Candidates& c, uint32_t at, uint32_t mask) {
  for (; mask; mask &= mask - 1) {
    const uint32_t start = at + uint32_t(__builtin_ctz(mask));
    const uint32_t agreed = AgreeingAt<Bytes>(c, start);
    if (agreed == c.m) return start;
    c.work += agreed + 16;
  }
  return UINT32_MAX;
}

inline bool OverBudget(const Candidates& c, uint32_t advanced) {
  return uint64_t(c.work) > uint64_t(kWorkPerByte) * advanced + 4 * uint64_t(c.m) + 1024;
}

inline bool PairAt(const uint8_t* text, uint32_t p, const RarePair& pair) {
  return uint8_t(text[p + pair.first] | pair.firstCaseBit) == pair.firstByte &&
         uint8_t(text[p + pair.second] | pair.secondCaseBit) == pair.secondByte;
}

// The starts [from, n - m] one at a time: fewer than a block's worth.
template <typename Bytes>
uint32_t FindSlowly(Candidates& c, uint32_t from, uint32_t n, const RarePair& pair) {
  for (uint32_t p = from; p + c.m <= n; ++p)
    if (PairAt(c.text, p, pair) && EqualUnder<Bytes>(c.text + p, c.pattern, c.m)) return p;
  return n;
}

inline uint32_t PairMask16(const uint8_t* at, __m128i b1, __m128i c1, __m128i b2, __m128i c2, uint32_t first,
                           uint32_t second) {
  const __m128i e1 = _mm_cmpeq_epi8(_mm_or_si128(LoadUnaligned(at + first), c1), b1);
  const __m128i e2 = _mm_cmpeq_epi8(_mm_or_si128(LoadUnaligned(at + second), c2), b2);
  return uint32_t(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
}

// The starts of the 16 at at whose byte at the pair's third offset agrees.
inline uint32_t ThirdMask16(const uint8_t* at, const RarePair& pair) {
  const __m128i v = _mm_or_si128(LoadUnaligned(at + pair.third), _mm_set1_epi8(char(pair.thirdCaseBit)));
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(pair.thirdByte)))));
}

// n - m + 1 ≥ 16 starts. Blocks of sixteen starts; the last block overlaps
// the one before it and reads up to the range's last byte.
template <typename Bytes>
uint32_t FindWithPairSse2(Candidates& c, uint32_t n, const RarePair& pair) {
  const __m128i b1 = _mm_set1_epi8(char(pair.firstByte)), c1 = _mm_set1_epi8(char(pair.firstCaseBit));
  const __m128i b2 = _mm_set1_epi8(char(pair.secondByte)), c2 = _mm_set1_epi8(char(pair.secondCaseBit));
  const uint32_t last = n - c.m - 15;
  uint32_t p = 0;
  for (;; p += 16) {
    if (p > last) {
      if (p == last + 16) return n;
      const uint32_t mask = PairMask16(c.text + last, b1, c1, b2, c2, pair.first, pair.second) >> (p - last) << (p - last);
      const uint32_t hit = VerifyMask<Bytes>(c, last, mask);
      return hit != UINT32_MAX ? hit : n;
    }
    uint32_t mask = PairMask16(c.text + p, b1, c1, b2, c2, pair.first, pair.second);
    if (mask == 0) continue;
    mask &= ThirdMask16(c.text + p, pair);
    const uint32_t hit = VerifyMask<Bytes>(c, p, mask);
    if (hit != UINT32_MAX) return hit;
    if (OverBudget(c, p)) return p + TwoWayFind<Bytes>(c.text + p, n - p, c.pattern, c.m, TakeAny);
  }
}

__attribute__((target("avx2"))) inline uint32_t PairMask32(const uint8_t* at, __m256i b1, __m256i c1, __m256i b2,
                                                           __m256i c2, uint32_t first, uint32_t second) {
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + first));
  const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + second));
  const __m256i e1 = _mm256_cmpeq_epi8(_mm256_or_si256(v1, c1), b1);
  const __m256i e2 = _mm256_cmpeq_epi8(_mm256_or_si256(v2, c2), b2);
  return uint32_t(_mm256_movemask_epi8(_mm256_and_si256(e1, e2)));
}

__attribute__((target("avx2"))) inline uint32_t ThirdMask32(const uint8_t* at, const RarePair& pair) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + pair.third));
  const __m256i e = _mm256_cmpeq_epi8(_mm256_or_si256(v, _mm256_set1_epi8(char(pair.thirdCaseBit))),
                                      _mm256_set1_epi8(char(pair.thirdByte)));
  return uint32_t(_mm256_movemask_epi8(e));
}

// As FindWithPairSse2 with blocks of 32 starts; n - m + 1 ≥ 32.
template <typename Bytes>
__attribute__((target("avx2"))) uint32_t FindWithPairAvx2(Candidates& c, uint32_t n, const RarePair& pair) {
  const __m256i b1 = _mm256_set1_epi8(char(pair.firstByte)), c1 = _mm256_set1_epi8(char(pair.firstCaseBit));
  const __m256i b2 = _mm256_set1_epi8(char(pair.secondByte)), c2 = _mm256_set1_epi8(char(pair.secondCaseBit));
  const uint32_t last = n - c.m - 31;
  uint32_t p = 0;
  for (;; p += 32) {
    if (p > last) {
      if (p == last + 32) return n;
      const uint32_t shift = p - last;
      const uint32_t mask = PairMask32(c.text + last, b1, c1, b2, c2, pair.first, pair.second) >> shift << shift;
      const uint32_t hit = VerifyMask<Bytes>(c, last, mask);
      return hit != UINT32_MAX ? hit : n;
    }
    uint32_t mask = PairMask32(c.text + p, b1, c1, b2, c2, pair.first, pair.second);
    if (mask == 0) continue;
    mask &= ThirdMask32(c.text + p, pair);
    const uint32_t hit = VerifyMask<Bytes>(c, p, mask);
    if (hit != UINT32_MAX) return hit;
    if (OverBudget(c, p)) return p + TwoWayFind<Bytes>(c.text + p, n - p, c.pattern, c.m, TakeAny);
  }
}

}  // namespace

template <typename Bytes>
RarePair ChooseRarePair(const uint8_t* pattern, uint32_t m) {
  uint32_t first = 0;
  for (uint32_t i = 1; i < m; ++i)
    if (Weight<Bytes>(pattern[i]) < Weight<Bytes>(pattern[first])) first = i;
  // The second: the rarest byte of another value; failing that, the offset
  // farthest from the first.
  const uint8_t firstValue = Bytes::Compared(pattern[first]);
  uint32_t second = first == m - 1 ? 0 : m - 1;
  uint32_t secondWeight = UINT32_MAX;
  for (uint32_t i = 0; i < m; ++i) {
    if (Bytes::Compared(pattern[i]) == firstValue) continue;
    const uint32_t weight = Weight<Bytes>(pattern[i]);
    if (weight < secondWeight) second = i, secondWeight = weight;
  }
  uint32_t third = second, thirdWeight = UINT32_MAX;
  for (uint32_t i = 0; i < m; ++i) {
    if (i == first || i == second) continue;
    const uint32_t weight = Weight<Bytes>(pattern[i]);
    if (weight < thirdWeight) third = i, thirdWeight = weight;
  }
  auto caseBit = [](uint8_t b) { return uint8_t(Bytes::kFolded && IsAsciiLetter(b) ? 0x20 : 0); };
  RarePair pair;
  pair.first = first;
  pair.second = second;
  pair.third = third;
  pair.firstCaseBit = caseBit(pattern[first]);
  pair.secondCaseBit = caseBit(pattern[second]);
  pair.thirdCaseBit = caseBit(pattern[third]);
  pair.firstByte = uint8_t(pattern[first] | pair.firstCaseBit);
  pair.secondByte = uint8_t(pattern[second] | pair.secondCaseBit);
  pair.thirdByte = uint8_t(pattern[third] | pair.thirdCaseBit);
  return pair;
}

template <typename Bytes>
uint32_t FindWithPair(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, const RarePair& pair) {
  if (m > n) return n;
  Candidates c = MakeCandidates<Bytes>(text, n, pattern, m);
  const uint32_t starts = n - m + 1;
  if (starts >= 32 && ActiveSimdLevel() == SimdLevel::kAvx2) return FindWithPairAvx2<Bytes>(c, n, pair);
  if (starts >= 16) return FindWithPairSse2<Bytes>(c, n, pair);
  return FindSlowly<Bytes>(c, 0, n, pair);
}

template RarePair ChooseRarePair<ExactBytes>(const uint8_t*, uint32_t);
template RarePair ChooseRarePair<FoldedBytes>(const uint8_t*, uint32_t);
template uint32_t FindWithPair<ExactBytes>(const uint8_t*, uint32_t, const uint8_t*, uint32_t, const RarePair&);
template uint32_t FindWithPair<FoldedBytes>(const uint8_t*, uint32_t, const uint8_t*, uint32_t, const RarePair&);
