// The one front door of textsearch's engine. PlanSearch decides once, from
// the pattern, its mode and the range, all that a search will do: which path
// runs, which pattern bytes the filter starts with, which scan bodies and
// which hand-on it calls, and whether matches must begin on a character
// boundary. Search follows the plan and never changes it; what a scan learns
// as it goes is a record of its own (pair_learning.h). The engine sees bytes
// and lengths only; the host's types stop at the methods.
#pragma once

#include <stdint.h>

#include "textsearch/simd_level.h"
#include "textsearch/skip_table.h"

// How a candidate is compared with the pattern. Every mode compares
// (text | caseBit) with (pattern | caseBit), byte by byte, where the case
// bit is 0x20 at a pattern byte that matches either case of its letter:
//   kExact          no byte;
//   kFolded         every ASCII letter of the pattern;
//   kFoldedVerified the letters that stand as one-byte characters in the
//                   pattern, so that its two-byte characters match exactly.
// Letter case is ASCII-only (byte_mapping.h).
enum class SearchMode { kExact, kFolded, kFoldedVerified };

enum class ScanPath {
  kOneByte,     // a byte search for one byte, at any length: a vector scan for it
  kShortBytes,  // a byte search of a short range: the starts whose first and last
                // bytes agree, 16 at a time
  kShortChars,  // a character search of a short range: the same starts, the count
                // walking from one to the next
  kPairFilter,  // the filter: the pair's bytes compared for 32 starts at a time,
                // the candidates thinned by a third and verified (what the rounds
                // compare may grow as the scan learns: pair_learning.h)
  kSkipChains,  // the skip-table scan of a long byte pattern that skips far; the
                // filter takes each window where it gives up
};

// The pattern as the scans compare it.
struct SearchPattern {
  const uint8_t* bytes;
  uint32_t m;  // at least 1
  SearchMode mode;
  // kFoldedVerified: m case bits and the m wanted bytes (pattern | case bit);
  // null in the other modes, whose case bits follow from the byte alone.
  const uint8_t* caseBits;
  const uint8_t* wanted;
  // The first min(m, 16) bytes as wanted and their case bits, zero past m,
  // and the mask of the m bytes: a pattern under 16 bytes is verified with
  // one compare.
  alignas(16) uint8_t head[16];
  alignas(16) uint8_t headCaseBits[16];
  uint32_t headMask;
};

// The pattern offsets the filter compares, and the bytes it wants there: the
// pair in every round, the third to thin a block's candidates (and in the
// rounds too, where the scan learns that it must: pair_learning.h). The pair's
// two offsets differ but in a one-byte pattern, where all three are one; the
// third is neither of them but in a two-byte pattern, where it is the second.
struct RarePair {
  uint32_t first, second, third;
  uint8_t firstByte, secondByte, thirdByte;  // as wanted: (byte | case bit)
  uint8_t firstCaseBit, secondCaseBit, thirdCaseBit;
};
void SetPairThird(RarePair& pair, const SearchPattern& pattern, uint32_t offset);

struct SearchPlan;
struct PairLearning;
struct ScanState;
enum class ScanStop;
// One of the filter's scan bodies (vector_scans.inc).
using FilterScan = ScanStop (*)(const SearchPlan& plan, PairLearning& learning, const uint8_t* text, uint32_t n,
                                ScanState& state);
// The filter's bodies for one kind of pattern at one vector width: rounds
// that compare the pair, rounds that compare the third too, and rounds that
// compare every byte of a pattern of up to kWholePatternBytes (for a longer
// one the plan leaves wholeRounds null).
struct FilterScans {
  FilterScan pairRounds, thirdRounds, wholeRounds;
};
constexpr uint32_t kWholePatternBytes = 16;
// Two-Way over one window from state.at, after the filter gave up there.
using HandOn = bool (*)(const SearchPlan& plan, const uint8_t* text, uint32_t n, ScanState& state);

struct VectorScans;

struct SearchPlan {
  ScanPath path;
  SearchPattern pattern;
  // Character search: a match counts only where it begins a Shift_JIS
  // character, and the characters before it are counted.
  bool characters;
  const VectorScans* scans;  // the active vector level's
  // kPairFilter, and kSkipChains' windows:
  RarePair pair;
  FilterScans filter;
  HandOn handOn;
  // kSkipChains: how many chains run side by side (skip_chains.h), and the
  // table, built for each byte pattern over a long range that the chains may
  // take (past 256 bytes, or periodic), to tell whether they win.
  uint32_t chains;
  SkipTable skipTable;
};

// The plan of a search, decided in one function (PlanSearch, search_plan.cpp)
// behind these two entries. pattern holds m ≥ 1 bytes; for kFoldedVerified,
// caseBits and wanted have room for m bytes each, which the plan fills (else
// null). rangeLength is the length of the range the plan will search. A
// byte search is exact.
SearchPlan PlanByteSearch(const uint8_t* pattern, uint32_t m, uint32_t rangeLength);
SearchPlan PlanCharSearch(SearchMode mode, const uint8_t* pattern, uint32_t m, uint8_t* caseBits, uint8_t* wanted,
                          uint32_t rangeLength);

struct SearchResult {
  uint32_t at;     // offset of the leftmost match in the range, or its length
  uint32_t chars;  // character search: the characters before the match
};

struct SearchEvents;
// Leftmost match of the plan's pattern in text[0, n). For a character
// search text is a character boundary and a match must begin on one. Where
// events is given, the paths that learn as they scan (the filter and the
// chains) fill it with what their rules did (pair_learning.h); the others
// leave it as it is.
SearchResult Search(const SearchPlan& plan, const uint8_t* text, uint32_t n, SearchEvents* events = nullptr);
// Search(PlanByteSearch(pattern, 1, n), text, n) in one call: the two calls
// cost a one-byte search of a 64-byte Source half its time again.
SearchResult SearchOneByte(const uint8_t* pattern, const uint8_t* text, uint32_t n);

// The n-th character (from 1) of [start, end), or null when it has fewer: where
// a character search from a given character begins.
const uint8_t* FindNthChar(const uint8_t* start, const uint8_t* end, uint32_t n);
