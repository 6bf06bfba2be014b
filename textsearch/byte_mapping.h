// The engine's one case policy: letter case is ASCII-only, 0x61-0x7A
// against 0x41-0x5A, by a fixed mapping with no locale. Every other byte,
// 0x80 and up included, is its own case. The vector forms of these classes
// are in vector_ops.h, the byte mappings Two-Way compares under in
// two_way.h.
#pragma once

#include <stdint.h>

struct AsciiCaseMaps {
  uint8_t upper[256];
  uint8_t lower[256];
  constexpr AsciiCaseMaps() : upper(), lower() {
    for (int b = 0; b < 256; ++b) {
      upper[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      lower[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    }
  }
};
inline constexpr AsciiCaseMaps kAsciiCase;

// A-Z, a-z.
inline bool IsAsciiLetter(uint8_t b) { return uint8_t((b | 0x20) - 'a') <= 'z' - 'a'; }
// ORing 0x20 maps exactly the two cases of a letter onto its lower case, and
// no other byte onto a lower-case letter: a letter compared as (b | 0x20)
// matches either case and nothing else.
inline uint8_t LetterCaseBit(uint8_t b) { return IsAsciiLetter(b) ? 0x20 : 0; }
