// What hostsim writes, as a console shows it. Everything hostsim composes is
// UTF-8, and a host string's bytes are shown as a quoted literal. A Windows
// console shows the characters of its code page: there, text and a host
// string's characters that the console's code page has are shown as
// themselves, and only the rest as \xNN escapes of their bytes. Files,
// pipes and the Linux build get the bytes as they are, and literals with
// every byte outside printable ASCII escaped, the form that case files
// compare.
#pragma once

#include <stdio.h>

#include <string>
#include <string_view>

#include "runner/call_runner.h"

// Which characters a text holds: hostsim's own (UTF-8), or the host's (on
// Windows its ANSI code page, in which the host's strings, and a case file
// read without --sjis, are written).
enum class Encoding { kUtf8, kHost };

// Writes the text to the stream, converted for a Windows console.
void Print(FILE* stream, std::string_view text, Encoding encoding = Encoding::kUtf8);

// How results written to the stream quote a host string's bytes.
QuoteFunction ResultQuoting(FILE* stream);

#if defined(_WIN32)
std::string Utf8FromWide(std::wstring_view wide);

// Text in textCodePage as UTF-8, each character that consoleCodePage lacks
// (and each byte that is no character) as \xNN escapes of its bytes.
std::string Shown(std::string_view text, unsigned textCodePage, unsigned consoleCodePage);

// A host string's bytes, whose characters are those of bytesCodePage, as a
// literal in UTF-8 as QuoteBytes writes it, except that each character
// outside ASCII that consoleCodePage has stands as itself.
std::string QuoteAsText(std::string_view bytes, unsigned bytesCodePage, unsigned consoleCodePage);
#endif
