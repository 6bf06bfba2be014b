// Reading the host's string records, and its two string services.
#include "entry_point.h"

namespace {
typedef void (HOST_CALL* StringServiceFunction)(const HostString* string);

HostEntryPoint<StringServiceFunction> g_lockString{"REALLockString", nullptr};
HostEntryPoint<StringServiceFunction> g_unlockString{"REALUnlockString", nullptr};

// Stands for the content of a null reference; never written.
const uint8_t kEmptyString[1] = {0};
}  // namespace

const uint8_t* HostStringData(const HostString* string) {
  return string ? string->buffer + 1 : kEmptyString;
}

uint32_t HostStringLength(const HostString* string) { return string ? string->length : 0; }

void LockHostString(const HostString* string) {
  if (auto lock = BindHostEntryPoint(g_lockString)) lock(string);
}

void UnlockHostString(const HostString* string) {
  if (auto unlock = BindHostEntryPoint(g_unlockString)) unlock(string);
}
