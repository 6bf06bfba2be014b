// Entry point and method registration, shared by both deliverables.
#include "entry_point.h"

EntryResolver g_entryResolver = nullptr;

namespace {
constexpr int32_t kPluginInterfaceVersion = 5;

typedef void (HOST_CALL* RegisterPluginVersionFunction)(int32_t version);
typedef void (HOST_CALL* PluginRegisterMethodFunction)(const MethodDefinition* method);

HostEntryPoint<PluginRegisterMethodFunction> g_pluginRegisterMethod{"PluginRegisterMethod", nullptr};
}  // namespace

PLUGIN_EXPORT void HOST_CALL REALPluginMain(EntryResolver resolver) {
  // Set before the calls below because RegisterMethodDefinition binds its service through this
  // global. While it is null, BindHostEntryPoint gives null and the registration is dropped
  // without a report.
  g_entryResolver = resolver;
  // Looked up here only, and never kept.
  auto registerVersion =
      resolver ? reinterpret_cast<RegisterPluginVersionFunction>(resolver("RegisterPluginVersion")) : nullptr;
  if (registerVersion) registerVersion(kPluginInterfaceVersion);
  // Reached even when the host has no RegisterPluginVersion; a host that has it learns the version
  // before the first method.
  RegisterPluginMethods();
}

void RegisterMethodDefinition(const MethodDefinition* method) {
  if (auto registerMethod = BindHostEntryPoint(g_pluginRegisterMethod)) registerMethod(method);
}
