// The runner's reading of calls written in the host language's call syntax:
//   Name                      a method without parameters
//   Name(arg, arg, ...)       arguments: "string" (escapes \xNN \" \\), nil, or a decimal integer
// Names and nil are read without ASCII case, as the host reads them.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

struct CallArgument {
  enum Kind { kInteger, kString, kNil } kind;
  int32_t integer;
  std::string bytes;
};

struct ParsedCall {
  std::string method;
  std::vector<CallArgument> arguments;
};

// Reads one call from the front of text. On success *consumed is the number of
// bytes read, trailing blanks included; on failure *error names the problem.
bool ParseCall(std::string_view text, ParsedCall* call, size_t* consumed, std::string* error);

// A string literal for bytes, in the syntax ParseCall reads.
std::string QuoteBytes(std::string_view bytes);

// Input shown in a message: quoted, at most kExcerptBytes of it, bytes outside
// printable ASCII as \xNN, and when cut, "..." and the whole length after it.
constexpr size_t kExcerptBytes = 60;
std::string Excerpt(std::string_view bytes);
