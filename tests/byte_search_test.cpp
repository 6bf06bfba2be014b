// The exact skip table and scanner, and the two byte-position methods.
#include <limits.h>

#include <optional>
#include <random>
#include <string>

#include "tests/plugin_under_test.h"
#include "textsearch/skip_table.h"

namespace {

TEST(ExactSkipTable, EntryIsDistanceFromLastOccurrenceToPatternEnd) {
  standin::GuardedString pattern("abcab");
  BuildExactSkipTable(pattern);
  for (int b = 0; b < 256; ++b) {
    int expected = b == 'a' ? 1 : b == 'b' ? 0 : b == 'c' ? 2 : 5;
    EXPECT_EQ(g_skipTable[b], expected) << "byte " << b;
  }
  // A new build leaves nothing of the last one.
  standin::GuardedString other("\xff");
  BuildExactSkipTable(other);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(g_skipTable[b], b == 0xff ? 0 : 1) << "byte " << b;
}

// The leftmost occurrence by the plain definition.
size_t PlainFind(std::string_view text, std::string_view pattern) {
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (text.substr(at, pattern.size()) == pattern) return at;
  return text.size();
}

TEST(ScanExact, AgreesWithPlainSearchOverRandomTexts) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 20000; ++round) {
    const int alphabet = 1 + int(random() % 4);
    auto randomBytes = [&](size_t length) {
      std::string bytes;
      for (size_t i = 0; i < length; ++i) bytes.push_back(char(0xFE + random() % alphabet));  // wraps past 0xFF
      return bytes;
    };
    std::string text = randomBytes(random() % 40);
    std::string pattern = randomBytes(1 + random() % 6);
    if (!text.empty() && random() % 2) {
      size_t at = random() % text.size();
      text.replace(at, std::min(pattern.size(), text.size() - at), pattern);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    BuildExactSkipTable(guardedPattern);
    const uint8_t* hit = ScanExact(HostStringData(guardedText), HostStringData(guardedPattern), uint32_t(text.size()),
                                   uint32_t(pattern.size()));
    ASSERT_EQ(size_t(hit - HostStringData(guardedText)), PlainFind(text, pattern))
        << "text " << testing::PrintToString(text) << " pattern " << testing::PrintToString(pattern);
  }
}

TEST(ScanExact, RangeShorterThanPatternOrEmptyEndsAtOnce) {
  standin::GuardedString pattern("abc"), text("ab");
  BuildExactSkipTable(pattern);
  const uint8_t* start = HostStringData(text);
  EXPECT_EQ(ScanExact(start, HostStringData(pattern), 2, 3), start + 2);
  EXPECT_EQ(ScanExact(start, HostStringData(pattern), 0, 3), start);
}

// The methods, through the host.
constexpr int32_t kFromFirstByte = INT_MIN + 1;  // marks an xsr_InStrB case
using Text = std::optional<std::string>;
const Text kNil = std::nullopt;

struct ByteCase {
  int32_t start;
  Text source, find;
  int32_t expected;
};

const ByteCase kByteCases[] = {
    // One-byte patterns: a plain forward scan.
    {kFromFirstByte, "abc", "a", 1},
    {kFromFirstByte, "abcabc", "c", 3},
    {kFromFirstByte, "aBc", "b", 0},
    {kFromFirstByte, "abc", "\x81", 0},  // the buffer's junk first byte is no content
    {2, "abca", "a", 4},
    {3, "abc", "c", 3},
    {4, "abc", "c", 0},
    {INT_MAX, "abc", "c", 0},
    // Longer patterns: the skip-table scan.
    {kFromFirstByte, "abcabc", "bc", 2},
    {kFromFirstByte, "aaab", "aab", 2},
    {kFromFirstByte, "abc", "abc", 1},
    {kFromFirstByte, "xxabc", "abc", 3},
    {kFromFirstByte, "abc", "abcd", 0},
    {kFromFirstByte, "\x81\x40", "\x40", 2},  // bytes know nothing of characters
    {3, "abcabc", "bc", 5},
    {2, "abcd", "bcd", 2},
    {3, "abcd", "bcd", 0},
    {INT_MAX, "abcd", "bc", 0},
    // Unusable arguments.
    {kFromFirstByte, "abc", "", 0},
    {kFromFirstByte, "", "a", 0},
    {kFromFirstByte, kNil, "a", 0},
    {kFromFirstByte, "abc", kNil, 0},
    {1, kNil, kNil, 0},
    {0, "abc", "a", 0},
    {0, "abc", "ab", 0},
    {-1, "abc", "a", 0},
    {INT_MIN, "abc", "ab", 0},
};

int32_t RunCase(PluginUnderTest& plugin, const ByteCase& c) {
  StringArgument source = c.source ? StringArgument(*c.source) : StringArgument();
  StringArgument find = c.find ? StringArgument(*c.find) : StringArgument();
  if (c.start == kFromFirstByte) return plugin.CallInteger("xsr_InStrB", {source.word(), find.word()});
  return plugin.CallInteger("xsr_StartInStrB", {uint32_t(c.start), source.word(), find.word()});
}

std::string Show(const ByteCase& c) {
  auto text = [](const Text& t) { return t ? testing::PrintToString(*t) : std::string("nil"); };
  return (c.start == kFromFirstByte ? std::string("xsr_InStrB(") : "xsr_StartInStrB(" + std::to_string(c.start) + ", ") +
         text(c.source) + ", " + text(c.find) + ")";
}

TEST(ByteSearchMethods, CasesGiveTheirPositions) {
  PluginUnderTest plugin(TEXTSEARCH_PLUGIN);
  ASSERT_TRUE(plugin.loaded());
  for (const ByteCase& c : kByteCases) EXPECT_EQ(RunCase(plugin, c), c.expected) << Show(c);
}

TEST(ByteSearchMethods, ResultDoesNotDependOnEarlierSearches) {
  PluginUnderTest plugin(TEXTSEARCH_PLUGIN);
  ASSERT_TRUE(plugin.loaded());
  // Backwards, and each case after a search for another pattern.
  for (size_t i = std::size(kByteCases); i-- > 0;) {
    RunCase(plugin, {kFromFirstByte, "zzzzbcz", "zb", 4});
    EXPECT_EQ(RunCase(plugin, kByteCases[i]), kByteCases[i].expected) << Show(kByteCases[i]);
  }
}

TEST(ByteSearchMethods, NeverLockAndNeverAskForStringServices) {
  PluginUnderTest plugin(TEXTSEARCH_PLUGIN);
  ASSERT_TRUE(plugin.loaded());
  standin::ClearHostRecord();
  for (const ByteCase& c : kByteCases) RunCase(plugin, c);
  EXPECT_TRUE(standin::HostRecord().empty());
}

}  // namespace
