// The Shift_JIS character model: byte classes for every value, stepping, and
// the marking of one-byte letters for the case-blind search. The walks over
// many bytes at a time are held to their plain definitions in
// vector_scans_test.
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

// The case-blind search that keeps two-byte characters exact marks the
// letters that stand as one-byte characters; wanted is the pattern with
// those letters in lower case.
TEST(MarkOneByteLetters, MarksOnlyLettersThatStandAsOneByteCharacters) {
  const struct {
    std::string pattern, wanted, marked;  // marked: ^ under each letter marked
  } kCases[] = {
      {"ABc", "abc", "^^^"},
      {"\x83\x61\x41", "\x83\x61\x61", "  ^"},  // the trail byte stays; the letter after it does not
      {"\x83\x20\x41", "\x83\x20\x61", "  ^"},  // a lead byte without a trail stands alone
      {"\xFD\x41", "\xFD\x61", " ^"},        // 0xFD is no lead byte
      {"A\x82", "a\x82", "^ "},              // a lead byte at the end
      {"\x82\x82\x82\x41", "\x82\x82\x82\x41", "    "},  // pairs run from the left: 0x41 is a second byte
      {"`{@[", "`{@[", "    "},                // the letters' neighbours
  };
  for (const auto& c : kCases) {
    const uint32_t m = uint32_t(c.pattern.size());
    std::string caseBits(m, '\xEE'), wanted(m, '\xEE');
    MarkOneByteLetters(reinterpret_cast<const uint8_t*>(c.pattern.data()), m,
                       reinterpret_cast<uint8_t*>(&caseBits[0]), reinterpret_cast<uint8_t*>(&wanted[0]));
    EXPECT_EQ(wanted, c.wanted) << testing::PrintToString(c.pattern);
    for (uint32_t i = 0; i < m; ++i)
      EXPECT_EQ(uint8_t(caseBits[i]), c.marked[i] == '^' ? 0x20 : 0)
          << testing::PrintToString(c.pattern) << " byte " << i;
  }
  std::string upper;
  for (int b = 0x80; b < 256; b += 2) upper += {char(0x20), char(b)};  // every high byte, each standing alone
  std::string caseBits(upper.size(), '\xEE'), wanted(upper.size(), '\xEE');
  MarkOneByteLetters(reinterpret_cast<const uint8_t*>(upper.data()), uint32_t(upper.size()),
                     reinterpret_cast<uint8_t*>(&caseBits[0]), reinterpret_cast<uint8_t*>(&wanted[0]));
  EXPECT_EQ(wanted, upper);
  EXPECT_EQ(caseBits, std::string(upper.size(), '\0'));
}

}  // namespace
