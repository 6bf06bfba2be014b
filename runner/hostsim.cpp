// hostsim: loads a plugin into the stand-in host and runs calls against it.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>
#endif

#include "hostplugins_version.h"
#include "runner/call_runner.h"
#include "runner/console_text.h"
#include "standin/standin_host.h"

namespace {

// The examples are quoted as the shell of each system takes them: Command
// Prompt knows no single quotes, wants each double quote inside the argument
// as \", and takes & < > | ^ as its own even inside the quotes, since it
// ends a quoted run at every double quote. Input without a byte-order mark
// is read in the code page that TypedCodePage and HostCodePage give.
#if defined(_WIN32)
#define HOSTSIM "hostsim.exe"
#define EXAMPLE_CALL "hostsim.exe textsearch.dll \"xsr_StartInStrB(3, \\\"abcabc\\\", \\\"bc\\\")\""
#define SHELL_NOTE                                                                                         \
  "  Command Prompt splits a call at & < > | ^ even inside its quotes: write them in strings as\n"       \
  "  \\x26 \\x3C \\x3E \\x7C \\x5E, for example (or type the call at the - prompt, or in a case file):\n" \
  "    hostsim.exe textsearch.dll \"xsr_InStrB(\\\"a\\x26b\\\", \\\"\\x26\\\")\"\n"
#define INPUT_CODE_PAGE "the console's code page when typed at a console, else the ANSI code page"
#else
#define HOSTSIM "hostsim"
#define EXAMPLE_CALL "hostsim textsearch.so 'xsr_StartInStrB(3, \"abcabc\", \"bc\")'"
#define SHELL_NOTE ""
#define INPUT_CODE_PAGE "code page 932 (Shift_JIS), as on a Japanese Windows"
#endif

const char kUsage[] =
    "usage: " HOSTSIM " [--trace] [--sjis] PLUGIN [CALL... | -]\n"
    "       " HOSTSIM " [--trace] [--sjis] --check CASEFILE PLUGIN\n"
    "       " HOSTSIM " --version | --version-info DLL\n"
    "  PLUGIN alone lists the interface version and the declarations it registered.\n"
    "  CALL is a call in the host language's syntax, one argument each, for example:\n"
    "    " EXAMPLE_CALL "\n"
    "  In a string, \\xNN is the byte NN (hexadecimal), \\\" a double quote and \\\\ a backslash.\n"
    SHELL_NOTE
    "  - reads calls from standard input, one per line, up to its end or a line that begins with Ctrl+Z.\n"
    "  --check runs a case file of 'CALL => EXPECTED' lines ('#' comments, '@reload' for fresh state).\n"
    "  Standard input and case files are read in " INPUT_CODE_PAGE ";\n"
    "  after a UTF-8 byte-order mark, or with --sjis, in UTF-8. A two-byte character's second byte\n"
    "  is never a backslash.\n"
    "  --trace prints every resolver request and host-service call to standard error.\n"
    "  --sjis reads calls as UTF-8 and converts their strings' text to Shift_JIS before each call;\n"
    "    \\xNN escapes are bytes and reach the plugin as they stand.\n"
    "  --version prints hostsim's version; --version-info prints a DLL's version resource (Windows).\n";

constexpr int kExitFailedCases = 1;
constexpr int kExitBadInput = 2;

int BadInput(const std::string& message) {
  Print(stderr, "hostsim: " + message + "\n");
  return kExitBadInput;
}

// One loaded plugin and the calls run against it.
struct Session {
  std::string pluginFile;
  bool sjis = false;
  std::unique_ptr<standin::Plugin> plugin;

  bool Load(bool freshCopy, std::string* error) {
    plugin.reset();
    plugin = standin::LoadPlugin(pluginFile, freshCopy, error);
    return plugin != nullptr;
  }

  // One call, written in codePage.
  bool RunText(const std::string& text, unsigned codePage, std::string* output, std::string* error) {
    ParsedCall call;
    size_t consumed = 0;
    if (!ParseCall(text, codePage, &call, &consumed, error)) return false;
    if (consumed != text.size()) {
      *error = "unexpected text after the call: " + Excerpt(std::string_view(text).substr(consumed), codePage);
      return false;
    }
    return RunCall(*plugin, call, sjis, output, error, ResultQuoting(stdout));
  }
};

int ListPlugin(const Session& session) {
  const standin::Plugin& plugin = *session.plugin;
  if (plugin.declaredVersion) printf("interface version %d\n", int(plugin.version));
  else printf("interface version: none declared\n");
  for (const standin::RegisteredMethod& method : plugin.methods)
    Print(stdout, std::string(method.record->declaration) + "\n", HostCodePage());
  for (const std::string& problem : plugin.problems) Print(stdout, "unreadable registration: " + problem + "\n");
  return 0;
}

int RunCalls(Session& session, const std::vector<std::string>& calls) {
  auto runOne = [&session](const std::string& text, unsigned codePage, std::string* error) {
    std::string output;
    if (!session.RunText(text, codePage, &output, error)) return false;
    if (!output.empty()) Print(stdout, output + "\n");
    fflush(stdout);
    return true;
  };
  std::string error;
  for (const std::string& call : calls) {
    if (call != "-") {
      if (!runOne(call, kUtf8CodePage, &error)) return BadInput(error);
      continue;
    }
    InputLines input{stdin, session.sjis ? kUtf8CodePage : TypedCodePage(stdin)};
    std::string line;
    while (ReadInputLine(input, &line)) {
      if (line.empty()) continue;
      if (!runOne(line, input.codePage, &error))
        return BadInput(LineNamed("standard input", input.number, line, input.codePage) + ": " + error);
    }
    // A directory or a broken pipe must not pass for an empty list of calls.
    if (ferror(stdin)) return BadInput(std::string("cannot read standard input: ") + strerror(errno));
  }
  return 0;
}

int CheckCaseFile(Session& session, const std::string& caseFile) {
  std::vector<CaseLine> lines;
  std::string error;
  if (!ReadCaseFile(caseFile, session.sjis ? kUtf8CodePage : HostCodePage(), &lines, &error)) return BadInput(error);
  int passed = 0, failed = 0;
  for (const CaseLine& line : lines) {
    const std::string where = caseFile + ":" + std::to_string(line.number);
    if (line.reload) {
      if (!session.Load(true, &error)) return BadInput(where + ": cannot reload the plugin: " + error);
      continue;
    }
    std::string got;
    if (!RunCall(*session.plugin, line.call, session.sjis, &got, &error))
      return BadInput(LineNamed(caseFile, line.number, line.written, line.codePage) + ": " + error);
    if (!line.expects) continue;
    if (got == line.expected) {
      ++passed;
      continue;
    }
    ++failed;
    // The case file's own text is in its code page, the rest in hostsim's.
    Print(stdout, where + ": FAILED ");
    Print(stdout, line.written, line.codePage);
    Print(stdout, "\n    expected ");
    Print(stdout, line.expected, line.codePage);
    Print(stdout, ", got " + (got.empty() ? std::string("no result") : got) + "\n");
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed ? kExitFailedCases : 0;
}

// Command-line arguments are text: UTF-8 here, the wide command line on
// Windows. Bytes that are not text cannot cross a Windows command line (Wine
// turns them into U+FFFD), so both builds refuse them, and U+FFFD with them;
// a string literal's \xNN carries any byte.
const char kNotText[] = " is not UTF-8 text (write such bytes as \\xNN inside a string literal)";

#if defined(_WIN32)
bool Arguments(int, char**, std::vector<std::string>* arguments, std::string* error) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  bool ok = wide != nullptr;
  for (int i = 1; ok && i < count; ++i) {
    int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], -1, nullptr, 0, nullptr, nullptr);
    ok = length > 0 && !wcschr(wide[i], L'\xFFFD');
    if (!ok) {
      *error = "argument " + std::to_string(i) + kNotText;
      break;
    }
    arguments->push_back(Utf8FromWide(wide[i]));
  }
  if (!wide) *error = "cannot read the command line";
  LocalFree(wide);
  return ok;
}
#else
// Well-formed UTF-8 without U+FFFD.
bool IsText(std::string_view bytes) {
  for (size_t at = 0, size = 0; at < bytes.size(); at += size)
    if (const long point = DecodeUtf8(bytes.substr(at), &size); point < 0 || point == 0xFFFD) return false;
  return true;
}

bool Arguments(int argc, char** argv, std::vector<std::string>* arguments, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    if (!IsText(argv[i])) {
      *error = "argument " + std::to_string(i) + kNotText;
      return false;
    }
    arguments->push_back(argv[i]);
  }
  return true;
}
#endif

// The fields of a DLL's version resource, one "Name: value" line each, as
// Windows reads them for the file's Properties.
int PrintVersionInfo(const std::string& file) {
#if defined(_WIN32)
  const std::wstring wideFile = std::filesystem::u8path(file).wstring();  // any folder's name, whatever the code page
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(wideFile.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoW(wideFile.c_str(), 0, size, data.data()))
    return BadInput("no version resource in " + file);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
    Print(stdout, "FILEVERSION: " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                      std::to_string(LOWORD(fixed->dwFileVersionLS)) + "\n");
  WORD* translation = nullptr;
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    return BadInput("no translation table in the version resource of " + file);
  const wchar_t* const names[] = {L"CompanyName",    L"FileDescription",  L"FileVersion", L"InternalName",
                                  L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"};
  for (const wchar_t* name : names) {
    wchar_t path[64];
    swprintf(path, 64, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
    wchar_t* value = nullptr;
    if (VerQueryValueW(data.data(), path, reinterpret_cast<void**>(&value), &length) && value)
      Print(stdout, Utf8FromWide(name) + ": " + Utf8FromWide(value) + "\n");
  }
  return 0;
#else
  return BadInput("--version-info reads Windows version resources: run hostsim.exe on " + file);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments;
  std::string error;
  if (!Arguments(argc, argv, &arguments, &error)) return BadInput(error);
#if defined(_WIN32)
  // Calls and case files are bytes, read alike on both builds: no CRLF or
  // Ctrl-Z translation.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  Session session;
  bool trace = false;
  std::string caseFile;
  size_t next = 0;
  for (; next < arguments.size() && arguments[next].size() > 2 && arguments[next].compare(0, 2, "--") == 0; ++next) {
    const std::string& option = arguments[next];
    if (option == "--trace") trace = true;
    else if (option == "--sjis") session.sjis = true;
    else if (option == "--check" && next + 1 < arguments.size()) caseFile = arguments[++next];
    else if (option == "--version") {
      printf("hostsim %s\n", HOSTPLUGINS_VERSION);
      return 0;
    } else if (option == "--version-info" && next + 1 < arguments.size()) {
      return PrintVersionInfo(arguments[next + 1]);
    } else if (option == "--help") {
      fputs(kUsage, stdout);
      return 0;
    } else {
      if (option == "--check") return BadInput("--check needs a case file");
      if (option == "--version-info") return BadInput("--version-info needs a DLL");
      return BadInput("unknown option " + Excerpt(option) + " (see --help)");
    }
  }
  if (next >= arguments.size()) {
    return BadInput("no plugin given (see --help)");
  }
  session.pluginFile = arguments[next++];
  std::vector<std::string> calls(arguments.begin() + long(next), arguments.end());
  if (!caseFile.empty() && !calls.empty()) return BadInput("--check takes no calls on the command line");

  if (trace) standin::TraceHostTo(stderr);
  // Nothing here reads the host's record; kept, it would grow with every call.
  standin::KeepHostRecord(false);
#if defined(_WIN32)
  // A host application's thread is ready for the shell before any plugin runs.
  OleInitialize(nullptr);
#endif
  if (!session.Load(false, &error)) return BadInput("cannot load plugin: " + error);
  if (!caseFile.empty()) return CheckCaseFile(session, caseFile);
  if (calls.empty()) return ListPlugin(session);
  return RunCalls(session, calls);
}
