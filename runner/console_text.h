// What hostsim writes, as a console shows it. Everything hostsim composes is
// UTF-8, and a host string's bytes are shown as a quoted literal. A Windows
// console shows the characters of its code page: there, text and a host
// string's characters that the console's code page has are shown as
// themselves, and only the rest as \xNN escapes of their bytes. Files,
// pipes and the Linux build get the bytes as they are, and literals with
// every byte outside printable ASCII escaped, the form that case files
// compare. What a user types into a console is in the console's own code
// page.
#pragma once

#include <stdio.h>

#include <string>
#include <string_view>

#include "runner/call_runner.h"

// Writes the text, whose characters are those of codePage (hostsim's own
// messages are UTF-8), to the stream, converted for a Windows console.
void Print(FILE* stream, std::string_view text, unsigned codePage = kUtf8CodePage);

// How results written to the stream quote a host string's bytes.
QuoteFunction ResultQuoting(FILE* stream);

// The code page of text that a user types or pipes into the stream: at a
// Windows console, the console's input code page; otherwise the host's
// (HostCodePage).
unsigned TypedCodePage(FILE* stream);

#if defined(_WIN32)

// Text in textCodePage as UTF-8, each character that consoleCodePage lacks
// (and each byte that is no character) as \xNN escapes of its bytes.
std::string Shown(std::string_view text, unsigned textCodePage, unsigned consoleCodePage);

// A host string's bytes, whose characters are those of bytesCodePage, as a
// literal in UTF-8 as QuoteBytes writes it, except that each character
// outside ASCII that consoleCodePage has stands as itself.
std::string QuoteAsText(std::string_view bytes, unsigned bytesCodePage, unsigned consoleCodePage);
#endif
