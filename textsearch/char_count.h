// Walking and counting Shift_JIS characters many bytes at a time.
//
// Byte i is the second byte of a two-byte character exactly when byte i - 1
// is a lead byte standing on a boundary and byte i is a trail byte. Within a
// run of bytes that could each pair with the one before (a lead followed by a
// trail, lead after lead), second bytes therefore alternate from the run's
// start: the same odd-run arithmetic that finds escaped characters after runs
// of backslashes, here on SSE2 masks of 32 bytes. FindNthChar,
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
// byte i). carry says that the byte before bit 0 is a lead byte on a boundary,
// and is updated for the next 32 bytes.
inline uint32_t SecondByteMask(uint32_t lead, uint32_t trail, uint32_t& carry) {
  const uint32_t kEven = 0x55555555u;
  const uint32_t pairs = ((lead << 1) | carry) & trail;  // could pair with the byte before
  const uint32_t runStarts = pairs & ~(pairs << 1);
  // Adding the even run starts clears exactly the runs that start on an even bit.
  const uint32_t evenRuns = pairs & ~(pairs + (runStarts & kEven));
  const uint32_t oddRuns = pairs & ~evenRuns;
  const uint32_t second = (evenRuns & kEven) | (oddRuns & ~kEven);
  carry = (lead & ~second) >> 31;
  return second;
}
