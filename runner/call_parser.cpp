/*
 * Reads one call, such as f(-3, "a\x00", nil), from the front of a text, and writes bytes out as
 * literals that read back unchanged. A single reader is passed by reference down from ParseCall,
 * so its position carries the progress from one step to the next. ReadArgument picks the kind of
 * value by its first character. The first failure sets the error text and returns false through
 * the callers.
 */
#include "runner/call_parser.h"

#include <ctype.h>

#include "standin/host_syntax.h"

namespace {

using Reader = standin::HostSyntaxReader;
using standin::IsNameChar;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ReadString(Reader& in, std::string* bytes, std::string* error) {
  ++in.at;  // the opening quote
  for (;;) {
    if (in.AtEnd()) {
      *error = "unterminated string literal";
      return false;
    }
    char c = in.text[in.at++];
    if (c == '"') return true;
    if (c != '\\') {
      bytes->push_back(c);
      continue;
    }
    char escape = in.Peek();
    ++in.at;
    if (escape == '"' || escape == '\\') {
      bytes->push_back(escape);
    } else if (escape == 'x' && in.at + 2 <= in.text.size() && HexValue(in.text[in.at]) >= 0 &&
               HexValue(in.text[in.at + 1]) >= 0) {
      // The length test above keeps both digit reads inside the text. With \x4A this gives 4 * 16
      // + 10 = 74, the letter J.
      bytes->push_back(char(HexValue(in.text[in.at]) * 16 + HexValue(in.text[in.at + 1])));
      in.at += 2;
    } else {
      *error = escape == 'x' ? "\\x needs two hex digits" : "unknown escape in string literal";
      return false;
    }
  }
}

bool ReadInteger(Reader& in, int32_t* value, std::string* error) {
  bool negative = in.Peek() == '-';
  if (negative) ++in.at;
  // The cast matters because isdigit is undefined for the negative values a signed char can hold.
  if (!isdigit(uint8_t(in.Peek()))) {
    *error = "expected digits after \"-\"";
    return false;
  }
  int64_t magnitude = 0;
  while (isdigit(uint8_t(in.Peek()))) {
    magnitude = magnitude * 10 + (in.text[in.at++] - '0');
    // Checked at each digit, so a long run of digits cannot overflow the 64-bit sum. 2147483648
    // passes here because -2147483648 is valid; without the minus sign the test after the loop
    // refuses it.
    if (magnitude > int64_t(INT32_MAX) + 1) {
      *error = "integer out of the 32-bit range";
      return false;
    }
  }
  if (!negative && magnitude > INT32_MAX) {
    *error = "integer out of the 32-bit range";
    return false;
  }
  if (IsNameChar(in.Peek())) {
    *error = "bad integer literal";
    return false;
  }
  *value = int32_t(negative ? -magnitude : magnitude);
  return true;
}

bool ReadArgument(Reader& in, CallArgument* argument, std::string* error) {
  in.SkipBlanks();
  char c = in.Peek();
  if (c == '"') {
    *argument = {CallArgument::kString, 0, {}};
    return ReadString(in, &argument->bytes, error);
  }
  if (c == '-' || isdigit(uint8_t(c))) {
    *argument = {CallArgument::kInteger, 0, {}};
    return ReadInteger(in, &argument->integer, error);
  }
  std::string_view word = in.Name();
  if (standin::SameWord(word, "nil")) {
    *argument = {CallArgument::kNil, 0, {}};
    return true;
  }
  *error = word.empty() ? "expected an argument" : "unknown value " + Excerpt(word);
  return false;
}

}  // namespace

// On failure *consumed is left unwritten, and *call may already hold the method and earlier
// arguments.
bool ParseCall(std::string_view text, ParsedCall* call, size_t* consumed, std::string* error) {
  Reader in{text};
  *call = ParsedCall();
  call->method = std::string(in.Name());
  if (call->method.empty() || isdigit(uint8_t(call->method[0]))) {
    *error = "expected a method name";
    return false;
  }
  // The parentheses are optional: f and f() both give a call without arguments.
  if (in.Take('(') && !in.Take(')')) {
    do {
      CallArgument argument;
      if (!ReadArgument(in, &argument, error)) return false;
      call->arguments.push_back(std::move(argument));
    } while (in.Take(','));
    if (!in.Take(')')) {
      *error = "expected \",\" or \")\" after an argument";
      return false;
    }
  }
  // Trailing blanks count as consumed; whatever follows is left for the caller to judge.
  in.SkipBlanks();
  *consumed = in.at;
  return true;
}

std::string QuoteBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : bytes) {
    uint8_t b = uint8_t(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (b < 0x20 || b >= 0x7F) {
      // Two digits are written even for small values, and ReadString takes exactly two, so byte 1
      // followed by the character 2 becomes \x012 and reads back as those two bytes.
      quoted += "\\x";
      quoted += kHex[b >> 4];
      quoted += kHex[b & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Excerpt(std::string_view bytes) {
  // The limit counts bytes before quoting, so escapes can make the excerpt longer than
  // kExcerptBytes.
  if (bytes.size() <= kExcerptBytes) return QuoteBytes(bytes);
  return QuoteBytes(bytes.substr(0, kExcerptBytes)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}
