#include "textsearch/char_count.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <stddef.h>

#include "textsearch/simd_level.h"
#include "textsearch/sjis.h"

namespace {

constexpr uint32_t kBlock = 32;

// Bytes in lo..hi, unsigned: moved so that lo lands on the smallest signed
// byte, the range is one signed comparison.
inline __m128i InRange(__m128i bytes, uint8_t lo, uint8_t hi) {
  const __m128i moved = _mm_add_epi8(bytes, _mm_set1_epi8(char(0x80 - lo)));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(char(0x80 + (hi - lo) + 1)));
}

inline __m128i LeadBytes(__m128i bytes) {
  // 0x81-0x9F and 0xE0-0xFC are one range once bit 5 is flipped: 0xA1-0xDC.
  return InRange(_mm_xor_si128(bytes, _mm_set1_epi8(0x20)), 0xA1, 0xDC);
}
inline __m128i TrailBytes(__m128i bytes) {
  return _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)), InRange(bytes, 0x40, 0xFC));
}
inline uint32_t Mask32(__m128i low, __m128i high) {
  return uint32_t(_mm_movemask_epi8(low)) | uint32_t(_mm_movemask_epi8(high)) << 16;
}

// Second-byte mask of the 32 bytes at p (see SecondByteMaskCarrying).
inline uint32_t SecondBytesOfBlock(const uint8_t* p, uint32_t& carryMask) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const uint32_t lead = Mask32(LeadBytes(low), LeadBytes(high));
  if ((lead | carryMask) == 0) return 0;  // no character can begin a pair here: most of any ASCII text
  return SecondByteMaskCarrying(lead, Mask32(TrailBytes(low), TrailBytes(high)), carryMask);
}

// Without a popcount instruction to rely on.
inline uint32_t CountBits(uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// CountBits (a) + CountBits (b), sharing the last steps: every 4-bit field of
// the two partial sums together stays below 16.
inline uint32_t CountBitsOfTwo(uint32_t a, uint32_t b) {
  a = a - ((a >> 1) & 0x55555555u);
  b = b - ((b >> 1) & 0x55555555u);
  uint32_t x = (a & 0x33333333u) + ((a >> 2) & 0x33333333u) + (b & 0x33333333u) + ((b >> 2) & 0x33333333u);
  return ((((x & 0x0F0F0F0Fu) + ((x >> 4) & 0x0F0F0F0Fu))) * 0x01010101u) >> 24;
}

// Index of the lowest set bit; x is not 0.
inline uint32_t LowestBit(uint32_t x) { return uint32_t(__builtin_ctz(x)); }

// The same masks from one ymm register. The AVX2 processors all have POPCNT.
#define TEXTSEARCH_AVX2 __attribute__((target("avx2,popcnt")))
TEXTSEARCH_AVX2 inline __m256i InRange32(__m256i bytes, uint8_t lo, uint8_t hi) {
  const __m256i moved = _mm256_add_epi8(bytes, _mm256_set1_epi8(char(0x80 - lo)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(char(0x80 + (hi - lo) + 1)), moved);
}
TEXTSEARCH_AVX2 inline __m256i LeadBytes32(__m256i bytes) {
  return InRange32(_mm256_xor_si256(bytes, _mm256_set1_epi8(0x20)), 0xA1, 0xDC);
}
TEXTSEARCH_AVX2 inline uint32_t TrailMask32(__m256i bytes) {
  const __m256i notDelete = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x7F));
  return uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(notDelete, InRange32(bytes, 0x40, 0xFC))));
}

// Second bytes among the 32 bytes at p.
TEXTSEARCH_AVX2 inline uint32_t SecondsOfBlock32(const uint8_t* p, uint32_t& carryMask) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const uint32_t lead = uint32_t(_mm256_movemask_epi8(LeadBytes32(bytes)));
  return uint32_t(__builtin_popcount(SecondByteMaskCarrying(lead, TrailMask32(bytes), carryMask)));
}

// Counts the characters of the whole 32-byte blocks from p before target,
// moving p past them; four blocks a round, those without a byte above 0x7F
// (and no carry) at the cost of that test alone.
TEXTSEARCH_AVX2 uint32_t CountWholeBlocksAvx2(const uint8_t*& at, const uint8_t* target, uint32_t& carryMask) {
  // In locals, so that they stay in registers.
  const uint8_t* p = at;
  uint32_t carry = carryMask, seconds = 0;
  for (; target - p >= ptrdiff_t(4 * kBlock); p += 4 * kBlock) {
    const __m256i* v = reinterpret_cast<const __m256i*>(p);
    const __m256i high = _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                                         _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    if ((uint32_t(_mm256_movemask_epi8(high)) | carry) == 0) continue;
    seconds += SecondsOfBlock32(p, carry);
    seconds += SecondsOfBlock32(p + kBlock, carry);
    seconds += SecondsOfBlock32(p + 2 * kBlock, carry);
    seconds += SecondsOfBlock32(p + 3 * kBlock, carry);
  }
  for (; target - p >= ptrdiff_t(kBlock); p += kBlock) seconds += SecondsOfBlock32(p, carry);
  const uint32_t chars = uint32_t(p - at) - seconds;
  at = p;
  carryMask = carry;
  return chars;
}
#undef TEXTSEARCH_AVX2

}  // namespace

const uint8_t* AdvanceCountingChars(const uint8_t* walker, const uint8_t* target, const uint8_t* end,
                                    uint32_t* count) {
  uint32_t chars = 0, carry = 0;  // carry: a mask, see SecondByteMaskCarrying
  const uint8_t* p = walker;
  // Whole blocks before target: every boundary in them is a character start.
  if (ActiveSimdLevel() == SimdLevel::kAvx2) chars = CountWholeBlocksAvx2(p, target, carry);
  for (; target - p >= ptrdiff_t(2 * kBlock); p += 2 * kBlock) {
    const uint32_t first = SecondBytesOfBlock(p, carry);
    const uint32_t second = SecondBytesOfBlock(p + kBlock, carry);
    chars += 2 * kBlock - CountBitsOfTwo(first, second);
  }
  for (; target - p >= ptrdiff_t(kBlock); p += kBlock) chars += kBlock - CountBits(SecondBytesOfBlock(p, carry));
  if (end - p >= ptrdiff_t(kBlock)) {
    // target lies in this block, which the text holds whole.
    const uint32_t second = SecondBytesOfBlock(p, carry);
    const uint32_t offset = uint32_t(target - p);
    *count += chars + offset - CountBits(second & ((1u << offset) - 1));
    return (second >> offset) & 1 ? target + 1 : target;
  }
  // Near the end of the text: one character at a time.
  if (carry && p < end && IsTrailByte(*p)) ++p;  // the second byte of a character counted already
  while (p < target) {
    p = StepChar(p, end);
    ++chars;
  }
  *count += chars;
  return p;
}

const uint8_t* FindNthCharBlockwise(const uint8_t* start, const uint8_t* end, uint32_t n) {
  if (n == 1) return start < end ? start : nullptr;  // most searches start at the first character
  uint32_t toPass = n - 1, carry = 0;  // carry: a mask, see SecondByteMaskCarrying
  const uint8_t* p = start;
  for (; end - p >= ptrdiff_t(kBlock); p += kBlock) {
    const uint32_t boundaries = ~SecondBytesOfBlock(p, carry);
    const uint32_t count = CountBits(boundaries);
    if (count <= toPass) {
      toPass -= count;
      continue;
    }
    uint32_t rest = boundaries;
    for (; toPass > 0; --toPass) rest &= rest - 1;  // drop the boundaries still to pass
    return p + LowestBit(rest);
  }
  if (carry && p < end && IsTrailByte(*p)) ++p;  // the second byte of a character passed already
  for (; p < end; p = StepChar(p, end), --toPass)
    if (toPass == 0) return p;
  return nullptr;
}
