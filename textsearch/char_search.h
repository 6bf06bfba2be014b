// Character-position search over Shift_JIS text, and the match mode that
// decides between exact and ASCII-case-blind matching.
#pragma once

#include <stdint.h>

// Process-wide: 0 chooses per pattern, 1 makes the next search exact and is
// then cleared, any other value makes every search exact until set again.
extern int16_t g_matchMode;

// How one call searches, chosen once per call from the pattern and the match
// mode. Every mode but ExactUnaligned accepts a match only on a character
// boundary; FoldedVerified also re-compares each candidate so that two-byte
// characters must match exactly while one-byte letters ignore case.
enum class SearchMode {
  ExactUnaligned,
  ExactAligned,
  FoldedOtherFirst,
  FoldedLettersOnly,
  FoldedMixed,
  FoldedVerified,
};

// pattern holds m ≥ 1 bytes.
SearchMode ChooseSearchMode(int16_t matchMode, const uint8_t* pattern, uint32_t m);
