// The rules of text that the models, the straightforward implementation and
// the scanner tests read bytes by, each written once from its plain
// definition and with none of the plugin's helpers: a model that shared the
// engine's code would share its faults. Inline: the linear model tests them
// on every byte of texts up to 16 MiB.
#pragma once

#include <stdint.h>

#include <string_view>

namespace model {

// Shift_JIS byte classes: lead 0x81-0x9F and 0xE0-0xFC, trail 0x40-0x7E and
// 0x80-0xFC. ASCII letters and their upper case, with no locale.
inline bool IsLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsTrail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
inline bool IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
inline uint8_t Upper(uint8_t b) { return b >= 'a' && b <= 'z' ? uint8_t(b - 0x20) : b; }

// Whether a two-byte character begins at p, a character's first byte before
// end: a lead byte with a trail byte after it inside the text. Anything else
// is a one-byte character, a lone lead byte included.
inline bool PairAt(const uint8_t* p, const uint8_t* end) { return end - p >= 2 && IsLead(p[0]) && IsTrail(p[1]); }
// The one-character step: the first byte of the character after the one at
// p. Walks go forward by it from the text's first byte.
inline const uint8_t* StepChar(const uint8_t* p, const uint8_t* end) { return p + (PairAt(p, end) ? 2 : 1); }

// The same over a text held as a string_view, at its byte i (i < its size).
inline const uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }
inline bool PairAt(std::string_view text, size_t i) { return PairAt(Bytes(text) + i, Bytes(text) + text.size()); }
inline size_t StepChar(std::string_view text, size_t i) {
  return size_t(StepChar(Bytes(text) + i, Bytes(text) + text.size()) - Bytes(text));
}

// The bytes that random texts are drawn from: both ends of every range
// above; 0x80, 0xA0, 0xDF and 0xFD beside the lead ranges, 0x7F between the
// trail ranges, 0x40, 0x5B, 0x60 and 0x7B beside the letters; bytes of no
// class; and letters in both cases.
inline constexpr std::string_view kClassAlphabet =
    "\x81\x82\x83\x9F\xE0\xFC"
    "\x40\x41\x5A\x61\x7A\x7E\x80\xA0\xDF"
    "\x7F\xFD\xFF\x60\x5B\x7B\x20" "1"
    "aAbBxX";

}  // namespace model
