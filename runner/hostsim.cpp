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

// The example is quoted as the shell of each system takes it: Command Prompt
// knows no single quotes, and wants each double quote inside the argument
// as \".
#if defined(_WIN32)
#define HOSTSIM "hostsim.exe"
#define EXAMPLE_CALL "hostsim.exe textsearch.dll \"xsr_StartInStrB(3, \\\"abcabc\\\", \\\"bc\\\")\""
#else
#define HOSTSIM "hostsim"
#define EXAMPLE_CALL "hostsim textsearch.so 'xsr_StartInStrB(3, \"abcabc\", \"bc\")'"
#endif

const char kUsage[] =
    "usage: " HOSTSIM " [--trace] [--sjis] PLUGIN [CALL... | -]\n"
    "       " HOSTSIM " [--trace] [--sjis] --check CASEFILE PLUGIN\n"
    "       " HOSTSIM " --version | --version-info DLL\n"
    "  PLUGIN alone lists the interface version and the declarations it registered.\n"
    "  CALL is a call in the host language's syntax, one argument each, for example:\n"
    "    " EXAMPLE_CALL "\n"
    "  - reads calls from standard input, one per line.\n"
    "  --check runs a case file of 'CALL => EXPECTED' lines ('#' comments, '@reload' for fresh state).\n"
    "  --trace prints every resolver request and host-service call to standard error.\n"
    "  --sjis converts string literals from UTF-8 to Shift_JIS before each call.\n"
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

  bool RunText(const std::string& text, std::string* output, std::string* error) {
    ParsedCall call;
    size_t consumed = 0;
    if (!ParseCall(text, &call, &consumed, error)) return false;
    if (consumed != text.size()) {
      *error = "unexpected text after the call: " + Excerpt(std::string_view(text).substr(consumed));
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
    Print(stdout, std::string(method.record->declaration) + "\n", Encoding::kHost);
  for (const std::string& problem : plugin.problems) Print(stdout, "unreadable registration: " + problem + "\n");
  return 0;
}

// One line of the stream without its newline, NULs and all; false at the
// end of the stream or on a read error (ferror tells which).
bool ReadLine(FILE* stream, std::string* line) {
  line->clear();
  int c = EOF;
  while ((c = getc(stream)) != EOF && c != '\n') line->push_back(char(c));
  return c != EOF || !line->empty();
}

int RunCalls(Session& session, const std::vector<std::string>& calls) {
  auto runOne = [&session](const std::string& text) {
    std::string output, error;
    if (!session.RunText(text, &output, &error)) return BadInput(error);
    if (!output.empty()) Print(stdout, output + "\n");
    fflush(stdout);
    return 0;
  };
  for (const std::string& call : calls) {
    if (call != "-") {
      if (int status = runOne(call)) return status;
      continue;
    }
    std::string line;
    while (ReadLine(stdin, &line)) {
      line = TrimLine(line);
      if (line.empty()) continue;
      if (int status = runOne(line)) return status;
    }
    // A directory or a broken pipe must not pass for an empty list of calls.
    if (ferror(stdin)) return BadInput(std::string("cannot read standard input: ") + strerror(errno));
  }
  return 0;
}

int CheckCaseFile(Session& session, const std::string& caseFile) {
  std::vector<CaseLine> lines;
  std::string error;
  if (!ReadCaseFile(caseFile, &lines, &error)) return BadInput(error);
  int passed = 0, failed = 0;
  for (const CaseLine& line : lines) {
    const std::string where = caseFile + ":" + std::to_string(line.number);
    if (line.reload) {
      if (!session.Load(true, &error)) return BadInput(where + ": cannot reload the plugin: " + error);
      continue;
    }
    std::string got;
    if (!RunCall(*session.plugin, line.call, session.sjis, &got, &error)) return BadInput(where + ": " + error);
    if (!line.expects) continue;
    if (got == line.expected) {
      ++passed;
      continue;
    }
    ++failed;
    // The case file's own text is in its encoding, the rest in hostsim's.
    const Encoding file = session.sjis ? Encoding::kUtf8 : Encoding::kHost;
    Print(stdout, where + ": FAILED ");
    Print(stdout, line.written, file);
    Print(stdout, "\n    expected ");
    Print(stdout, line.expected, file);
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
// Well-formed UTF-8 (no overlong form, surrogate or code point past
// U+10FFFF) without U+FFFD.
bool IsText(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t lead = uint8_t(bytes[at]);
    const size_t size = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    if (size == 0 || at + size > bytes.size()) return false;
    uint32_t point = size == 1 ? lead : lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
      const uint8_t next = uint8_t(bytes[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[size] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000) || point == 0xFFFD)
      return false;
    at += size;
  }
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
