// What hostsim.exe shows in a console: the characters that the console's
// code page has, as themselves; everything else as the escapes that a file
// gets. Run under Wine, with Windows' own code page tables.
#include "runner/console_text.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

constexpr unsigned kWestern = 1252, kOem = 437, kJapanese = 932;

struct Quoted {
  const char* name;
  std::string_view bytes;
  unsigned bytesCodePage, consoleCodePage;
  const char* shown;
};

TEST(ConsoleText, HostStringsShowTheCharactersTheConsoleHas) {
  const Quoted cases[] = {
      // A Japanese path in code page 932, on a Japanese console and on one without Japanese.
      {"kanji", "C:\\\x93\xFA\x96\x7B\x8C\xEA", kJapanese, kJapanese, "\"C:\\\\日本語\""},
      {"kanji, no such characters", "C:\\\x93\xFA\x96\x7B\x8C\xEA", kJapanese, kOem, "\"C:\\\\\\x93\\xFA\\x96{\\x8C\\xEA\""},
      {"half-width katakana", "\xB1\xB2", kJapanese, kJapanese, "\"ｱｲ\""},
      // é is 0xE9 in 1252 and 0x82 in 437: the character counts, not the byte.
      {"accent", "caf\xE9", kWestern, kOem, "\"café\""},
      {"accent, no such character", "caf\xE9", kWestern, kJapanese, "\"caf\\xE9\""},
      {"UTF-8 console", "caf\xE9", kWestern, CP_UTF8, "\"café\""},
      // Bytes that are no character: a byte 1252 leaves undefined, a lead
      // byte at the end or before a byte that cannot follow it.
      {"undefined byte", "a\x81z", kWestern, kOem, "\"a\\x81z\""},
      {"lead byte at the end", "a\x82", kJapanese, kJapanese, "\"a\\x82\""},
      {"lead byte before a space", "\x82 b", kJapanese, kJapanese, "\"\\x82 b\""},
      // ASCII as in every literal: quotes, backslashes and controls escaped.
      {"ASCII", "q\"b\\s\n\x7F", kJapanese, CP_UTF8, "\"q\\\"b\\\\s\\x0A\\x7F\""},
  };
  for (const Quoted& c : cases)
    EXPECT_EQ(QuoteAsText(c.bytes, c.bytesCodePage, c.consoleCodePage), c.shown) << c.name;
}

TEST(ConsoleText, WhereTheConsoleShowsNoneTheLiteralIsTheFilesOne) {
  std::string ascii, japanese;
  for (int byte = 0; byte < 0x80; ++byte) ascii += char(byte);
  for (char lead : {'\x82', '\x88', '\x93'}) japanese += {lead, '\xA0'};  // あ, 唖, 渡
  EXPECT_EQ(QuoteAsText(ascii, kJapanese, kJapanese), QuoteBytes(ascii));
  EXPECT_EQ(QuoteAsText(japanese, kJapanese, kOem), QuoteBytes(japanese));
}

struct Text {
  const char* name;
  std::string_view utf8;
  unsigned consoleCodePage;
  const char* shown;
};

TEST(ConsoleText, MessagesShowTheCharactersTheConsoleHas) {
  const Text cases[] = {
      {"Japanese folder", "Z:\\日本語 フォルダ\\a.dll", kJapanese, "Z:\\日本語 フォルダ\\a.dll"},
      {"Japanese folder, no such characters", "Z:\\日本\\a", kOem, "Z:\\\\xE6\\x97\\xA5\\xE6\\x9C\\xAC\\a"},
      {"accent", "café\n", kOem, "café\n"},
      {"accent, no such character", "café", kJapanese, "caf\\xC3\\xA9"},
      {"outside the BMP", "a😀", CP_UTF8, "a😀"},
      {"outside the BMP, no such character", "a😀", kJapanese, "a\\xF0\\x9F\\x98\\x80"},
      {"not UTF-8", "a\xFF\xE6\x97z", CP_UTF8, "a\\xFF\\xE6\\x97z"},
  };
  for (const Text& c : cases) EXPECT_EQ(Shown(c.utf8, CP_UTF8, c.consoleCodePage), c.shown) << c.name;
  // The host's text, read in its own code page.
  EXPECT_EQ(Shown("\x93\xFA\x96\x7B", kJapanese, kJapanese), "日本");
}

TEST(ConsoleText, WideTextAsUtf8) {
  EXPECT_EQ(Utf8FromWide(L"日本語"), "日本語");
  EXPECT_EQ(Utf8FromWide(L"a\xD83D\xDE00z"), "a😀z");
  EXPECT_EQ(Utf8FromWide(L""), "");
}

}  // namespace
