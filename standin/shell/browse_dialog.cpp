// The stand-in folder dialog. One dialog, two faces for its user: a script's
// actions, or a person typing lines on standard input. Either way the dialog
// notifies the callback as the shell's dialog does: BFFM_INITIALIZED once it
// is open, then BFFM_SELCHANGED for the selection it opens with and for every
// later change, including one asked for with BFFM_SETSELECTIONA (notified from
// within that SendMessageA).
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>

#include "standin/shell/shell_state.h"

namespace standin::shell {

struct Dialog {
  BROWSEINFOA info;
  ITEMIDLIST* selection;
  std::string statusText;

  void Notify(UINT message, LPARAM argument) {
    if (!info.lpfn) return;
    const char* name = message == BFFM_INITIALIZED ? "BFFM_INITIALIZED" : "BFFM_SELCHANGED";
    std::string shownArgument = message == BFFM_SELCHANGED ? DescribeList(reinterpret_cast<void*>(argument)) : "0";
    Record(std::string("callback(") + name + ", " + shownArgument + ", " + std::to_string(info.lParam) + ")");
    if (int answer = info.lpfn(DialogWindow(), message, argument, info.lParam))
      Record("callback returned " + std::to_string(answer));
  }

  void Select(ITEMIDLIST* item) {
    selection = item;
    Notify(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(item));
  }
};

namespace {

StandinWindow* const kDialogWindow = reinterpret_cast<StandinWindow*>(0xD1A0);

class DialogUser {
 public:
  virtual ~DialogUser() = default;
  virtual DialogAction Next(const Dialog& dialog) = 0;
  virtual void Closed(const ITEMIDLIST* chosen) { (void)chosen; }
};

class ScriptedUser : public DialogUser {
 public:
  DialogAction Next(const Dialog&) override {
    ShellState& state = State();
    const std::vector<DialogAction>& actions = state.script->actions;
    return state.nextAction < actions.size() ? actions[state.nextAction++] : Cancel();
  }
};

// A line-based dialog: prompts on standard error, answers on standard input.
class InteractiveUser : public DialogUser {
 public:
  explicit InteractiveUser(const Dialog& dialog) {
    const HWND owner = dialog.info.hwndOwner;
    fprintf(stderr, "Browse for Folder (stand-in shell; owner %s)\n", owner ? DescribeWindow(owner).c_str() : "none");
    fprintf(stderr,
            "  Type a folder and Enter to highlight it, Enter alone to choose the highlighted one,\n"
            "  end of input to cancel.\n");
  }

  DialogAction Next(const Dialog& dialog) override {
    for (;;) {
      Show(dialog);
      std::string line;
      if (!ReadLine(&line)) return Cancel();
      if (!line.empty()) return Resolve(line);
      if (dialog.selection->hasPath || !(dialog.info.ulFlags & BIF_RETURNONLYFSDIRS)) return Confirm();
      fprintf(stderr, "  only file-system folders can be chosen\n");
    }
  }

  void Closed(const ITEMIDLIST* chosen) override {
    if (chosen) fprintf(stderr, "  chosen: %s\n", Shown(*chosen).c_str());
    else fprintf(stderr, "  cancelled\n");
  }

 private:
  static std::string Shown(const ITEMIDLIST& item) {
    return item.hasPath ? Printable(item.text) : Printable(item.text) + " (not in the file system)";
  }

  // Control bytes as \xNN, so that the transcript shows what was typed.
  static std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(uint8_t(c)));
      shown += uint8_t(c) < 0x20 || c == 0x7F ? std::string(escaped) : std::string(1, c);
    }
    return shown;
  }

  static void Show(const Dialog& dialog) {
    fprintf(stderr, "  highlighted: %s\n", Shown(*dialog.selection).c_str());
    if (dialog.info.ulFlags & BIF_STATUSTEXT)
      fprintf(stderr, "  status text: %s\n", dialog.statusText.empty() ? "(none)" : Printable(dialog.statusText).c_str());
    fprintf(stderr, "folder> ");
    fflush(stderr);
  }

  // A line is every byte up to the newline, NULs included; a carriage
  // return before it is dropped.
  static bool ReadLine(std::string* line) {
    int c = EOF;
    while ((c = getc(stdin)) != EOF && c != '\n') line->push_back(char(c));
    const bool any = c != EOF || !line->empty();
    while (!line->empty() && line->back() == '\r') line->pop_back();
    // A terminal has shown what was typed; piped answers are shown here, so
    // that the transcript reads as a dialog.
    if (!any || !isatty(STDIN_FILENO)) fprintf(stderr, "%s\n", Printable(*line).c_str());
    return any;
  }

  // A typed folder that exists is highlighted by its full path; any other
  // text names an item outside the file system.
  static DialogAction Resolve(const std::string& typed) {
    char resolved[PATH_MAX];
    const bool oneName = typed.find('\0') == std::string::npos;  // no file name holds a NUL
    if (oneName && realpath(typed.c_str(), resolved) && IsDirectory(resolved)) return Highlight(resolved);
    return HighlightWithoutPath(typed);
  }
};

std::string DescribeBrowseInfo(const BROWSEINFOA& info) {
  return "SHBrowseForFolderA(owner " + DescribeWindow(info.hwndOwner) + ", root " + DescribeList(info.pidlRoot) +
         ", display name " + (info.pszDisplayName ? Hex(uintptr_t(info.pszDisplayName)) : "null") + ", title " +
         Quoted(info.lpszTitle) + ", flags " + Hex(info.ulFlags) + ", callback " + (info.lpfn ? "set" : "null") +
         ", lParam " + std::to_string(info.lParam) + ", iImage " + std::to_string(info.iImage) + ")";
}

// The UTF-16 text at lParam, up to its NUL, shown in UTF-8.
std::string WideText(LPARAM lParam) { return ShownForm(reinterpret_cast<const char16_t*>(lParam)); }

std::string DescribeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  if (message == BFFM_SETSELECTIONA)
    return "BFFM_SETSELECTIONA, " + std::to_string(wParam) + ", " +
           (wParam ? Quoted(text) : DescribeList(reinterpret_cast<void*>(lParam)));
  if (message == BFFM_SETSTATUSTEXTA) return "BFFM_SETSTATUSTEXTA, " + std::to_string(wParam) + ", " + Quoted(text);
  if (message == BFFM_SETSTATUSTEXTW)
    return "BFFM_SETSTATUSTEXTW, " + std::to_string(wParam) + ", " + (lParam ? "L" + Quoted(WideText(lParam)) : "null");
  return Hex(message) + ", " + Hex(wParam) + ", " + Hex(uintptr_t(lParam));
}

// The dialog's answer to BFFM_SETSELECTIONA with a path, in the ANSI code
// page: a script's paths all exist; on the interactive face the folder must.
void SelectPath(Dialog& dialog, const char* path) {
  if (!path || (!State().script && !IsDirectory(path))) return;
  dialog.Select(MakeList(true, ShownForm(WideFormIn(AnsiCodePage(), path)), true));
}

// From opening to closing: the caller's copy of the confirmed item, or null.
ITEMIDLIST* RunDialog(Dialog& dialog, DialogUser& user) {
  const ITEMIDLIST* opening = dialog.selection;
  dialog.Notify(BFFM_INITIALIZED, 0);
  if (dialog.selection == opening) dialog.Notify(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(opening));
  for (;;) {
    DialogAction action = user.Next(dialog);
    switch (action.kind) {
      case DialogAction::kHighlight:
        dialog.Select(MakeList(action.hasPath, action.item, true, action.otherRoute));
        break;
      case DialogAction::kConfirm: {
        const ITEMIDLIST& selection = *dialog.selection;
        return MakeList(selection.hasPath, selection.text, false, selection.otherRoute);
      }
      case DialogAction::kCancel: return nullptr;
    }
  }
}

}  // namespace

HWND DialogWindow() { return kDialogWindow; }

}  // namespace standin::shell

using namespace standin::shell;

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
  ShellState& state = State();
  if (!info) {
    Record("SHBrowseForFolderA(null) -> null");
    return nullptr;
  }
  Record(DescribeBrowseInfo(*info));
  state.lastInfo = *info;
  Dialog dialog{*info, MakeList(false, "the namespace root", true), std::string()};
  state.dialog = &dialog;
  std::unique_ptr<DialogUser> user;
  if (state.script) user.reset(new ScriptedUser);
  else user.reset(new InteractiveUser(dialog));

  ITEMIDLIST* chosen = RunDialog(dialog, *user);
  user->Closed(chosen);
  state.dialog = nullptr;
  state.lastStatusText = dialog.statusText;
  for (const auto& list : state.lists)
    if (list->ownedByDialog) list->valid = false;
  Record("SHBrowseForFolderA -> " + DescribeList(chosen));
  return chosen;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Record("SendMessageA(" + DescribeWindow(window) + ", " + DescribeMessage(message, wParam, lParam) + ")");
  Dialog* dialog = State().dialog;
  if (!dialog || window != DialogWindow()) return 0;
  const char* text = reinterpret_cast<const char*>(lParam);
  if (message == BFFM_SETSELECTIONA && wParam) SelectPath(*dialog, text);
  if (!(dialog->info.ulFlags & BIF_STATUSTEXT)) return 0;
  if (message == BFFM_SETSTATUSTEXTA) dialog->statusText = text ? ShownForm(WideFormIn(AnsiCodePage(), text)) : "";
  if (message == BFFM_SETSTATUSTEXTW) dialog->statusText = lParam ? WideText(lParam) : "";
  return 0;
}
