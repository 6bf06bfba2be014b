#include "runner/console_text.h"

#if defined(_WIN32)
#include <io.h>
#include <stdint.h>
#include <windows.h>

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
    shown += fits ? Utf8FromWide(character) : EscapeBytes(text.substr(0, length));
    text.remove_prefix(length);
  }
  return shown;
}

std::string QuoteForConsole(std::string_view bytes) { return QuoteAsText(bytes, GetACP(), GetConsoleOutputCP()); }

}  // namespace

std::string Shown(std::string_view text, unsigned textCodePage, unsigned consoleCodePage) {
  return Characters(text, textCodePage, consoleCodePage, false);
}

std::string QuoteAsText(std::string_view bytes, unsigned bytesCodePage, unsigned consoleCodePage) {
  return "\"" + Characters(bytes, bytesCodePage, consoleCodePage, true) + "\"";
}

// To a console in wide characters: the C library's byte output would be
// read in a code page of its own choosing (Wine's takes Latin-1).
void Print(FILE* stream, std::string_view text, unsigned codePage) {
  if (!IsConsole(stream)) {
    fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  const std::string shown = Shown(text, codePage, GetConsoleOutputCP());
  std::wstring wide(shown.size(), L'\0');  // never more wide characters than bytes
  wide.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, shown.data(), int(shown.size()), &wide[0], int(wide.size()))));
  fflush(stream);
  DWORD written = 0;
  WriteConsoleW(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), wide.data(), DWORD(wide.size()), &written,
                nullptr);
}

QuoteFunction ResultQuoting(FILE* stream) { return IsConsole(stream) ? QuoteForConsole : QuoteBytes; }

unsigned TypedCodePage(FILE* stream) { return IsConsole(stream) ? GetConsoleCP() : HostCodePage(); }

#else

void Print(FILE* stream, std::string_view text, unsigned) { fwrite(text.data(), 1, text.size(), stream); }

QuoteFunction ResultQuoting(FILE*) { return QuoteBytes; }

unsigned TypedCodePage(FILE*) { return HostCodePage(); }

#endif
