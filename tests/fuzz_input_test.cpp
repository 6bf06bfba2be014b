// The fuzz targets' input reader: each form of text gives its bytes, counted
// and written alike, with no byte written past the count; and find taken
// from Source or written into it.
#include "testing/fuzz_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/call_parser.h"

namespace {

// Bytes after the held text that a write past its length would change.
constexpr size_t kGuardBytes = 64;
// An overrun that wrote this same value, 'Z' in ASCII, would go unnoticed; none of the expected
// texts below contains it.
constexpr char kGuardByte = '\x5A';

// Holds a text as the fuzz targets' strings do, where Place says.
struct HeldBytes {
  std::vector<char> bytes;
  size_t size = 0;
  // Refills text and guard alike, so an earlier text is lost and earlier pointers may dangle.
  // Bytes of the n that a writer leaves out stay 'Z' and show when the text is compared.
  char* Place(size_t n) {
    size = n;
    bytes.assign(n + kGuardBytes, kGuardByte);
    return bytes.data();
  }
  std::string text() const { return std::string(bytes.data(), size); }
  bool GuardKept() const {
    for (size_t i = size; i < bytes.size(); ++i)
      if (bytes[i] != kGuardByte) return false;
    return true;
  }
};

// The bytes of a string literal, NULs included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N counts the literal's closing NUL, which is dropped: "\x00\x01\x1A" gives three bytes, where
  // a string made from the bare pointer would be empty.
  return std::string(literal, N - 1);
}
// The count is a single byte, and the cases below use first bytes from 0xF0 up for other forms, so
// the text must stay shorter than 240 bytes.
std::string Literal(const std::string& bytes) { return char(bytes.size()) + bytes; }
// Input::Length's encoding.
std::string Length(uint32_t n) {
  std::string out;
  // Seven bits at a time, lowest first, the top bit set while more follow: 133 gives 0x85 0x01.
  // The body runs once even for 0, which gives one zero byte.
  do {
    out += char((n & 0x7F) | (n >> 7 ? 0x80 : 0));
    n >>= 7;
  } while (n);
  return out;
}
// Low byte first: 0x100 gives 00 01. Bits above the sixteenth are dropped.
std::string Word16(uint32_t n) { return {char(n & 0xFF), char(n >> 8 & 0xFF)}; }
std::string Word32(uint32_t n) { return Word16(n & 0xFFFF) + Word16(n >> 16); }

const fuzz::ByteMap kLetters = [] {  // byte b stands for 'A' + b % 26
  fuzz::ByteMap map;
  for (size_t b = 0; b < map.size(); ++b) map[b] = char('A' + b % 26);
  return map;
}();

TEST(FuzzInput, EachFormOfTextGivesItsBytesCountedAndWrittenAlike) {
  const size_t longest = fuzz::Input::kLongestText;
  // In the repeated forms the second byte is the unit's length less one: 01 before "xy", 00 before
  // "z". In the case of four joins the innermost gives nothing and reads nothing, so the other
  // three take "a", "b" and "c" in turn.
  const struct {
    const char* form;
    std::string input;
    bool pattern;
    const fuzz::ByteMap* map;
    std::string expected;
  } kCases[] = {
      {"literal", Literal("abc"), false, nullptr, "abc"},
      {"literal cut by the input's end", Bytes("\x05" "ab"), false, nullptr, "ab"},
      {"literal with a Length", Bytes("\xFA") + Length(3) + "abc", false, nullptr, "abc"},
      {"unit repeated to a size class", Bytes("\xF1\x01xy") + Word16(0x30), false, nullptr, "xyxyxy"},
      {"the same class for a pattern, 16 times shorter", Bytes("\xF1\x01xy") + Word16(0x100), true, nullptr, "xy"},
      {"unit longer than its total", Bytes("\xF0\x04" "abcde") + Word16(0x30), false, nullptr, "abc"},
      {"unit repeated to a Length", Bytes("\xF8\x00z") + Length(133), false, nullptr, std::string(133, 'z')},
      {"unit cut by the input's end, then no total", Bytes("\xF8\x1F" "ab"), false, nullptr, ""},
      {"two texts joined", Bytes("\xF9") + Literal("ab") + Literal("c"), false, nullptr, "abc"},
      {"joins deeper than three are empty", Bytes("\xF9\xF9\xF9\xF9") + Literal("a") + Literal("b") + Literal("c"), false,
       nullptr, "abc"},
      {"a join cut at the longest text", Bytes("\xF9\xF8\x00" "a") + Length(longest - 1) + Bytes("\xF8\x01" "bc") + Length(5), false,
       nullptr, std::string(longest - 1, 'a') + "b"},
      {"a join whose first text fills it", Bytes("\xF9\xF8\x00" "a") + Length(longest) + Literal("bc"), false, nullptr,
       std::string(longest, 'a')},
      {"mapped literal", Literal(Bytes("\x00\x01\x1A")), false, &kLetters, "ABA"},
      {"mapped unit, repeated", Bytes("\xF8\x01\x02\x03") + Length(5), false, &kLetters, "CDCDC"},
  };
  for (const auto& c : kCases) {
    const auto* data = reinterpret_cast<const uint8_t*>(c.input.data());
    // Reading uses up an input, so counting and writing each get their own reader over the same
    // bytes.
    fuzz::Input counted(data, c.input.size()), written(data, c.input.size());
    fuzz::Tally tally;
    HeldBytes held;
    if (c.pattern) {
      counted.Pattern(&tally, c.map);
      fuzz::Span span{held.Place(tally.size)};
      written.Pattern(&span, c.map);
      EXPECT_EQ(span.size, tally.size) << c.form;
    } else {
      counted.Text(&tally, c.map);
      // The span is handed only a pointer, so a writer that goes past the tallied size lands in
      // the guard bytes, as long as it overruns by no more than kGuardBytes.
      fuzz::Span span{held.Place(tally.size)};
      written.Text(&span, c.map);
      EXPECT_EQ(span.size, tally.size) << c.form;
    }
    // Compared inside EXPECT_TRUE so that a failure prints at most 64 bytes rather than a text of
    // the longest size.
    EXPECT_TRUE(held.text() == c.expected) << c.form << ": " << QuoteBytes(held.text().substr(0, 64)) << " ("
                                           << held.size << " bytes)";
    EXPECT_TRUE(held.GuardKept()) << c.form << ": written past its " << tally.size << " bytes";
    // Holds for cut texts too: a join already filled by its first text must still read past its
    // second.
    EXPECT_TRUE(counted.AtEnd() && written.AtEnd()) << c.form << ": the input not read to its end";
  }
}

TEST(FuzzInput, FindTakenFromSourceOrWrittenIntoIt) {
  // In the last case offset 6 is used twice: 6 % 6 = 0 takes "ab" from the front, then 6 % 7 = 6
  // writes it at Source's end.
  const struct {
    std::string source, find;
    uint32_t offset;
    bool fromSource, intoSource;
    std::string expectedSource, expectedFind;
  } kCases[] = {
      {"abcdef", "xy", 4, false, false, "abcdef", "xy"},
      {"abcdef", "xy", 4, true, false, "abcdef", "ef"},
      {"abcdef", "xyz", 5, true, false, "abcdef", "f"},    // as many as are left
      {"abcdef", "", 2, true, false, "abcdef", "c"},       // at least one
      {"abcdef", "xy", 10, true, false, "abcdef", "ef"},   // the offset modulo Source's length
      {"", "xy", 3, true, false, "", "xy"},                // nothing to take from
      {"abcdef", "xy", 2, false, true, "abxyef", "xy"},
      {"abcdef", "xy", 5, false, true, "abcdexy", "xy"},   // Source grows
      {"abcdef", "xy", 13, false, true, "abcdefxy", "xy"}, // the offset modulo Source's length + 1
      {"", "xy", 7, false, true, "xy", "xy"},
      {"abcdef", "xy", 6, true, true, "abcdefab", "ab"},   // taken first, then written
  };
  for (const auto& c : kCases) {
    // The closing '!' marks where reading must stop; the offset's four bytes are read even when
    // neither flag uses them.
    const std::string input = Literal(c.source) + Literal(c.find) + Word32(c.offset) + "!";
    fuzz::Input in(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    HeldBytes source, find;
    const std::string what = QuoteBytes(c.source) + ", " + QuoteBytes(c.find) + " at " + std::to_string(c.offset) +
                             (c.fromSource ? ", find from Source" : "") + (c.intoSource ? ", find into Source" : "");
    EXPECT_TRUE(fuzz::PlaceSearchTexts(in, nullptr, c.fromSource, c.intoSource, &source, &find)) << what;
    EXPECT_EQ(source.text(), c.expectedSource) << what;
    EXPECT_EQ(find.text(), c.expectedFind) << what;
    EXPECT_TRUE(source.GuardKept() && find.GuardKept()) << what << ": written past a text";
    EXPECT_EQ(in.Byte(), '!') << what << ": read past the offset";
  }
}

}  // namespace
