// How the machine runs the bad-character scan of bad_char_scan.h: on long
// ranges eight copies of the one chain run side by side over consecutive
// parts, because a single chain is bound by the latency of its load-load-add
// step, not by the work in it. Every result is the one the single chain
// gives over the whole range: the leftmost occurrence.
//
// The bad-character rule alone is quadratic on texts built against the
// pattern (text of 'a', pattern 'b' and then 'a's). Both scans here count the
// bytes they compare; past kWorkPerByte of them per byte advanced they stop,
// and a linear search (Two-Way, or the pair filter, which ends in Two-Way
// itself) takes the rest of the range from a point before which nothing can
// occur.
#pragma once

#include <stdint.h>

#include "textsearch/bad_char_scan.h"
#include "textsearch/byte_ops.h"
#include "textsearch/two_way.h"

namespace side_by_side {
constexpr uint32_t kChains = 8;
constexpr uint32_t kBatchSteps = 4;
// Patterns this long skip far enough on one chain.
constexpr uint32_t kLongestPattern = 4096;
constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kGaveUp = UINT32_MAX - 1;
constexpr uint32_t kWorkPerByte = 4;
// The chains also give up where their steps are short, which a text unlike the
// one the plan expected makes them (text of the pattern's common byte): past
// kProgressSteps steps of a chain averaging under SlowestShift(m) bytes, the
// finishing search, a filter, is faster.
constexpr uint32_t kProgressSteps = 256;
inline uint32_t SlowestShift(uint32_t m) { return m / 4 < 16 ? m / 4 : 16; }

// MatchOrShift with the backward comparison sixteen bytes at a time: the
// same rightmost disagreeing byte, so the same shift and the same count of
// compared bytes. Long needles in real text meet long partial matches.
template <typename Bytes>
inline bool MatchOrShiftWide(const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q,
                             uint32_t* compared) {
  uint32_t k = 1;
  // Bytes m - 1 - k - 15 ... m - 1 - k of the pattern against q - k - 15 ... q - k.
  while (k + 16 <= m) {
    const __m128i x = Compared16<Bytes>(LoadUnaligned(pattern + (m - 16 - k)));
    const __m128i y = Compared16<Bytes>(LoadUnaligned(text + (q - 15 - k)));
    const uint32_t differ = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFF;
    if (differ) {
      k += 15 - (31 - uint32_t(__builtin_clz(differ)));
      break;
    }
    k += 16;
  }
  if (k + 16 > m)
    while (k < m && Bytes::Compared(pattern[m - 1 - k]) == Bytes::Compared(text[q - k])) ++k;
  return MatchedOrShifted<Bytes>(text, m, k, q, compared);
}

// A part is long against the pattern, so that its chain makes many steps
// before the lockstep ends: a chain moves about m bytes a step at best.
inline uint32_t PartLength(uint32_t m) { return m <= 64 ? 32 * 1024 : 256 * m; }

// One chain from q (as ScanOneChain) that gives up, answering kGaveUp and
// setting *resume to the start of the alignment it stood at, once it has
// compared more than kWorkPerByte bytes for every byte advanced (and a
// pattern's length to begin with), or its steps have been short.
template <typename Bytes>
uint32_t ScanOneChainWithinBudget(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, uint32_t q,
                                  uint32_t* resume) {
  const int32_t* const skip = g_skipTable;
  const uint32_t first = q, slowest = SlowestShift(m);
  uint32_t compared = 0, steps = 0, checkpoint = q;
  for (;;) {
    while (q < n) {
      const int32_t shift = skip[text[q]];
      if (shift == 0) break;
      q += uint32_t(shift);
      if (++steps == kProgressSteps && q < n) {
        if (q - checkpoint < kProgressSteps * slowest) {
          *resume = q - (m - 1);
          return kGaveUp;
        }
        steps = 0, checkpoint = q;
      }
    }
    if (q >= n) return n;
    // In 64 bits: m and the distance may each reach 2^31.
    if (uint64_t(compared) > uint64_t(kWorkPerByte) * (q - first) + 2 * uint64_t(m)) {
      *resume = q - (m - 1);
      return kGaveUp;
    }
    if (MatchOrShiftWide<Bytes>(text, pattern, m, q, &compared)) return q - (m - 1);
  }
}

// Each chain's position lives in a variable of its own (at0 ... at7) rather
// than an array, so that the compiler keeps them all in registers.
#define TEXTSEARCH_EACH_CHAIN(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)

// Eight chains over eight consecutive parts of partLength bytes from base,
// each part reaching m - 1 bytes into the next so that every occurrence that
// starts in it lies inside it. Gives the leftmost occurrence that starts in
// the block, kNone, or kGaveUp once the chains together have compared more
// than kWorkPerByte bytes per byte they have advanced (and two patterns'
// lengths a chain to begin with), or their steps have been short. The caller
// guarantees base + 8 * partLength + m - 1 ≤ n.
template <typename Bytes>
uint32_t ScanBlock(const uint8_t* text, const uint8_t* pattern, uint32_t base, uint32_t m, uint32_t partLength) {
  const int32_t* const skip = g_skipTable;
  // Checked against the bytes the chains have advanced only when passed, so
  // that a text built against the pattern is given up early in the block.
  uint32_t compared = 0, allowed = 2 * kChains * m, batches = 0;
  // atK is the text byte under the pattern's last byte on chain K. While every
  // chain is before its roomK, a batch of steps and the look after it stay
  // inside the chain's part.
#define DECLARE_CHAIN(k)                                                     \
  const uint8_t* at##k = text + base + k * partLength + m - 1;              \
  const uint8_t* const from##k = at##k;                                     \
  const uint8_t* const end##k = text + base + (k + 1) * partLength + m - 1; \
  const uint8_t* const room##k = end##k - kBatchSteps * m;
  TEXTSEARCH_EACH_CHAIN(DECLARE_CHAIN)
#undef DECLARE_CHAIN

  uint32_t found = kNone, foundChain = kChains;
#define INSIDE(k) &&at##k < room##k
  while (true TEXTSEARCH_EACH_CHAIN(INSIDE)) {
#undef INSIDE
    // A chain that meets a zero entry stays on it for the rest of the batch.
    for (uint32_t step = 0; step < kBatchSteps; ++step) {
#define STEP(k) at##k += skip[*at##k];
      TEXTSEARCH_EACH_CHAIN(STEP)
#undef STEP
    }
#define LOOK(k)                                                              \
  if (skip[*at##k] == 0) {                                                   \
    uint32_t q = uint32_t(at##k - text);                                     \
    const bool match = MatchOrShiftWide<Bytes>(text, pattern, m, q, &compared); \
    at##k = text + q;                                                        \
    if (match) {                                                             \
      found = q - (m - 1), foundChain = k;                                   \
      break;                                                                 \
    }                                                                        \
  }
    TEXTSEARCH_EACH_CHAIN(LOOK)
#undef LOOK
    const bool checkProgress = ++batches % (kProgressSteps / kBatchSteps) == 0;
    if (compared > allowed || checkProgress) {
      uint32_t advanced = 0;
#define ADVANCED(k) advanced += uint32_t(at##k - from##k);
      TEXTSEARCH_EACH_CHAIN(ADVANCED)
#undef ADVANCED
      allowed = kWorkPerByte * advanced + 2 * kChains * m;
      if (compared > allowed) return kGaveUp;
      if (checkProgress && advanced < batches * kBatchSteps * kChains * SlowestShift(m)) return kGaveUp;
    }
  }

  // The chains to the left of a hit, or all of them, finish on their own; the
  // leftmost part with an occurrence wins.
  const uint8_t* at[kChains] = {at0, at1, at2, at3, at4, at5, at6, at7};
  const uint8_t* end[kChains] = {end0, end1, end2, end3, end4, end5, end6, end7};
  for (uint32_t k = 0; k < foundChain; ++k) {
    const uint32_t stop = uint32_t(end[k] - text);
    uint32_t resume = 0;
    const uint32_t hit = ScanOneChainWithinBudget<Bytes>(text, pattern, stop, m, uint32_t(at[k] - text), &resume);
    if (hit == kGaveUp) return kGaveUp;
    if (hit != stop) return hit;
  }
  return found;
}
#undef TEXTSEARCH_EACH_CHAIN
}  // namespace side_by_side

// The leftmost occurrence in [0, n), or n: the skip-table scan, side by side
// where the range is long. Where the scan's work outgrows the text it stops
// at a point before which nothing can occur and finishRest(from) gives the
// leftmost occurrence in [from, n), or n: a linear search, or a filter that
// ends in one.
template <typename Bytes, typename FinishRest>
uint32_t ScanWithSkipTable(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m, FinishRest finishRest) {
  using namespace side_by_side;
  uint32_t base = 0;
  if (m <= kLongestPattern) {
    const uint32_t partLength = PartLength(m), blockLength = kChains * partLength;
    for (; n - base >= blockLength + m - 1; base += blockLength) {
      const uint32_t hit = ScanBlock<Bytes>(text, pattern, base, m, partLength);
      if (hit == kGaveUp) return finishRest(base);
      if (hit != kNone) return hit;
    }
  }
  uint32_t resume = 0;
  const uint32_t hit = ScanOneChainWithinBudget<Bytes>(text + base, pattern, n - base, m, m - 1, &resume);
  if (hit != kGaveUp) return base + hit;
  return finishRest(base + resume);
}

// As above, Two-Way taking the rest.
template <typename Bytes>
uint32_t ScanWithSkipTable(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  return ScanWithSkipTable<Bytes>(text, pattern, n, m, [&](uint32_t from) {
    return from + TwoWayFind<Bytes>(text + from, n - from, pattern, m, TakeAny);
  });
}
