#include "runner/code_page.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>
#endif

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
    *error = "a character has no Shift_JIS (code page 932) form";
    return false;
  }
  sjis->resize(size_t(length));
  WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, &(*sjis)[0], length, nullptr, nullptr);
  return true;
}
#else
bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error) {
  sjis->clear();
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == iconv_t(-1)) {
    *error = "this system's iconv has no CP932 conversion";
    return false;
  }
  std::string in(utf8);
  char* inAt = &in[0];
  size_t inLeft = in.size();
  std::string out(in.size() * 2 + 4, '\0');  // a CP932 character is never longer than its UTF-8 form
  char* outAt = &out[0];
  size_t outLeft = out.size();
  bool ok = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != size_t(-1);
  if (!ok) *error = errno == EILSEQ ? "a character has no Shift_JIS (code page 932) form, or the text is not valid UTF-8"
                                    : "the text ends inside a UTF-8 sequence";
  iconv_close(converter);
  if (!ok) return false;
  out.resize(out.size() - outLeft);
  *sjis = out;
  return true;
}
#endif
