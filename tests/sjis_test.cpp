// The Shift_JIS character model: byte classes for every value, walking,
// counting and the double-byte-safe upper-casing.
#include <gtest/gtest.h>

#include <string>

#include "standin/standin_host.h"
#include "textsearch/sjis.h"

namespace {

bool InRanges(int b, std::initializer_list<std::pair<int, int>> ranges) {
  for (auto [low, high] : ranges)
    if (b >= low && b <= high) return true;
  return false;
}

TEST(ByteClasses, MatchTheirRangesForEveryValue) {
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = uint8_t(b);
    EXPECT_EQ(IsLeadByte(byte), InRanges(b, {{0x81, 0x9F}, {0xE0, 0xFC}})) << "byte " << b;
    EXPECT_EQ(IsTrailByte(byte), InRanges(b, {{0x40, 0x7E}, {0x80, 0xFC}})) << "byte " << b;
    EXPECT_EQ(IsAsciiLetter(byte), InRanges(b, {{'A', 'Z'}, {'a', 'z'}})) << "byte " << b;
    EXPECT_EQ(IsAsciiLower(byte), InRanges(b, {{'a', 'z'}})) << "byte " << b;
  }
}

// Character starts of a whole text, by stepping; the text sits before a guard
// page, so a step that reads past the end faults.
std::vector<size_t> Boundaries(const std::string& bytes) {
  standin::GuardedString text(bytes);
  const uint8_t* start = text.content();
  const uint8_t* end = start + bytes.size();
  std::vector<size_t> starts;
  for (const uint8_t* p = start; p < end; p = StepChar(p, end)) starts.push_back(size_t(p - start));
  return starts;
}

TEST(StepChar, CutsTextIntoCharacters) {
  const struct {
    std::string bytes;
    std::vector<size_t> starts;
  } kCases[] = {
      {"\x82\xA0", {0}},          // lead + trail
      {"\x82\x40", {0}},          // lowest trail
      {"\x82\x20", {0, 1}},       // not a trail byte
      {"\x82\x7F", {0, 1}},       // 0x7F is never a trail byte
      {"\x82\xFD", {0, 1}},       // nor are 0xFD-0xFF
      {"\xA0\xDF\x80", {0, 1, 2}},  // one-byte characters from the upper half
      {"ab\x82", {0, 1, 2}},      // a lead byte at the end stands alone
      {"\x82\x82\x82", {0, 2}},   // a lead byte can be a trail byte
      {"\x81\x40\x40", {0, 2}},
  };
  for (const auto& c : kCases) EXPECT_EQ(Boundaries(c.bytes), c.starts) << testing::PrintToString(c.bytes);
}

TEST(CharacterWalks, FindCountAndAdvanceFromTheStart) {
  standin::GuardedString text("\x82\xA0\x61");
  const uint8_t* start = text.content();
  const uint8_t* end = start + 3;
  EXPECT_EQ(FindNthChar(start, end, 1), start);
  EXPECT_EQ(FindNthChar(start, end, 2), start + 2);
  EXPECT_EQ(FindNthChar(start, end, 3), nullptr);
  EXPECT_EQ(FindNthChar(start, end, UINT32_MAX), nullptr);
  EXPECT_EQ(FindNthChar(start, start, 1), nullptr);

  EXPECT_EQ(CountChars(start, start + 2, end), 1u);
  EXPECT_EQ(CountChars(start, start + 1, end), 1u);  // limit on a second byte
  EXPECT_EQ(CountChars(start, end, end), 2u);
  EXPECT_EQ(CountChars(start, start, end), 0u);

  EXPECT_EQ(AdvanceToBoundary(start, start + 1, end), start + 2);
  EXPECT_EQ(AdvanceToBoundary(start, start + 2, end), start + 2);
  EXPECT_EQ(AdvanceToBoundary(start + 2, start + 2, end), start + 2);
}

TEST(CharacterWalks, StopAtAnEndThatFollowsALeadByte) {
  standin::GuardedString text("ab\x82");
  const uint8_t* start = text.content();
  const uint8_t* end = start + 3;
  EXPECT_EQ(FindNthChar(start, end, 3), start + 2);
  EXPECT_EQ(CountChars(start, end, end), 3u);
  EXPECT_EQ(AdvanceToBoundary(start, end, end), end);
}

TEST(FoldUpperSjis, UpperCasesOnlyOneByteLetters) {
  const struct {
    std::string in, out;
  } kCases[] = {
      {"abc", "ABC"},
      {"\x83\x61\x61", "\x83\x61\x41"},  // the trail byte stays; the letter after it does not
      {"\x83\x20\x61", "\x83\x20\x41"},  // a lead byte without a trail stands alone
      {"\xFD\x61", "\xFD\x41"},          // 0xFD is no lead byte
      {"a\x82", "A\x82"},                // a lead byte at the end
      {"\x82\x82\x82\x61", "\x82\x82\x82\x61"},  // pairs run from the left: 0x61 is a second byte
      {"`{@[", "`{@["},                  // the letters' neighbours
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::string buffer = c.in;
    FoldUpperSjis(reinterpret_cast<uint8_t*>(&buffer[0]), uint32_t(buffer.size()));
    EXPECT_EQ(buffer, c.out) << testing::PrintToString(c.in);
  }
  std::string upper;
  for (int b = 0x80; b < 256; b += 2) upper += {char(0x20), char(b)};  // every high byte, each standing alone
  std::string folded = upper;
  FoldUpperSjis(reinterpret_cast<uint8_t*>(&folded[0]), uint32_t(folded.size()));
  EXPECT_EQ(folded, upper);
}

}  // namespace
