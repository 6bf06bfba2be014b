// The runner's call syntax.
#include <gtest/gtest.h>

#include "runner/call_parser.h"
#include "runner/code_page.h"

namespace {

TEST(CallParser, ReadsNamesArgumentsAndEscapes) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  // The raw literal leaves the backslashes for ParseCall to decode: \x41 becomes A, and \xfF shows
  // that hex digits may mix case.
  const std::string text = R"(xsr_StartInStrB( -12, "a\"b\\c\x41\xfF", nil ) => 5)";
  ASSERT_TRUE(ParseCall(text, &call, &consumed, &error)) << error;
  EXPECT_EQ(call.method, "xsr_StartInStrB");
  // This must stop the test on a wrong count, because the lines below index the arguments.
  ASSERT_EQ(call.arguments.size(), 3u);
  EXPECT_EQ(call.arguments[0].kind, CallArgument::kInteger);
  EXPECT_EQ(call.arguments[0].integer, -12);
  EXPECT_EQ(call.arguments[1].kind, CallArgument::kString);
  EXPECT_EQ(call.arguments[1].bytes, "a\"b\\cA\xff");
  EXPECT_EQ(call.arguments[2].kind, CallArgument::kNil);
  // Parsing stops after the closing parenthesis and the blanks behind it, so what follows the call
  // is left to the caller and is no error.
  EXPECT_EQ(text.substr(consumed), "=> 5");
}

// Missing parentheses, empty ones and ones with blanks inside all mean an empty argument list. The
// consumed length covers leading and trailing blanks too.
TEST(CallParser, ReadsCallsWithoutArguments) {
  for (const char* text : {"SelectFolder", "SelectFolder()", "  SelectFolder ( ) "}) {
    ParsedCall call;
    size_t consumed = 0;
    std::string error;
    ASSERT_TRUE(ParseCall(text, &call, &consumed, &error)) << text << ": " << error;
    EXPECT_EQ(call.method, "SelectFolder");
    EXPECT_TRUE(call.arguments.empty());
    EXPECT_EQ(consumed, strlen(text));
  }
}

// The host reads names and nil without ASCII case; the name stays as written.
TEST(CallParser, ReadsNilInAnyCase) {
  for (const char* text : {"XSR_INSTRB(nil, \"a\")", "XSR_INSTRB(NIL, \"a\")", "XSR_INSTRB( Nil , \"a\")"}) {
    ParsedCall call;
    size_t consumed = 0;
    std::string error;
    ASSERT_TRUE(ParseCall(text, &call, &consumed, &error)) << text << ": " << error;
    EXPECT_EQ(call.method, "XSR_INSTRB");
    ASSERT_EQ(call.arguments.size(), 2u) << text;
    EXPECT_EQ(call.arguments[0].kind, CallArgument::kNil) << text;
  }
}

// The magnitude of -2147483648 is one more than INT32_MAX, so the sign has to count before the
// range is checked.
TEST(CallParser, IntegersCoverTheWhole32BitRange) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  ASSERT_TRUE(ParseCall("f(2147483647, -2147483648)", &call, &consumed, &error)) << error;
  EXPECT_EQ(call.arguments[0].integer, INT32_MAX);
  EXPECT_EQ(call.arguments[1].integer, INT32_MIN);
}

TEST(CallParser, RejectsBadCallsWithAReason) {
  // The reasons are compared word for word, so rewording a parser message means changing this
  // table. A text ending right after a backslash counts as an unknown escape, not as an
  // unterminated string. The 23-digit number would not fit 64 bits either, so its digits cannot
  // simply be summed up and checked at the end.
  const struct {
    const char* text;
    const char* reason;
  } kBad[] = {
      {"", "expected a method name"},
      {"1f()", "expected a method name"},
      {"f(", "expected an argument"},
      {"f(1", "expected \",\" or \")\" after an argument"},
      {"f(1,)", "expected an argument"},
      {"f(\"abc)", "unterminated string literal"},
      {"f(\"\\q\")", "unknown escape in string literal"},
      {"f(\"\\x4\")", "\\x needs two hex digits"},
      {"f(\"\\", "unknown escape in string literal"},
      {"f(2147483648)", "integer out of the 32-bit range"},
      {"f(-2147483649)", "integer out of the 32-bit range"},
      {"f(99999999999999999999999)", "integer out of the 32-bit range"},
      {"f(12ab)", "bad integer literal"},
      {"f(-)", "expected digits after \"-\""},
      {"f(null)", "unknown value \"null\""},
  };
  for (const auto& bad : kBad) {
    ParsedCall call;
    size_t consumed = 0;
    std::string error;
    EXPECT_FALSE(ParseCall(bad.text, &call, &consumed, &error)) << bad.text;
    EXPECT_EQ(error, bad.reason) << bad.text;
  }
}

TEST(CallParser, QuotedBytesReadBackAsTheSameBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  for (unsigned codePage : {kUtf8CodePage, kShiftJisCodePage}) {
    ParsedCall call;
    size_t consumed = 0;
    std::string error;
    ASSERT_TRUE(ParseCall("f(" + QuoteBytes(all) + ")", codePage, &call, &consumed, &error)) << error;
    EXPECT_EQ(call.arguments.at(0).bytes, all) << codePage;
  }
}

// The one string argument of a whole call, or the parser's error.
std::string ReadLiteral(const std::string& text, unsigned codePage) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  if (!ParseCall(text, codePage, &call, &consumed, &error)) return "error: " + error;
  if (consumed != text.size()) return "error: stopped at " + std::to_string(consumed);
  return call.arguments.at(0).bytes;
}

// In code page 932 a lead byte and the byte after it are one character: a
// 0x5C there is its second byte (ソ is 83 5C), never a backslash. Every lead
// byte, before the closing quote, an escape and more text.
TEST(CallParser, ReadsTheSecondByteOfATwoByteCharacterAsPartOfIt) {
  for (int lead = 0x80; lead < 0x100; ++lead) {
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!isLead) continue;
    const std::string character = {char(lead), '\\'};
    EXPECT_EQ(ReadLiteral("f(\"" + character + "\")", kShiftJisCodePage), character) << lead;
    EXPECT_EQ(ReadLiteral("f(\"" + character + "\\\\\")", kShiftJisCodePage), character + "\\") << lead;
    EXPECT_EQ(ReadLiteral("f(\"" + character + "\\x41b\")", kShiftJisCodePage), character + "Ab") << lead;
  }
}

TEST(CallParser, ReadsTextByTheCharactersOfItsCodePage) {
  const struct {
    const char* name;
    const char* text;
    unsigned codePage;
    const char* bytes;  // or the error
  } kCases[] = {
      {"ソ", "f(\"\x83\\\")", kShiftJisCodePage, "\x83\\"},
      {"ソ in UTF-8 text: an escaped quote", "f(\"\x83\\\")", kUtf8CodePage, "error: unterminated string literal"},
      {"a lead byte before the quote stands alone", "f(\"a\x83\")", kShiftJisCodePage, "a\x83"},
      {"a lead byte before a blank", "f(\"\x83 \\x5C\")", kShiftJisCodePage, "\x83 \\"},
      {"a lead byte before an escape's backslash", "f(\"\x83\\x41\")", kShiftJisCodePage, "\x83\\x41"},
      {"one-byte katakana take no second byte", "f(\"\xB1\\\\\")", kShiftJisCodePage, "\xB1\\"},
      {"UTF-8: a sequence is one character", "f(\"\xE3\x83\xBC\\\\\")", kUtf8CodePage, "\xE3\x83\xBC\\"},
      {"UTF-8: a cut sequence before the quote", "f(\"\xE3\x83\")", kUtf8CodePage, "\xE3\x83"},
  };
  for (const auto& c : kCases) EXPECT_EQ(ReadLiteral(c.text, c.codePage), c.bytes) << c.name;
}

// --sjis converts a literal's text and leaves its escapes' bytes as they are.
TEST(CallParser, MarksTheBytesThatEscapesGave) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  const std::string text = std::string("f(\"a") + "\\x82" + "\x83\x5C" + "\\\"" + "b\")";  // f("a\x82ソ\"b")
  ASSERT_TRUE(ParseCall(text, kShiftJisCodePage, &call, &consumed, &error)) << error;
  EXPECT_EQ(call.arguments.at(0).bytes, "a\x82\x83\x5C\"b");
  EXPECT_EQ(call.arguments.at(0).escaped, (std::vector<bool>{false, true, false, false, true, false}));
}

// Messages show input as text: the characters of its code page as UTF-8;
// controls, private-use characters and bytes that are no character escaped;
// cut between characters.
TEST(Excerpt, ShowsTheCharactersOfTheInputsCodePage) {
  const struct {
    const char* name;
    std::string bytes;
    unsigned codePage;
    const char* quoted;
    const char* text;
  } kCases[] = {
      {"Shift_JIS", "\x83\x5C\x8C\xEA \xB1", kShiftJisCodePage, "\"ソ語 ｱ\"", "ソ語 ｱ"},
      {"UTF-8", "ソ語", kUtf8CodePage, "\"ソ語\"", "ソ語"},
      {"quotes and backslashes", "\"a\\", kUtf8CodePage, "\"\\\"a\\\\\"", "\"a\\"},
      {"controls", std::string("a\0\x1A\x7F", 4), kUtf8CodePage, "\"a\\x00\\x1A\\x7F\"", "a\\x00\\x1A\\x7F"},
      {"no character", "\xFF\x83", kShiftJisCodePage, "\"\\xFF\\x83\"", "\\xFF\\x83"},
      {"no character of UTF-8", "\x83\x5C", kUtf8CodePage, "\"\\x83\\\\\"", "\\x83\\"},
      {"a C1 control", "\xC2\x85", kUtf8CodePage, "\"\\xC2\\x85\"", "\\xC2\\x85"},
      {"private use", "\xEE\x80\x80\xF0\x40", kUtf8CodePage, "\"\\xEE\\x80\\x80\\xF0@\"", "\\xEE\\x80\\x80\\xF0@"},
      {"private use in 932", "\xF0\x40", kShiftJisCodePage, "\"\\xF0@\"", "\\xF0@"},
      {"cut", std::string(59, 'x') + "\x83\x5C", kShiftJisCodePage,
       "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"... (61 bytes)",
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (61 bytes)"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Excerpt(c.bytes, c.codePage), c.quoted) << c.name;
    EXPECT_EQ(ExcerptText(c.bytes, c.codePage), c.text) << c.name;
  }
}

}  // namespace

namespace {

// UTF-8 of one code point below U+10000.
std::string Utf8(uint32_t point) {
  std::string bytes;
  if (point < 0x80) {
    bytes += char(point);
  } else if (point < 0x800) {
    // Two bytes hold 5 and 6 bits: U+00A5 gives C2 A5. The shift binds tighter than the bitwise
    // or.
    bytes += char(0xC0 | point >> 6);
    bytes += char(0x80 | (point & 0x3F));
  } else {
    // Three bytes hold 4, 6 and 6 bits: U+FF5E gives EF BD 9E.
    bytes += char(0xE0 | point >> 12);
    bytes += char(0x80 | (point >> 6 & 0x3F));
    bytes += char(0x80 | (point & 0x3F));
  }
  return bytes;
}

// --sjis converts alike on both builds: the same characters, to the same
// bytes; characters that only map one way onto another's bytes are refused,
// with a message that says which of the two faults it is, and where.
TEST(ShiftJisConversion, GivesTheseBytesOrRefuses) {
  // An empty result and a refusal are different outcomes: "" converts to "", while null expects a
  // false return. The last two refusals are malformed UTF-8, a byte that never occurs in it and a
  // character cut short.
  const struct {
    const char* utf8;
    const char* sjis;  // null: refused
  } kCases[] = {
      {"", ""}, {"ｶ", "\xB6"}, {"あ", "\x82\xA0"}, {"語", "\x8C\xEA"}, {"\\~", "\\~"},
      {"ｱｲｳｴｵｶｷｸｹｺ", "\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA"},  // one byte each, three in UTF-8
      {"～", "\x81\x60"}, {"∥", "\x81\x61"}, {"－", "\x81\x7C"}, {"￠", "\x81\x91"}, {"￡", "\x81\x92"},
      {"￢", "\x81\xCA"}, {"―", "\x81\x5C"}, {"≒", "\x81\xE0"}, {"∵", "\x81\xE6"}, {"①", "\x87\x40"},
      {"ⅰ", "\xFA\x40"}, {"纊", "\xFA\x5C"}, {"\xEE\x80\x80", "\xF0\x40"},  // U+E000, the first user-defined
      {"a\xC2\x80\xEF\xA3\xB0\xEF\xA3\xB3" "b", "a\x80\xA0\xFF" "b"},          // single bytes of Windows' own
      {"〜", nullptr}, {"¥", nullptr}, {"‾", nullptr}, {"‖", nullptr}, {"−", nullptr}, {"¬", nullptr},
      {"¢", nullptr}, {"£", nullptr}, {"—", nullptr}, {"😀", nullptr}, {"\xFF", nullptr}, {"\xE3\x81", nullptr},
  };
  for (const auto& c : kCases) {
    std::string sjis, error;
    const bool converted = Utf8ToShiftJis(c.utf8, &sjis, &error);
    EXPECT_EQ(converted, c.sjis != nullptr) << c.utf8 << ": " << error;
    // The second condition keeps a null from being compared as a string when a character expected
    // to be refused converts after all.
    if (converted && c.sjis) {
      EXPECT_EQ(sjis, c.sjis) << c.utf8;
    }
  }
}

TEST(ShiftJisConversion, SaysWhichCharacterOrBytesItCannotConvert) {
  const struct {
    const char* utf8;
    const char* error;
  } kCases[] = {
      {"a\xFF" "b", "not valid UTF-8: \"\\xFF\" (--sjis reads UTF-8 text)"},
      {"語\xE3\x81", "not valid UTF-8: \"\\xE3\\x81\" (--sjis reads UTF-8 text)"},
      {"\x83\x5C", "not valid UTF-8: \"\\x83\" (--sjis reads UTF-8 text)"},
      {"\xED\xA0\x80", "not valid UTF-8: \"\\xED\\xA0\\x80\" (--sjis reads UTF-8 text)"},  // a surrogate
      {"日本〜", "\"〜\" (U+301C) has no Shift_JIS (code page 932) form"},
      {"a😀", "\"😀\" (U+1F600) has no Shift_JIS (code page 932) form"},
  };
  for (const auto& c : kCases) {
    std::string sjis, error;
    EXPECT_FALSE(Utf8ToShiftJis(c.utf8, &sjis, &error)) << c.utf8;
    EXPECT_EQ(error, c.error) << c.utf8;
  }
}

// Every character of the Basic Multilingual Plane, folded into a count and a
// hash of what it gives; the figures are the same on both builds.
TEST(ShiftJisConversion, EveryCharacterOfThePlaneGivesTheSameOnBothBuilds) {
  // The hash depends on the order of the bytes, so the points must be visited in ascending order.
  // Its unsigned arithmetic wraps at 32 bits, which is well defined.
  uint32_t converted = 0, hash = 2166136261u;
  for (uint32_t point = 0; point < 0x10000; ++point) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (point >= 0xD800 && point < 0xE000) continue;
    std::string sjis, error;
    if (!Utf8ToShiftJis(Utf8(point), &sjis, &error)) continue;
    ++converted;
    // The code point goes in with its bytes, so two characters swapping results change the hash:
    // U+0041 adds "65:A;". The cast to uint8_t keeps bytes above 0x7F from being sign-extended
    // where char is signed.
    for (const char byte : std::to_string(point) + ":" + sjis + ";") hash = (hash ^ uint8_t(byte)) * 16777619u;
  }
  // Measured with Windows' own conversion (under Wine).
  EXPECT_EQ(converted, 9402u);
  // The count shows characters gained or lost; the hash also shows a character that still
  // converts, but to other bytes.
  EXPECT_EQ(hash, 2267216812u);
}

}  // namespace
