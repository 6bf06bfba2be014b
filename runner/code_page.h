// The code pages of the runner's text: the characters that calls are written
// in, how they are shown in messages, and --sjis's UTF-8 to Shift_JIS.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

// Windows' numbers for them (CP_UTF8 and Japanese).
constexpr unsigned kUtf8CodePage = 65001, kShiftJisCodePage = 932;

// The code page of the host's own text: on Windows the ANSI code page, in
// which the host's strings and a user's files are written; on Linux, which
// stands in for a Japanese Windows, 932.
unsigned HostCodePage();

// Whether the byte opens a two-byte character in the code page; never in
// UTF-8 or a one-byte code page.
bool IsLeadByteIn(unsigned codePage, uint8_t byte);

// The number of bytes of the character that text begins with: a lead byte
// and the byte after it when that can be a second byte (0x40 and above, in
// every two-byte code page: never a quote or a blank), a UTF-8 sequence
// when its continuation bytes follow, else 1. 0 for empty text.
size_t CharacterLength(std::string_view text, unsigned codePage);

// One character of the code page (CharacterLength's bytes) in UTF-8, or ""
// when the bytes are none of its characters.
std::string CharacterAsUtf8(std::string_view character, unsigned codePage);

// The code point of the well-formed UTF-8 sequence at the front of bytes (no
// overlong form, surrogate or code point past U+10FFFF), its length in
// *size; -1 when none starts there.
long DecodeUtf8(std::string_view bytes, size_t* size);

// False, with *error saying which of the two it is and where, when the text
// is not valid UTF-8 or holds a character that code page 932 lacks.
bool Utf8ToShiftJis(std::string_view utf8, std::string* sjis, std::string* error);

#if defined(_WIN32)
std::string Utf8FromWide(std::wstring_view wide);
#endif
