// The stand-in shell's calls outside the dialog, its state and its record.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "standin/shell/shell_state.h"

namespace standin::shell {

// Keeps the one state that the process shares and answers the allocator, item-list, path and
// directory calls from it. MakeList stores the lists there, FindList recognises a caller's pointer
// by its address, and Free marks a list invalid instead of deleting it, so that later use can
// still be told and recorded. UseScript clears the state and sets the script that answers the
// calls; without one, folders and the current directory come from the process. Path and directory
// calls build the text in its narrow or wide form, then share one template that fits it to the
// buffer.
ShellState& State() {
  static ShellState state;
  return state;
}

void Record(const std::string& line) {
  ShellState& state = State();
  if (state.trace) fprintf(state.trace, "shell: %s\n", line.c_str());
  state.record.push_back(line);
}

// The list lives on the heap and the state owns it, so its address stays the same as more are
// added. Entries go away only in ResetShell, which makes the count plus one a unique number until
// then.
ITEMIDLIST* MakeList(bool hasPath, std::string text, bool ownedByDialog, bool otherRoute) {
  ShellState& state = State();
  int number = int(state.lists.size()) + 1;
  state.lists.emplace_back(new ITEMIDLIST{number, hasPath, std::move(text), ownedByDialog, true, otherRoute});
  return state.lists.back().get();
}

// Compares addresses without reading through the pointer, so null, a stale address or something
// that was never a list may be passed. Freed lists are still found, and callers must check valid
// themselves.
ITEMIDLIST* FindList(const void* pointer) {
  for (const auto& list : State().lists)
    if (list.get() == pointer) return list.get();
  return nullptr;
}

// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
// examined counts as none.
bool IsDirectory(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

std::string Hex(uintptr_t word) {
  // Eight digits are the minimum. A 48-bit address takes 12, which with 0x and the NUL fills 15 of
  // the 16 bytes.
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(word));
  return text;
}

// Null stays unquoted, so the record tells it from an empty text. The explicit std::string selects
// the other overload; passing text itself would call this one again without end.
std::string Quoted(const char* text) { return text ? Quoted(std::string(text)) : "null"; }
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Numbers, unlike addresses, come out the same from run to run, so records can be compared.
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

// The top bit makes this negative as an HRESULT, which is what FAILED tests.
constexpr HRESULT kFailure = HRESULT(0x80004005);

// The one allocator; it counts what it is asked to do.
struct StandinMalloc : IMalloc {
  ULONG Release() override {
    ShellState& state = State();
    // Counts surplus calls too, while references stops at zero. Nothing is destroyed at zero,
    // because the allocator is a static object.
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
    // Ownership is tested before validity: the dialog's lists turn invalid when it closes, and
    // freeing one after that is still recorded as the ownership fault. Null or an unknown pointer
    // changes no list but is counted and recorded.
    if (list && list->ownedByDialog) fault = ", owned by the dialog";
    else if (list && !list->valid) fault = ", already freed";
    else if (list) list->valid = false;
    Record("IMalloc::Free(" + DescribeList(block) + fault + ")");
  }
};
// Holds no data of its own; its counts are in ShellState, where ResetShell can clear them.
StandinMalloc g_allocator;

// The current directory as a path's bytes, the script's, else the process's;
// GetCurrentDirectoryA and GetCurrentDirectoryW answer its two forms.
std::optional<std::string> CurrentDirectory() {
  const ShellState& state = State();
  if (state.script) return state.script->currentDirectory;
  // With a null buffer and size 0, glibc allocates a block of the needed size, which has to be
  // freed here once it is copied.
  char* directory = getcwd(nullptr, 0);
  if (!directory) return std::nullopt;
  std::string copy = directory;
  free(directory);
  return copy;
}

}  // namespace

DialogAction Highlight(std::string path) {
  return DialogAction{DialogAction::kHighlight, true, std::move(path), false};
}
// The other route makes ILIsEqual tell this item from one with the same path highlighted by
// Highlight.
DialogAction HighlightByOtherRoute(std::string path) {
  return DialogAction{DialogAction::kHighlight, true, std::move(path), true};
}
DialogAction HighlightWithoutPath(std::string name) {
  return DialogAction{DialogAction::kHighlight, false, std::move(name), false};
}
// Carries no item: RunDialog confirms whatever the dialog has highlighted at that moment.
DialogAction Confirm() { return DialogAction{DialogAction::kConfirm, false, std::string(), false}; }
DialogAction Cancel() { return DialogAction{DialogAction::kCancel, false, std::string(), false}; }

// Destroys the lists, so pointers handed out earlier dangle and numbering starts again at 1. It
// must not run while a dialog is open, whose selection points into them. The trace stream is kept.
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
  // The reset has to come first, since it would drop a script already stored; it also sets
  // nextAction back to the first action.
  ResetShell();
  State().script = std::move(script);
}

// A reference to the live record: later calls add to it and ResetShell empties it, so copy it to
// keep a snapshot.
const std::vector<std::string>& ShellRecord() { return State().record; }
void TraceShellTo(FILE* stream) { State().trace = stream; }
int FreeCount() { return State().freeCount; }
int ReleaseCount() { return State().releaseCount; }
int ListsNotFreed() {
  int count = 0;
  // The dialog's own lists are left out because the caller never has to free them.
  for (const auto& list : State().lists) count += !list->ownedByDialog && list->valid;
  return count;
}
// A shallow copy: the title and display name pointers still refer to the caller's memory, which
// may be gone by now.
BROWSEINFOA LastBrowseInfo() { return State().lastInfo; }
std::string LastStatusText() { return State().lastStatusText; }

}  // namespace standin::shell

using namespace standin::shell;

HRESULT SHGetMalloc(IMalloc** allocator) {
  ShellState& state = State();
  // Tested before the null check, so a scripted failure wins even for a null allocator. Neither
  // failure adds a reference, so there is nothing to release afterwards.
  if (state.script && state.script->allocatorFails) {
    if (allocator) *allocator = nullptr;
    // Through uint32_t the value prints as 0x80004005; converted directly to a 64-bit word, the
    // negative number would be sign-extended.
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
  // Validity comes first so that a freed list gets its own wording in the record, even if it has
  // no path either.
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

// How the script answers a form that does not fit with its NUL: zero,
// cut and terminated, or unterminated.
static Script::LongPath LongPathAnswer(Script::LongPath Script::*form) {
  return State().script ? State().script.value().*form : Script::LongPath::kRefused;
}

// Writes a path's form into a MAX_PATH buffer as the shell answers it, and
// records the call: "units" names what the form counts.
template <typename Unit>
BOOL AnswerPath(const std::string& call, const std::basic_string<Unit>& form, Script::LongPath longPath, Unit* buffer,
                const char* units, std::string (*shown)(const std::basic_string<Unit>&)) {
  // The terminator needs a place too: 259 units still fit in MAX_PATH, 260 do not.
  if (form.size() < MAX_PATH) {
    memcpy(buffer, form.c_str(), (form.size() + 1) * sizeof(Unit));
    Record(call + ") -> 1 " + Quoted(shown(form)));
    return TRUE;
  }
  const std::string size = std::to_string(form.size()) + " " + units;
  if (longPath == Script::LongPath::kRefused) {
    Record(call + ", " + size + ") -> 0");
    return FALSE;
  }
  const bool cut = longPath == Script::LongPath::kCut;
  // The form has at least 260 units here, so both lengths can be copied: 259 and a NUL when cut,
  // or all 260 with no NUL.
  const size_t kept = cut ? MAX_PATH - 1 : MAX_PATH;
  memcpy(buffer, form.data(), kept * sizeof(Unit));
  if (cut) buffer[MAX_PATH - 1] = 0;
  // The record is made from the form, not from the buffer, which may have no NUL to stop at. A
  // surrogate pair split by the cut shows as U+FFFD.
  Record(call + ") -> 1 " + Quoted(shown(form.substr(0, kept))) + (cut ? ", cut from " + size : ", no NUL"));
  return TRUE;
}

// Gives the narrow form a function of the same shape as ShownForm, so both can be passed to the
// templates.
static std::string AsIs(const std::string& bytes) { return bytes; }

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pointer, LPSTR path) {
  const std::string call = "SHGetPathFromIDListA(" + DescribeList(pointer);
  const ITEMIDLIST* list = ListWithPath(call, pointer, path);
  if (!list) return FALSE;
  std::string ansi;
  // The limit applies to encoded bytes: 100 kana are 200 bytes in code page 932, which fit, but
  // 300 in UTF-8, which do not. Characters the code page lacks become ? and the call still
  // succeeds.
  EncodeInCodePage(AnsiCodePage(), WideForm(list->text), '?', &ansi);
  return AnswerPath(call, ansi, LongPathAnswer(&Script::longAnsiPath), path, "bytes", AsIs);
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST pointer, LPWSTR path) {
  const std::string call = "SHGetPathFromIDListW(" + DescribeList(pointer);
  const ITEMIDLIST* list = ListWithPath(call, pointer, path);
  if (!list) return FALSE;
  return AnswerPath(call, WideForm(list->text), LongPathAnswer(&Script::longWidePath), path, "units", ShownForm);
}

// The scripted shell stands for Windows, whose path rules drop the dot that
// ends a component and every dot and space that ends the last one. The
// interactive face opens Linux folders as they are named.
static std::string AsWindowsOpensIt(const std::string& path) {
  std::string opened;
  for (const char c : path) {
    // Looks at the text built so far and drops one dot before a backslash. "C:\a.\b. " becomes
    // "C:\a\b. " in this loop, and the loop after it removes the final space and dot.
    if (c == '\\' && !opened.empty() && opened.back() == '.') opened.pop_back();
    opened.push_back(c);
  }
  while (!opened.empty() && (opened.back() == '.' || opened.back() == ' ')) opened.pop_back();
  return opened;
}

static bool SameFolder(const std::string& first, const std::string& second) {
  // Equal sizes must be established first, because std::equal reads as many bytes of second as
  // first has. The casts keep bytes above 0x7F from reaching tolower as negative values.
  return first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin(), [](char a, char b) {
           return tolower(uint8_t(a)) == tolower(uint8_t(b));
         });
}

// The existing folder that the path opens, as it is named, or none.
static std::optional<std::string> FolderOpenedBy(const std::string& path) {
  const ShellState& state = State();
  if (!state.script) return IsDirectory(path.c_str()) ? std::optional<std::string>(path) : std::nullopt;
  const std::string opened = AsWindowsOpensIt(path);
  // Freed lists and the dialog's own count here as well, since it is their text that says which
  // folders exist. The stored spelling is returned: "c:\DATA." finds "C:\Data".
  for (const auto& list : state.lists)
    if (list->hasPath && SameFolder(list->text, opened)) return list->text;
  for (const std::string& folder : state.script->otherFolders)
    if (SameFolder(folder, opened)) return folder;
  return std::nullopt;
}

LPITEMIDLIST ILCreateFromPathW(LPCWSTR path) {
  if (!path) {
    Record("ILCreateFromPathW(null) -> null");
    return nullptr;
  }
  const std::string text = ShownForm(path);
  const std::optional<std::string> folder = FolderOpenedBy(text);
  // The new list belongs to the caller and counts in ListsNotFreed until it is freed.
  ITEMIDLIST* list = folder ? MakeList(true, *folder, false) : nullptr;  // by the path's own route
  Record("ILCreateFromPathW(" + Quoted(text) + ") -> " + DescribeList(list));
  return list;
}

// The list's description, and whether the shell may read it.
static std::string DescribeReadableList(const void* pointer, bool* readable) {
  const ITEMIDLIST* list = FindList(pointer);
  *readable = list && list->valid;
  return DescribeList(pointer) + (list && !list->valid ? ", no longer valid" : "");
}

BOOL ILIsEqual(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  bool firstReadable = false, secondReadable = false;
  const std::string call = "ILIsEqual(" + DescribeReadableList(first, &firstReadable) + ", " +
                           DescribeReadableList(second, &secondReadable) + ") -> ";
  // The lists are read only once both are known and valid. Equal paths are not enough: lists made
  // by different routes compare as different.
  const bool same = firstReadable && secondReadable && first->hasPath == second->hasPath &&
                    first->otherRoute == second->otherRoute && SameFolder(first->text, second->text);
  Record(call + (same ? "1" : "0"));
  return same;
}

HWND GetForegroundWindow() {
  const ShellState& state = State();
  HWND window = state.script ? state.script->foregroundWindow : nullptr;
  Record("GetForegroundWindow -> " + DescribeWindow(window));
  return window;
}

// The current directory in one of its forms, answered as the kernel does.
template <typename Unit>
static DWORD AnswerCurrentDirectory(const std::string& call, const std::basic_string<Unit>& form, DWORD length,
                                    Unit* buffer, std::string (*shown)(const std::basic_string<Unit>&)) {
  // An empty form is how both callers pass on a directory that could not be read.
  if (form.empty()) {
    Record(call + "0");
    return 0;
  }
  const DWORD needed = DWORD(form.size() + 1);
  // The two results count differently: for "/home" a length of 6 returns 5, without the NUL, while
  // a length of 5 returns 6, with it.
  if (needed > length || !buffer) {
    Record(call + std::to_string(needed) + ", buffer untouched");
    return needed;
  }
  memcpy(buffer, form.c_str(), needed * sizeof(Unit));
  Record(call + std::to_string(needed - 1) + " " + Quoted(shown(form)));
  return needed - 1;
}

DWORD GetCurrentDirectoryA(DWORD length, LPSTR buffer) {
  // Stays empty when there is no current directory, which AnswerCurrentDirectory turns into 0.
  std::string ansi;
  if (std::optional<std::string> directory = CurrentDirectory())
    EncodeInCodePage(AnsiCodePage(), WideForm(*directory), '?', &ansi);
  return AnswerCurrentDirectory("GetCurrentDirectoryA(" + std::to_string(length) + ") -> ", ansi, length, buffer, AsIs);
}

DWORD GetCurrentDirectoryW(DWORD length, LPWSTR buffer) {
  std::optional<std::string> directory = CurrentDirectory();
  return AnswerCurrentDirectory("GetCurrentDirectoryW(" + std::to_string(length) + ") -> ",
                                directory ? WideForm(*directory) : std::u16string(), length, buffer, ShownForm);
}
