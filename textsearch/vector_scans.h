// The vector scans, one set per vector width (vector_scans.inc holds their
// one body). The plan takes its scans from the set of the active level
// (PlanSearch), and nothing else picks a set.
#pragma once

#include <stdint.h>

#include "textsearch/search_plan.h"

// The filter reads blocks of 32 starts, and its rounds are two blocks: four
// measured no faster than two, at either width.
constexpr uint32_t kFilterBlock = 32, kFilterRound = 2 * kFilterBlock;

// Where a block scan stands: the next start, and for a character search the
// characters counted before it and whether the byte before it is a lead byte
// that begins a character (all ones, else 0).
struct ScanState {
  uint32_t at;
  uint32_t chars;
  uint32_t carry;
};

enum class ScanStop {
  kFound,   // a match at state.at
  kEnd,     // no match before state.at; fewer than a block's starts remain
  kGaveUp,  // the work budget ran out; no match before state.at
  kRoundsChanged,  // no match before state.at, a block start; the rounds are
                   // to compare more from now on (pair_learning.h), or a
                   // case-blind scan's third changed its case bit
                   // (ScanBlocks)
};

struct VectorScans {
  // Index of the first byte *b in text[0, n), or n. The byte is passed by
  // its address, for V::SplatFrom.
  uint32_t (*findByte)(const uint8_t* text, uint32_t n, const uint8_t* b);
  // The filter over whole blocks of 32 starts from state.at: every start of
  // a byte search, the starts on character boundaries of a character search
  // (its own bodies for a one-byte pattern, and exact or case-blind).
  FilterScans bytes;
  FilterScans chars, foldedChars;
  FilterScans oneChar, oneFoldedChar;
  // walker is a boundary at or before target ≤ end: gives target when it is
  // a boundary, else the boundary right after it, and adds to *count the
  // characters that begin in between.
  const uint8_t* (*advanceCountingChars)(const uint8_t* walker, const uint8_t* target, const uint8_t* end,
                                         uint32_t* count);
  // The n-th character (from 1) of [start, end), or null when it has fewer.
  const uint8_t* (*findNthChar)(const uint8_t* start, const uint8_t* end, uint32_t n);
};

extern const VectorScans kSse2Scans;
extern const VectorScans kAvx2Scans;

inline const VectorScans& ScansFor(SimdLevel level) { return level == SimdLevel::kAvx2 ? kAvx2Scans : kSse2Scans; }
