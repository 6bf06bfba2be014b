// The skip-table scan, for long or periodic patterns that skip far:
// Horspool's fast skip over the plan's skip table, a step of m - 1 over text
// pairs the pattern lacks, and at a text byte whose entry is 0 a backward
// compare that shifts by the bad-character rule. On long ranges a pattern of
// 257 to 4096 bytes runs eight copies of the one chain side by side over
// consecutive parts, because a single chain is bound by the latency of its
// load-load-add step, not by the work in it; a periodic pattern of up to 256
// bytes runs one, whose steps over lacked pairs do not wait on their loads.
// Every result is the one the single chain gives over the whole range: the
// leftmost occurrence.
//
// The scan gives up, at a point before which nothing can occur, where its
// compares outrun the work budget (a text built against the pattern) or its
// steps turn short (a text unlike the one the plan expected, made of the
// pattern's common bytes): the dispatcher searches a window from there with
// the filter and then comes back.
#pragma once

#include <stdint.h>

#include "textsearch/skip_table.h"
#include "textsearch/vector_ops.h"
#include "textsearch/work_budget.h"

namespace skip_chains {
constexpr uint32_t kChains = 8;
constexpr uint32_t kBatchSteps = 4;
// The longest pattern that takes the eight chains; a longer one skips far
// enough on one.
constexpr uint32_t kLongestPattern = 4096;
constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kGaveUp = UINT32_MAX - 1;
// Past kProgressSteps steps of a chain averaging under SlowestShift(m) bytes
// (fast skips and shifts after a compare alike), the filter is faster.
constexpr uint32_t kProgressSteps = 256;
inline uint32_t SlowestShift(uint32_t m) { return m / 4 < 16 ? m / 4 : 16; }

// A part is long against the pattern, so that its chain makes many steps
// before the lockstep ends: a chain moves about m bytes a step at best.
inline uint32_t PartLength(uint32_t m) { return m <= 64 ? 32 * 1024 : 256 * m; }

// text[q] equals the pattern's last byte (its entry is 0). Compares backwards,
// sixteen bytes at a time; true when the whole pattern ends at q, else q moves
// on by the bad-character rule from the rightmost disagreeing byte, and never
// back. Adds the bytes compared to *compared.
inline bool MatchOrShift(const SkipTable& table, const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q,
                         uint32_t* compared) {
  uint32_t k = 1;
  // Bytes m - 1 - k - 15 ... m - 1 - k of the pattern against q - k - 15 ... q - k.
  while (k + 16 <= m) {
    const uint32_t differ = ~v16::EqualMask(v16::Load(pattern + (m - 16 - k)), v16::Load(text + (q - 15 - k))) & 0xFFFFu;
    if (differ) {
      k += 15 - (31 - uint32_t(__builtin_clz(differ)));
      break;
    }
    k += 16;
  }
  if (k + 16 > m)
    while (k < m && pattern[m - 1 - k] == text[q - k]) ++k;
  *compared += k;
  if (k == m) return true;
  const uint32_t r = q - k;
  const uint32_t candidate = r + uint32_t(table.shift[text[r]]);
  q = candidate > q ? candidate : q + 1;
  return false;
}

// From at, the last byte of an alignment whose last two bytes the pattern
// lacks, steps of `step` (m - 1) to the next alignment whose last two bytes
// it holds, or to one that ends at or past end. A loop of its own over
// pointers, which stay in registers. (Four looks a round ran the periodic
// needles of 256 bytes 1.1 to 1.6 times as fast over 64 MiB, but those of
// 128, whose pairs stand in the text more often, up to 1.4 times as slow.)
inline const uint8_t* SkipLackedPairs(const PatternPairs& pairs, const uint8_t* at, const uint8_t* end, uint32_t step) {
  do at += step;
  while (at < end && !HoldsPair(pairs, at));
  return at;
}

// One chain from q (the index under the pattern's last byte, at least m - 1)
// to n, stepping over pairs the pattern lacks before it reads the table: the
// start of the leftmost occurrence, n, or kGaveUp with *resume the start of
// the alignment it stood at.
inline uint32_t ScanOneChain(const SkipTable& table, const PatternPairs& pairs, const uint8_t* text,
                             const uint8_t* pattern, uint32_t n, uint32_t m, uint32_t q, uint32_t* resume) {
  const int32_t* const skip = table.shift;
  const uint32_t first = q;
  WorkBudget budget(m);
  uint32_t steps = 0, checkpoint = q;
  auto tooSlow = [&] {
    if (++steps < kProgressSteps) return false;
    if (q - checkpoint < kProgressSteps * SlowestShift(m)) return true;
    steps = 0, checkpoint = q;
    return false;
  };
  bool slow = false;
  for (;;) {
    while (q < n && !slow) {
      // No occurrence covers both bytes of a pair the pattern lacks, so the
      // next alignment to try ends m - 1 further. That step is the same
      // whatever the bytes read: a branch the processor predicts and runs
      // ahead of, many loads in flight. A step by the table's entry waits
      // for its two loads, which bounds a chain from memory (the eight
      // chains' steps below are such).
      if (m > 1 && !HoldsPair(pairs, text + q)) {
        q = uint32_t(SkipLackedPairs(pairs, text + q, text + n, m - 1) - text);
        continue;
      }
      const int32_t shift = skip[text[q]];
      if (shift == 0) break;
      q += uint32_t(shift);
      slow = q < n && tooSlow();
    }
    if (q >= n) return n;
    if (slow || budget.Exceeded(q - first)) break;
    uint32_t compared = 0;
    if (MatchOrShift(table, text, pattern, m, q, &compared)) return q - (m - 1);
    budget.spent += compared;
    slow = q < n && tooSlow();
  }
  *resume = q - (m - 1);
  return kGaveUp;
}

// Each chain's position lives in a variable of its own (at0 ... at7) rather
// than an array, so that the compiler keeps them all in registers.
#define TEXTSEARCH_EACH_CHAIN(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7)

// Eight chains over eight consecutive parts of partLength bytes from base,
// each part reaching m - 1 bytes into the next so that every occurrence that
// starts in it lies inside it. Gives the leftmost occurrence that starts in
// the block, kNone, or kGaveUp once the chains together have outrun the
// budget for the bytes they have advanced, or their steps have been short.
// The caller guarantees base + 8 * partLength + m - 1 ≤ n.
inline uint32_t ScanBlock(const SkipTable& table, const PatternPairs& pairs, const uint8_t* text, const uint8_t* pattern,
                          uint32_t base, uint32_t m, uint32_t partLength) {
  const int32_t* const skip = table.shift;
  WorkBudget budget(m);
  // Checked against the bytes the chains have advanced only when passed, so
  // that a text built against the pattern is given up early in the block.
  uint32_t compared = 0, batches = 0;
  uint64_t limit = budget.Limit(0);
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
#define LOOK(k)                                                     \
  if (skip[*at##k] == 0) {                                          \
    uint32_t q = uint32_t(at##k - text);                            \
    const bool match = MatchOrShift(table, text, pattern, m, q, &compared); \
    at##k = text + q;                                               \
    if (match) {                                                    \
      found = q - (m - 1), foundChain = k;                          \
      break;                                                        \
    }                                                               \
  }
    TEXTSEARCH_EACH_CHAIN(LOOK)
#undef LOOK
    const bool checkProgress = ++batches % (kProgressSteps / kBatchSteps) == 0;
    if (compared > limit || checkProgress) {
      uint32_t advanced = 0;
#define ADVANCED(k) advanced += uint32_t(at##k - from##k);
      TEXTSEARCH_EACH_CHAIN(ADVANCED)
#undef ADVANCED
      limit = budget.Limit(advanced);
      if (compared > limit) return kGaveUp;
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
    const uint32_t hit = ScanOneChain(table, pairs, text, pattern, stop, m, uint32_t(at[k] - text), &resume);
    if (hit == kGaveUp) return kGaveUp;
    if (hit != stop) return hit;
  }
  return found;
}
#undef TEXTSEARCH_EACH_CHAIN
}  // namespace skip_chains

// The leftmost occurrence of pattern[0, m) in text[0, n), or n, by the skip
// table and the pairs built for it, on the plan's number of chains (kChains
// or 1); or skip_chains::kGaveUp with *resume a start before which nothing
// occurs.
inline uint32_t ScanWithSkipTable(const SkipTable& table, const PatternPairs& pairs, uint32_t chains, const uint8_t* text,
                                  const uint8_t* pattern, uint32_t n, uint32_t m, uint32_t* resume) {
  using namespace skip_chains;
  uint32_t base = 0;
  if (chains == kChains) {
    const uint32_t partLength = PartLength(m), blockLength = kChains * partLength;
    for (; n - base >= blockLength + m - 1; base += blockLength) {
      const uint32_t hit = ScanBlock(table, pairs, text, pattern, base, m, partLength);
      if (hit == kGaveUp) {
        *resume = base;
        return kGaveUp;
      }
      if (hit != kNone) return hit;
    }
  }
  // The rest, shorter than the eight chains' parts, on one.
  const uint32_t hit = ScanOneChain(table, pairs, text + base, pattern, n - base, m, m - 1, resume);
  if (hit == kGaveUp) {
    *resume += base;
    return kGaveUp;
  }
  return base + hit;
}
