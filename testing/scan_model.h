// The plain definitions the engine's scanners are held to, one step at a
// time and with none of the engine's helpers: the byte-by-byte search (also
// the one-step model's), the one-character walks (by testing/text_rules.h's
// step), the skip table and the single skip-table chain with its
// bad-character shift. Every scanner test compares with these.
#pragma once

#include <stdint.h>

#include <functional>

namespace scan_model {

// How one pattern byte compares with one text byte.
enum class Compare { kExact, kAsciiCaseBlind };

// Leftmost i with text[i, i + m) equal to pattern[0, m) (case-blind on
// ASCII letters where asked), or n.
uint32_t Find(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, Compare compare = Compare::kExact);
// Every such i, in order.
void ForEachOccurrence(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, Compare compare,
                       const std::function<void(uint32_t)>& visit);

// Shift_JIS walks from a boundary, one character at a time.
// The n-th character (from 1) of [start, end), or null.
const uint8_t* NthChar(const uint8_t* start, const uint8_t* end, uint32_t n);
// The characters that begin in [from, stop); from is a boundary.
uint32_t CountChars(const uint8_t* from, const uint8_t* stop, const uint8_t* end);
// target itself when it is a boundary reached from walker, else the boundary after it.
const uint8_t* AdvanceToBoundary(const uint8_t* walker, const uint8_t* target, const uint8_t* end);

// The bad-character table: the distance from each byte's last occurrence in
// the pattern to the pattern's end (0 for its last byte), m for bytes it
// lacks.
void FillSkipTable(int32_t table[256], const uint8_t* pattern, uint32_t m);
// The compare at text[q] under the pattern's last byte: backwards, byte by
// byte. True on a match; else q moves on by the bad-character rule from the
// rightmost disagreeing byte (at least by one). *compared gets the bytes
// that agreed plus the one that did not, as the engine counts them.
bool MatchOrShift(const int32_t table[256], const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q,
                  uint32_t* compared);
// The single chain over [0, n): the leftmost occurrence, or n.
uint32_t OneChain(const int32_t table[256], const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);

}  // namespace scan_model
