// The faithful straightforward implementation: the search methods as the plain
// algorithms read when simply written, one step at a time. The suite reports
// every method of the plugin as a ratio to it.
//
// The same five methods, with the same results and host calls as the
// plugin's (a test holds it to the model on random calls): byte search by a
// byte-at-a-time loop (one byte) or a Horspool scan over a 256-entry skip
// table; character search over Shift_JIS with the match mode, choosing its
// matching from the pattern as the plugin does, checking boundaries by
// walking forward one character at a time and counting the result by a
// second walk from the start of Source. Letter case is ASCII-only, as in the
// plugin.
#pragma once

#include "host/plugin_host.h"

namespace straightforward {

// The method records, in the plugin's registration order, with the plugin's
// declarations.
extern const MethodDefinition kMethods[5];

// Registers kMethods through the resolver and starts afresh (match mode 0,
// the string services bound again on first use), as a plugin's entry does.
void HOST_CALL PluginMain(EntryResolver resolver);

}  // namespace straightforward
