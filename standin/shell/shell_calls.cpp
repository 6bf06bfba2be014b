// The stand-in shell's calls outside the dialog, its state and its record.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "standin/shell/shell_state.h"

namespace standin::shell {

ShellState& State() {
  static ShellState state;
  return state;
}

void Record(const std::string& line) {
  ShellState& state = State();
  if (state.trace) fprintf(state.trace, "shell: %s\n", line.c_str());
  state.record.push_back(line);
}

ITEMIDLIST* MakeList(bool hasPath, std::string text, bool ownedByDialog) {
  ShellState& state = State();
  int number = int(state.lists.size()) + 1;
  state.lists.emplace_back(new ITEMIDLIST{number, hasPath, std::move(text), ownedByDialog, true});
  return state.lists.back().get();
}

ITEMIDLIST* FindList(const void* pointer) {
  for (const auto& list : State().lists)
    if (list.get() == pointer) return list.get();
  return nullptr;
}

std::string Hex(uintptr_t word) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(word));
  return text;
}

std::string Quoted(const char* text) { return text ? Quoted(std::string(text)) : "null"; }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DescribeList(const void* pointer) {
  if (!pointer) return "null";
  if (const ITEMIDLIST* list = FindList(pointer)) return "list " + std::to_string(list->number);
  return Hex(reinterpret_cast<uintptr_t>(pointer)) + " (not a list)";
}

std::string DescribeWindow(HWND window) {
  if (!window) return "null";
  if (window == DialogWindow()) return "dialog";
  return Hex(reinterpret_cast<uintptr_t>(window));
}

namespace {

constexpr HRESULT kFailure = HRESULT(0x80004005);

// The one allocator; it counts what it is asked to do.
struct StandinMalloc : IMalloc {
  ULONG Release() override {
    ShellState& state = State();
    ++state.releaseCount;
    if (state.references == 0) {
      Record("IUnknown::Release of an allocator already given back");
      return 0;
    }
    Record("IUnknown::Release -> " + std::to_string(--state.references));
    return ULONG(state.references);
  }

  void Free(void* block) override {
    ++State().freeCount;
    ITEMIDLIST* list = FindList(block);
    std::string fault;
    if (list && list->ownedByDialog) fault = ", owned by the dialog";
    else if (list && !list->valid) fault = ", already freed";
    else if (list) list->valid = false;
    Record("IMalloc::Free(" + DescribeList(block) + fault + ")");
  }
};
StandinMalloc g_allocator;

// Everything that GetCurrentDirectoryA may read: the script's, else the process's.
std::optional<std::string> CurrentDirectory() {
  const ShellState& state = State();
  if (state.script) return state.script->currentDirectory;
  char* directory = getcwd(nullptr, 0);
  if (!directory) return std::nullopt;
  std::string copy = directory;
  free(directory);
  return copy;
}

}  // namespace

DialogAction Highlight(std::string path) { return DialogAction{DialogAction::kHighlight, true, std::move(path)}; }
DialogAction HighlightWithoutPath(std::string name) {
  return DialogAction{DialogAction::kHighlight, false, std::move(name)};
}
DialogAction Confirm() { return DialogAction{DialogAction::kConfirm, false, std::string()}; }
DialogAction Cancel() { return DialogAction{DialogAction::kCancel, false, std::string()}; }

void ResetShell() {
  ShellState& state = State();
  state.script.reset();
  state.nextAction = 0;
  state.record.clear();
  state.lists.clear();
  state.freeCount = 0;
  state.releaseCount = 0;
  state.references = 0;
  state.lastInfo = BROWSEINFOA();
  state.lastStatusText.clear();
}

void UseScript(Script script) {
  ResetShell();
  State().script = std::move(script);
}

const std::vector<std::string>& ShellRecord() { return State().record; }
void TraceShellTo(FILE* stream) { State().trace = stream; }
int FreeCount() { return State().freeCount; }
int ReleaseCount() { return State().releaseCount; }
int ListsNotFreed() {
  int count = 0;
  for (const auto& list : State().lists) count += !list->ownedByDialog && list->valid;
  return count;
}
BROWSEINFOA LastBrowseInfo() { return State().lastInfo; }
std::string LastStatusText() { return State().lastStatusText; }

}  // namespace standin::shell

using namespace standin::shell;

HRESULT SHGetMalloc(IMalloc** allocator) {
  ShellState& state = State();
  if (state.script && state.script->allocatorFails) {
    if (allocator) *allocator = nullptr;
    Record("SHGetMalloc -> " + Hex(uint32_t(kFailure)));
    return kFailure;
  }
  if (!allocator) {
    Record("SHGetMalloc(null) -> " + Hex(uint32_t(kFailure)));
    return kFailure;
  }
  ++state.references;
  *allocator = &g_allocator;
  Record("SHGetMalloc -> 0");
  return 0;
}

// The item list at pointer when it has a path to give, else the record line
// of the refusal is written and null returned.
static const ITEMIDLIST* ListWithPath(const std::string& call, LPCITEMIDLIST pointer, const void* buffer) {
  const ITEMIDLIST* list = FindList(pointer);
  if (list && !list->valid) {
    Record(call + ", no longer valid) -> 0");
    return nullptr;
  }
  if (!list || !list->hasPath || !buffer) {
    Record(call + (buffer ? "" : ", null buffer") + ") -> 0");
    return nullptr;
  }
  return list;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pointer, LPSTR path) {
  const std::string call = "SHGetPathFromIDListA(" + DescribeList(pointer);
  const ITEMIDLIST* list = ListWithPath(call, pointer, path);
  if (!list) return FALSE;
  std::string ansi;
  EncodeInCodePage(AnsiCodePage(), WideForm(list->text), '?', &ansi);
  if (ansi.size() < MAX_PATH) {
    memcpy(path, ansi.c_str(), ansi.size() + 1);
    Record(call + ") -> 1 " + Quoted(ansi));
    return TRUE;
  }
  const Script::LongPath answer = State().script ? State().script->longAnsiPath : Script::LongPath::kRefused;
  if (answer == Script::LongPath::kRefused) {
    Record(call + ", " + std::to_string(ansi.size()) + " bytes) -> 0");
    return FALSE;
  }
  const bool cut = answer == Script::LongPath::kCut;
  memcpy(path, ansi.data(), cut ? MAX_PATH - 1 : MAX_PATH);
  if (cut) path[MAX_PATH - 1] = '\0';
  Record(call + ") -> 1 " + Quoted(ansi.substr(0, cut ? MAX_PATH - 1 : MAX_PATH)) +
         (cut ? ", cut from " + std::to_string(ansi.size()) + " bytes" : ", no NUL"));
  return TRUE;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST pointer, LPWSTR path) {
  const std::string call = "SHGetPathFromIDListW(" + DescribeList(pointer);
  const ITEMIDLIST* list = ListWithPath(call, pointer, path);
  if (!list) return FALSE;
  const std::u16string wide = WideForm(list->text);
  if (wide.size() >= MAX_PATH) {
    Record(call + ", " + std::to_string(wide.size()) + " units) -> 0");
    return FALSE;
  }
  memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  Record(call + ") -> 1 " + Quoted(ShownForm(wide)));
  return TRUE;
}

HWND GetForegroundWindow() {
  const ShellState& state = State();
  HWND window = state.script ? state.script->foregroundWindow : nullptr;
  Record("GetForegroundWindow -> " + DescribeWindow(window));
  return window;
}

DWORD GetCurrentDirectoryA(DWORD length, LPSTR buffer) {
  const std::string call = "GetCurrentDirectoryA(" + std::to_string(length) + ") -> ";
  std::optional<std::string> directory = CurrentDirectory();
  if (!directory || directory->empty()) {
    Record(call + "0");
    return 0;
  }
  const DWORD needed = DWORD(directory->size() + 1);
  if (needed > length || !buffer) {
    Record(call + std::to_string(needed) + ", buffer untouched");
    return needed;
  }
  memcpy(buffer, directory->c_str(), needed);
  Record(call + std::to_string(needed - 1) + " " + Quoted(buffer));
  return needed - 1;
}
