#include "runner/code_page.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>

#include <iterator>
#endif

namespace {
const char kNoShiftJisForm[] = "a character has no Shift_JIS (code page 932) form";
}

#if defined(_WIN32)
bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error) {
  sjis->clear();
  if (utf8.empty()) return true;
  int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (wideLength == 0) {
    *error = "not valid UTF-8";
    return false;
  }
  std::wstring wide(size_t(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), &wide[0], wideLength);
  BOOL lost = FALSE;
  int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, nullptr, 0, nullptr, &lost);
  if (length == 0 || lost) {
    *error = kNoShiftJisForm;
    return false;
  }
  sjis->resize(size_t(length));
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &(*sjis)[0], length, nullptr, nullptr);
  return true;
}
#else
namespace {

// All of in through iconv from one encoding to another; false at the first
// byte sequence that has no form in the other.
bool Convert(const char* to, const char* from, std::string_view in, std::string* out, std::string* error) {
  iconv_t converter = iconv_open(to, from);
  if (converter == iconv_t(-1)) {
    *error = std::string("this system's iconv cannot convert ") + from + " to " + to;
    return false;
  }
  std::string input(in);
  char* inAt = &input[0];
  size_t inLeft = input.size();
  // A one-byte character of CP932 (half-width katakana) takes three bytes of
  // UTF-8; no character of UTF-8 takes more bytes of CP932.
  out->assign(input.size() * 3 + 4, '\0');
  char* outAt = &(*out)[0];
  size_t outLeft = out->size();
  const bool ok = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1);
  if (!ok) *error = errno == EILSEQ ? "not valid UTF-8, or " + std::string(kNoShiftJisForm) : "the text ends inside a UTF-8 sequence";
  iconv_close(converter);
  out->resize(out->size() - outLeft);
  return ok;
}

// iconv maps a few characters one way only onto bytes that read back as
// another character (U+301C WAVE DASH onto the FULLWIDTH TILDE's bytes, for
// one). Windows, asked for no best fit, refuses those: a run of text stands
// only when its bytes read back as the text that was given.
bool ConvertRun(std::string_view utf8, std::string* sjis, std::string* error) {
  std::string converted, readBack;
  if (!Convert("CP932", "UTF-8", utf8, &converted, error)) return false;
  if (!Convert("UTF-8", "CP932", converted, &readBack, error) || readBack != utf8) {
    *error = kNoShiftJisForm;
    return false;
  }
  *sjis += converted;
  return true;
}

// Windows' code page 932 has single bytes for five characters that iconv's
// lacks: U+0080 and U+F8F0 to U+F8F3.
const struct {
  std::string_view utf8;
  char byte;
} kWindowsOnly[] = {
    {"\xC2\x80", '\x80'}, {"\xEF\xA3\xB0", '\xA0'}, {"\xEF\xA3\xB1", '\xFD'}, {"\xEF\xA3\xB2", '\xFE'}, {"\xEF\xA3\xB3", '\xFF'},
};

}  // namespace

// Runs between those five characters go through iconv; a UTF-8 sequence is
// never found inside another, so each is found by its bytes alone.
bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error) {
  std::string out;
  for (;;) {
    size_t next = utf8.size();
    const auto* found = std::end(kWindowsOnly);
    for (const auto* extra = std::begin(kWindowsOnly); extra != std::end(kWindowsOnly); ++extra) {
      const size_t at = utf8.find(extra->utf8);
      if (at < next) {
        next = at;
        found = extra;
      }
    }
    if (!ConvertRun(utf8.substr(0, next), &out, error)) return false;
    if (found == std::end(kWindowsOnly)) break;
    out += found->byte;
    utf8.remove_prefix(next + found->utf8.size());
  }
  *sjis = std::move(out);
  return true;
}
#endif
