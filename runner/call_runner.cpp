/*
 * Turns parsed calls into argument words, invokes plugin methods, renders their results as text,
 * and reads case files into replayable lines. RunCall finds the method, has PrepareArguments check
 * and convert the arguments, and hands the method's result word to FormatResult. ReadCaseFile
 * splits each line between ParseCall and ReadExpectation and keeps the expected value as written,
 * so a caller compares it with FormatResult's output as plain text.
 */
#include "runner/call_runner.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "runner/code_page.h"

// Appends without clearing, so it needs an empty CallArguments; after a failure the arguments
// already converted remain in it.
bool PrepareArguments(const standin::RegisteredMethod& method, const ParsedCall& call, bool sjis,
                      CallArguments* arguments, std::string* error) {
  const std::vector<standin::ValueType>& parameters = method.signature.parameters;
  if (call.arguments.size() != parameters.size()) {
    *error = call.method + " takes " + std::to_string(parameters.size()) + " argument(s), got " +
             std::to_string(call.arguments.size());
    return false;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    const CallArgument& argument = call.arguments[i];
    const std::string position = "argument " + std::to_string(i + 1) + " of " + call.method;
    if (parameters[i] == standin::ValueType::kInteger) {
      if (argument.kind != CallArgument::kInteger) {
        *error = position + " must be an Integer";
        return false;
      }
      // The bits carry over: -1 goes as 0xFFFFFFFF, which FormatResult's int32_t cast would show
      // as -1 again.
      arguments->words.push_back(uint32_t(argument.integer));
    } else if (argument.kind == CallArgument::kNil) {
      arguments->words.push_back(0);
    } else if (argument.kind == CallArgument::kString) {
      std::string bytes = argument.bytes;
      if (sjis && !Utf8ToShiftJis(argument.bytes, &bytes, error)) {
        *error = position + ": " + *error;
        return false;
      }
      arguments->strings.emplace_back(new standin::GuardedString(bytes));
      // Each string sits on the heap behind its own unique_ptr, so this address stays good when
      // later arguments make the vector grow.
      arguments->words.push_back(standin::Word(arguments->strings.back()->get()));
    } else {
      *error = position + " must be a String or nil";
      return false;
    }
  }
  return true;
}

std::string TrimLine(std::string_view line) {
  size_t begin = line.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return std::string();
  size_t end = line.find_last_not_of(" \t\r\n");
  return std::string(line.substr(begin, end - begin + 1));
}

namespace {

// The expectation after a call on a case-file line: "=> VALUE", a comment, or
// nothing. '#' inside a quoted value does not start a comment.
bool ReadExpectation(std::string_view rest, bool* expects, std::string* expected) {
  *expects = false;
  // With nothing but blanks left the search gives npos; min cuts that to the size, as substr
  // throws on a start past the end.
  rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
  if (rest.empty() || rest[0] == '#') return true;
  if (rest.substr(0, 2) != "=>") return false;
  rest.remove_prefix(2);
  bool quoted = false;
  size_t end = 0;
  for (; end < rest.size(); ++end) {
    // Skips the escaped byte too, so \" does not close the literal: "a\"#b" # note yields "a\"#b".
    // A backslash at the very end leaves end at size() + 1, hence the min below.
    if (quoted && rest[end] == '\\') ++end;
    else if (rest[end] == '"') quoted = !quoted;
    else if (!quoted && rest[end] == '#') break;
  }
  *expects = true;
  *expected = TrimLine(rest.substr(0, std::min(end, rest.size())));
  // "=>" with only blanks or a comment after it is refused.
  return !expected->empty();
}

}  // namespace

bool RunCall(const standin::Plugin& plugin, const ParsedCall& call, bool sjis, std::string* output,
             std::string* error, QuoteFunction quote) {
  const standin::RegisteredMethod* method = plugin.Find(call.method);
  if (!method) {
    *error = "unknown method " + Excerpt(call.method);
    return false;
  }
  // Outlives both the call and the formatting of its result, since the words point into its
  // strings.
  CallArguments arguments;
  if (!PrepareArguments(*method, call, sjis, &arguments, error)) return false;
  *output = FormatResult(method->signature, standin::CallMethod(*method, arguments.words), quote);
  return true;
}

std::string FormatResult(const standin::MethodSignature& signature, uint32_t word, QuoteFunction quote) {
  switch (signature.result) {
    case standin::ValueType::kNone: return std::string();
    case standin::ValueType::kInteger: return std::to_string(int32_t(word));
    case standin::ValueType::kString: {
      auto string = reinterpret_cast<const HostString*>(uintptr_t(word));
      // Unquoted, which tells a null string from one holding the text nil.
      if (!string) return "nil";
      return quote(std::string_view(reinterpret_cast<const char*>(string->buffer + 1), string->length));
    }
    case standin::ValueType::kObject: break;
  }
  HostObject object = reinterpret_cast<HostObject>(uintptr_t(word));
  if (!object) return "nil";
  if (const standin::FolderItem* item = standin::AsFolderItem(object)) return "FolderItem(" + quote(item->path) + ")";
  char shown[32];
  snprintf(shown, sizeof shown, "(0x%08x)", unsigned(word));
  return signature.resultClass + shown;
}

bool ReadCaseFile(const std::string& path, std::vector<CaseLine>* lines, std::string* error) {
  // Binary mode keeps CR LF as it is; TrimLine drops the CR that getline leaves.
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) {
    *error = "cannot read case file " + path;
    return false;
  }
  lines->clear();
  bool anyExpectation = false;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string where = path + ":" + std::to_string(number);
    text = TrimLine(text);
    if (text.empty() || text[0] == '#') continue;
    CaseLine line{number, text == "@reload", {}, {}, false, {}};
    if (!line.reload) {
      size_t consumed = 0;
      if (!ParseCall(text, &line.call, &consumed, error)) {
        *error = where + ": " + *error;
        return false;
      }
      // For Foo(1) => 2, consumed is 7 with the blank, written becomes Foo(1), and ReadExpectation
      // gets => 2.
      line.written = TrimLine(text.substr(0, consumed));
      if (!ReadExpectation(std::string_view(text).substr(consumed), &line.expects, &line.expected)) {
        *error = where + ": expected \"=> VALUE\" or a comment after the call";
        return false;
      }
      anyExpectation |= line.expects;
    }
    lines->push_back(std::move(line));
  }
  // getline stops alike at the end and on a read error; only bad() tells a file cut short.
  if (in.bad()) {
    *error = "cannot read case file " + path;
    return false;
  }
  // A directory opens on some systems and then reads as nothing: it too
  // checks nothing.
  if (!anyExpectation) {
    *error = "case file " + path + " checks nothing: no line has \"=> EXPECTED\"";
    return false;
  }
  return true;
}
