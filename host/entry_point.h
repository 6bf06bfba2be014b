// Lazy binding of host services, one mechanism for every forwarder.
#pragma once

#include "plugin_host.h"

// Written by REALPluginMain before anything else; never cleared.
extern EntryResolver g_entryResolver;

// A service slot: the exact name the host knows it by, and the function once
// the host has given one. A null answer is not kept, so an absent service is
// asked for again on its next use.
template <typename Function>
struct HostEntryPoint {
  const char* const name;
  Function function;
};

template <typename Function>
Function BindHostEntryPoint(HostEntryPoint<Function>& slot) {
  if (!slot.function && g_entryResolver)
    slot.function = reinterpret_cast<Function>(g_entryResolver(slot.name));
  return slot.function;
}
