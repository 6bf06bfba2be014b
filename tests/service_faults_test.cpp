// textsearch on hosts that lack services: every method, run on a fresh copy of
// the plugin for each way the host can answer (every service present, absent,
// absent for its first k requests, one service missing at a time), gives the
// answers it gives with every service, and the host sees exactly what the
// binding rules say: a request while a slot is empty, a call only once the
// service was given, and never a request again after that.
#include <gtest/gtest.h>

#include <string>

#include "runner/call_runner.h"
#include "testing/binding_model.h"
#include "testing/textsearch_model.h"

namespace {

using standin::HostEvent;
using standin::Service;
using test_support::ServiceModel;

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

// Every method, every kind of way out, and the match mode carried between
// calls: the lines of every case file, in order.
std::vector<std::vector<CaseLine>> AllCaseLines() {
  std::vector<std::vector<CaseLine>> files;
  for (const char* file : {CASE_FILES}) {
    std::vector<CaseLine> lines;
    std::string error;
    EXPECT_TRUE(ReadCaseFile(file, &lines, &error)) << error;
    files.push_back(std::move(lines));
  }
  return files;
}

std::string Show(const std::vector<HostEvent>& events) {
  std::string shown;
  for (const HostEvent& event : events) shown += "  " + standin::Describe(event) + "\n";
  return shown;
}

// One call of a case line on the host at hand, against the line's answer and
// the binding rules; false once the rest of the file cannot be expected to
// hold.
bool RunOnHost(const standin::Plugin& plugin, const HostAnswers& host, const CaseLine& line,
               std::vector<ServiceModel>& services) {
  const std::string shown = line.written;
  const standin::RegisteredMethod* method = plugin.Find(line.call.method);
  if (!method) {
    // Only a host that gave no PluginRegisterMethod at first leaves records
    // out. Without xsr_InStrCheckType the match mode is not what the calls
    // after it expect.
    EXPECT_EQ(host.absent.size(), 1u);
    EXPECT_EQ(host.absent[0].first, Service::PluginRegisterMethod);
    return line.call.method != "xsr_InStrCheckType";
  }
  CallArguments arguments;
  std::string error;
  EXPECT_TRUE(PrepareArguments(*method, line.call, false, &arguments, &error)) << shown << ": " << error;
  std::vector<HostEvent> expected;
  if (line.call.method == "xsr_InStr" || line.call.method == "xsr_StartInStr") {
    // The model's view of the same call decides whether it locks.
    const std::vector<CallArgument>& a = line.call.arguments;
    const size_t s = a.size() - 2;
    auto text = [](const CallArgument& argument) {
      return argument.kind == CallArgument::kNil ? model::Text() : model::Text(argument.bytes);
    };
    const int32_t start = s ? a[0].integer : 1;
    if (model::CharSearchLocks(start, text(a[s]), text(a[s + 1]))) {
      const uint32_t source = arguments.words[s], find = arguments.words[s + 1];
      services[int(Service::REALLockString)].Use(source, &expected);
      services[int(Service::REALLockString)].Use(find, &expected);
      services[int(Service::REALUnlockString)].Use(source, &expected);
      services[int(Service::REALUnlockString)].Use(find, &expected);
    }
  }
  standin::ClearHostRecord();
  const std::string got = FormatResult(method->signature, standin::CallMethod(*method, arguments.words));
  if (line.expects) {
    EXPECT_EQ(got, line.expected) << shown;
  }
  EXPECT_EQ(standin::HostRecord(), expected) << shown << "\nhost saw:\n"
                                             << Show(standin::HostRecord()) << "expected:\n"
                                             << Show(expected);
  if (host.locksPair) {
    EXPECT_EQ(standin::HeldLocks(), 0) << shown;
    EXPECT_TRUE(standin::LocksPairedInOrder()) << shown;
  }
  return true;
}

TEST(ServiceFaults, EveryTextsearchMethodAnswersAlikeAndTheHostSeesTheBindingRules) {
  const std::vector<std::vector<CaseLine>> files = AllCaseLines();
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
    for (const std::vector<CaseLine>& lines : files) {
      std::unique_ptr<standin::Plugin> plugin;
      auto load = [&] {
        // A fresh copy binds afresh; the host goes on answering as it did.
        for (ServiceModel& service : services) service.bound = false;
        std::string error;
        plugin = standin::LoadPlugin(TEXTSEARCH_PLUGIN, true, &error);
        EXPECT_TRUE(plugin) << error;
        return plugin != nullptr;
      };
      if (!load()) return;
      for (const CaseLine& line : lines) {
        const bool goOn = line.reload ? load() : RunOnHost(*plugin, host, line, services);
        if (!goOn) break;
      }
    }
  }
}

}  // namespace
