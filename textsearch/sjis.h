// Shift_JIS text as a run of one- and two-byte characters.
//
// A character at p is two bytes when p is a lead byte, p + 1 is still inside
// the text and p + 1 is a trail byte; otherwise it is one byte. Whether a byte
// is the second half of a character depends on what precedes it, so every
// walk goes forward from a known boundary, and nothing at or past a range's
// end is ever read.
#pragma once

#include <stdint.h>

// 0x81-0x9F, 0xE0-0xFC.
inline bool IsLeadByte(uint8_t b) { return uint8_t(b - 0x81) <= 0x9F - 0x81 || uint8_t(b - 0xE0) <= 0xFC - 0xE0; }
// 0x40-0x7E, 0x80-0xFC: every letter and every lead byte lies in it too.
inline bool IsTrailByte(uint8_t b) { return uint8_t(b - 0x40) <= 0x7E - 0x40 || uint8_t(b - 0x80) <= 0xFC - 0x80; }
// A-Z, a-z.
inline bool IsAsciiLetter(uint8_t b) { return uint8_t((b | 0x20) - 'a') <= 'z' - 'a'; }
// a-z.
inline bool IsAsciiLower(uint8_t b) { return uint8_t(b - 'a') <= 'z' - 'a'; }

// p is a boundary before end; gives the next boundary.
inline const uint8_t* StepChar(const uint8_t* p, const uint8_t* end) {
  return IsLeadByte(p[0]) && end - p > 1 && IsTrailByte(p[1]) ? p + 2 : p + 1;
}

// The n-th character (from 1) of the text [start, end), or null when the text
// has fewer than n characters. n is at least 1.
const uint8_t* FindNthChar(const uint8_t* start, const uint8_t* end, uint32_t n);

// Steps walker, a boundary at or before target, by whole characters until it
// is no longer before target: gives target when target is a boundary, else
// the boundary just after it.
const uint8_t* AdvanceToBoundary(const uint8_t* walker, const uint8_t* target, const uint8_t* end);

// Characters that begin in [start, limit), walking from the boundary start; a
// character whose second byte is limit counts.
uint32_t CountChars(const uint8_t* start, const uint8_t* limit, const uint8_t* end);

// Upper-cases in place the ASCII lower-case letters that stand as one-byte
// characters; both bytes of every two-byte character stay as they are.
void FoldUpperSjis(uint8_t* buf, uint32_t len);
