#include "runner/call_runner.h"

#include <stdio.h>

#include <filesystem>
#include <memory>

#include "runner/code_page.h"

namespace {

// A string argument's bytes as the plugin gets them: with sjis, the text
// written as itself converted from UTF-8 to Shift_JIS, each run at a time,
// and the bytes of escapes as they stand.
bool StringBytes(const CallArgument& argument, bool sjis, std::string* bytes, std::string* error) {
  if (!sjis) {
    *bytes = argument.bytes;
    return true;
  }
  auto escaped = [&argument](size_t at) { return at < argument.escaped.size() && argument.escaped[at]; };
  bytes->clear();
  for (size_t at = 0, end = 0; at < argument.bytes.size(); at = end) {
    for (end = at; end < argument.bytes.size() && escaped(end) == escaped(at); ++end) {}
    const std::string_view run = std::string_view(argument.bytes).substr(at, end - at);
    std::string converted(run);
    if (!escaped(at) && !Utf8ToShiftJis(run, &converted, error)) return false;
    *bytes += converted;
  }
  return true;
}

}  // namespace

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
      arguments->words.push_back(uint32_t(argument.integer));
    } else if (argument.kind == CallArgument::kNil) {
      arguments->words.push_back(0);
    } else if (argument.kind == CallArgument::kString) {
      std::string bytes;
      if (!StringBytes(argument, sjis, &bytes, error)) {
        *error = position + ": " + *error;
        return false;
      }
      arguments->strings.emplace_back(new standin::GuardedString(bytes));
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
// nothing. '#' inside a quoted value does not start a comment; the value is
// read by the characters of its code page, as calls are.
bool ReadExpectation(std::string_view rest, unsigned codePage, bool* expects, std::string* expected) {
  *expects = false;
  rest = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
  if (rest.empty() || rest[0] == '#') return true;
  if (rest.substr(0, 2) != "=>") return false;
  rest.remove_prefix(2);
  bool quoted = false;
  size_t end = 0;
  for (size_t length = 0; end < rest.size(); end += length) {
    length = CharacterLength(rest.substr(end), codePage);
    if (length > 1) continue;
    if (quoted && rest[end] == '\\') ++length;
    else if (rest[end] == '"') quoted = !quoted;
    else if (!quoted && rest[end] == '#') break;
  }
  *expects = true;
  *expected = TrimLine(rest.substr(0, std::min(end, rest.size())));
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

bool ReadInputLine(InputLines& input, std::string* line) {
  line->clear();
  int c = EOF;
  while ((c = getc(input.stream)) != EOF && c != '\n') line->push_back(char(c));
  if (c == EOF && line->empty()) return false;
  if (input.number++ == 0 && line->compare(0, 3, "\xEF\xBB\xBF") == 0) {
    line->erase(0, 3);
    input.codePage = kUtf8CodePage;
  }
  *line = TrimLine(*line);
  return line->empty() || (*line)[0] != '\x1A';
}

std::string LineNamed(const std::string& where, int number, std::string_view text, unsigned codePage) {
  return where + ":" + std::to_string(number) + ": " + ExcerptText(text, codePage);
}

namespace {

FILE* OpenToRead(const std::string& path) {
#if defined(_WIN32)
  return _wfopen(std::filesystem::u8path(path).wstring().c_str(), L"rb");  // any name, whatever the code page
#else
  return fopen(path.c_str(), "rb");
#endif
}

// One line of a case file, read into *line; false with *error saying why it is none.
bool ReadCaseLine(const std::string& text, unsigned codePage, CaseLine* line, std::string* error) {
  if (line->reload) return true;
  size_t consumed = 0;
  if (!ParseCall(text, codePage, &line->call, &consumed, error)) return false;
  line->written = TrimLine(text.substr(0, consumed));
  if (!ReadExpectation(std::string_view(text).substr(consumed), codePage, &line->expects, &line->expected)) {
    *error = "expected \"=> VALUE\" or a comment after the call";
    return false;
  }
  return true;
}

}  // namespace

bool ReadCaseFile(const std::string& path, unsigned codePage, std::vector<CaseLine>* lines, std::string* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(OpenToRead(path), fclose);
  if (!file) {
    *error = "cannot read case file " + path;
    return false;
  }
  lines->clear();
  bool anyExpectation = false;
  InputLines input{file.get(), codePage};
  std::string text;
  while (ReadInputLine(input, &text)) {
    if (text.empty() || text[0] == '#') continue;
    CaseLine line{input.number, text == "@reload", {}, {}, false, {}, input.codePage};
    if (!ReadCaseLine(text, input.codePage, &line, error)) {
      *error = LineNamed(path, input.number, text, input.codePage) + ": " + *error;
      return false;
    }
    anyExpectation |= line.expects;
    lines->push_back(std::move(line));
  }
  if (ferror(file.get())) {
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

bool ReadCaseFile(const std::string& path, std::vector<CaseLine>* lines, std::string* error) {
  return ReadCaseFile(path, HostCodePage(), lines, error);
}
