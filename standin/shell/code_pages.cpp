// The stand-in's text forms: a path's wide form and its form in a code page,
// and the kernel's GetACP and WideCharToMultiByte over them, with the rules
// on flags that the code relies on.
#include <string.h>

#include <algorithm>

#include "standin/shell/shell_state.h"

namespace standin::shell {

namespace {

// Converts text between path bytes, UTF-16 units and code-page bytes, with UTF-16 as the form in
// the middle. WideForm reads bytes as UTF-8 and keeps an undecodable byte as a lone low surrogate,
// from which ShownForm restores it; ForEachPoint joins surrogate pairs for ShownForm and
// EncodeInCodePage. WideCharToMultiByte checks its arguments, encodes into a string of its own and
// then copies to the caller's buffer. It and GetACP take the default code page from AnsiCodePage,
// so a script in the shared state decides it.
constexpr char16_t kReplacement = 0xFFFD;

// The code point of a UTF-8 sequence at bytes[at], or -1 when none starts
// there (a stray byte, an overlong or cut sequence, a surrogate, beyond
// U+10FFFF). *size is its length.
long DecodeUtf8(const std::string& bytes, size_t at, size_t* size) {
  const uint8_t lead = uint8_t(bytes[at]);
  *size = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
  if (*size == 0 || at + *size > bytes.size()) return -1;
  if (*size == 1) return lead;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for sizes 2, 3 and 4. E3 81 82
  // gives 3, then 0xC1, then 0x3042.
  long point = lead & (0x7F >> *size);
  for (size_t i = 1; i < *size; ++i) {
    const uint8_t next = uint8_t(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return -1;
    point = point << 6 | (next & 0x3F);
  }
  // Indexed by sequence length, the least point that needs that length. E0 80 80 decodes to 0,
  // below 0x800, and is refused as overlong.
  static const long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[*size] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000)) return -1;
  return point;
}

// The point must not be negative: -1 would pass the first test and be written as one byte, so
// callers replace it beforehand. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(long point, std::string* out) {
  if (point < 0x80) {
    out->push_back(char(point));
  } else if (point < 0x800) {
    out->push_back(char(0xC0 | point >> 6));
    out->push_back(char(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    out->push_back(char(0xE0 | point >> 12));
    out->push_back(char(0x80 | (point >> 6 & 0x3F)));
    out->push_back(char(0x80 | (point & 0x3F)));
  } else {
    out->push_back(char(0xF0 | point >> 18));
    out->push_back(char(0x80 | (point >> 12 & 0x3F)));
    out->push_back(char(0x80 | (point >> 6 & 0x3F)));
    out->push_back(char(0x80 | (point & 0x3F)));
  }
}

// Calls back with each code point of the wide text, -1 for a lone surrogate
// (its unit in *unit).
template <typename Visit>
void ForEachPoint(const std::u16string& wide, Visit visit) {
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t unit = wide[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600. The extra step of i then passes
      // over the low half, which would otherwise be visited again as a lone surrogate.
      visit(0x10000 + ((long(unit) - 0xD800) << 10 | (long(wide[i + 1]) - 0xDC00)), unit);
      ++i;
    } else {
      visit(unit >= 0xD800 && unit < 0xE000 ? -1 : long(unit), unit);
    }
  }
}

// The code-page-932 form of a code point the stand-in knows there, one byte
// or two (lead byte in bits 8 to 15), or -1. The katakana's trail bytes skip
// 0x7F.
long KanaIn932(long point) {
  if (point >= 0 && point < 0x80) return point;
  if (point >= 0xFF61 && point <= 0xFF9F) return 0xA1 + (point - 0xFF61);
  if (point >= 0x3041 && point <= 0x3093) return 0x829F + (point - 0x3041);
  // The comparison adds one from U+30E0 on: U+30DF gives 0x837E and U+30E0 gives 0x8380.
  if (point >= 0x30A1 && point <= 0x30F6) return 0x8340 + (point - 0x30A1) + (point >= 0x30E0);
  return -1;
}

// The code point of the code-page-932 character at bytes[at] that the
// stand-in knows, or U+FFFD; *size is the bytes it takes.
long PointIn932(const std::string& bytes, size_t at, size_t* size) {
  const uint8_t lead = uint8_t(bytes[at]);
  *size = 1;
  if (lead < 0x80) return lead;
  if (lead >= 0xA1 && lead <= 0xDF) return 0xFF61 + (lead - 0xA1);
  // A lead byte at the very end has no trail to read, so it is replaced before bytes[at + 1] is
  // looked at.
  if ((lead != 0x82 && lead != 0x83) || at + 1 == bytes.size()) return kReplacement;
  const uint8_t trail = uint8_t(bytes[at + 1]);
  *size = 2;
  if (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) return 0x3041 + (trail - 0x9F);
  if (lead == 0x83 && trail >= 0x40 && trail <= 0x96 && trail != 0x7F) return 0x30A1 + (trail - 0x40) - (trail > 0x7F);
  *size = 1;
  // With the size back at 1, the byte after an unknown lead is read again by itself: 82 41 gives
  // U+FFFD and then A.
  return kReplacement;
}

std::string CodePageName(UINT codePage) {
  if (codePage == 0) return "CP_ACP";
  if (codePage == CP_UTF8) return "CP_UTF8";
  return std::to_string(codePage);
}

// The call text arrives with its parenthesis still open; the fault is added as if it were a last
// argument and the parenthesis closed here.
int Refuse(const std::string& call, const std::string& fault) {
  Record(call + ", " + fault + ") -> 0");
  return 0;
}

}  // namespace

std::u16string WideForm(const std::string& bytes) {
  std::u16string wide;
  for (size_t at = 0, size = 1; at < bytes.size(); at += size) {
    const long point = DecodeUtf8(bytes, at, &size);
    if (point < 0) {
      // DecodeUtf8 may have left the size at 0, which would stall the loop, or at the length the
      // lead byte claimed, which would skip bytes not yet examined. Bytes below 0x80 decode, so
      // the units pushed here lie in DC80 to DCFF: byte FF becomes DCFF.
      size = 1;
      wide.push_back(char16_t(0xDC00 + uint8_t(bytes[at])));
    } else if (point >= 0x10000) {
      wide.push_back(char16_t(0xD800 + ((point - 0x10000) >> 10)));
      wide.push_back(char16_t(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      wide.push_back(char16_t(point));
    }
  }
  return wide;
}

// Undoes WideForm exactly, undecodable bytes included. A lone surrogate outside DC80 to DCFF
// stands for no byte and is shown as U+FFFD.
std::string ShownForm(const std::u16string& wide) {
  std::string shown;
  ForEachPoint(wide, [&](long point, char16_t unit) {
    if (point >= 0) AppendUtf8(point, &shown);
    else if (unit >= 0xDC80 && unit < 0xDD00) shown.push_back(char(unit - 0xDC00));
    else AppendUtf8(kReplacement, &shown);
  });
  return shown;
}

// Returns how many code points had to be replaced, not how many bytes were written. A surrogate
// pair counts as one point and so gets one default character. UTF-8 ignores defaultChar and writes
// U+FFFD for a lone surrogate, which includes the units WideForm makes from undecodable bytes.
int EncodeInCodePage(UINT codePage, const std::u16string& wide, char defaultChar, std::string* encoded) {
  encoded->clear();
  int replaced = 0;
  ForEachPoint(wide, [&](long point, char16_t) {
    if (codePage == CP_UTF8) {
      replaced += point < 0;
      AppendUtf8(point < 0 ? kReplacement : point, encoded);
    } else if (codePage == STANDIN_CP_932) {
      const long code = KanaIn932(point);
      replaced += code < 0;
      if (code < 0) encoded->push_back(defaultChar);
      if (code > 0xFF) encoded->push_back(char(code >> 8));
      if (code >= 0) encoded->push_back(char(code & 0xFF));
    } else {
      replaced += point < 0 || point > 0xFF;
      encoded->push_back(point < 0 || point > 0xFF ? defaultChar : char(point));
    }
  });
  return replaced;
}

std::u16string WideFormIn(UINT codePage, const std::string& bytes) {
  if (codePage == CP_UTF8) return WideForm(bytes);
  std::u16string wide;
  if (codePage == STANDIN_CP_932) {
    for (size_t at = 0, size = 1; at < bytes.size(); at += size) wide.push_back(char16_t(PointIn932(bytes, at, &size)));
    return wide;
  }
  // Without the cast to uint8_t a signed char would be sign-extended, and byte E9 would become
  // FFE9 instead of 00E9.
  for (const char c : bytes) wide.push_back(char16_t(uint8_t(c)));
  return wide;
}

// Reads the setting without recording anything, so the shell's own conversions leave no GetACP
// line in the record.
UINT AnsiCodePage() {
  const ShellState& state = State();
  return state.script ? state.script->ansiCodePage : CP_UTF8;
}

}  // namespace standin::shell

using namespace standin::shell;

UINT GetACP() {
  const UINT codePage = AnsiCodePage();
  Record("GetACP -> " + std::to_string(codePage));
  return codePage;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int length,
                        LPCSTR defaultChar, BOOL* usedDefault) {
  const UINT actual = codePage == 0 ? AnsiCodePage() : codePage;
  std::string call = "WideCharToMultiByte(" + CodePageName(codePage) + ", " + Hex(flags);
  // Checked before wide is read. A length of 0 asks for the size, so a null bytes is accepted
  // there.
  if (!wide || wideLength == 0 || wideLength < -1 || length < 0 || (length > 0 && !bytes))
    return Refuse(call, "bad arguments");
  // With -1 the terminating NUL is converted and counted too: "ab" gives 3 units, but 2 when its
  // length is passed as 2, and then the output has no NUL.
  std::u16string text = wideLength == -1 ? std::u16string(wide) + u'\0' : std::u16string(wide, size_t(wideLength));
  call += ", " + std::to_string(text.size()) + " units, " + std::to_string(length);
  if (actual == CP_UTF8) {
    if (flags & ~DWORD(WC_ERR_INVALID_CHARS)) return Refuse(call, "flags not allowed for UTF-8");
    if (defaultChar || usedDefault) return Refuse(call, "default character not allowed for UTF-8");
  } else if (actual == STANDIN_CP_LATIN1 || actual == STANDIN_CP_932) {
    if (flags & ~DWORD(WC_NO_BEST_FIT_CHARS)) return Refuse(call, "flags not allowed for this code page");
  } else {
    return Refuse(call, "code page not supported");
  }
  std::string encoded;
  const int replaced = EncodeInCodePage(actual, text, defaultChar ? *defaultChar : '?', &encoded);
  // Comes before any output, so this refusal leaves the caller's buffer as it was.
  if (replaced && actual == CP_UTF8 && (flags & WC_ERR_INVALID_CHARS)) return Refuse(call, "lone surrogate");
  // Set before the length is looked at, so a size query and a buffer that is too small report it
  // as well.
  if (usedDefault) *usedDefault = replaced != 0;
  const std::string used = replaced ? ", default used" : "";
  if (length == 0) {
    Record(call + ") -> " + std::to_string(encoded.size()) + used);
    return int(encoded.size());
  }
  // As Windows does, what fits is written before the call fails.
  memcpy(bytes, encoded.data(), std::min(encoded.size(), size_t(length)));
  if (encoded.size() > size_t(length)) {
    Record(call + ") -> 0, " + std::to_string(encoded.size()) + " bytes needed" + used);
    return 0;
  }
  Record(call + ") -> " + std::to_string(encoded.size()) + used);
  return int(encoded.size());
}
