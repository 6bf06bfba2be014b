// textsearch's method table, in the order the host is given it.
#include "textsearch/method_list.h"
#include "textsearch/search_methods.h"

namespace {
const MethodDefinition kMethods[] = {TEXTSEARCH_METHODS(METHOD_RECORD)};
}  // namespace

// The table has static storage, so pointers into it stay valid after this returns.
void RegisterPluginMethods() { RegisterMethodTable(kMethods); }
