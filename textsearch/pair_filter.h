// The filter for patterns that skip little: two of the pattern's bytes, the
// rarest by kByteFrequency, compared at their offsets for 16 or 32 candidate
// starts at a time; where a block has starts at which both agree, a third
// byte thins them out (so that a case-blind pair of common letters costs
// little more than an exact one), and the starts left are verified against
// the whole pattern. The case-blind filter ORs 0x20 into the text's bytes where the
// pattern's byte is a letter, so it costs what the exact one does. This path
// leaves the skip table out: it gives the leftmost occurrence, the result the
// skip-table scan gives.
#pragma once

#include <stdint.h>

struct RarePair {
  uint32_t first, second;    // offsets in the pattern; equal only for a one-byte pattern
  uint32_t third;            // the rarest offset of the rest, or second for a two-byte pattern
  uint8_t firstByte, secondByte, thirdByte;  // as compared: a letter of a case-blind search lower-cased
  uint8_t firstCaseBit, secondCaseBit, thirdCaseBit;  // 0x20 for such a letter, else 0
};

// pattern holds m ≥ 1 bytes.
template <typename Bytes>
RarePair ChooseRarePair(const uint8_t* pattern, uint32_t m);

// Leftmost occurrence of pattern[0, m) in text[0, n) under Bytes, or n; pair
// from ChooseRarePair for the same pattern. Linear: once verifying costs more
// than a few bytes per byte advanced, Two-Way takes the rest.
template <typename Bytes>
uint32_t FindWithPair(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, const RarePair& pair);
