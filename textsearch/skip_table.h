// The skip table of the Boyer-Moore (bad-character rule) scan. A plan of a
// long pattern over a long range builds its own, to tell whether the shifts
// are long enough for the skip chains (skip_chains.h) to outrun the filter;
// where they are, the chains read it, and nothing else does. The chains'
// scan builds the pattern's pairs beside it.
#pragma once

#include <stdint.h>
#include <string.h>

// Shift per byte value. After a build from a pattern of m bytes each entry is
// the distance from the byte's last occurrence to the pattern's end, or m; an
// entry is 0 exactly for the pattern's last byte.
struct SkipTable {
  int32_t shift[256];
};

void BuildExactSkipTable(SkipTable& table, const uint8_t* pattern, uint32_t m);

// A bit for each two bytes b0 b1, set where they stand side by side in the
// pattern: bit b0 | b1 << 8, the two bytes read as one little-endian word.
// 8 KiB, so not in the plan: every search holds a plan on its stack, and a
// frame past a page cost the DLL's calls on 64-byte Sources a tenth (the
// Windows stack is probed page by page).
struct PatternPairs {
  uint32_t bits[65536 / 32];
};

void BuildPatternPairs(PatternPairs& pairs, const uint8_t* pattern, uint32_t m);

// Whether the two bytes at[-1], at[0] stand side by side in the pattern.
inline bool HoldsPair(const PatternPairs& pairs, const uint8_t* at) {
  uint16_t word;
  memcpy(&word, at - 1, 2);
  const uint32_t pair = word;
  return pairs.bits[pair >> 5] >> (pair & 31) & 1;
}

// Whether the table just built from pattern[0, m) skips far: its mean shift
// over text of the usual byte frequencies (byte_rank.h) reaches the length
// at which the chains outrun the filter, or 3/4 m for a shorter pattern.
bool SkipTableSkipsFar(const SkipTable& table, const uint8_t* pattern, uint32_t m);
