// hostsim: loads a plugin into the stand-in host and runs calls against it.
#include <stdio.h>
#include <string.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>
#endif

#include "hostplugins_version.h"
#include "runner/call_runner.h"
#include "standin/standin_host.h"

namespace {

const char kUsage[] =
    "usage: hostsim [--trace] [--sjis] PLUGIN [CALL... | -]\n"
    "       hostsim [--trace] [--sjis] --check CASEFILE PLUGIN\n"
    "       hostsim --version | --version-info DLL\n"
    "  PLUGIN alone lists the interface version and the declarations it registered.\n"
    "  CALL is a call in the host language's syntax, e.g. 'xsr_StartInStrB(3, \"abcabc\", \"bc\")';\n"
    "  - reads calls from standard input, one per line.\n"
    "  --check runs a case file of 'CALL => EXPECTED' lines ('#' comments, '@reload' for fresh state).\n"
    "  --trace prints every resolver request and host-service call to standard error.\n"
    "  --sjis converts string literals from UTF-8 to Shift_JIS before each call.\n"
    "  --version prints hostsim's version; --version-info prints a DLL's version resource (Windows).\n";

constexpr int kExitFailedCases = 1;
constexpr int kExitBadInput = 2;

int BadInput(const std::string& message) {
  fprintf(stderr, "hostsim: %s\n", message.c_str());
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
      *error = "unexpected text after the call: " + text.substr(consumed);
      return false;
    }
    return RunCall(*plugin, call, sjis, output, error);
  }
};

int ListPlugin(const Session& session) {
  const standin::Plugin& plugin = *session.plugin;
  if (plugin.declaredVersion) printf("interface version %d\n", int(plugin.version));
  else printf("interface version: none declared\n");
  for (const standin::RegisteredMethod& method : plugin.methods) printf("%s\n", method.record->declaration);
  for (const std::string& problem : plugin.problems) printf("unreadable registration: %s\n", problem.c_str());
  return 0;
}

int RunCalls(Session& session, const std::vector<std::string>& calls) {
  auto runOne = [&session](const std::string& text) {
    std::string output, error;
    if (!session.RunText(text, &output, &error)) return BadInput(error);
    if (!output.empty()) printf("%s\n", output.c_str());
    fflush(stdout);
    return 0;
  };
  for (const std::string& call : calls) {
    if (call != "-") {
      if (int status = runOne(call)) return status;
      continue;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
      line = TrimLine(line);
      if (line.empty()) continue;
      if (int status = runOne(line)) return status;
    }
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
    printf("%s: FAILED %s\n    expected %s, got %s\n", where.c_str(), line.written.c_str(), line.expected.c_str(),
           got.empty() ? "no result" : got.c_str());
  }
  printf("%d passed, %d failed\n", passed, failed);
  return failed ? kExitFailedCases : 0;
}

std::vector<std::string> Arguments(int argc, char** argv) {
#if defined(_WIN32)
  // The ANSI argv would lose characters outside the code page; take the
  // wide command line and carry UTF-8 inside.
  (void)argc;
  (void)argv;
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(length > 0 ? length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(strlen(utf8.c_str()));
    arguments.push_back(utf8);
  }
  LocalFree(wide);
  return arguments;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

// The fields of a DLL's version resource, one "Name: value" line each, as
// Windows reads them for the file's Properties.
int PrintVersionInfo(const std::string& file) {
#if defined(_WIN32)
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
  std::vector<char> data(size);
  if (size == 0 || !GetFileVersionInfoA(file.c_str(), 0, size, data.data()))
    return BadInput("no version resource in " + file);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed)
    printf("FILEVERSION: %u.%u.%u.%u\n", unsigned(HIWORD(fixed->dwFileVersionMS)),
           unsigned(LOWORD(fixed->dwFileVersionMS)), unsigned(HIWORD(fixed->dwFileVersionLS)),
           unsigned(LOWORD(fixed->dwFileVersionLS)));
  WORD* translation = nullptr;
  if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    return BadInput("no translation table in the version resource of " + file);
  const char* const names[] = {"CompanyName",      "FileDescription", "FileVersion", "InternalName",
                               "LegalCopyright",   "OriginalFilename", "ProductName", "ProductVersion"};
  for (const char* name : names) {
    char path[64];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], name);
    char* value = nullptr;
    if (VerQueryValueA(data.data(), path, reinterpret_cast<void**>(&value), &length) && value)
      printf("%s: %s\n", name, value);
  }
  return 0;
#else
  return BadInput("--version-info reads Windows version resources: run hostsim.exe on " + file);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = Arguments(argc, argv);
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
      return BadInput("unknown option " + option + " (see --help)");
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
  std::string error;
  if (!session.Load(false, &error)) return BadInput("cannot load plugin: " + error);
  if (!caseFile.empty()) return CheckCaseFile(session, caseFile);
  if (calls.empty()) return ListPlugin(session);
  return RunCalls(session, calls);
}
