// The stand-in shell: the few shell, window and kernel operations of Windows
// that the folder chooser uses, for builds where Windows is not there. Names,
// values and meanings are those the folder chooser relies on, so that one
// source builds against either; nothing beyond what it needs is declared.
//
// Text is bytes in the process's narrow encoding. Calls are recorded and, with
// a script, answered from it (shell_script.h); without one the folder dialog
// is a line-based dialog on standard input and standard error.
#pragma once

#include <stdint.h>

#define STANDIN_SHELL_API __attribute__((visibility("default")))

// Linux x86 has one calling convention for all of these.
#define CALLBACK

typedef int BOOL;
typedef unsigned int UINT;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t HRESULT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef struct StandinWindow* HWND;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
#define FAILED(result) (HRESULT(result) < 0)
#define WM_USER 0x0400

// An item in the shell namespace (a folder, or something that is not in the
// file system). Callers only pass item lists around and never look inside.
struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

// The shell's allocator. Item lists that the shell hands to a caller are
// freed through it; the reference is given back with Release.
struct IUnknown {
  virtual ULONG Release() = 0;
};
struct IMalloc : IUnknown {
  virtual void Free(void* block) = 0;
};

// The folder dialog.
#define BIF_RETURNONLYFSDIRS 0x0001  // only file-system folders can be confirmed
#define BIF_STATUSTEXT 0x0004        // the dialog has a status text line

// Notifications to the callback; lParam of BFFM_SELCHANGED is the highlighted
// item's list, which belongs to the dialog.
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// Messages to the dialog. SETSELECTIONA: wParam TRUE, lParam a path.
// SETSTATUSTEXTA: wParam 0, lParam the text.
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_SETSELECTIONA (WM_USER + 102)

typedef int(CALLBACK* BFFCALLBACK)(HWND dialog, UINT message, LPARAM argument, LPARAM data);

struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;  // null: the root of the namespace
  LPSTR pszDisplayName;    // null: the chosen item's name is not wanted
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;  // handed to lpfn as its data
  int iImage;
};

extern "C" {
// Negative on failure, with *allocator null.
STANDIN_SHELL_API HRESULT SHGetMalloc(IMalloc** allocator);
// Runs the dialog to its end: the confirmed item's list, the caller's to free
// with the allocator, or null when nothing was confirmed.
STANDIN_SHELL_API LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Nonzero with the item's file-system path in path (MAX_PATH bytes); zero,
// path untouched, when the item has none.
STANDIN_SHELL_API BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
STANDIN_SHELL_API HWND GetForegroundWindow(void);
STANDIN_SHELL_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The directory's length when it fits in length bytes with its NUL; else the
// size it needs, buffer untouched; zero when it cannot be read.
STANDIN_SHELL_API DWORD GetCurrentDirectoryA(DWORD length, LPSTR buffer);
}
