// The Two-Way search (Crochemore and Perrin): linear time and constant
// space whatever the text and the pattern: what searches a window once a
// fast path has spent its work budget (work_budget.h).
#pragma once

#include <stdint.h>

#include "textsearch/byte_mapping.h"
#include "textsearch/vector_ops.h"

// The byte mappings Two-Way compares under. The exact one compiles to plain
// byte compares, so the exact search pays nothing for sharing code with the
// case-blind one.
struct ExactBytes {
  static uint8_t Compared(uint8_t b) { return b; }
  static v16::Bytes Compared16(v16::Bytes v) { return v; }
};

// Letters compare after upper-casing, or sixteen at a time after
// lower-casing, which tells the same bytes apart.
struct FoldedBytes {
  static uint8_t Compared(uint8_t b) { return kAsciiCase.upper[b]; }
  static v16::Bytes Compared16(v16::Bytes v) { return v16::Or(v, v16::LetterCaseBits(v)); }
};

namespace two_way {

struct Factorization {
  uint32_t split;   // the pattern is x[0, split) x[split, m): a critical factorization
  uint32_t period;  // of the whole pattern when periodic, else a lower bound past split and m - split
  bool periodic;
};

// Start of the maximal suffix of x[0, m) under the byte order (or its
// reverse), minus one, and the period of that suffix.
template <typename Bytes>
int32_t MaximalSuffix(const uint8_t* x, uint32_t m, bool reversed, uint32_t* period) {
  int32_t suffix = -1;
  uint32_t j = 0, k = 1, p = 1;
  while (j + k < m) {
    const uint8_t a = Bytes::Compared(x[j + k]), b = Bytes::Compared(x[uint32_t(suffix + int32_t(k))]);
    if (reversed ? a > b : a < b) {
      j += k;
      k = 1;
      p = uint32_t(int32_t(j) - suffix);
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      suffix = int32_t(j);
      j = uint32_t(suffix) + 1;
      k = p = 1;
    }
  }
  *period = p;
  return suffix;
}

template <typename Bytes>
Factorization Factorize(const uint8_t* x, uint32_t m) {
  uint32_t p1, p2;
  const int32_t s1 = MaximalSuffix<Bytes>(x, m, false, &p1), s2 = MaximalSuffix<Bytes>(x, m, true, &p2);
  Factorization f;
  f.split = uint32_t((s1 > s2 ? s1 : s2) + 1);
  f.period = s1 > s2 ? p1 : p2;
  // Periodic when the left part recurs one period on.
  f.periodic = f.split + f.period <= m;
  for (uint32_t i = 0; f.periodic && i < f.split; ++i)
    f.periodic = Bytes::Compared(x[i]) == Bytes::Compared(x[i + f.period]);
  if (!f.periodic) f.period = (f.split > m - f.split ? f.split : m - f.split) + 1;
  return f;
}

}  // namespace two_way

// Visits the occurrences of pattern[0, m) in text[0, n) from left to right
// and gives the first one accept() takes, or n. m ≥ 1.
template <typename Bytes, typename Accept>
uint32_t TwoWayFind(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, Accept accept) {
  if (m > n) return n;
  const two_way::Factorization f = two_way::Factorize<Bytes>(pattern, m);
  const uint32_t split = f.split, period = f.period;
  auto same = [&](uint32_t i, uint32_t j) { return Bytes::Compared(pattern[i]) == Bytes::Compared(text[i + j]); };
  // Bits of the sixteen pattern bytes from i that disagree with the text at j.
  auto differ16 = [&](uint32_t i, uint32_t j) {
    return ~v16::EqualMask(Bytes::Compared16(v16::Load(pattern + i)), Bytes::Compared16(v16::Load(text + i + j))) &
           0xFFFFu;
  };
  // memory: how much of the pattern's start is known to match at j (periodic only).
  uint32_t j = 0, memory = 0;
  while (j <= n - m) {
    // The right part, left to right, sixteen bytes at a time while they last:
    // on a text built against the pattern the partial matches are long.
    uint32_t i = split > memory ? split : memory;
    for (; m - i >= 16; i += 16)
      if (const uint32_t d = differ16(i, j)) {
        i += uint32_t(__builtin_ctz(d));
        break;
      }
    if (m - i < 16)
      while (i < m && same(i, j)) ++i;
    if (i < m) {
      j += i - split + 1;
      memory = 0;
      continue;
    }
    uint32_t left = split;  // bytes of the left part still to compare, right to left
    const uint32_t known = f.periodic ? memory : 0;
    for (; left >= known + 16; left -= 16)
      if (const uint32_t d = differ16(left - 16, j)) {
        left = left - 16 + (32 - uint32_t(__builtin_clz(d)));
        break;
      }
    if (left < known + 16)
      while (left > known && same(left - 1, j)) --left;
    if (left <= known && accept(j)) return j;
    j += period;
    memory = f.periodic ? m - period : 0;
  }
  return n;
}
