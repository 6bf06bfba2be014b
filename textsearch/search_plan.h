// The one front door of textsearch's engine. A search is planned once, from
// the pattern and the range, and the plan is a value that the scans follow:
// which path runs, which pattern bytes the filter compares, how a candidate
// is verified, and whether matches must begin on a character boundary. The
// engine sees bytes and lengths only; the host's types stop at the methods.
#pragma once

#include <stdint.h>

#include "textsearch/simd_level.h"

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
  kShortRange,  // a short range: the starts whose first and last bytes agree, 16 at a
                // time (byte search of two or more bytes, and character search)
  kOneByte,     // a byte search for one byte, at any length: a vector scan for it
  kPairFilter,  // two rare pattern bytes compared for 32 starts at a time
  kSkipChains,  // the skip-table scan, eight chains side by side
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

// Pattern offsets the filter compares, and the bytes it wants there.
struct RarePair {
  uint32_t first, second;  // equal only for a one-byte pattern; second may change during a scan
  uint32_t third;          // thins a block's candidates; may change during a scan
  uint8_t firstByte, secondByte, thirdByte;            // as wanted: (byte | case bit)
  uint8_t firstCaseBit, secondCaseBit, thirdCaseBit;
  // The filter's rounds compare the third too: set during a scan where the
  // pair alone proved too common in the text (vector_scans.h).
  bool thirdInRounds;
};

struct SearchPlan {
  ScanPath path;
  SearchPattern pattern;
  RarePair pair;
  // Character search: a match counts only where it begins a Shift_JIS
  // character, and the characters before it are counted.
  bool characters;
  SimdLevel level;
};

// pattern holds m ≥ 1 bytes; for kFoldedVerified, caseBits and wanted hold m
// bytes each, filled by MarkOneByteLetters. rangeLength is the length of the
// range the plan will search.
SearchPlan PlanByteSearch(const uint8_t* pattern, uint32_t m, uint32_t rangeLength);
SearchPlan PlanCharSearch(SearchMode mode, const uint8_t* pattern, uint32_t m, uint8_t* caseBits, uint8_t* wanted,
                          uint32_t rangeLength);

struct SearchResult {
  uint32_t at;     // offset of the leftmost match in the range, or its length
  uint32_t chars;  // character search: the characters before the match
};

// Leftmost match of the plan's pattern in text[0, n). For a character
// search text is a character boundary and a match must begin on one.
SearchResult Search(SearchPlan& plan, const uint8_t* text, uint32_t n);
