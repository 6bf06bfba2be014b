#include "runner/code_page.h"

#include <stdio.h>

#include "runner/call_parser.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// In 932, 936, 949 and 950 a second byte is 0x40 or above.
constexpr uint8_t kLowestSecondByte = 0x40;

std::string CodePointName(long point) {
  char name[16];
  snprintf(name, sizeof name, "U+%04lX", point);
  return name;
}

}  // namespace

long DecodeUtf8(std::string_view bytes, size_t* size) {
  *size = 0;
  if (bytes.empty()) return -1;
  const uint8_t lead = uint8_t(bytes[0]);
  const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (length == 0 || length > bytes.size()) return -1;
  long point = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = uint8_t(bytes[i]);
    if ((next & 0xC0) != 0x80) return -1;
    point = point << 6 | (next & 0x3F);
  }
  static const long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) return -1;
  *size = length;
  return point;
}

size_t CharacterLength(std::string_view text, unsigned codePage) {
  if (text.empty()) return 0;
  size_t size = 1;
  if (codePage == kUtf8CodePage) return DecodeUtf8(text, &size) >= 0 ? size : 1;
  return IsLeadByteIn(codePage, uint8_t(text[0])) && text.size() > 1 && uint8_t(text[1]) >= kLowestSecondByte ? 2 : 1;
}

namespace {

// The character's bytes in code page 932 appended to *sjis; false when it
// has none. On Linux, false with *error set when the system cannot convert.
bool CharacterToShiftJis(std::string_view character, std::string* sjis, std::string* error);

}  // namespace

bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error) {
  std::string out;
  size_t size = 0;
  for (size_t at = 0; at < utf8.size(); at += size) {
    const long point = DecodeUtf8(utf8.substr(at), &size);
    if (point < 0) {
      // The stray byte, or the lead byte and the continuation bytes that follow it.
      size = 1;
      while (size < 4 && at + size < utf8.size() && (uint8_t(utf8[at + size]) & 0xC0) == 0x80) ++size;
      *error = "not valid UTF-8: " + QuoteBytes(utf8.substr(at, size)) + " (--sjis reads UTF-8 text)";
      return false;
    }
    error->clear();
    if (!CharacterToShiftJis(utf8.substr(at, size), &out, error)) {
      if (error->empty())
        *error = "\"" + std::string(utf8.substr(at, size)) + "\" (" + CodePointName(point) +
                 ") has no Shift_JIS (code page 932) form";
      return false;
    }
  }
  *sjis = std::move(out);
  return true;
}

#if defined(_WIN32)

unsigned HostCodePage() { return GetACP(); }

bool IsLeadByteIn(unsigned codePage, uint8_t byte) {
  return codePage != kUtf8CodePage && IsDBCSLeadByteEx(codePage, byte);
}

std::string Utf8FromWide(std::wstring_view wide) {
  std::string utf8;
  for (size_t at = 0; at < wide.size(); ++at) {
    const size_t size = IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() ? 2 : 1;
    char bytes[8];
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, &wide[at], int(size), bytes, sizeof bytes,
                                           nullptr, nullptr);
    utf8.append(bytes, size_t(length > 0 ? length : 0));
    at += size - 1;
  }
  return utf8;
}

std::string CharacterAsUtf8(std::string_view character, unsigned codePage) {
  wchar_t wide[4];
  const int length =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, character.data(), int(character.size()), wide, 4);
  return length > 0 ? Utf8FromWide(std::wstring_view(wide, size_t(length))) : std::string();
}

namespace {

bool CharacterToShiftJis(std::string_view character, std::string* sjis, std::string*) {
  wchar_t wide[2];
  const int wideLength =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, character.data(), int(character.size()), wide, 2);
  BOOL lost = FALSE;
  char bytes[4];
  const int length = wideLength > 0 ? WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, wide, wideLength,
                                                          bytes, sizeof bytes, nullptr, &lost)
                                    : 0;
  if (length <= 0 || lost) return false;
  sjis->append(bytes, size_t(length));
  return true;
}

}  // namespace

#else

unsigned HostCodePage() { return kShiftJisCodePage; }

bool IsLeadByteIn(unsigned codePage, uint8_t byte) {
  return codePage == kShiftJisCodePage && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

namespace {

// Windows' code page 932 has single bytes for five characters that iconv's
// lacks: U+0080 and U+F8F0 to U+F8F3.
const struct {
  std::string_view utf8;
  char byte;
} kWindowsOnly[] = {
    {"\xC2\x80", '\x80'}, {"\xEF\xA3\xB0", '\xA0'}, {"\xEF\xA3\xB1", '\xFD'}, {"\xEF\xA3\xB2", '\xFE'}, {"\xEF\xA3\xB3", '\xFF'},
};

// One converter each way, opened once.
iconv_t ToShiftJis() {
  static const iconv_t converter = iconv_open("CP932", "UTF-8");
  return converter;
}
iconv_t FromShiftJis() {
  static const iconv_t converter = iconv_open("UTF-8", "CP932");
  return converter;
}

// All of in through the converter; false at a sequence that has no form in
// the other encoding, or when the converter could not be opened.
bool Convert(iconv_t converter, std::string_view in, std::string* out) {
  if (converter == iconv_t(-1)) return false;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // from the initial state
  std::string input(in);
  char* inAt = &input[0];
  size_t inLeft = input.size();
  // A one-byte character of CP932 (half-width katakana) takes three bytes of
  // UTF-8; no character of UTF-8 takes more bytes of CP932.
  out->assign(input.size() * 3 + 4, '\0');
  char* outAt = &(*out)[0];
  size_t outLeft = out->size();
  const bool ok = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1) && inLeft == 0;
  out->resize(out->size() - outLeft);
  return ok;
}

// iconv maps a few characters one way only onto bytes that read back as
// another character (U+301C WAVE DASH onto the FULLWIDTH TILDE's bytes, for
// one). Windows, asked for no best fit, refuses those: a character stands
// only when its bytes read back as itself.
bool CharacterToShiftJis(std::string_view character, std::string* sjis, std::string* error) {
  for (const auto& extra : kWindowsOnly) {
    if (character == extra.utf8) {
      *sjis += extra.byte;
      return true;
    }
  }
  if (ToShiftJis() == iconv_t(-1) || FromShiftJis() == iconv_t(-1)) {
    *error = "this system's iconv cannot convert UTF-8 to CP932";
    return false;
  }
  std::string converted, readBack;
  if (!Convert(ToShiftJis(), character, &converted) || !Convert(FromShiftJis(), converted, &readBack) ||
      readBack != character)
    return false;
  *sjis += converted;
  return true;
}

}  // namespace

std::string CharacterAsUtf8(std::string_view character, unsigned codePage) {
  size_t size = 0;
  if (codePage == kUtf8CodePage)
    return DecodeUtf8(character, &size) >= 0 && size == character.size() ? std::string(character) : std::string();
  if (codePage != kShiftJisCodePage) return std::string();
  for (const auto& extra : kWindowsOnly)
    if (character.size() == 1 && character[0] == extra.byte) return std::string(extra.utf8);
  std::string utf8;
  return Convert(FromShiftJis(), character, &utf8) ? utf8 : std::string();
}

#endif
