// The faithful straightforward implementation: the search methods as the plain
// algorithms read when simply written, one step at a time. The suite reports
// every method of the plugin as a ratio to it.
//
// The same five methods, with the same results and host calls as the
// plugin's (a test holds it to the model on random calls): byte search by a
// byte-at-a-time loop (one byte) or a Horspool scan over a 256-entry skip
// table; character search over Shift_JIS with the match mode. In automatic
// mode it scores the pattern (a lead byte or a letter, a one-byte letter, a
// letter first) and chooses one of four matchings by the score: exact
// anywhere (only for a pattern whose first byte is no trail byte, which
// cannot begin inside a character), exact on a character boundary,
// case-blind on a boundary, and case-blind with each hit compared again
// when a two-byte character of the pattern ends in a letter. That is not the
// plugin's rule, but it gives the plugin's answers: it ignores letter case
// exactly when the pattern holds a one-byte letter, and takes no match that
// begins inside a two-byte character. It checks boundaries by walking
// forward one character at a time and counts the result by a second walk
// from the start of Source.
// Letter case is ASCII-only, as in the plugin.
#pragma once

#include "host/plugin_host.h"

namespace straightforward {

// Registers textsearch's methods, in its order and with its declarations,
// through the resolver and starts afresh (match mode 0, the string services
// bound again on first use), as a plugin's entry does.
void HOST_CALL PluginMain(EntryResolver resolver);

}  // namespace straightforward
