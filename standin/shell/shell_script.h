// Control of the stand-in shell for tests: a script that says what the
// platform answers and what the dialog's user does, and the record of every
// call the shell received.
//
// Record lines read like the calls, e.g.
//   GetCurrentDirectoryA(260) -> 7 "C:\Work"
//   SendMessageA(dialog, BFFM_SETSELECTIONA, 1, "C:\Work")
//   callback(BFFM_SELCHANGED, list 2, 0)
//   IMalloc::Free(list 3)
// Item lists are numbered in the order the shell made them, from 1 after each
// UseScript or ResetShell. A line that names a fault ("callback returned 5",
// "IMalloc::Free(list 2, owned by the dialog)") is never part of a correct run.
#pragma once

#include <stdio.h>

#include <optional>
#include <string>
#include <vector>

#include "folderpicker/shell_platform.h"

#define STANDIN_SHELL_API __attribute__((visibility("default")))

// Code pages the stand-in can be an ANSI code page of.
#define STANDIN_CP_LATIN1 28591  // one byte per character, U+0000 to U+00FF only
// Code page 932 as far as the stand-in knows it: ASCII in one byte, the
// half-width katakana in one (0xA1 to 0xDF), the hiragana and the katakana in
// two (0x829F to 0x82F1, 0x8340 to 0x8396); it lacks every other character.
#define STANDIN_CP_932 932

namespace standin::shell {

// One step of the dialog's user.
struct DialogAction {
  enum Kind { kHighlight, kConfirm, kCancel } kind;
  bool hasPath;      // highlight: a file-system folder, or an item outside the file system
  std::string item;  // highlight: the folder's path, or the item's name
  bool otherRoute;   // highlight: the folder reached by another route than its path's
};
STANDIN_SHELL_API DialogAction Highlight(std::string path);
// A folder reached in the tree by another route than the one its path takes
// (through the desktop's own items, say): the shell does not take its list
// for the list that its path parses to.
STANDIN_SHELL_API DialogAction HighlightByOtherRoute(std::string path);
STANDIN_SHELL_API DialogAction HighlightWithoutPath(std::string name);
// OK on the highlighted item; the dialog returns a list of it whether or not
// it has a path.
STANDIN_SHELL_API DialogAction Confirm();
STANDIN_SHELL_API DialogAction Cancel();

struct Script {
  bool allocatorFails = false;
  HWND foregroundWindow = nullptr;
  // The current directory, as a path's bytes (its wide form and its form in
  // the code page below are those of a path); none: it cannot be read.
  std::optional<std::string> currentDirectory = std::string("C:\\Work");
  // Performed in order once the dialog has opened; running out cancels.
  std::vector<DialogAction> actions;
  // The process's ANSI code page: CP_UTF8, STANDIN_CP_LATIN1 or
  // STANDIN_CP_932. A path's wide form is its bytes read as UTF-8 (a byte
  // that is not UTF-8 as the lone surrogate U+DC00 + byte);
  // SHGetPathFromIDListA answers that form in the code page, '?' for each
  // character the code page lacks.
  UINT ansiCodePage = CP_UTF8;
  // How SHGetPathFromIDListA and SHGetPathFromIDListW answer a path whose
  // form and NUL do not fit in MAX_PATH units: zero, or nonzero over the
  // first MAX_PATH units and no NUL, or nonzero over the first MAX_PATH - 1
  // units and a NUL.
  enum class LongPath { kRefused, kUnterminated, kCut };
  LongPath longAnsiPath = LongPath::kRefused;
  LongPath longWidePath = LongPath::kRefused;
  // Folders that exist besides those the dialog shows. ILCreateFromPathW
  // opens the folder, shown or not, that a path names once Windows' path
  // rules have dropped the dot that ends a component and the dots and spaces
  // that end the last one, whatever the letter case.
  std::vector<std::string> otherFolders;
};

// From now on the shell answers from this script. Clears the record.
STANDIN_SHELL_API void UseScript(Script script);
// Back to the interactive face. Clears the record and the counts.
STANDIN_SHELL_API void ResetShell();

STANDIN_SHELL_API const std::vector<std::string>& ShellRecord();
// Every record line is also printed here, after "shell: " (null: silent).
STANDIN_SHELL_API void TraceShellTo(FILE* stream);

// IMalloc::Free and IUnknown::Release calls, whatever they were given.
STANDIN_SHELL_API int FreeCount();
STANDIN_SHELL_API int ReleaseCount();
// Lists handed to callers by the dialog and not freed yet.
STANDIN_SHELL_API int ListsNotFreed();
// The handle of the dialog window, as its callback is given it.
STANDIN_SHELL_API HWND DialogWindow();
// A copy of the description that SHBrowseForFolderA was last given.
STANDIN_SHELL_API BROWSEINFOA LastBrowseInfo();
// What the dialog's status line showed when it closed.
STANDIN_SHELL_API std::string LastStatusText();

}  // namespace standin::shell
