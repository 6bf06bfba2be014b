// Character-position search: the mode choice, the match-mode rules, locking on
// every way out, the verified search's buffers, and an outside oracle: the
// iconv decoding of valid text. The plain model's random calls run against
// every engine in engines_test.
#include <iconv.h>
#include <limits.h>
#include <string.h>

#include <random>
#include <string>

#include "tests/in_process_textsearch.h"
#include "tests/plugin_under_test.h"
#include "textsearch/char_search.h"
#include "textsearch/search_methods.h"

namespace {

using standin::Call;
using standin::HostEvent;
using standin::Request;

// Mode choice

struct ModeCase {
  int16_t matchMode;
  std::string pattern;
  SearchMode expected;
};

const ModeCase kModeCases[] = {
    // Any non-zero match mode: exact.
    {1, "abc", SearchMode::kExact},
    {2, "\x82\xA0", SearchMode::kExact},
    {-1, "12", SearchMode::kExact},
    {-32768, "\x7F", SearchMode::kExact},
    // Match mode 0, no lead byte and no letter.
    {0, "\x40", SearchMode::kExact},
    {0, "1", SearchMode::kExact},
    {0, "12", SearchMode::kExact},
    {0, "\x40\x40", SearchMode::kExact},  // former fault: was unaligned, hitting second bytes
    {0, "\xA0\xA1", SearchMode::kExact},
    // A lead byte, no letter.
    {0, "\x82\xA0", SearchMode::kExact},
    {0, "1\x82", SearchMode::kExact},
    {0, "\x82\x61", SearchMode::kExact},  // 0x61 is a second byte here, not a letter
    // Letters, the first byte not one.
    {0, "1a", SearchMode::kFolded},
    {0, "1a\x82\xA0", SearchMode::kFolded},
    {0, "\x82\xA0x", SearchMode::kFolded},
    {0, "1x\x82\x61", SearchMode::kFoldedVerified},  // former fault: the katakana went unchecked
    {0, "1x\x83\x41", SearchMode::kFoldedVerified},
    // The first byte a letter.
    {0, "abc", SearchMode::kFolded},
    {0, "A", SearchMode::kFolded},
    {0, "a1", SearchMode::kFolded},
    {0, "x\x82\xA0", SearchMode::kFolded},
    {0, "x\x82", SearchMode::kFolded},           // a lone lead byte at the end
    {0, "x\x82\x20" "a", SearchMode::kFolded},  // a lead byte without a second byte
    {0, "x\x82\x61", SearchMode::kFoldedVerified},
    {0, "x\x83\x41", SearchMode::kFoldedVerified},    // former fault: upper-case second byte went unchecked
};

TEST(ChooseSearchMode, FollowsThePatternAndTheMatchMode) {
  for (const ModeCase& c : kModeCases)
    EXPECT_EQ(ChooseSearchMode(c.matchMode, reinterpret_cast<const uint8_t*>(c.pattern.data()),
                               uint32_t(c.pattern.size())),
              c.expected)
        << "match mode " << c.matchMode << ", pattern " << testing::PrintToString(c.pattern);
}

// Match mode and locking, through the host

class CharSearchTest : public ::testing::Test {
 protected:
  PluginUnderTest plugin{TEXTSEARCH_PLUGIN};
  int32_t InStr(const StringArgument& source, const StringArgument& find) {
    return plugin.CallInteger("xsr_InStr", {source.word(), find.word()});
  }
  int32_t StartInStr(int32_t start, const StringArgument& source, const StringArgument& find) {
    return plugin.CallInteger("xsr_StartInStr", {uint32_t(start), source.word(), find.word()});
  }
  void CheckType(int32_t type) { plugin.Call("xsr_InStrCheckType", {uint32_t(type)}); }
};

TEST_F(CharSearchTest, OneShotExactModeLastsForOneSearchWithBothStrings) {
  const StringArgument source("abcABC"), find("ABC"), nil;
  EXPECT_EQ(InStr(source, find), 1);
  CheckType(1);
  EXPECT_EQ(InStr(nil, find), 0);  // a nil string does not use it up
  EXPECT_EQ(InStr(source, nil), 0);
  EXPECT_EQ(InStr(source, find), 4);
  EXPECT_EQ(InStr(source, find), 1);

  CheckType(1);
  EXPECT_EQ(StartInStr(0, source, find), 0);  // a bad Start uses it up
  EXPECT_EQ(InStr(source, find), 1);
  CheckType(1);
  EXPECT_EQ(InStr(StringArgument(""), find), 0);  // so does an empty string
  EXPECT_EQ(InStr(source, find), 1);
  CheckType(1);
  EXPECT_EQ(StartInStr(9, source, find), 0);  // and a Start past the end
  EXPECT_EQ(InStr(source, find), 1);
}

TEST_F(CharSearchTest, OtherMatchModesStayUntilSetAgainAndKeepOnlyTheLow16Bits) {
  const StringArgument source("abcABC"), find("ABC");
  CheckType(2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(InStr(source, find), 4);
  CheckType(0);
  EXPECT_EQ(InStr(source, find), 1);
  CheckType(-1);
  EXPECT_EQ(InStr(source, find), 4);
  EXPECT_EQ(InStr(source, find), 4);
  CheckType(0x10000);  // low 16 bits 0: automatic
  EXPECT_EQ(InStr(source, find), 1);
  CheckType(0x30001);  // low 16 bits 1: one-shot
  EXPECT_EQ(InStr(source, find), 4);
  EXPECT_EQ(InStr(source, find), 1);
}

TEST_F(CharSearchTest, ByteSearchesNeitherReadNorClearTheMatchMode) {
  const StringArgument source("abcABC"), find("ABC");
  CheckType(1);
  EXPECT_EQ(plugin.CallInteger("xsr_InStrB", {source.word(), find.word()}), 4);
  EXPECT_EQ(InStr(source, find), 4);
}

TEST_F(CharSearchTest, LocksSourceThenFindAndUnlocksInTheSameOrderOnEveryPathAfterTheChecks) {
  const StringArgument source("\x82\xA0\x82\xA2" "a"), find("a"), missing("z"), empty(""), nil;
  const struct {
    const char* path;
    int32_t start;
    const StringArgument& source;
    const StringArgument& find;
    int32_t expected;
    bool locks;
  } kPaths[] = {
      {"nil Source", 1, nil, find, 0, false},
      {"nil find", 1, source, nil, 0, false},
      {"Start 0", 0, source, find, 0, false},
      {"Start negative", INT_MIN, source, find, 0, false},
      {"empty Source", 1, empty, find, 0, false},
      {"empty find", 1, source, empty, 0, false},
      {"Start past the last character", 4, source, find, 0, true},
      {"Start far past the end", INT_MAX, source, find, 0, true},
      {"no match", 1, source, missing, 0, true},
      {"match", 2, source, find, 3, true},
  };
  for (const auto& path : kPaths) {
    standin::ClearHostRecord();
    EXPECT_EQ(StartInStr(path.start, path.source, path.find), path.expected) << path.path;
    std::vector<HostEvent> expected;
    if (path.locks)
      expected = {Call("REALLockString", path.source.word()), Call("REALLockString", path.find.word()),
                  Call("REALUnlockString", path.source.word()), Call("REALUnlockString", path.find.word())};
    std::vector<HostEvent> calls;
    for (const HostEvent& event : standin::HostRecord())
      if (event.kind == HostEvent::kCall) calls.push_back(event);
    EXPECT_EQ(calls, expected) << path.path;
    EXPECT_EQ(standin::HeldLocks(), 0) << path.path;
  }
  EXPECT_TRUE(standin::LocksPairedInOrder());
}

TEST_F(CharSearchTest, StringServicesAreBoundOnceAndAbsentOnesAskedForAtEveryUse) {
  const StringArgument source("xxABC"), find("abc");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(InStr(source, find), 3);
  int lockRequests = 0, unlockRequests = 0;
  for (const HostEvent& event : standin::HostRecord()) {
    lockRequests += event == Request("REALLockString", true);
    unlockRequests += event == Request("REALUnlockString", true);
  }
  EXPECT_EQ(lockRequests, 1);
  EXPECT_EQ(unlockRequests, 1);

  PluginUnderTest fresh(TEXTSEARCH_PLUGIN);
  standin::MakeServiceAbsent(standin::Service::REALLockString);
  standin::MakeServiceAbsent(standin::Service::REALUnlockString);
  standin::ClearHostRecord();
  EXPECT_EQ(fresh.CallInteger("xsr_InStr", {source.word(), find.word()}), 3);
  EXPECT_EQ(standin::HostRecord(),
            (std::vector<HostEvent>{Request("REALLockString", false), Request("REALLockString", false),
                                    Request("REALUnlockString", false), Request("REALUnlockString", false)}));
}

// The verified search's work buffers, with the code linked in and the
// allocator able to fail. A pattern up to 256 bytes keeps them on the stack.

using WorkBufferTest = InProcessTextsearchTest;

TEST_F(WorkBufferTest, VerifiedSearchReleasesBothBuffersOnceOnEveryPath) {
  const std::string dots(300, '.');
  standin::GuardedString source(dots + "\x58\x82\x41" + dots + "x\x82\x61"), find(dots + "x\x82\x61");
  for (int failing : {0, 1, 2}) {
    work_buffers::ResetCounts();
    work_buffers::FailAllocation(failing);
    standin::ClearHostRecord();
    EXPECT_EQ(xsr_InStr(source, find), failing ? 0 : 303) << "allocation " << failing << " failing";
    EXPECT_EQ(work_buffers::Outstanding(), 0) << "allocation " << failing << " failing";
    EXPECT_EQ(work_buffers::Allocations(), failing ? failing - 1 : 2);
    EXPECT_EQ(standin::HeldLocks(), 0);
    EXPECT_EQ(standin::HostRecord().back(), Call("REALUnlockString", standin::Word(find.get())));
  }
  EXPECT_TRUE(standin::LocksPairedInOrder());
}

TEST_F(WorkBufferTest, OnlyTheVerifiedSearchOfALongPatternAllocates) {
  const std::string dots(257, '.');
  standin::GuardedString source("xxABC\x82\xA0\x83\x41" + dots + "C\x82\xA0\x83\x41"), letters("abc"), kana("\x82\xA0"),
      mixed("c\x82\xA0"), verified("c\x82\xA0\x83\x41"), verified256(dots.substr(0, 251) + "c\x82\xA0\x83\x41"),
      verified257(dots.substr(0, 252) + "c\x82\xA0\x83\x41");
  for (const standin::GuardedString* find : {&letters, &kana, &mixed}) EXPECT_NE(xsr_InStr(source, *find), 0);
  EXPECT_EQ(xsr_InStr(source, verified), 5);
  EXPECT_EQ(xsr_InStr(source, verified256), 14);
  EXPECT_EQ(work_buffers::Allocations(), 0);
  EXPECT_EQ(xsr_InStr(source, verified257), 13);
  EXPECT_EQ(work_buffers::Allocations(), 2);
}

// An outside oracle: valid Shift_JIS made by iconv from random characters.
// Searched exactly, the result is the character index the decoded text gives.

std::string ConvertCodePage(const char* to, const char* from, const std::string& in) {
  iconv_t converter = iconv_open(to, from);
  EXPECT_NE(converter, iconv_t(-1));
  std::string input = in, output(in.size() * 4 + 8, '\0');
  char* inAt = &input[0];
  char* outAt = &output[0];
  size_t inLeft = input.size(), outLeft = output.size();
  size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  if (converted == size_t(-1)) return std::string();
  output.resize(output.size() - outLeft);
  return output;
}

TEST_F(CharSearchTest, ExactResultsEqualTheCharacterIndexOfTheDecodedText) {
  // Characters of every width and kind: ASCII, half-width katakana, kana,
  // kanji, full-width letters (whose second bytes are letters).
  static const char32_t kRanges[][2] = {{0x20, 0x7E},     {0xFF61, 0xFF9F}, {0x3041, 0x3093},
                                        {0x30A1, 0x30F6}, {0x4E00, 0x4FFF}, {0xFF21, 0xFF5A}};
  std::mt19937 random(12);
  auto randomCharacters = [&](size_t count) {
    std::u32string text;
    while (text.size() < count) {
      const auto& range = kRanges[random() % std::size(kRanges)];
      char32_t c = range[0] + char32_t(random() % (range[1] - range[0] + 1));
      std::u32string one(1, c);
      if (!ConvertCodePage("CP932", "UTF-32LE", std::string(reinterpret_cast<const char*>(one.data()), 4)).empty())
        text += c;
    }
    return text;
  };
  auto encode = [](const std::u32string& text) {
    return ConvertCodePage("CP932", "UTF-32LE",
                           std::string(reinterpret_cast<const char*>(text.data()), text.size() * 4));
  };
  CheckType(2);
  for (int round = 0; round < 1500; ++round) {
    std::u32string text = randomCharacters(1 + random() % 30);
    std::u32string pattern = random() % 2 ? text.substr(random() % text.size(), 1 + random() % 3)
                                          : randomCharacters(1 + random() % 2);
    const size_t start = 1 + random() % text.size();
    const size_t found = text.find(pattern, start - 1);
    const int32_t expected = found == std::u32string::npos ? 0 : int32_t(found + 1);
    const std::string source = encode(text), find = encode(pattern);
    ASSERT_EQ(StartInStr(int32_t(start), StringArgument(source), StringArgument(find)), expected)
        << "round " << round << ": " << testing::PrintToString(source) << " " << testing::PrintToString(find)
        << " from " << start;
  }
}

}  // namespace
