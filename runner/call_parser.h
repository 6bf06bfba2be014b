// The runner's reading of calls written in the host language's call syntax:
//   Name                      a method without parameters
//   Name(arg, arg, ...)       arguments: "string" (escapes \xNN \" \\), nil, or a decimal integer
// Names and nil are read without ASCII case, as the host reads them. Text is
// read by the characters of its code page: the second byte of a two-byte
// character (0x5C in ソ or 表 of code page 932) is part of that character,
// never a backslash.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "runner/code_page.h"

struct CallArgument {
  enum Kind { kInteger, kString, kNil } kind;
  int32_t integer;
  std::string bytes;          // a string's bytes: its characters as written, and the bytes of its escapes
  std::vector<bool> escaped;  // for each of bytes, whether an escape gave it (--sjis converts only the others)
};

struct ParsedCall {
  std::string method;
  std::vector<CallArgument> arguments;
};

// Reads one call from the front of text, written in codePage. On success
// *consumed is the number of bytes read, trailing blanks included; on
// failure *error names the problem.
bool ParseCall(std::string_view text, unsigned codePage, ParsedCall* call, size_t* consumed, std::string* error);
// The same for text in UTF-8, or in any code page of one-byte characters.
inline bool ParseCall(std::string_view text, ParsedCall* call, size_t* consumed, std::string* error) {
  return ParseCall(text, kUtf8CodePage, call, consumed, error);
}

// A string literal for bytes, in the syntax ParseCall reads in any code page:
// printable ASCII, every other byte as \xNN.
std::string QuoteBytes(std::string_view bytes);
// What QuoteBytes writes between the quotes.
std::string EscapeBytes(std::string_view bytes);

// Input shown in a message, in UTF-8: each character of codePage as itself,
// controls and the bytes that are no character as \xNN; at most
// kExcerptBytes of it, and when cut, "..." and the whole length after it.
// Excerpt quotes it as a literal (quotes and backslashes escaped);
// ExcerptText shows it as it was written.
constexpr size_t kExcerptBytes = 60;
std::string Excerpt(std::string_view bytes, unsigned codePage = kUtf8CodePage);
std::string ExcerptText(std::string_view bytes, unsigned codePage);
