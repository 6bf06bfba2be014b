// The shell, window and kernel operations the folder chooser is built on, and
// nothing else of the platform. The DLL takes them from Windows' own headers
// and DLLs. The Linux build declares them here, in the same names, values and
// meanings, for whatever library implements them to satisfy (the stand-in
// shell, for the tests and the runner); this header depends on none of them.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <shlobj.h>
#else

#include <stdint.h>

// Implemented by another shared library: visible across the module boundary.
#define SHELL_PLATFORM_CALL __attribute__((visibility("default")))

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
typedef char16_t WCHAR;  // a UTF-16 code unit
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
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
// SETSTATUSTEXTA / SETSTATUSTEXTW: wParam 0, lParam the text in the ANSI code
// page / in UTF-16. Messages from WM_USER on pass lParam through unconverted,
// whichever SendMessage form carries them.
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSTATUSTEXTW (WM_USER + 104)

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

// Code pages and conversion flags.
#define CP_UTF8 65001
// Refuse a character the code page lacks instead of writing a look-alike
// (best fit) or the default character. Not allowed with CP_UTF8.
#define WC_NO_BEST_FIT_CHARS 0x00000400
// CP_UTF8 only: fail on a lone surrogate instead of writing U+FFFD.
#define WC_ERR_INVALID_CHARS 0x00000080

extern "C" {
// Negative on failure, with *allocator null.
SHELL_PLATFORM_CALL HRESULT SHGetMalloc(IMalloc** allocator);
// Runs the dialog to its end: the confirmed item's list, the caller's to free
// with the allocator, or null when nothing was confirmed.
SHELL_PLATFORM_CALL LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Nonzero with the item's file-system path written into path (MAX_PATH
// units); zero when the item has none. A nonzero answer is not a promise that
// the path fits: what was written is only as good as the NUL found in it, and
// a path that does not fit may come back cut to MAX_PATH - 1 units and
// terminated, in both forms alike.
SHELL_PLATFORM_CALL BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
SHELL_PLATFORM_CALL BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);
// The list of the item that a file-system path opens, by the platform's path
// rules, the caller's to free with the allocator; null when it opens none.
SHELL_PLATFORM_CALL LPITEMIDLIST ILCreateFromPathW(LPCWSTR path);
// Nonzero when the shell takes the two lists for the same item.
SHELL_PLATFORM_CALL BOOL ILIsEqual(LPCITEMIDLIST first, LPCITEMIDLIST second);
SHELL_PLATFORM_CALL HWND GetForegroundWindow(void);
SHELL_PLATFORM_CALL LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The directory's length when it fits in length units with its NUL; else the
// size it needs, buffer untouched; zero when it cannot be read. The ANSI form
// has '?' or a look-alike for each character the code page lacks.
SHELL_PLATFORM_CALL DWORD GetCurrentDirectoryA(DWORD length, LPSTR buffer);
SHELL_PLATFORM_CALL DWORD GetCurrentDirectoryW(DWORD length, LPWSTR buffer);
// The process's ANSI code page.
SHELL_PLATFORM_CALL UINT GetACP(void);
// wideLength -1: up to and with the NUL. Answers the bytes written (the NUL
// included when it was converted), or zero when they do not fit in length
// bytes or the flags are not allowed for the code page. *usedDefault, when
// given, tells whether a character was replaced by the default one.
SHELL_PLATFORM_CALL int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes,
                                            int length, LPCSTR defaultChar, BOOL* usedDefault);
}

#endif
