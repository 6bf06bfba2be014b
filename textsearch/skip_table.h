// The skip table of the Boyer-Moore (bad-character rule) scan: one
// process-wide table, built only by the searches whose plan scans with it
// (long patterns that skip far, skip_chains.h).
#pragma once

#include <stdint.h>

// Shift per byte value. After a build from a pattern of m bytes each entry is
// the distance from the byte's last occurrence to the pattern's end, or m; an
// entry is 0 exactly for the pattern's last byte.
extern int32_t g_skipTable[256];

void BuildExactSkipTable(const uint8_t* pattern, uint32_t m);

// Whether the table just built from pattern[0, m) skips far: its mean shift
// over text of the usual byte frequencies (byte_rank.h) reaches the length
// at which the chains outrun the filter.
bool SkipTableSkipsFar(const uint8_t* pattern, uint32_t m);
