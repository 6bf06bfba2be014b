// The stand-in shell's process-wide state, shared by its calls and its dialog.
#pragma once

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/shell/shell_script.h"

// An item list as the stand-in shell makes them. Lists are never deallocated
// before the next reset, so a stale or foreign pointer is recognised and never
// read through.
struct ITEMIDLIST {
  int number;
  bool hasPath;
  std::string text;  // the path, or the name of an item outside the file system
  bool ownedByDialog;
  bool valid;  // cleared when the caller frees it or, for the dialog's own, when the dialog closes
  bool otherRoute;  // reached by another route than its path's
};

namespace standin::shell {

struct Dialog;

struct ShellState {
  std::optional<Script> script;
  size_t nextAction = 0;
  std::vector<std::string> record;
  FILE* trace = nullptr;
  std::vector<std::unique_ptr<ITEMIDLIST>> lists;
  int freeCount = 0;
  int releaseCount = 0;
  int references = 0;  // allocator references handed out and not given back
  BROWSEINFOA lastInfo = {};
  std::string lastStatusText;
  Dialog* dialog = nullptr;  // while SHBrowseForFolderA runs
};
ShellState& State();

void Record(const std::string& line);
ITEMIDLIST* MakeList(bool hasPath, std::string text, bool ownedByDialog, bool otherRoute = false);
// The list at that address, or null when the shell made none there.
ITEMIDLIST* FindList(const void* pointer);

// A folder of the machine, on the interactive face.
bool IsDirectory(const char* path);

std::string Hex(uintptr_t word);
std::string Quoted(const char* text);
std::string Quoted(const std::string& text);
// "list 3", "null", or the address of something that is not a list.
std::string DescribeList(const void* pointer);
std::string DescribeWindow(HWND window);

// Text forms (code_pages.cpp). A path's wide form; the wide form in UTF-8
// for showing, a lone surrogate of a byte as that byte; the wide form in a
// code page, the number of characters it lacks replaced by defaultChar (by
// U+FFFD in UTF-8); the ANSI code page in force. Text the dialog shows is kept
// in UTF-8.
std::u16string WideForm(const std::string& bytes);
std::string ShownForm(const std::u16string& wide);
// Text in a code page, back in wide characters.
std::u16string WideFormIn(UINT codePage, const std::string& bytes);
int EncodeInCodePage(UINT codePage, const std::u16string& wide, char defaultChar, std::string* encoded);
UINT AnsiCodePage();

}  // namespace standin::shell
