#include "runner/console_text.h"

#if defined(_WIN32)
#include <io.h>
#include <stdint.h>
#include <windows.h>

#include <algorithm>

namespace {

bool IsConsole(FILE* stream) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

// The bytes of one character in the code page, or "" when it has none. No
// best fit: a character stands only as itself.
std::string Encode(std::wstring_view character, unsigned codePage) {
  // UTF-8 takes neither the flag nor the question whether it fell back.
  const bool utf8 = codePage == CP_UTF8;
  BOOL lost = FALSE;
  char bytes[16];
  const int length = WideCharToMultiByte(codePage, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS,
                                         character.data(), int(character.size()), bytes, sizeof bytes, nullptr,
                                         utf8 ? nullptr : &lost);
  return length > 0 && !lost ? std::string(bytes, size_t(length)) : std::string();
}

std::wstring Decode(std::string_view bytes, unsigned codePage) {
  wchar_t wide[8];
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), wide, 8);
  return std::wstring(wide, size_t(length > 0 ? length : 0));
}

// The length of the character that starts at bytes[0] in the code page,
// taken from its lead byte; Decode tells whether it is one.
size_t CharacterLength(std::string_view bytes, unsigned codePage) {
  const uint8_t lead = uint8_t(bytes[0]);
  size_t length = 1;
  if (codePage == CP_UTF8) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  else if (IsDBCSLeadByteEx(codePage, lead)) length = 2;
  return std::min(length, bytes.size());
}

std::string Escaped(std::string_view bytes) {
  const std::string quoted = QuoteBytes(bytes);
  return quoted.substr(1, quoted.size() - 2);
}

// The one loop of Shown and QuoteAsText: each character that the console
// shows as itself, the rest escaped; in a literal, ASCII as QuoteBytes has it.
std::string Characters(std::string_view text, unsigned textCodePage, unsigned consoleCodePage, bool literal) {
  std::string shown;
  while (!text.empty()) {
    const bool ascii = uint8_t(text[0]) < 0x80;
    size_t length = CharacterLength(text, textCodePage);
    const std::wstring character = literal && ascii ? std::wstring() : Decode(text.substr(0, length), textCodePage);
    if (character.empty()) length = 1;  // no character of the code page: this byte alone
    // C1 controls are what code pages make of the bytes they leave undefined.
    const bool fits = !character.empty() && !(character[0] >= 0x80 && character[0] < 0xA0) &&
                      !Encode(character, consoleCodePage).empty();
    shown += fits ? Utf8FromWide(character) : Escaped(text.substr(0, length));
    text.remove_prefix(length);
  }
  return shown;
}

std::string QuoteForConsole(std::string_view bytes) { return QuoteAsText(bytes, GetACP(), GetConsoleOutputCP()); }

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string utf8;
  for (size_t at = 0; at < wide.size(); ++at) {
    const size_t size = IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() ? 2 : 1;
    utf8 += Encode(wide.substr(at, size), CP_UTF8);
    at += size - 1;
  }
  return utf8;
}

std::string Shown(std::string_view text, unsigned textCodePage, unsigned consoleCodePage) {
  return Characters(text, textCodePage, consoleCodePage, false);
}

std::string QuoteAsText(std::string_view bytes, unsigned bytesCodePage, unsigned consoleCodePage) {
  return "\"" + Characters(bytes, bytesCodePage, consoleCodePage, true) + "\"";
}

// To a console in wide characters: the C library's byte output would be
// read in a code page of its own choosing (Wine's takes Latin-1).
void Print(FILE* stream, std::string_view text, Encoding encoding) {
  if (!IsConsole(stream)) {
    fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  const std::string shown = Shown(text, encoding == Encoding::kUtf8 ? CP_UTF8 : GetACP(), GetConsoleOutputCP());
  std::wstring wide(shown.size(), L'\0');  // never more wide characters than bytes
  wide.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, shown.data(), int(shown.size()), &wide[0], int(wide.size()))));
  fflush(stream);
  DWORD written = 0;
  WriteConsoleW(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), wide.data(), DWORD(wide.size()), &written,
                nullptr);
}

QuoteFunction ResultQuoting(FILE* stream) { return IsConsole(stream) ? QuoteForConsole : QuoteBytes; }

#else

void Print(FILE* stream, std::string_view text, Encoding) { fwrite(text.data(), 1, text.size(), stream); }

QuoteFunction ResultQuoting(FILE*) { return QuoteBytes; }

#endif
