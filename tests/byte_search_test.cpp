// The exact skip table and scanner. The byte-position methods themselves run
// from the case files, against every engine (engines_test).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "standin/standin_host.h"
#include "textsearch/skip_table.h"

namespace {

// For "abcab" the last b is the final byte, so its entry is 0. The last a gives 1 and c gives 2;
// bytes that do not occur get the pattern length, 5.
TEST(ExactSkipTable, EntryIsDistanceFromLastOccurrenceToPatternEnd) {
  standin::GuardedString pattern("abcab");
  BuildExactSkipTable(pattern);
  for (int b = 0; b < 256; ++b) {
    int expected = b == 'a' ? 1 : b == 'b' ? 0 : b == 'c' ? 2 : 5;
    EXPECT_EQ(g_skipTable[b], expected) << "byte " << b;
  }
  // A new build leaves nothing of the last one.
  standin::GuardedString other("\xff");
  // The table is one global array, so entries left at 5, 2 or 0 by "abcab" must all become 1 here,
  // the new length. Byte 0xff also checks that bytes index the table unsigned.
  BuildExactSkipTable(other);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(g_skipTable[b], b == 0xff ? 0 : 1) << "byte " << b;
}

// The leftmost occurrence by the plain definition.
size_t PlainFind(std::string_view text, std::string_view pattern) {
  // Adding on the left keeps a pattern longer than the text from wrapping the unsigned sizes.
  for (size_t at = 0; at + pattern.size() <= text.size(); ++at)
    if (text.substr(at, pattern.size()) == pattern) return at;
  // A miss is the text's length, the same offset ScanExact's end pointer gives, so the results
  // compare directly.
  return text.size();
}

TEST(ScanExact, AgreesWithPlainSearchOverRandomTexts) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 20000; ++round) {
    // With one to four different byte values, partial matches and repeats are frequent.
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
      // Near the end fewer bytes are removed than inserted, so the text can grow; its size is read
      // again for the scan.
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

// A miss returns start plus the given length, whatever the string's own length is.
TEST(ScanExact, RangeShorterThanPatternOrEmptyEndsAtOnce) {
  standin::GuardedString pattern("abc"), text("ab");
  BuildExactSkipTable(pattern);
  const uint8_t* start = HostStringData(text);
  EXPECT_EQ(ScanExact(start, HostStringData(pattern), 2, 3), start + 2);
  EXPECT_EQ(ScanExact(start, HostStringData(pattern), 0, 3), start);
}

}  // namespace
