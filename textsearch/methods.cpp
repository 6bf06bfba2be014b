// textsearch's method table, in the order the host is given it.
#include "textsearch/search_methods.h"

namespace {
// The casts erase each function's real signature, so the compiler cannot check an entry's
// declaration text against it; change the parameters, their order or the result type in both
// places together.
const MethodDefinition kMethods[] = {
    {reinterpret_cast<HostMethod>(xsr_InStrCheckType), 0, "xsr_InStrCheckType( Type as Integer )"},
    {reinterpret_cast<HostMethod>(xsr_InStr), 0, "xsr_InStr(Source as String, find as String) as Integer"},
    {reinterpret_cast<HostMethod>(xsr_StartInStr), 0,
     "xsr_StartInStr(Start as Integer, Source as string, find as String) as Integer"},
    {reinterpret_cast<HostMethod>(xsr_InStrB), 0, "xsr_InStrB(Source as String, find as String) as Integer"},
    {reinterpret_cast<HostMethod>(xsr_StartInStrB), 0,
     "xsr_StartInStrB(Start as Integer, Source as string, find as String) as Integer"},
};
}  // namespace

// The table has static storage, so pointers into it stay valid after this returns.
void RegisterPluginMethods() { RegisterMethodTable(kMethods); }
