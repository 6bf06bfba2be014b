// The two vector widths the scans are written over. A scan body sees only a
// Block, the 32 bytes at a text position, and masks of 32 bits (bit i for
// byte i): SSE2 holds a block in two registers, AVX2 in one. Each body is
// written once (vector_scans.inc) and compiled once per width.
#pragma once

#include <immintrin.h>
#include <stdint.h>

#include "textsearch/simd_level.h"

#define TEXTSEARCH_AVX2 __attribute__((target("avx2,popcnt"), always_inline))

struct Sse2Ops {
  static constexpr SimdLevel kLevel = SimdLevel::kSse2;
  struct Block {
    __m128i low, high;
  };
  static Block Load(const uint8_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
  }
  static Block Splat(uint8_t b) { return {_mm_set1_epi8(char(b)), _mm_set1_epi8(char(b))}; }
  static Block SplatFrom(const uint8_t* b) { return Splat(*b); }
  static Block Or(Block a, Block b) { return {_mm_or_si128(a.low, b.low), _mm_or_si128(a.high, b.high)}; }
  static Block And(Block a, Block b) { return {_mm_and_si128(a.low, b.low), _mm_and_si128(a.high, b.high)}; }
  // b and not a.
  static Block AndNot(Block a, Block b) { return {_mm_andnot_si128(a.low, b.low), _mm_andnot_si128(a.high, b.high)}; }
  static Block Xor(Block a, Block b) { return {_mm_xor_si128(a.low, b.low), _mm_xor_si128(a.high, b.high)}; }
  static Block Equal(Block a, Block b) { return {_mm_cmpeq_epi8(a.low, b.low), _mm_cmpeq_epi8(a.high, b.high)}; }
  // Bytes below limit, compared as signed bytes.
  static Block SignedBelow(Block a, Block limit) {
    return {_mm_cmplt_epi8(a.low, limit.low), _mm_cmplt_epi8(a.high, limit.high)};
  }
  static Block Add(Block a, Block b) { return {_mm_add_epi8(a.low, b.low), _mm_add_epi8(a.high, b.high)}; }
  static uint32_t Mask(Block a) {
    return uint32_t(_mm_movemask_epi8(a.low)) | uint32_t(_mm_movemask_epi8(a.high)) << 16;
  }
  // Nonzero exactly where Mask(a) is, for the tests that ask only whether:
  // the halves joined first, one movemask and no shift.
  static uint32_t AnyMask(Block a) { return uint32_t(_mm_movemask_epi8(_mm_or_si128(a.low, a.high))); }
  // Without a popcount instruction to rely on.
  static uint32_t CountBits(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
  }
};

// Every processor with AVX2 has POPCNT.
struct Avx2Ops {
  static constexpr SimdLevel kLevel = SimdLevel::kAvx2;
  using Block = __m256i;
  TEXTSEARCH_AVX2 static Block Load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  TEXTSEARCH_AVX2 static Block Splat(uint8_t b) { return _mm256_set1_epi8(char(b)); }
  // The byte at b, read straight into a vector register: under the scans'
  // tuning (textsearch/CMakeLists.txt) a byte handed over in a general
  // register goes through the stack, which cost a one-byte search of a
  // 64-byte Source a tenth.
  TEXTSEARCH_AVX2 static Block SplatFrom(const uint8_t* b) {
    return _mm256_broadcastb_epi8(_mm_cvtsi32_si128(*b));
  }
  TEXTSEARCH_AVX2 static Block Or(Block a, Block b) { return _mm256_or_si256(a, b); }
  TEXTSEARCH_AVX2 static Block And(Block a, Block b) { return _mm256_and_si256(a, b); }
  TEXTSEARCH_AVX2 static Block AndNot(Block a, Block b) { return _mm256_andnot_si256(a, b); }
  TEXTSEARCH_AVX2 static Block Xor(Block a, Block b) { return _mm256_xor_si256(a, b); }
  TEXTSEARCH_AVX2 static Block Equal(Block a, Block b) { return _mm256_cmpeq_epi8(a, b); }
  TEXTSEARCH_AVX2 static Block SignedBelow(Block a, Block limit) { return _mm256_cmpgt_epi8(limit, a); }
  TEXTSEARCH_AVX2 static Block Add(Block a, Block b) { return _mm256_add_epi8(a, b); }
  TEXTSEARCH_AVX2 static uint32_t Mask(Block a) { return uint32_t(_mm256_movemask_epi8(a)); }
  TEXTSEARCH_AVX2 static uint32_t AnyMask(Block a) { return Mask(a); }
  TEXTSEARCH_AVX2 static uint32_t CountBits(uint32_t x) { return uint32_t(__builtin_popcount(x)); }
};

#undef TEXTSEARCH_AVX2

// Sixteen bytes in one SSE2 register, which both widths share: a
// candidate's compare, Two-Way's and the chains' compares, the short range's
// starts and the plan's pattern head. No code outside this file names an
// intrinsic.
namespace v16 {
using Bytes = __m128i;
inline Bytes Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline Bytes LoadAligned(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreAligned(uint8_t* p, Bytes v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
// A byte known only at run time is spread by a multiply in a general
// register: the compiler's own spread of a byte it held on the stack read a
// word where it had written a byte, and a read wider than the write waits for
// the write to leave the store buffer (a sixth of a 64-byte Source's search).
// A constant stays a constant vector.
inline Bytes Splat(uint8_t b) {
  if (__builtin_constant_p(b)) return _mm_set1_epi8(char(b));
  return _mm_shuffle_epi32(_mm_cvtsi32_si128(int(b * 0x01010101u)), 0);
}
// Four words, the first in bytes 0-3: built in registers, where storing the
// bytes one by one and reading them back as a vector would stall the read.
inline Bytes FromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(w0)), _mm_cvtsi32_si128(int(w1))),
                            _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(w2)), _mm_cvtsi32_si128(int(w3))));
}
inline Bytes Or(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
inline Bytes And(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
inline Bytes Add(Bytes a, Bytes b) { return _mm_add_epi8(a, b); }
inline Bytes Equal(Bytes a, Bytes b) { return _mm_cmpeq_epi8(a, b); }
// Bytes below limit, compared as signed bytes.
inline Bytes SignedBelow(Bytes a, Bytes limit) { return _mm_cmplt_epi8(a, limit); }
// Bit i for byte i.
inline uint32_t Mask(Bytes a) { return uint32_t(_mm_movemask_epi8(a)); }
// Bit i set where byte i of a and b are equal.
inline uint32_t EqualMask(Bytes a, Bytes b) { return Mask(Equal(a, b)); }
// LetterCaseBit (byte_mapping.h) of each byte: 0x20 at the ASCII letters,
// else 0. Moved so that 'a'-'z' (after ORing 0x20) land on the 26 smallest
// signed bytes.
inline Bytes LetterCaseBits(Bytes v) {
  const Bytes moved = Add(Or(v, Splat(0x20)), Splat(uint8_t(0x80 - 'a')));
  return And(SignedBelow(moved, Splat(uint8_t(0x80 + 26))), Splat(0x20));
}
}  // namespace v16
