#include "textsearch/byte_ops.h"

#include <immintrin.h>
#include <stdint.h>

#include "textsearch/simd_level.h"

namespace {

inline uint32_t LowestBit(uint32_t x) { return uint32_t(__builtin_ctz(x)); }

inline uint32_t Matches16(const uint8_t* p, __m128i b) {
  return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), b)));
}

__attribute__((target("avx2"))) inline uint32_t Matches32(const uint8_t* p, __m256i b) {
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), b)));
}

// n ≥ 32. The first 32 bytes unaligned, then aligned rounds of 128 bytes and
// of 32, then the last 32 bytes again, overlapping, for the tail.
__attribute__((target("avx2"))) uint32_t FindByteAvx2(const uint8_t* text, uint32_t n, uint8_t b) {
  const __m256i needle = _mm256_set1_epi8(char(b));
  if (const uint32_t hits = Matches32(text, needle)) return LowestBit(hits);
  uint32_t i = 32 - uint32_t(reinterpret_cast<uintptr_t>(text) & 31);
  for (; n - i >= 128; i += 128) {
    const __m256i* p = reinterpret_cast<const __m256i*>(text + i);
    const __m256i a = _mm256_cmpeq_epi8(_mm256_load_si256(p), needle);
    const __m256i c = _mm256_cmpeq_epi8(_mm256_load_si256(p + 1), needle);
    const __m256i d = _mm256_cmpeq_epi8(_mm256_load_si256(p + 2), needle);
    const __m256i e = _mm256_cmpeq_epi8(_mm256_load_si256(p + 3), needle);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, c), _mm256_or_si256(d, e))) == 0) continue;
    for (uint32_t k = 0;; k += 32)
      if (const uint32_t hits = Matches32(text + i + k, needle)) return i + k + LowestBit(hits);
  }
  for (; n - i >= 32; i += 32)
    if (const uint32_t hits = Matches32(text + i, needle)) return i + LowestBit(hits);
  if (i < n) {
    const uint32_t last = n - 32;
    if (const uint32_t hits = Matches32(text + last, needle) >> (i - last)) return i + LowestBit(hits);
  }
  return n;
}

}  // namespace

uint32_t FindByteSse2(const uint8_t* text, uint32_t n, uint8_t b) {
  if (n < 16) {
    uint32_t i = 0;
    while (i < n && text[i] != b) ++i;
    return i;
  }
  const __m128i needle = _mm_set1_epi8(char(b));
  if (const uint32_t hits = Matches16(text, needle)) return LowestBit(hits);
  uint32_t i = 16 - uint32_t(reinterpret_cast<uintptr_t>(text) & 15);
  for (; n - i >= 64; i += 64) {
    const __m128i* p = reinterpret_cast<const __m128i*>(text + i);
    const __m128i a = _mm_cmpeq_epi8(_mm_load_si128(p), needle);
    const __m128i c = _mm_cmpeq_epi8(_mm_load_si128(p + 1), needle);
    const __m128i d = _mm_cmpeq_epi8(_mm_load_si128(p + 2), needle);
    const __m128i e = _mm_cmpeq_epi8(_mm_load_si128(p + 3), needle);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, c), _mm_or_si128(d, e))) == 0) continue;
    for (uint32_t k = 0;; k += 16)
      if (const uint32_t hits = Matches16(text + i + k, needle)) return i + k + LowestBit(hits);
  }
  for (; n - i >= 16; i += 16)
    if (const uint32_t hits = Matches16(text + i, needle)) return i + LowestBit(hits);
  if (i < n) {
    const uint32_t last = n - 16;
    if (const uint32_t hits = Matches16(text + last, needle) >> (i - last)) return i + LowestBit(hits);
  }
  return n;
}

uint32_t FindByte(const uint8_t* text, uint32_t n, uint8_t b) {
  if (n >= 32 && ActiveSimdLevel() == SimdLevel::kAvx2) return FindByteAvx2(text, n, b);
  return FindByteSse2(text, n, b);
}
