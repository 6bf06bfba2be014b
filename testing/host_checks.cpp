/*
 * Turns a plugin call and its traces into values a caller can compare. CallByName makes the call;
 * the rest read the host's process-wide record and lock state, so events from before the call
 * count too unless cleared.
 */
#include "testing/host_checks.h"

namespace test_support {

bool CallByName(const standin::Plugin& plugin, std::string_view method, const std::vector<uint32_t>& arguments,
                uint32_t* result, std::string* error) {
  const standin::RegisteredMethod* registered = plugin.Find(method);
  if (!registered) {
    *error = std::string(method) + " is not registered";
    return false;
  }
  // Checked before the call, since CallMethod takes one word per parameter; both failures leave
  // *result unwritten.
  if (registered->signature.parameters.size() != arguments.size()) {
    *error = std::string(method) + " takes " + std::to_string(registered->signature.parameters.size()) +
             " argument(s), not " + std::to_string(arguments.size());
    return false;
  }
  *result = standin::CallMethod(*registered, arguments);
  return true;
}

std::vector<std::string> ServiceCalls(uint32_t source, uint32_t find) {
  std::vector<std::string> calls;
  for (const standin::HostEvent& event : standin::HostRecord()) {
    if (event.kind != standin::HostEvent::kCall) continue;
    // Source is tested first: when both arguments are the same word, its events all read S and
    // none F.
    const char* which = event.argument == source ? "S" : event.argument == find ? "F" : "?";
    calls.push_back(event.name + "(" + which + ")");
  }
  return calls;
}

std::vector<std::string> CharSearchServiceCalls(bool locks) {
  if (!locks) return {};
  return {"REALLockString(S)", "REALLockString(F)", "REALUnlockString(S)", "REALUnlockString(F)"};
}

std::string LocksLeftHeld() {
  // Locks minus unlocks, so extra unlocks would show as a negative count.
  if (standin::HeldLocks() != 0) return std::to_string(standin::HeldLocks()) + " lock(s) held";
  if (!standin::LocksPairedInOrder()) return "an unlock that did not release the oldest lock";
  return std::string();
}

}  // namespace test_support
