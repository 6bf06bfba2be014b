// Shift_JIS text as a run of one- and two-byte characters.
//
// A character at p is two bytes when p is a lead byte, p + 1 is still inside
// the text and p + 1 is a trail byte; otherwise it is one byte. Whether a byte
// is the second half of a character depends on what precedes it, so every
// walk goes forward from a known boundary, and nothing at or past a range's
// end is ever read.
#pragma once

#include <stdint.h>

#include "textsearch/byte_mapping.h"

// 0x81-0x9F, 0xE0-0xFC.
inline bool IsLeadByte(uint8_t b) { return uint8_t(b - 0x81) <= 0x9F - 0x81 || uint8_t(b - 0xE0) <= 0xFC - 0xE0; }
// 0x40-0x7E, 0x80-0xFC: every letter and every lead byte lies in it too.
inline bool IsTrailByte(uint8_t b) { return uint8_t(b - 0x40) <= 0x7E - 0x40 || uint8_t(b - 0x80) <= 0xFC - 0x80; }

// p is a boundary before end; gives the next boundary.
inline const uint8_t* StepChar(const uint8_t* p, const uint8_t* end) {
  return IsLeadByte(p[0]) && end - p > 1 && IsTrailByte(p[1]) ? p + 2 : p + 1;
}

// The case bits of a case-blind search that keeps two-byte characters exact:
// caseBits[i] is 0x20 where pattern[i] is an ASCII letter standing as a
// one-byte character of pattern[0, m) read from its start, else 0, and
// wanted[i] is pattern[i] | caseBits[i].
void MarkOneByteLetters(const uint8_t* pattern, uint32_t m, uint8_t* caseBits, uint8_t* wanted);

// Many bytes at a time. Every lead byte is also a trail byte, so a run of
// lead bytes that starts on a boundary pairs up from its first byte, the way
// a run of backslashes escapes itself: the leads at even distance from the
// run's start stand on boundaries and take the byte after them, and the byte
// after the run is a second byte exactly when the run's last lead stands on
// a boundary and the byte is a trail byte.
//
// The second-byte mask of 32 bytes from their lead and trail masks (bit i for
// byte i). carryMask is all ones when the byte before bit 0 is a lead byte on
// a boundary, else 0, and is updated for the next 32 bytes. One subtraction
// finds the boundary leads of every run at once; a carry in flips only the
// run of leads at bit 0 and the byte after it (lead ^ (lead + 1)), which
// reaches bit 31 only when all 32 bytes are leads, and then carries the
// carry through. Taking the carry out from the flipped bits, rather than
// testing for 32 leads, costs blocks a chain of four operations from one
// carry to the next and saves two a block: Japanese text was counted a
// tenth faster.
inline uint32_t SecondByteMaskCarrying(uint32_t lead, uint32_t trail, uint32_t& carryMask) {
  const uint32_t kOdd = 0xAAAAAAAAu;
  // With no carry in: the boundary leads are code & lead, the bytes after them code ^ lead.
  const uint32_t code = (((lead << 1) | kOdd) - lead) ^ kOdd;
  const uint32_t withCarry = code ^ ((lead ^ (lead + 1)) & carryMask);
  carryMask = uint32_t(int32_t(withCarry & lead) >> 31);
  return (withCarry ^ lead) & trail;
}
