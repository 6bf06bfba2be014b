// The host's two string services; the record's reads are in plugin_host.h.
#include "entry_point.h"

namespace {
typedef void (HOST_CALL* StringServiceFunction)(const HostString* string);

HostEntryPoint<StringServiceFunction> g_lockString{"REALLockString", nullptr};
HostEntryPoint<StringServiceFunction> g_unlockString{"REALUnlockString", nullptr};
}  // namespace

void LockHostString(const HostString* string) {
  if (auto lock = BindHostEntryPoint(g_lockString)) lock(string);
}

void UnlockHostString(const HostString* string) {
  if (auto unlock = BindHostEntryPoint(g_unlockString)) unlock(string);
}
