// Character-position search over Shift_JIS text, and the match mode that
// decides between exact and ASCII-case-blind matching.
#pragma once

#include <stdint.h>

#include "textsearch/search_plan.h"

// Process-wide: 0 chooses per pattern, 1 makes the next search exact and is
// then cleared, any other value makes every search exact until set again.
extern int16_t g_matchMode;

// pattern holds m ≥ 1 bytes. Exact unless the match mode is 0 and the
// pattern holds an ASCII letter that stands as a one-byte character; then
// case-blind, verified where a two-byte character of the pattern has a
// letter for its second byte, which must match exactly.
SearchMode ChooseSearchMode(int16_t matchMode, const uint8_t* pattern, uint32_t m);
