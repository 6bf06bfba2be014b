// The case-folded skip table and scanner.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "standin/standin_host.h"
#include "textsearch/skip_table.h"

namespace {

// Checks the folded skip table entry by entry, then the scanner against fixed cases and against a
// plain search that compares at each position. Both searches report a miss as the text's length,
// so their results compare directly. Folding here touches only a to z, which keeps bytes from 0x80
// up distinct.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 0x20) : c; }

// Leftmost index where pattern equals text under ASCII folding, or text.size().
size_t PlainFoldedFind(const std::string& text, const std::string& pattern) {
  // Adding on the left avoids an unsigned wrap: a pattern longer than the text runs no round and
  // falls through to the miss value.
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at) {
    size_t k = 0;
    while (k < pattern.size() && Upper(text[at + k]) == Upper(pattern[k])) ++k;
    if (k == pattern.size()) return at;
  }
  return text.size();
}

size_t Scan(const std::string& text, const std::string& pattern) {
  standin::GuardedString guardedText(text), guardedPattern(pattern);
  // The table is global and ScanFolded is not handed it, so it has to be built for this same
  // pattern before each scan.
  BuildFoldedSkipTable(guardedPattern);
  const uint8_t* start = HostStringData(guardedText);
  return size_t(ScanFolded(start, HostStringData(guardedPattern), uint32_t(text.size()), uint32_t(pattern.size())) -
                start);
}

TEST(FoldedSkipTable, BothCasesShareTheLaterEntry) {
  standin::GuardedString pattern("aBc");
  BuildFoldedSkipTable(pattern);
  for (int b = 0; b < 256; ++b) {
    const int folded = Upper(char(b));
    // An entry is the distance from the byte's last place to the pattern's end: A at index 0 of 3
    // gives 3 - 1 - 0 = 2. Absent bytes get the full length, 3.
    int expected = folded == 'A' ? 2 : folded == 'B' ? 1 : folded == 'C' ? 0 : 3;
    EXPECT_EQ(g_skipTable[b], expected) << "byte " << b;
  }
  standin::GuardedString repeated("Aa@");  // the later case overwrites the earlier one
  BuildFoldedSkipTable(repeated);
  EXPECT_EQ(g_skipTable['a'], 1);
  EXPECT_EQ(g_skipTable['A'], 1);
  EXPECT_EQ(g_skipTable['@'], 0);
  EXPECT_EQ(g_skipTable['`'], 3);  // 0x60 is not 0x40's other case
}

TEST(ScanFolded, FindsLeftmostMatchIgnoringAsciiCaseOnly) {
  const struct {
    std::string text, pattern;
    // A miss equals the text's size, so the 0 for the empty text means not found.
    size_t expected;
  } kCases[] = {
      {"xxABC", "abc", 2},
      {"aBcabc", "ABC", 0},
      {"xa", "A", 1},
      {"xA", "a", 1},
      {"x@", "@", 1},
      {"x`", "@", 2},           // not found: 0x40 and 0x60 stay apart
      {"{", "[", 1},
      {"\xC0", "\xE0", 1},      // high bytes compare exactly
      {"\x82\x61", "A", 1},     // folding knows nothing of characters
      {"ab", "abc", 2},         // range shorter than the pattern
      {"", "a", 0},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Scan(c.text, c.pattern), c.expected) << testing::PrintToString(c.text) << " "
                                                   << testing::PrintToString(c.pattern);
}

TEST(ScanFolded, AgreesWithPlainFoldedSearchOverRandomTexts) {
  // The fixed seed makes a failing round repeat.
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'A', 'b', 'B', '@', '`', '\x82', '\xE1', '\xC1'};
  for (int round = 0; round < 20000; ++round) {
    // Few letters make matches and near misses frequent; with two, only a and A are drawn, so any
    // pattern that fits matches at 0.
    const size_t letters = 2 + random() % (sizeof alphabet - 2);
    auto randomBytes = [&](size_t length) {
      std::string bytes;
      for (size_t i = 0; i < length; ++i) bytes.push_back(alphabet[random() % letters]);
      return bytes;
    };
    // Texts may be empty or shorter than the pattern, but the pattern has at least one byte.
    std::string text = randomBytes(random() % 40), pattern = randomBytes(1 + random() % 5);
    ASSERT_EQ(Scan(text, pattern), PlainFoldedFind(text, pattern))
        << testing::PrintToString(text) << " " << testing::PrintToString(pattern);
  }
}

}  // namespace
