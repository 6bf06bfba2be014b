// What the tests, the fuzz targets and the benchmarks share about calling a
// plugin on the stand-in host: string arguments, calls by name, and the
// checks that a call left nothing behind.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standin/standin_host.h"
#include "testing/textsearch_model.h"

namespace test_support {

using model::Text;

// A String argument: null for nil, else a guard-paged host string. Copies
// share the string.
class StringArgument {
 public:
  StringArgument() = default;  // nil
  explicit StringArgument(const Text& text) {
    if (text) string_.reset(new standin::GuardedString(*text));
  }
  uint32_t word() const { return string_ ? standin::Word(string_->get()) : 0; }
  const HostString* get() const { return string_ ? string_->get() : nullptr; }

 private:
  std::shared_ptr<standin::GuardedString> string_;
};

// Calls a registered method with one word per parameter, as the host does.
// False, and *error, when the plugin registered no such method or it takes
// another number of arguments.
bool CallByName(const standin::Plugin& plugin, std::string_view method, const std::vector<uint32_t>& arguments,
                uint32_t* result, std::string* error);

// The service calls of the host's record since it was last cleared, as
// "REALLockString(S)" lines, S and F naming the two string arguments.
std::vector<std::string> ServiceCalls(uint32_t source, uint32_t find);
// What a character search's calls are when it locks: Source, then find,
// and their unlocks in the same order; nothing when it does not.
std::vector<std::string> CharSearchServiceCalls(bool locks);

// Empty when no string is left locked and every unlock released the oldest
// lock; else what is wrong.
std::string LocksLeftHeld();

}  // namespace test_support
