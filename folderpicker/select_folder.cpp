// SelectFolder: the shell's folder browser over the foreground window, opened
// on the current directory with the highlighted folder's path as status text;
// the confirmed file-system folder comes back as a host FolderItem, else nil.
// The host is handed only a path the code has seen terminated inside its
// buffer, that names the chosen folder in the ANSI code page, and that opens
// that folder and no other.
//
// Runs on the host's thread as it finds it: preparing the thread for the
// shell is the host's business. Every path out gives back the allocator, and
// frees the list the dialog returned and any list parsed from its path,
// before the host is asked for anything.
#include <string.h>

#include "folderpicker/shell_platform.h"
#include "host/plugin_host.h"

namespace {

constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;

// How much of an item's path could be read.
enum class ItemPath {
  kNone,      // no file-system path, or none that came back terminated
  kWideOnly,  // a path, but its ANSI form is not one the code has seen whole and exact
  kAnsi,      // the ANSI form: terminated inside its buffer, and the item's own name
};

template <typename Unit>
bool IsTerminated(const Unit (&buffer)[MAX_PATH]) {
  for (const Unit unit : buffer)
    if (unit == 0) return true;
  return false;
}

// The wide path in the ANSI code page, with no best-fit or default character
// and its NUL inside MAX_PATH bytes, equals the ANSI answer byte for byte.
// (A UTF-8 code page takes other flags, and no default-character report.)
bool IsExactAnsiForm(const char (&path)[MAX_PATH], const WCHAR (&wide)[MAX_PATH]) {
  const UINT codePage = GetACP();
  const bool utf8 = codePage == CP_UTF8;
  char converted[MAX_PATH];
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(codePage, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, wide, -1,
                                         converted, MAX_PATH, nullptr, utf8 ? nullptr : &usedDefault);
  return length > 0 && !usedDefault && converted[length - 1] == 0 && memcmp(converted, path, size_t(length)) == 0;
}

// A directory that does not fit is answered with the size it would need and
// the buffer left unwritten, so only an answer below MAX_PATH is a path. A
// character the code page lacks comes back as '?' or a look-alike, which
// names no folder or another one (a shell may even take '?' for a wildcard),
// so the directory is sent only in its exact form; else the dialog keeps the
// item it opened with.
void SelectCurrentDirectory(HWND dialog) {
  char directory[MAX_PATH];
  WCHAR wide[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
  if (length == 0 || length >= MAX_PATH) return;
  const DWORD wideLength = GetCurrentDirectoryW(MAX_PATH, wide);
  if (wideLength == 0 || wideLength >= MAX_PATH || !IsExactAnsiForm(directory, wide)) return;
  SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(directory));
}

// The shell's ANSI answer may be cut at MAX_PATH, lack its NUL, or carry '?'
// for characters outside the code page, all under a nonzero answer: it is the
// item's path only when the wide answer, converted exactly, agrees with it.
// The buffers start zeroed, so that nothing the calls left unwritten is read
// as path.
ItemPath ReadItemPath(LPCITEMIDLIST item, char (&path)[MAX_PATH], WCHAR (&wide)[MAX_PATH]) {
  memset(path, 0, sizeof path);
  memset(wide, 0, sizeof wide);
  const bool hasAnsi = SHGetPathFromIDListA(item, path) && IsTerminated(path);
  if (!SHGetPathFromIDListW(item, wide) || !IsTerminated(wide)) return ItemPath::kNone;
  return hasAnsi && IsExactAnsiForm(path, wide) ? ItemPath::kAnsi : ItemPath::kWideOnly;
}

int WideLength(const WCHAR (&wide)[MAX_PATH]) {
  int length = 0;
  while (length < MAX_PATH && wide[length] != 0) ++length;
  return length;
}

// Windows' path rules drop the dot that ends a name on the way and every dot
// and space that ends the last name, so such a path opens a sibling or
// nothing. A space that ends a name on the way is kept, but the path of that
// folder, which a program takes as this one's parent, ends in it. So no name
// may end in either.
bool HasNameEndingInDotOrSpace(const WCHAR (&wide)[MAX_PATH]) {
  for (int at = 0; at + 1 < MAX_PATH && wide[at] != 0; ++at) {
    const WCHAR next = wide[at + 1];
    if ((wide[at] == '.' || wide[at] == ' ') && (next == 0 || next == '\\' || next == '/')) return true;
  }
  return false;
}

// Whether the path, read whole and exact, opens the item the user chose.
// A shell may cut a path that does not fit instead of refusing it, both
// forms alike, so that they agree on the path of another folder or of none;
// a cut answer fills the buffer, MAX_PATH - 1 units and the NUL. So an answer
// of that length is parsed back to a list, and handed on only when the shell
// takes that list for the chosen one. Shorter answers are not parsed: an item
// reached through another root of the namespace (the desktop's own items,
// say) parses back to a list of another route, which the shell does not take
// for the same item, and an answer of 259 units reached so gives nil.
bool OpensChosenItem(IMalloc* allocator, LPCITEMIDLIST chosen, const WCHAR (&wide)[MAX_PATH]) {
  if (HasNameEndingInDotOrSpace(wide)) return false;
  if (WideLength(wide) < MAX_PATH - 1) return true;
  LPITEMIDLIST parsed = ILCreateFromPathW(wide);
  if (!parsed) return false;
  const bool same = ILIsEqual(parsed, chosen) != FALSE;
  allocator->Free(parsed);
  return same;
}

// The item belongs to the dialog: read, never freed. An item outside the file
// system leaves the status line as it was; a path with no exact ANSI form is
// shown in wide characters.
void ShowHighlightedPath(HWND dialog, LPCITEMIDLIST item) {
  char path[MAX_PATH];
  WCHAR wide[MAX_PATH];
  switch (ReadItemPath(item, path, wide)) {
    case ItemPath::kAnsi: SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path)); break;
    case ItemPath::kWideOnly: SendMessageA(dialog, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(wide)); break;
    case ItemPath::kNone: break;
  }
}

int CALLBACK BrowseCallbackProc(HWND dialog, UINT message, LPARAM argument, LPARAM /*data*/) {
  switch (message) {
    case BFFM_INITIALIZED: SelectCurrentDirectory(dialog); break;
    case BFFM_SELCHANGED: ShowHighlightedPath(dialog, reinterpret_cast<LPCITEMIDLIST>(argument)); break;
  }
  return 0;
}

HostObject HOST_CALL SelectFolder() {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return nullptr;

  BROWSEINFOA info;
  memset(&info, 0, sizeof info);
  info.hwndOwner = GetForegroundWindow();  // may be null: then the dialog has no owner
  info.pidlRoot = nullptr;
  info.pszDisplayName = nullptr;
  info.ulFlags = kBrowseFlags;
  info.lpfn = BrowseCallbackProc;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  if (!chosen) {
    allocator->Release();
    return nullptr;
  }

  char path[MAX_PATH];
  WCHAR wide[MAX_PATH];
  const bool hasPath = ReadItemPath(chosen, path, wide) == ItemPath::kAnsi && OpensChosenItem(allocator, chosen, wide);
  allocator->Free(chosen);
  allocator->Release();
  return hasPath ? MakeFolderItemFromPath(path) : nullptr;
}

const MethodDefinition kMethods[] = {
    {reinterpret_cast<HostMethod>(SelectFolder), 0, "SelectFolder as FolderItem"},
};

}  // namespace

void RegisterPluginMethods() { RegisterMethodTable(kMethods); }
