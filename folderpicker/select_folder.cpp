// SelectFolder: the shell's folder browser over the foreground window, opened
// on the current directory with the highlighted folder's path as status text;
// the confirmed file-system folder comes back as a host FolderItem, else nil.
//
// Runs on the host's thread as it finds it: preparing the thread for the
// shell is the host's business. Every path out gives back the allocator, and
// frees the list the dialog returned, before the host is asked for anything.
#include <string.h>

#include "folderpicker/shell_platform.h"
#include "host/plugin_host.h"

namespace {

constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;

// A directory that does not fit is answered with the size it would need and
// the buffer left unwritten, so only an answer below MAX_PATH is a path.
void SelectCurrentDirectory(HWND dialog) {
  char directory[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(MAX_PATH, directory);
  if (length != 0 && length < MAX_PATH)
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(directory));
}

// The item belongs to the dialog: read, never freed. An item outside the file
// system leaves the status line as it was.
void ShowHighlightedPath(HWND dialog, LPCITEMIDLIST item) {
  char path[MAX_PATH];
  if (SHGetPathFromIDListA(item, path)) SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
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
  const BOOL hasPath = SHGetPathFromIDListA(chosen, path);
  allocator->Free(chosen);
  allocator->Release();
  return hasPath ? MakeFolderItemFromPath(path) : nullptr;
}

const MethodDefinition kMethods[] = {
    {reinterpret_cast<HostMethod>(SelectFolder), 0, "SelectFolder as FolderItem"},
};

}  // namespace

void RegisterPluginMethods() { RegisterMethodTable(kMethods); }
