// A plugin loaded into the stand-in host with fresh static state, and its
// methods called by name as the host calls them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/standin_host.h"

class PluginUnderTest {
 public:
  explicit PluginUnderTest(const std::string& file) {
    standin::ResetHost();
    std::string error;
    plugin_ = standin::LoadPlugin(file, /*freshCopy=*/true, &error);
    if (!plugin_) ADD_FAILURE() << "cannot load " << file << ": " << error;
  }
  const standin::Plugin& plugin() const { return *plugin_; }
  bool loaded() const { return plugin_ != nullptr; }

  uint32_t Call(const std::string& method, const std::vector<uint32_t>& arguments) {
    const standin::RegisteredMethod* registered = plugin_ ? plugin_->Find(method) : nullptr;
    if (!registered) {
      ADD_FAILURE() << method << " is not registered";
      return 0;
    }
    return standin::CallMethod(*registered, arguments);
  }
  int32_t CallInteger(const std::string& method, const std::vector<uint32_t>& arguments) {
    return int32_t(Call(method, arguments));
  }

 private:
  std::unique_ptr<standin::Plugin> plugin_;
};

// A host string argument: null for nil, else guard-paged content.
class StringArgument {
 public:
  StringArgument() = default;  // nil
  explicit StringArgument(std::string_view content) : string_(new standin::GuardedString(content)) {}
  uint32_t word() const { return string_ ? standin::Word(string_->get()) : 0; }
  const HostString* get() const { return string_ ? string_->get() : nullptr; }

 private:
  std::shared_ptr<standin::GuardedString> string_;
};
