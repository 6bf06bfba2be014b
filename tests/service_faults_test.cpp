// textsearch on hosts that lack services: every method, run on a fresh copy of
// the plugin for each way the host can answer (every service present, absent,
// absent for its first k requests, one service missing at a time), gives the
// answers it gives with every service, and the host sees exactly what the
// binding rules say: a request while a slot is empty, a call only once the
// service was given, and never a request again after that.
#include <limits.h>

#include <optional>
#include <string>

#include "tests/plugin_under_test.h"

namespace {

using standin::HostEvent;
using standin::Service;
using Text = std::optional<std::string>;

// The host's side of one service as the binding should drive it.
struct ServiceModel {
  Service service;
  uint32_t absentRequests;  // null answers still to come; UINT32_MAX: for ever
  bool bound = false;

  // One use of the service's forwarder: what the host records.
  void Use(uint32_t argument, std::vector<HostEvent>* events) {
    const char* name = standin::ServiceName(service);
    if (!bound) {
      bound = absentRequests == 0;
      if (absentRequests != 0 && absentRequests != UINT32_MAX) --absentRequests;
      events->push_back(standin::Request(name, bound));
    }
    if (bound) events->push_back(standin::Call(name, argument));
  }
};

struct HostAnswers {
  const char* name;
  std::vector<std::pair<Service, uint32_t>> absent;  // service, null answers before it is given
  // Whether the string services lack alike, so that every lock the host
  // takes is also released: with only one of the pair, it cannot be.
  bool locksPair = true;
};

constexpr uint32_t kNever = UINT32_MAX;
const std::vector<Service> kStringServices = {Service::REALLockString, Service::REALUnlockString};

std::vector<HostAnswers> AllHostAnswers() {
  std::vector<HostAnswers> answers = {{"every service", {}}};
  // All but the one without which no method can be reached.
  const std::vector<Service> used = {Service::RegisterPluginVersion, Service::FolderItemFromPath,
                                     Service::REALLockString, Service::REALUnlockString};
  for (uint32_t k : {kNever, 1u, 2u, 3u, 5u}) {
    HostAnswers all{k == kNever ? "every service absent" : "every service absent at first", {}};
    for (Service service : used) all.absent.push_back({service, k});
    answers.push_back(all);
    for (Service service : kStringServices) answers.push_back({standin::ServiceName(service), {{service, k}}, false});
  }
  answers.push_back({"no RegisterPluginVersion", {{Service::RegisterPluginVersion, kNever}}});
  answers.push_back({"no FolderItemFromPath", {{Service::FolderItemFromPath, kNever}}});
  for (uint32_t k : {1u, 3u}) answers.push_back({"PluginRegisterMethod absent at first", {{Service::PluginRegisterMethod, k}}});
  return answers;
}

struct MethodCall {
  const char* method;
  int32_t type;  // xsr_InStrCheckType's argument, or Start
  Text source, find;
  int32_t expected;
};

const Text kNil = std::nullopt;
constexpr int32_t kNoStart = 0;

// Every method, every kind of way out, and the match mode carried between calls.
const MethodCall kCalls[] = {
    {"xsr_InStrB", kNoStart, "abcabc", "bc", 2},
    {"xsr_StartInStrB", 3, "abcabc", "bc", 5},
    {"xsr_InStrB", kNoStart, "abc", "c", 3},
    {"xsr_InStr", kNoStart, "xxABC", "abc", 3},
    {"xsr_StartInStr", 2, "abcABC", "ABC", 4},
    {"xsr_InStr", kNoStart, "X\x82" "Ax\x82\x61", "x\x82\x61", 3},  // the verified search, which allocates
    {"xsr_InStr", kNoStart, "\x83\x41\x41", "A", 2},
    {"xsr_StartInStr", 0, "abc", "a", 0},
    {"xsr_InStr", kNoStart, kNil, "a", 0},
    {"xsr_InStr", kNoStart, "abc", "", 0},
    {"xsr_InStrCheckType", 1, kNil, kNil, 0},
    {"xsr_InStr", kNoStart, "abcABC", "ABC", 4},
    {"xsr_InStr", kNoStart, "abcABC", "ABC", 1},
    {"xsr_StartInStr", 9, "abc", "c", 0},
    {"xsr_StartInStr", INT_MAX, "abc", "zz", 0},
    {"xsr_InStrCheckType", 2, kNil, kNil, 0},
    {"xsr_InStr", kNoStart, "abcABC", "ABC", 4},
    {"xsr_StartInStrB", INT_MIN, "abc", "a", 0},
};

std::string Show(const std::vector<HostEvent>& events) {
  std::string shown;
  for (const HostEvent& event : events) shown += "  " + standin::Describe(event) + "\n";
  return shown;
}

TEST(ServiceFaults, EveryTextsearchMethodAnswersAlikeAndTheHostSeesTheBindingRules) {
  for (const HostAnswers& host : AllHostAnswers()) {
    SCOPED_TRACE(host.name + std::string(", first k = ") +
                 (host.absent.empty() ? "-" : std::to_string(host.absent[0].second)));
    standin::ResetHost();
    std::vector<ServiceModel> services;
    for (int s = 0; s < standin::kServiceCount; ++s) services.push_back({Service(s), 0});
    for (auto [service, k] : host.absent) {
      standin::MakeServiceAbsent(service, k);
      services[int(service)].absentRequests = k;
    }
    std::string error;
    std::unique_ptr<standin::Plugin> plugin = standin::LoadPlugin(TEXTSEARCH_PLUGIN, true, &error);
    ASSERT_TRUE(plugin) << error;

    for (const MethodCall& call : kCalls) {
      const std::string shown = std::string(call.method) + " with " + testing::PrintToString(call.source) + ", " +
                                testing::PrintToString(call.find) + ", " + std::to_string(call.type);
      const standin::RegisteredMethod* method = plugin->Find(call.method);
      if (!method) {
        // Only a host that gave no PluginRegisterMethod at first leaves records
        // out. Without xsr_InStrCheckType the match mode is not what the
        // calls after it expect.
        EXPECT_EQ(host.absent.size(), 1u);
        EXPECT_EQ(host.absent[0].first, Service::PluginRegisterMethod);
        if (std::string(call.method) == "xsr_InStrCheckType") break;
        continue;
      }
      StringArgument source = call.source ? StringArgument(*call.source) : StringArgument();
      StringArgument find = call.find ? StringArgument(*call.find) : StringArgument();
      std::vector<uint32_t> arguments;
      if (method->signature.parameters.size() != 2) arguments.push_back(uint32_t(call.type));
      if (method->signature.parameters.size() != 1) arguments.insert(arguments.end(), {source.word(), find.word()});

      std::vector<HostEvent> expected;
      const bool characters = std::string(call.method) == "xsr_InStr" || std::string(call.method) == "xsr_StartInStr";
      const int32_t start = std::string(call.method) == "xsr_StartInStr" ? call.type : 1;
      if (characters && call.source && call.find && start >= 1 && !call.source->empty() && !call.find->empty()) {
        services[int(Service::REALLockString)].Use(source.word(), &expected);
        services[int(Service::REALLockString)].Use(find.word(), &expected);
        services[int(Service::REALUnlockString)].Use(source.word(), &expected);
        services[int(Service::REALUnlockString)].Use(find.word(), &expected);
      }
      standin::ClearHostRecord();
      const int32_t result = int32_t(standin::CallMethod(*method, arguments));
      if (method->signature.result != standin::ValueType::kNone) {
        EXPECT_EQ(result, call.expected) << shown;
      }
      EXPECT_EQ(standin::HostRecord(), expected) << shown << "\nhost saw:\n"
                                                 << Show(standin::HostRecord()) << "expected:\n"
                                                 << Show(expected);
      if (host.locksPair) {
        EXPECT_EQ(standin::HeldLocks(), 0) << shown;
        EXPECT_TRUE(standin::LocksPairedInOrder()) << shown;
      }
    }
  }
}

}  // namespace
