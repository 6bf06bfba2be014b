/*
 * Reads one call, a method name with an optional bracketed argument list, from the front of a
 * text, and turns raw bytes back into printable form for literals and messages. ParseCall moves a
 * single reader forward through ReadArgument, which picks the string, integer or nil reading from
 * the first character. Those helpers share the reader's position, and the first failure sets the
 * error text and ends the parse. EscapeBytes writes the same escapes that ReadString accepts, so
 * quoted bytes read back unchanged.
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

// Keeps one escaped flag per byte, so bytes and escaped stay the same length and can be indexed
// together.
void Append(CallArgument* argument, std::string_view bytes, bool escaped) {
  argument->bytes += bytes;
  argument->escaped.insert(argument->escaped.end(), bytes.size(), escaped);
}

// The literal's text character by character, so that a quote or backslash
// is only ever a character of its own.
bool ReadString(Reader& in, unsigned codePage, CallArgument* argument, std::string* error) {
  ++in.at;  // the opening quote
  for (;;) {
    if (in.AtEnd()) {
      *error = "unterminated string literal";
      return false;
    }
    // In code page 932 the bytes 83 5C form one character whose second byte equals a backslash.
    // Taken whole, it matches neither comparison below and is copied as text.
    const size_t length = CharacterLength(in.text.substr(in.at), codePage);
    const std::string_view character = in.text.substr(in.at, length);
    in.at += length;
    if (character == "\"") return true;
    if (character != "\\") {
      Append(argument, character, false);
      continue;
    }
    char escape = in.Peek();
    ++in.at;
    if (escape == '"' || escape == '\\') {
      Append(argument, std::string_view(&escape, 1), true);
    } else if (escape == 'x' && in.at + 2 <= in.text.size() && HexValue(in.text[in.at]) >= 0 &&
               HexValue(in.text[in.at + 1]) >= 0) {
      // Both digits were bounds-checked and validated first, since HexValue gives -1 for anything
      // else. For \x4A this is 4 * 16 + 10 = 74.
      const char byte = char(HexValue(in.text[in.at]) * 16 + HexValue(in.text[in.at + 1]));
      Append(argument, std::string_view(&byte, 1), true);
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
  if (!isdigit(uint8_t(in.Peek()))) {
    *error = "expected digits after \"-\"";
    return false;
  }
  int64_t magnitude = 0;
  while (isdigit(uint8_t(in.Peek()))) {
    magnitude = magnitude * 10 + (in.text[in.at++] - '0');
    // Checked after each digit, so a long run of digits cannot overflow the 64-bit value. The
    // limit is 2147483648, one above INT32_MAX, because -2147483648 is valid; the unsigned form is
    // refused after the loop.
    if (magnitude > int64_t(INT32_MAX) + 1) {
      *error = "integer out of the 32-bit range";
      return false;
    }
  }
  if (!negative && magnitude > INT32_MAX) {
    *error = "integer out of the 32-bit range";
    return false;
  }
  // Refuses 12ab outright instead of reading 12 and leaving ab behind.
  if (IsNameChar(in.Peek())) {
    *error = "bad integer literal";
    return false;
  }
  *value = int32_t(negative ? -magnitude : magnitude);
  return true;
}

bool ReadArgument(Reader& in, unsigned codePage, CallArgument* argument, std::string* error) {
  in.SkipBlanks();
  char c = in.Peek();
  if (c == '"') {
    *argument = {CallArgument::kString, 0, {}, {}};
    return ReadString(in, codePage, argument, error);
  }
  if (c == '-' || isdigit(uint8_t(c))) {
    *argument = {CallArgument::kInteger, 0, {}, {}};
    return ReadInteger(in, &argument->integer, error);
  }
  std::string_view word = in.Name();
  if (standin::SameWord(word, "nil")) {
    *argument = {CallArgument::kNil, 0, {}, {}};
    return true;
  }
  *error = word.empty() ? "expected an argument" : "unknown value " + Excerpt(word);
  return false;
}

}  // namespace

// A bare name without brackets is a call with no arguments. Text after the call is not an error:
// consumed tells the caller where it starts. On failure consumed is left unset and call may hold
// the arguments read so far.
bool ParseCall(std::string_view text, unsigned codePage, ParsedCall* call, size_t* consumed, std::string* error) {
  Reader in{text};
  *call = ParsedCall();
  call->method = std::string(in.Name());
  if (call->method.empty() || isdigit(uint8_t(call->method[0]))) {
    *error = "expected a method name";
    return false;
  }
  if (in.Take('(') && !in.Take(')')) {
    // A comma commits to another argument, so f(1,) fails.
    do {
      CallArgument argument;
      if (!ReadArgument(in, codePage, &argument, error)) return false;
      call->arguments.push_back(std::move(argument));
    } while (in.Take(','));
    if (!in.Take(')')) {
      *error = "expected \",\" or \")\" after an argument";
      return false;
    }
  }
  in.SkipBlanks();
  *consumed = in.at;
  return true;
}

std::string EscapeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : bytes) {
    uint8_t b = uint8_t(c);
    if (c == '"' || c == '\\') {
      escaped += '\\';
      escaped += c;
    } else if (b < 0x20 || b >= 0x7F) {
      // Always two digits, so a digit that follows is not absorbed: byte 01 before the character 2
      // becomes \x012.
      escaped += "\\x";
      escaped += kHex[b >> 4];
      escaped += kHex[b & 15];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string QuoteBytes(std::string_view bytes) { return "\"" + EscapeBytes(bytes) + "\""; }

namespace {

// The one loop of Excerpt and ExcerptText: whole characters up to
// kExcerptBytes, each shown as itself when it is printable text.
std::string Shown(std::string_view bytes, unsigned codePage, bool literal) {
  std::string shown;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t length = CharacterLength(bytes.substr(at), codePage);
    // The limit counts input bytes, not the longer escaped output, and a character that would
    // cross it is dropped whole.
    if (at + length > kExcerptBytes) break;
    const std::string_view character = bytes.substr(at, length);
    const uint8_t first = uint8_t(character[0]);
    if (first < 0x80) {
      shown += literal || first < 0x20 || first == 0x7F ? EscapeBytes(character) : std::string(character);
    } else {
      const std::string utf8 = CharacterAsUtf8(character, codePage);
      size_t size = 0;
      const long point = DecodeUtf8(utf8, &size);
      // C1 controls are what code pages make of the bytes they leave
      // undefined, and private-use characters show as nothing readable.
      const bool text = point >= 0xA0 && !(point >= 0xE000 && point < 0xF900);
      shown += text ? utf8 : EscapeBytes(character);
    }
    at += length;
  }
  if (literal) shown = "\"" + shown + "\"";
  // Bytes remain only when the limit stopped the loop; the count given is the full length.
  if (at < bytes.size()) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

}  // namespace

std::string Excerpt(std::string_view bytes, unsigned codePage) { return Shown(bytes, codePage, true); }

std::string ExcerptText(std::string_view bytes, unsigned codePage) { return Shown(bytes, codePage, false); }
