/*
 * Splits a Shift_JIS pattern into characters in one forward pass, folding only one-byte letters.
 */
#include "textsearch/sjis.h"

void MarkOneByteLetters(const uint8_t* pattern, uint32_t m, uint8_t* caseBits, uint8_t* wanted) {
  for (uint32_t i = 0; i < m; ++i) {
    caseBits[i] = LetterCaseBit(pattern[i]);
    if (IsLeadByte(pattern[i]) && i + 1 < m && IsTrailByte(pattern[i + 1])) {
      caseBits[i] = caseBits[i + 1] = 0;  // a two-byte character: both bytes exact
      wanted[i] = pattern[i];
      // The store below then writes the trail byte, its case bit already 0.
      ++i;
    }
    wanted[i] = uint8_t(pattern[i] | caseBits[i]);
  }
}
