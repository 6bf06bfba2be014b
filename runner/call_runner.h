// Calls written in the host language run against a plugin on the stand-in
// host, and case files of such calls with the results they must give: what
// hostsim does, and what the tests drive every engine with.
#pragma once

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/call_parser.h"
#include "standin/standin_host.h"

// How a host string's bytes are shown in a result: QuoteBytes, unless the
// result is for a console's eyes.
using QuoteFunction = std::string (*)(std::string_view bytes);

// Runs a call as the host would: an Integer as its word, a String as a
// guard-paged host string, nil as null. With sjis, the text of string
// literals is converted from UTF-8 to Shift_JIS first; their escapes' bytes
// stand as they are. *output is the result as hostsim
// prints it, empty for a method without one.
bool RunCall(const standin::Plugin& plugin, const ParsedCall& call, bool sjis, std::string* output,
             std::string* error, QuoteFunction quote = QuoteBytes);

// A call's arguments as the host passes them: one word each, the strings
// they point at living as long as this does.
struct CallArguments {
  std::vector<std::unique_ptr<standin::GuardedString>> strings;
  std::vector<uint32_t> words;
};
bool PrepareArguments(const standin::RegisteredMethod& method, const ParsedCall& call, bool sjis,
                      CallArguments* arguments, std::string* error);

// A method's result word as hostsim prints it.
std::string FormatResult(const standin::MethodSignature& signature, uint32_t word, QuoteFunction quote = QuoteBytes);

// A line without the blanks and line ends around it.
std::string TrimLine(std::string_view line);

// Lines of calls as a user writes them: a case file or standard input.
struct InputLines {
  FILE* stream;
  unsigned codePage;  // of the lines: UTF-8 once a byte-order mark opens the stream
  int number = 0;     // of the line last read
};

// The next line of the input without the blanks and line ends around it,
// NUL bytes and all. A UTF-8 byte-order mark at the start of the stream is
// dropped and makes the input UTF-8. False at the end of the stream, at a
// line that begins with Ctrl+Z (which ends typed input in a Windows console,
// and a text in old editors), and on a read error, which ferror tells.
bool ReadInputLine(InputLines& input, std::string* line);

// One line of a case file that asks for something.
struct CaseLine {
  int number;
  bool reload;          // "@reload": the plugin starts afresh
  ParsedCall call;      // otherwise the call,
  std::string written;  // as written,
  bool expects;         // and whether "=> EXPECTED" follows it
  std::string expected;
  unsigned codePage;  // of written and expected: the file's
};

// Reads a case file (path: UTF-8) written in codePage, or in UTF-8 after a
// byte-order mark: "CALL => EXPECTED" lines, calls without an expectation,
// "@reload", '#' comments and blank lines. False, and *error naming the
// file, the line and what it holds, when it cannot be read, a line is not
// one of these, or it holds no expectation at all (a file that checks
// nothing). Without codePage, the host's, as hostsim reads it without --sjis.
bool ReadCaseFile(const std::string& path, unsigned codePage, std::vector<CaseLine>* lines, std::string* error);
bool ReadCaseFile(const std::string& path, std::vector<CaseLine>* lines, std::string* error);

// A line of input named in a message: where it is and what it holds.
std::string LineNamed(const std::string& where, int number, std::string_view text, unsigned codePage);
