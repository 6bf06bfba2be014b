// SelectFolder with the scripted shell failing at each step, on hosts that
// give "FolderItemFromPath", lack it, or lack it for its first k requests.
// One plugin serves every step in turn, so the binding's state carries from
// call to call as in a host. After each call: the allocator given back once
// if it was had, the list the dialog returned and each list parsed from a
// path freed once and no other, no fault in the shell's record, the host
// asked only after both, and only when a folder with a path was chosen.
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/trace_lines.h"
#include "standin/shell/shell_script.h"
#include "tests/folderpicker/shell_record.h"
#include "tests/plugin_under_test.h"

namespace {

namespace shell = standin::shell;
using standin::HostEvent;
using standin::Service;

struct Step {
  const char* name;
  shell::Script script;
  const char* chosen;  // the path of the folder confirmed, or null when none with a path is
};

shell::Script Scripted(std::vector<shell::DialogAction> actions) {
  shell::Script script;
  script.foregroundWindow = reinterpret_cast<HWND>(0x5678);
  script.actions = std::move(actions);
  return script;
}

std::vector<Step> Steps() {
  std::vector<Step> steps;
  steps.push_back({"a folder confirmed", Scripted({shell::Highlight("D:\\Data"), shell::Confirm()}), "D:\\Data"});
  shell::Script noAllocator = Scripted({shell::Confirm()});
  noAllocator.allocatorFails = true;
  steps.push_back({"SHGetMalloc fails", noAllocator, nullptr});
  shell::Script noOwner = Scripted({shell::Confirm()});
  noOwner.foregroundWindow = nullptr;
  steps.push_back({"no foreground window", noOwner, "C:\\Work"});
  shell::Script unreadable = Scripted({shell::Confirm()});
  unreadable.currentDirectory.reset();
  steps.push_back({"GetCurrentDirectoryA fails, the opening item confirmed", unreadable, nullptr});
  shell::Script tooLong = Scripted({shell::Highlight("E:\\"), shell::Confirm()});
  tooLong.currentDirectory = "C:\\" + std::string(300, 'd');
  steps.push_back({"GetCurrentDirectoryA answers a size, then a folder", tooLong, "E:\\"});
  steps.push_back({"SHGetPathFromIDListA fails on the highlighted item",
                   Scripted({shell::HighlightWithoutPath("Printers"), shell::Highlight("F:\\"), shell::Confirm()}),
                   "F:\\"});
  steps.push_back({"SHGetPathFromIDListA fails on the chosen item",
                   Scripted({shell::HighlightWithoutPath("Control Panel"), shell::Confirm()}), nullptr});
  // A path longer in its ANSI form than MAX_PATH holds, answered nonzero all the same.
  std::string longPath = "C:\\";
  for (int i = 0; i < 90; ++i) longPath += "\xE3\x81\x82";
  shell::Script unterminated = Scripted({shell::Highlight(longPath), shell::Confirm()});
  unterminated.longAnsiPath = shell::Script::LongPath::kUnterminated;
  steps.push_back({"SHGetPathFromIDListA answers without a NUL", unterminated, nullptr});
  shell::Script cut = unterminated;
  cut.longAnsiPath = shell::Script::LongPath::kCut;
  steps.push_back({"SHGetPathFromIDListA answers a cut path", cut, nullptr});
  shell::Script outside = Scripted({shell::Highlight("C:\\\xE6\x97\xA5"), shell::Confirm()});
  outside.ansiCodePage = STANDIN_CP_LATIN1;
  steps.push_back({"SHGetPathFromIDListA answers '?' for a character", outside, nullptr});
  // Paths that fill the buffer, answered as Wine's shell does, are parsed back to a list.
  static const std::string longest = "C:\\" + std::string(256, 'c');  // 259 bytes; outlives the steps
  shell::Script fills = Scripted({shell::Highlight(longest), shell::Confirm()});
  fills.longAnsiPath = fills.longWidePath = shell::Script::LongPath::kCut;
  steps.push_back({"a path of 259 bytes, parsed back to the chosen list", fills, longest.c_str()});
  shell::Script cutToNothing = fills;
  cutToNothing.actions = {shell::Highlight(longest + "c"), shell::Confirm()};
  steps.push_back({"a cut path that ILCreateFromPathW finds no folder for", cutToNothing, nullptr});
  shell::Script cutToSibling = cutToNothing;
  cutToSibling.otherFolders = {longest};
  steps.push_back({"a cut path that ILCreateFromPathW gives a sibling's list for", cutToSibling, nullptr});
  steps.push_back({"SHBrowseForFolderA gives null: cancelled", Scripted({shell::Highlight("D:\\"), shell::Cancel()}),
                   nullptr});
  steps.push_back({"SHBrowseForFolderA gives null: closed", Scripted({}), nullptr});
  steps.push_back({"the opening folder confirmed", Scripted({shell::Confirm()}), "C:\\Work"});
  return steps;
}

// The shell's side of one call, whatever it ended with.
void ExpectShellSettled(const std::vector<std::string>& timeline) {
  const std::vector<std::string>& record = shell::ShellRecord();
  const bool hadAllocator = std::find(record.begin(), record.end(), "SHGetMalloc -> 0") != record.end();
  EXPECT_EQ(shell::ReleaseCount(), hadAllocator ? 1 : 0) << Show(timeline);
  // The dialog's answer and the lists parsed from paths once, the callback's lists never.
  EXPECT_EQ(ListsFreed(record), ListsOwed(record)) << Show(timeline);
  EXPECT_EQ(shell::FreeCount(), int(ListsOwed(record).size()));
  EXPECT_EQ(shell::ListsNotFreed(), 0) << Show(timeline);
  for (const char* fault : {"callback returned", "owned by the dialog", "already", "no longer valid", "not a list",
                            "not allowed", "not supported", "bad arguments"})
    for (const std::string& line : record) EXPECT_EQ(line.find(fault), std::string::npos) << line;
  // The host comes last: after the list is freed and the allocator given back.
  auto host = std::find_if(timeline.begin(), timeline.end(), [](const std::string& l) { return StartsWith(l, "host: "); });
  auto release = std::find(timeline.begin(), timeline.end(), "shell: IUnknown::Release -> 0");
  if (host != timeline.end()) {
    EXPECT_LT(release - timeline.begin(), host - timeline.begin()) << Show(timeline);
  }
}

TEST(ShellFaults, EveryFailingStepOnEveryHostSettlesItsResourcesAndAsksTheHostOnlyForAFolder) {
  constexpr uint32_t kNever = UINT32_MAX;
  for (uint32_t absent : {0u, 1u, 2u, kNever}) {
    SCOPED_TRACE("FolderItemFromPath absent for the first " + std::to_string(absent) + " requests");
    PluginUnderTest plugin(FOLDERPICKER_PLUGIN);
    ASSERT_TRUE(plugin.loaded());
    standin::MakeServiceAbsent(Service::FolderItemFromPath, absent);
    uint32_t nullAnswersLeft = absent;
    bool bound = false;
    for (int round = 0; round < 2; ++round)
      for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        FILE* timeline = tmpfile();
        ASSERT_NE(timeline, nullptr);
        shell::UseScript(step.script);
        shell::TraceShellTo(timeline);
        standin::TraceHostTo(timeline);
        standin::ClearHostRecord();
        const HostObject result = reinterpret_cast<HostObject>(uintptr_t(plugin.Call("SelectFolder", {})));
        shell::TraceShellTo(nullptr);
        standin::TraceHostTo(nullptr);
        const std::vector<std::string> lines = ReadLines(timeline);
        fclose(timeline);

        // The binding's rules: asked while not given, kept once given.
        std::vector<std::string> expectedHost;
        if (step.chosen && !bound) {
          bound = nullAnswersLeft == 0;
          if (nullAnswersLeft != 0 && nullAnswersLeft != kNever) --nullAnswersLeft;
          expectedHost.push_back(bound ? "request FolderItemFromPath -> given" : "request FolderItemFromPath -> null");
        }
        if (step.chosen && bound) expectedHost.push_back("call FolderItemFromPath");
        std::vector<std::string> host;
        for (const HostEvent& event : standin::HostRecord())
          host.push_back(event.kind == HostEvent::kCall ? "call " + event.name : standin::Describe(event));
        EXPECT_EQ(host, expectedHost) << Show(lines);

        const standin::FolderItem* item = standin::AsFolderItem(result);
        if (step.chosen && bound) {
          ASSERT_NE(item, nullptr) << Show(lines);
          EXPECT_EQ(item->path, step.chosen);
        } else {
          EXPECT_EQ(result, nullptr) << Show(lines);
        }
        ExpectShellSettled(lines);
      }
  }
  shell::ResetShell();
}

}  // namespace
