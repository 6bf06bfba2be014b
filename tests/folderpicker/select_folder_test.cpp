// SelectFolder and its dialog callback over the scripted stand-in shell, as
// the host loads and calls the plugin.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/trace_lines.h"
#include "standin/shell/shell_script.h"
#include "tests/folderpicker/shell_record.h"
#include "tests/plugin_under_test.h"

namespace {
namespace shell = standin::shell;
using shell::Cancel;
using shell::Confirm;
using shell::Highlight;
using shell::HighlightWithoutPath;
using standin::HostEvent;
using standin::Service;

HWND const kForeground = reinterpret_cast<HWND>(0x1234);

// The shell's record lines that start with prefix.
std::vector<std::string> ShellLines(const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : shell::ShellRecord())
    if (StartsWith(line, prefix)) lines.push_back(line);
  return lines;
}

int HostCalls(const std::string& service) {
  const std::vector<HostEvent>& record = standin::HostRecord();
  return int(std::count_if(record.begin(), record.end(), [&](const HostEvent& event) {
    return event.kind == HostEvent::kCall && event.name == service;
  }));
}

std::vector<bool> HostRequestAnswers(const std::string& service) {
  std::vector<bool> answers;
  for (const HostEvent& event : standin::HostRecord())
    if (event.kind == HostEvent::kRequest && event.name == service) answers.push_back(event.answered);
  return answers;
}

// What every run must leave behind, whatever it ended with: the allocator
// given back once if it was had, the dialog's answer and every list parsed
// from a path freed once and nothing else freed, and no callback answer but 0.
void ExpectResourcesSettled() {
  const std::vector<std::string>& record = shell::ShellRecord();
  const bool hadAllocator = std::find(record.begin(), record.end(), "SHGetMalloc -> 0") != record.end();
  EXPECT_EQ(shell::ReleaseCount(), hadAllocator ? 1 : 0) << Show(record);
  EXPECT_EQ(ListsFreed(record), ListsOwed(record)) << Show(record);
  EXPECT_EQ(shell::FreeCount(), int(ListsOwed(record).size())) << Show(record);
  EXPECT_EQ(shell::ListsNotFreed(), 0);
  for (const char* fault : {"callback returned", "owned by the dialog", "already", "no longer valid", "not a list"})
    for (const std::string& line : record) EXPECT_EQ(line.find(fault), std::string::npos) << line;
}

// The record of reading a list's path that the ANSI code page (UTF-8 here)
// holds exactly: both forms, then the check that they agree.
std::vector<std::string> ExactPathRead(int list, const std::string& path) {
  const std::string item = "(list " + std::to_string(list) + ") -> 1 \"" + path + "\"";
  const std::string units = std::to_string(path.size() + 1);
  return {"shell: SHGetPathFromIDListA" + item, "shell: SHGetPathFromIDListW" + item, "shell: GetACP -> 65001",
          "shell: WideCharToMultiByte(CP_UTF8, 0x00000080, " + units + " units, 260) -> " + units};
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

class SelectFolderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    shell::TraceShellTo(nullptr);
    standin::TraceHostTo(nullptr);
    shell::ResetShell();
  }

  HostObject Run(shell::Script script) {
    shell::UseScript(std::move(script));
    standin::ClearHostRecord();
    return reinterpret_cast<HostObject>(uintptr_t(plugin_->Call("SelectFolder", {})));
  }

  // A fresh copy with empty service slots, on a host with every service.
  void Reload() { plugin_.reset(new PluginUnderTest(FOLDERPICKER_PLUGIN)); }

  // The path of the FolderItem the host made and the method returned, or
  // "nil"; anything else the method returned is not the host's.
  static std::string Shown(HostObject result) {
    if (!result) return "nil";
    const standin::FolderItem* item = standin::AsFolderItem(result);
    return item ? item->path : "not a host object";
  }

  std::unique_ptr<PluginUnderTest> plugin_{new PluginUnderTest(FOLDERPICKER_PLUGIN)};
};

TEST_F(SelectFolderTest, ConfirmedFolderRunsThePlatformCallsInOrderAndAsksTheHostLast) {
  FILE* timeline = tmpfile();
  ASSERT_NE(timeline, nullptr);
  shell::TraceShellTo(timeline);
  standin::TraceHostTo(timeline);
  shell::Script script;
  script.foregroundWindow = kForeground;
  script.actions = {Highlight("C:\\Work\\Sub"), Confirm()};
  HostObject result = Run(script);
  const std::vector<std::string> lines = ReadLines(timeline);
  fclose(timeline);

  const std::vector<std::string> expected = Joined({
      {
          "shell: SHGetMalloc -> 0",
          "shell: GetForegroundWindow -> 0x00001234",
          "shell: SHBrowseForFolderA(owner 0x00001234, root null, display name null, title null, flags 0x00000005, "
          "callback set, lParam 0, iImage 0)",
          "shell: callback(BFFM_INITIALIZED, 0, 0)",
          "shell: GetCurrentDirectoryA(260) -> 7 \"C:\\Work\"",
          "shell: GetCurrentDirectoryW(260) -> 7 \"C:\\Work\"",
          "shell: GetACP -> 65001",
          "shell: WideCharToMultiByte(CP_UTF8, 0x00000080, 8 units, 260) -> 8",
          "shell: SendMessageA(dialog, BFFM_SETSELECTIONA, 1, \"C:\\Work\")",
          "shell: callback(BFFM_SELCHANGED, list 2, 0)",
      },
      ExactPathRead(2, "C:\\Work"),
      {
          "shell: SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, \"C:\\Work\")",
          "shell: callback(BFFM_SELCHANGED, list 3, 0)",
      },
      ExactPathRead(3, "C:\\Work\\Sub"),
      {
          "shell: SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, \"C:\\Work\\Sub\")",
          "shell: SHBrowseForFolderA -> list 4",
      },
      ExactPathRead(4, "C:\\Work\\Sub"),
      {
          "shell: IMalloc::Free(list 4)",
          "shell: IUnknown::Release -> 0",
          "host: request \"FolderItemFromPath\" -> given",
          "host: call FolderItemFromPath(\"C:\\Work\\Sub\")",
      },
  });
  EXPECT_EQ(lines, expected) << Show(lines);
  EXPECT_EQ(Shown(result), "C:\\Work\\Sub");
  ExpectResourcesSettled();
}

struct Ending {
  const char* name;
  shell::Script script;
  const char* result;  // the FolderItem's path, or "nil"
  bool hostLacksFolderItems = false;
};

shell::Script WithActions(std::vector<shell::DialogAction> actions) {
  shell::Script script;
  script.actions = std::move(actions);
  return script;
}

shell::Script AllocatorFails() {
  shell::Script script;
  script.allocatorFails = true;
  return script;
}

shell::Script UnreadableDirectory(std::vector<shell::DialogAction> actions) {
  shell::Script script = WithActions(std::move(actions));
  script.currentDirectory.reset();
  return script;
}

TEST_F(SelectFolderTest, EveryEndingGivesItsResultAndSettlesTheAllocatorAndTheList) {
  const Ending endings[] = {
      {"the opening folder confirmed", WithActions({Confirm()}), "C:\\Work"},
      {"another folder confirmed", WithActions({Highlight("D:\\Data"), Confirm()}), "D:\\Data"},
      {"a folder reached past an item without a path",
       WithActions({HighlightWithoutPath("Network"), Highlight("D:\\Data"), Confirm()}), "D:\\Data"},
      {"cancelled at once", WithActions({Cancel()}), "nil"},
      {"cancelled after browsing", WithActions({Highlight("D:\\Data"), HighlightWithoutPath("Network"), Cancel()}),
       "nil"},
      {"closed without an answer", WithActions({}), "nil"},
      {"an item without a path confirmed", WithActions({HighlightWithoutPath("Control Panel"), Confirm()}), "nil"},
      {"the opening item confirmed when the directory is unreadable", UnreadableDirectory({Confirm()}), "nil"},
      {"a folder confirmed on a host without FolderItems", WithActions({Confirm()}), "nil", true},
      {"no allocator", AllocatorFails(), "nil"},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    Reload();
    if (ending.hostLacksFolderItems) standin::MakeServiceAbsent(Service::FolderItemFromPath);
    HostObject result = Run(ending.script);
    EXPECT_EQ(Shown(result), ending.result) << Show(shell::ShellRecord());
    // The host is asked only for a folder that has a path, and once.
    const bool folderChosen = std::string(ending.result) != "nil" || ending.hostLacksFolderItems;
    EXPECT_EQ(HostRequestAnswers("FolderItemFromPath").size(), folderChosen ? 1u : 0u);
    EXPECT_EQ(HostCalls("FolderItemFromPath"), folderChosen && !ending.hostLacksFolderItems ? 1 : 0);
    ExpectResourcesSettled();
  }
}

// The shell's ANSI answer can be a path that is not the chosen folder's, or
// not terminated, and still come with a nonzero result. The host is given a
// path only when the code has seen its NUL and its wide form agrees; the
// status line then shows the wide form instead, or keeps what it had when
// there is none.
TEST_F(SelectFolderTest, HostIsGivenOnlyAPathSeenTerminatedThatNamesTheChosenFolder) {
  using LongPath = shell::Script::LongPath;
  // Paths longer in bytes than in characters, as in a double-byte code page:
  // a 204-byte folder, then HIRAGANA A (3 bytes in UTF-8, one wide unit).
  auto hiragana = [](int count, const char* tail) {
    std::string path = "C:\\" + std::string(200, 'p') + "\\";
    for (int i = 0; i < count; ++i) path += "\xE3\x81\x82";
    return path + tail;
  };
  const std::string fits = hiragana(18, "x");       // 259 bytes: the longest with its NUL
  const std::string full = hiragana(18, "xx");      // 260 bytes: no room for the NUL
  const std::string cutInside = hiragana(19, "");   // 261 bytes: byte 259 is inside a character
  const std::string longer = hiragana(32, "");      // 300 bytes
  const std::string outside = "C:\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
  const std::string notUtf8 = "C:\\caf\xE9";                      // a Linux name in Latin-1 bytes
  const std::string wideTooLong = "C:\\" + std::string(300, 'w'); // no wide form in MAX_PATH units either
  struct Case {
    const char* name;
    std::string path;
    UINT codePage;
    LongPath longPath;
    const char* result;      // the FolderItem's path, or "nil"
    const char* statusText;  // what the status line shows with the folder highlighted
  } cases[] = {
      {"259 bytes", fits, CP_UTF8, LongPath::kUnterminated, fits.c_str(), fits.c_str()},
      {"260 bytes, answered without a NUL", full, CP_UTF8, LongPath::kUnterminated, "nil", full.c_str()},
      {"260 bytes, answered cut", full, CP_UTF8, LongPath::kCut, "nil", full.c_str()},
      {"260 bytes, refused", full, CP_UTF8, LongPath::kRefused, "nil", full.c_str()},
      {"261 bytes cut inside a character", cutInside, CP_UTF8, LongPath::kCut, "nil", cutInside.c_str()},
      {"300 bytes answered cut", longer, CP_UTF8, LongPath::kCut, "nil", longer.c_str()},
      {"300 bytes answered without a NUL", longer, CP_UTF8, LongPath::kUnterminated, "nil", longer.c_str()},
      {"characters outside the code page", outside, STANDIN_CP_LATIN1, LongPath::kRefused, "nil", outside.c_str()},
      {"the same in a code page that has them", outside, CP_UTF8, LongPath::kRefused, outside.c_str(),
       outside.c_str()},
      {"a Latin-1 name in a Latin-1 code page", "C:\\caf\xC3\xA9", STANDIN_CP_LATIN1, LongPath::kRefused,
       "C:\\caf\xE9", "C:\\caf\xC3\xA9"},
      {"bytes that are no characters", notUtf8, CP_UTF8, LongPath::kRefused, "nil", notUtf8.c_str()},
      {"too long in wide characters too", wideTooLong, CP_UTF8, LongPath::kCut, "nil", "C:\\Work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    shell::Script script = WithActions({Highlight(c.path), Confirm()});
    script.ansiCodePage = c.codePage;
    script.longAnsiPath = c.longPath;
    HostObject result = Run(script);
    EXPECT_EQ(Shown(result), c.result) << Show(shell::ShellRecord());
    EXPECT_EQ(HostCalls("FolderItemFromPath"), std::string(c.result) == "nil" ? 0 : 1);
    EXPECT_EQ(shell::LastStatusText(), c.statusText) << Show(shell::ShellRecord());
    ExpectResourcesSettled();
  }
}

// A shell that cannot fit a path may cut it to MAX_PATH - 1 units, both forms
// alike, and Windows' path rules open another folder than some names say
// (they drop the dots and spaces that end a name). The host is given a path
// only when it opens the folder the user chose. The shell here cuts as Wine's
// does; Windows' own refuses a path that does not fit.
TEST_F(SelectFolderTest, HostIsGivenOnlyAPathThatOpensTheChosenFolder) {
  using LongPath = shell::Script::LongPath;
  const std::string parent = "C:\\" + std::string(15, 'p') + "\\";  // 19 bytes
  auto in = [&](const std::string& name) { return parent + name; };
  auto repeated = [](int count, const std::string& text) {
    std::string repeats;
    for (int i = 0; i < count; ++i) repeats += text;
    return repeats;
  };
  const std::string c240 = in(std::string(240, 'c'));  // 259 bytes: the longest path with its NUL
  const std::string c241 = in(std::string(241, 'c'));  // 260 bytes
  const std::string c252 = in(std::string(252, 'c'));  // 271 bytes
  const std::string eAcute = "\xC3\xA9";                          // é: one byte in code page 1252
  const std::string halfWidthA = "\xEF\xBD\xB1";                 // ｱ: one byte in code page 932
  const std::string hiraganaA = "\xE3\x81\x82";                  // あ: two bytes in code page 932
  struct Case {
    const char* name;
    std::string chosen;  // as the dialog has it, in UTF-8
    UINT codePage;
    std::vector<std::string> otherFolders;
    std::string result;  // the FolderItem's path in the code page, or "nil"
    bool otherRoute = false;
  } cases[] = {
      // The cut path names a folder that does not exist, the wrong one, or the chosen one's parent.
      {"259 bytes", c240, STANDIN_CP_LATIN1, {}, c240},
      {"260 bytes, cut to a folder that is not there", c241, STANDIN_CP_LATIN1, {}, "nil"},
      {"260 bytes, cut to the sibling of 240 c's", c241, STANDIN_CP_LATIN1, {c240}, "nil"},
      {"271 bytes, cut to the sibling of 240 c's", c252, STANDIN_CP_LATIN1, {c240}, "nil"},
      {"cut at a separator, to its parent, a folder of the same name", c240 + "\\" + std::string(240, 'c'),
       STANDIN_CP_LATIN1, {c240}, "nil"},
      {"259 bytes in 1252 with a non-ASCII name", in(std::string(239, 'c') + eAcute), STANDIN_CP_LATIN1, {},
       in(std::string(239, 'c') + "\xE9")},
      {"260 bytes in 1252, cut to a non-ASCII sibling", in(std::string(239, 'c') + eAcute + "x"), STANDIN_CP_LATIN1,
       {in(std::string(239, 'c') + eAcute)}, "nil"},
      {"259 bytes of half-width kana in 932", in(repeated(240, halfWidthA)), STANDIN_CP_932, {},
       in(std::string(240, '\xB1'))},
      {"260 bytes of half-width kana in 932, cut to a sibling", in(repeated(241, halfWidthA)), STANDIN_CP_932,
       {in(repeated(240, halfWidthA))}, "nil"},
      {"259 bytes of hiragana in 932", in(repeated(120, hiraganaA)), STANDIN_CP_932, {},
       in(repeated(120, "\x82\xA0"))},
      {"260 bytes of hiragana in 932, 140 characters", in(repeated(120, hiraganaA) + "x"), STANDIN_CP_932,
       {in(repeated(120, hiraganaA))}, "nil"},
      // Names that Windows' path rules change.
      {"abc. beside abc", in("abc."), STANDIN_CP_LATIN1, {in("abc")}, "nil"},
      {"abc. alone", in("abc."), STANDIN_CP_LATIN1, {}, "nil"},
      {"abc with a space, beside abc", in("abc "), STANDIN_CP_LATIN1, {in("abc")}, "nil"},
      {"abc.. beside abc", in("abc.."), STANDIN_CP_LATIN1, {in("abc")}, "nil"},
      {"a dot that ends a folder on the way", in("abc.\\def"), STANDIN_CP_LATIN1, {in("abc\\def")}, "nil"},
      // Opened as named, but its parent's path, which a program takes from it, opens another folder.
      {"a space that ends a folder on the way", in("abc \\def"), STANDIN_CP_LATIN1, {in("abc")}, "nil"},
      {"dots inside and before names", in(".abc\\a.b.c"), STANDIN_CP_LATIN1, {}, in(".abc\\a.b.c")},
      {"a drive's root", "D:\\", STANDIN_CP_LATIN1, {}, "D:\\"},
      // A list reached by another route does not parse back to itself.
      {"a short path reached by another route", in("abc"), STANDIN_CP_LATIN1, {}, in("abc"), true},
      {"259 bytes reached by another route: the shell cannot vouch for them", c240, STANDIN_CP_LATIN1, {}, "nil",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reload();
    shell::Script script =
        WithActions({c.otherRoute ? shell::HighlightByOtherRoute(c.chosen) : Highlight(c.chosen), Confirm()});
    script.ansiCodePage = c.codePage;
    script.longAnsiPath = LongPath::kCut;
    script.longWidePath = LongPath::kCut;
    script.otherFolders = c.otherFolders;
    HostObject result = Run(script);
    EXPECT_EQ(Shown(result), c.result) << Show(shell::ShellRecord());
    EXPECT_EQ(HostCalls("FolderItemFromPath"), c.result == "nil" ? 0 : 1);
    ExpectResourcesSettled();
  }
}

TEST_F(SelectFolderTest, WithoutAnAllocatorNothingElseOfThePlatformIsCalled) {
  EXPECT_EQ(Run(AllocatorFails()), nullptr);
  EXPECT_EQ(shell::ShellRecord(), std::vector<std::string>{"SHGetMalloc -> 0x80004005"});
  EXPECT_TRUE(standin::HostRecord().empty());
}

TEST_F(SelectFolderTest, DialogIsOwnedByTheForegroundWindowOrByNone) {
  for (HWND foreground : {kForeground, HWND(nullptr)}) {
    shell::Script script = WithActions({Cancel()});
    script.foregroundWindow = foreground;
    Run(script);
    const BROWSEINFOA info = shell::LastBrowseInfo();
    EXPECT_EQ(info.hwndOwner, foreground);
    EXPECT_EQ(info.pidlRoot, nullptr);
    EXPECT_EQ(info.pszDisplayName, nullptr);
    EXPECT_EQ(info.lpszTitle, nullptr);
    EXPECT_EQ(info.ulFlags, UINT(BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT));
    EXPECT_NE(info.lpfn, nullptr);
    EXPECT_EQ(info.lParam, 0);
    EXPECT_EQ(info.iImage, 0);
    EXPECT_EQ(ShellLines("GetForegroundWindow").size(), 1u);
  }
}

TEST_F(SelectFolderTest, DialogOpensOnTheCurrentDirectoryOnlyWhenItIsReadWholeAndExact) {
  const std::string longest = "C:\\" + std::string(256, 'a');  // 259 bytes and the NUL fill the buffer
  const std::string tooLong = longest + "b";
  const std::string japanese = "C:\\\xE6\x97\xA5\xE6\x9C\xAC";  // C:\日本: 6 bytes in 932, 4 wide units
  struct Case {
    const char* name;
    std::optional<std::string> directory;  // its bytes, UTF-8
    UINT codePage;
    const char* answer;                    // GetCurrentDirectoryA's, as recorded
    std::optional<std::string> selection;  // the path sent to the dialog, if any
  } cases[] = {
      {"a short directory", std::string("C:\\Work"), CP_UTF8, "7 \"C:\\Work\"", std::string("C:\\Work")},
      {"the longest that fits", longest, CP_UTF8, "259 \"", longest},
      {"one byte too long", tooLong, CP_UTF8, "261, buffer untouched", std::nullopt},
      {"far too long", "C:\\" + std::string(400, 'x'), CP_UTF8, "404, buffer untouched", std::nullopt},
      {"unreadable", std::nullopt, CP_UTF8, "0", std::nullopt},
      {"a Latin-1 name in a Latin-1 code page", std::string("C:\\caf\xC3\xA9"), STANDIN_CP_LATIN1,
       "7 \"C:\\caf\xE9\"", std::string("C:\\caf\xE9")},
      {"a name outside the code page, answered with '?'", japanese, STANDIN_CP_LATIN1, "5 \"C:\\??\"", std::nullopt},
      {"the longest that fits in 932", "C:\\" + std::string(254, 'a') + "\xEF\xBD\xB1", STANDIN_CP_932, "258 \"",
       "C:\\" + std::string(254, 'a') + "\xB1"},
      {"in 932, longer than it fits though short in wide units", "C:\\" + std::string(200, 'a') +
       [] { std::string a; for (int i = 0; i < 30; ++i) a += "\xE3\x81\x82"; return a; }(),  // 30 of あ
       STANDIN_CP_932, "264, buffer untouched", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::Script script = WithActions({Confirm()});
    script.currentDirectory = c.directory;
    script.ansiCodePage = c.codePage;
    HostObject result = Run(script);
    std::vector<std::string> reads = ShellLines("GetCurrentDirectoryA(260) -> ");
    ASSERT_EQ(reads.size(), 1u) << Show(shell::ShellRecord());
    EXPECT_TRUE(StartsWith(reads[0], std::string("GetCurrentDirectoryA(260) -> ") + c.answer)) << reads[0];
    std::vector<std::string> selections = ShellLines("SendMessageA(dialog, BFFM_SETSELECTIONA");
    if (c.selection) {
      EXPECT_EQ(selections, std::vector<std::string>{"SendMessageA(dialog, BFFM_SETSELECTIONA, 1, \"" + *c.selection +
                                                     "\")"});
      EXPECT_EQ(Shown(result), *c.selection);
    } else {
      // The dialog keeps the item it opened with, which has no path.
      EXPECT_EQ(selections, std::vector<std::string>{}) << Show(shell::ShellRecord());
      EXPECT_EQ(shell::LastStatusText(), "");
      EXPECT_EQ(result, nullptr);
    }
    ExpectResourcesSettled();
  }
}

TEST_F(SelectFolderTest, StatusTextFollowsHighlightedFoldersAndStaysOnItemsWithoutPath) {
  struct Case {
    const char* name;
    std::vector<shell::DialogAction> actions;
    std::vector<std::string> statusTexts;  // as sent, in order
  } cases[] = {
      {"a folder", {Highlight("D:\\Data\\2024")}, {"C:\\Work", "D:\\Data\\2024"}},
      {"an item without a path after a folder",
       {Highlight("D:\\Data"), HighlightWithoutPath("Printers")},
       {"C:\\Work", "D:\\Data"}},
      {"back to a folder", {HighlightWithoutPath("Printers"), Highlight("E:\\")}, {"C:\\Work", "E:\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(WithActions(c.actions));
    std::vector<std::string> expected;
    for (const std::string& text : c.statusTexts)
      expected.push_back("SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, \"" + text + "\")");
    EXPECT_EQ(ShellLines("SendMessageA(dialog, BFFM_SETSTATUSTEXTA"), expected) << Show(shell::ShellRecord());
    EXPECT_EQ(shell::LastStatusText(), c.statusTexts.back());
    ExpectResourcesSettled();
  }
}

TEST_F(SelectFolderTest, CallbackAnswersZeroToEveryMessageAndIgnoresOthers) {
  Run(WithActions({Cancel()}));
  const BFFCALLBACK callback = shell::LastBrowseInfo().lpfn;
  ASSERT_NE(callback, nullptr);
  const HWND dialog = shell::DialogWindow();
  // Messages a dialog may send that the callback does not act on, and nonsense.
  for (UINT message : {0u, 3u, 4u, 5u, 0x0111u, UINT(BFFM_SETSELECTIONA), 0xFFFFFFFFu}) {
    shell::UseScript(shell::Script());
    for (LPARAM argument : {LPARAM(0), LPARAM(1), LPARAM(-1)}) {
      EXPECT_EQ(callback(dialog, message, argument, argument), 0) << "message " << message;
    }
    EXPECT_EQ(shell::ShellRecord(), std::vector<std::string>{}) << "message " << message;
  }
  // The two it acts on, outside a dialog and with an item that is not a list.
  EXPECT_EQ(callback(dialog, BFFM_INITIALIZED, 0, 0), 0);
  EXPECT_EQ(callback(dialog, BFFM_SELCHANGED, 0x40, 0), 0);
  EXPECT_EQ(callback(dialog, BFFM_SELCHANGED, 0, 7), 0);
  EXPECT_EQ(shell::FreeCount(), 0);
}

TEST_F(SelectFolderTest, HostWithoutFolderItemsAtFirstIsAskedAgainUntilItHasThem) {
  standin::MakeServiceAbsent(Service::FolderItemFromPath, 1);
  shell::Script script = WithActions({Confirm()});
  EXPECT_EQ(Shown(Run(script)), "nil");
  EXPECT_EQ(HostRequestAnswers("FolderItemFromPath"), std::vector<bool>{false});
  ExpectResourcesSettled();

  EXPECT_EQ(Shown(Run(script)), "C:\\Work");
  EXPECT_EQ(HostRequestAnswers("FolderItemFromPath"), std::vector<bool>{true});
  ExpectResourcesSettled();

  // Kept from now on.
  EXPECT_EQ(Shown(Run(script)), "C:\\Work");
  EXPECT_EQ(HostRequestAnswers("FolderItemFromPath"), std::vector<bool>{});
  EXPECT_EQ(HostCalls("FolderItemFromPath"), 1);
}

TEST(FolderpickerRegistration, OneRecordWithZeroSecondWordAndTheExactDeclaration) {
  PluginUnderTest plugin(FOLDERPICKER_PLUGIN);
  ASSERT_TRUE(plugin.loaded());
  EXPECT_TRUE(plugin.plugin().problems.empty());
  ASSERT_EQ(plugin.plugin().methods.size(), 1u);
  const MethodDefinition* record = plugin.plugin().methods[0].record;
  EXPECT_STREQ(record->declaration, "SelectFolder as FolderItem");
  EXPECT_EQ(record->reserved, 0u);
  EXPECT_NE(record->function, nullptr);
  const std::vector<HostEvent> expected = {
      standin::Request("RegisterPluginVersion", true), standin::Call("RegisterPluginVersion", 5),
      standin::Request("PluginRegisterMethod", true), standin::Call("PluginRegisterMethod", standin::Word(record))};
  EXPECT_EQ(standin::HostRecord(), expected);
}

TEST(FolderpickerRegistration, HostWithoutServicesIsAskedOnceForEachAndNothingIsCalled) {
  standin::ResetHost();
  for (int service = 0; service < standin::kServiceCount; ++service) standin::MakeServiceAbsent(Service(service));
  std::string error;
  std::unique_ptr<standin::Plugin> plugin = standin::LoadPlugin(FOLDERPICKER_PLUGIN, true, &error);
  ASSERT_TRUE(plugin) << error;
  const std::vector<HostEvent> expected = {standin::Request("RegisterPluginVersion", false),
                                           standin::Request("PluginRegisterMethod", false)};
  EXPECT_EQ(standin::HostRecord(), expected);
  EXPECT_TRUE(plugin->methods.empty());
  standin::ResetHost();
}

}  // namespace
