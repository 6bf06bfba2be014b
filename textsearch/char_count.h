// Walking and counting Shift_JIS characters many bytes at a time.
//
// Every lead byte is also a trail byte, so a run of lead bytes that starts on
// a boundary pairs up from its first byte, the way a run of backslashes
// escapes itself: the leads at even distance from the run's start stand on
// boundaries and take the byte after them, and the byte after the run is the
// second byte of a character exactly when the run's last lead stands on a
// boundary and the byte is a trail byte. One subtraction over a 32-byte lead
// mask finds the boundary leads of every run at once. FindNthChar,
// AdvanceToBoundary and CountChars (sjis.h) stay the readable definitions
// these must agree with.
#pragma once

#include <stdint.h>

// As AdvanceToBoundary (walker, target, end), and adds to *count the
// characters that begin in [walker, the returned boundary). walker is a
// boundary at or before target; target is at most end.
const uint8_t* AdvanceCountingChars(const uint8_t* walker, const uint8_t* target, const uint8_t* end,
                                    uint32_t* count);

// As FindNthChar (start, end, n): the n-th character (from 1) of the text
// [start, end), or null when it has fewer.
const uint8_t* FindNthCharBlockwise(const uint8_t* start, const uint8_t* end, uint32_t n);

// Second-byte mask of 32 bytes from their lead and trail masks (bit i for
// byte i; every lead bit is a trail bit too, as for any bytes). carryMask is
// all ones when the byte before bit 0 is a lead byte on a boundary, else 0,
// and is updated for the next 32 bytes. A carry in flips only the run of
// leads at bit 0 and the byte after it (lead ^ (lead + 1)), and reaches the
// carry out only when all 32 bytes are leads: blocks do not wait for one
// another's arithmetic.
inline uint32_t SecondByteMaskCarrying(uint32_t lead, uint32_t trail, uint32_t& carryMask) {
  const uint32_t kOdd = 0xAAAAAAAAu;
  // With no carry in: the boundary leads are code & lead, the bytes after them code ^ lead.
  const uint32_t code = (((lead << 1) | kOdd) - lead) ^ kOdd;
  const uint32_t flippedByCarry = (lead ^ (lead + 1)) & carryMask;
  const uint32_t second = (code ^ lead ^ flippedByCarry) & trail;
  carryMask = lead == ~0u ? carryMask : uint32_t(int32_t(code & lead) >> 31);
  return second;
}
