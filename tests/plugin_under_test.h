// A plugin loaded into the stand-in host with fresh static state, and its
// methods called by name as the host calls them; a call that cannot be made
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standin/standin_host.h"
#include "testing/host_checks.h"

using test_support::StringArgument;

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
    uint32_t result = 0;
    std::string error;
    if (!plugin_ || !test_support::CallByName(*plugin_, method, arguments, &result, &error))
      ADD_FAILURE() << (plugin_ ? error : "no plugin loaded");
    return result;
  }
  int32_t CallInteger(const std::string& method, const std::vector<uint32_t>& arguments) {
    return int32_t(Call(method, arguments));
  }

 private:
  std::unique_ptr<standin::Plugin> plugin_;
};
