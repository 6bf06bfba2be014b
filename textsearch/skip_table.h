// The Boyer-Moore (bad-character rule) engine shared by every search of
// textsearch: one process-wide skip table and two scanners over it.
//
// Letter case is ASCII-only: 0x61-0x7A against 0x41-0x5A, by a fixed mapping
// with no locale. Every other byte, 0x80 and up included, is its own case.
#pragma once

#include <stdint.h>

#include "host/plugin_host.h"

// Shift per byte value. After a build from a pattern of m bytes each entry is
// the distance from the byte's last occurrence to the pattern's end, or m; an
// entry is 0 exactly for bytes equal to the pattern's last byte.
extern int32_t g_skipTable[256];

void BuildExactSkipTable(const HostString* pattern);
// Gives both cases of a letter the entry of the later of them.
void BuildFoldedSkipTable(const HostString* pattern);

// Leftmost occurrence of the pattern lying wholly inside
// [textStart, textStart + textLength), or textStart + textLength when there is
// none. patternLength is at least 1; the table must hold the matching build
// for the same pattern. Reads only bytes inside the range and the pattern.
const uint8_t* ScanExact(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                         uint32_t patternLength);
// As ScanExact, comparing bytes after ASCII upper-casing.
const uint8_t* ScanFolded(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                          uint32_t patternLength);
