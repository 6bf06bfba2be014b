// The runner's call syntax.
#include <gtest/gtest.h>

#include "runner/call_parser.h"

namespace {

TEST(CallParser, ReadsNamesArgumentsAndEscapes) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  const std::string text = R"(xsr_StartInStrB( -12, "a\"b\\c\x41\xfF", nil ) => 5)";
  ASSERT_TRUE(ParseCall(text, &call, &consumed, &error)) << error;
  EXPECT_EQ(call.method, "xsr_StartInStrB");
  ASSERT_EQ(call.arguments.size(), 3u);
  EXPECT_EQ(call.arguments[0].kind, CallArgument::kInteger);
  EXPECT_EQ(call.arguments[0].integer, -12);
  EXPECT_EQ(call.arguments[1].kind, CallArgument::kString);
  EXPECT_EQ(call.arguments[1].bytes, "a\"b\\cA\xff");
  EXPECT_EQ(call.arguments[2].kind, CallArgument::kNil);
  EXPECT_EQ(text.substr(consumed), "=> 5");
}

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

TEST(CallParser, IntegersCoverTheWhole32BitRange) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  ASSERT_TRUE(ParseCall("f(2147483647, -2147483648)", &call, &consumed, &error)) << error;
  EXPECT_EQ(call.arguments[0].integer, INT32_MAX);
  EXPECT_EQ(call.arguments[1].integer, INT32_MIN);
}

TEST(CallParser, RejectsBadCallsWithAReason) {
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
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  ASSERT_TRUE(ParseCall("f(" + QuoteBytes(all) + ")", &call, &consumed, &error)) << error;
  EXPECT_EQ(call.arguments.at(0).bytes, all);
}

}  // namespace
