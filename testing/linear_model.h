// Finders for the model whose work is linear in the texts, so that the fuzz
// targets need no cap on their inputs: Knuth-Morris-Pratt over bytes, and
// over characters with each character one symbol, after memchr has looked
// for a byte of the pattern that the text lacks. Plain, independent of the
// plugin's code, and held to the one-step walks by the tests.
#pragma once

#include "testing/textsearch_model.h"

namespace model {

extern const Finders kLinear;

// The model plugin over the linear walks.
void HOST_CALL LinearPluginMain(EntryResolver resolver);

}  // namespace model
