// The engine's scans at each vector level against the plain definitions
// (testing/scan_model.h, testing/textsearch_model.h): the one-byte search,
// the filter with and without the character count, Two-Way after the work
// budget, the walks, and the rules of what a scan learns as it goes. Every text ends
// right before a guard page. A test at the AVX2 level on a processor without
// AVX2 is skipped, and says so.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "standin/standin_host.h"
#include "testing/scan_model.h"
#include "testing/textsearch_model.h"
#include "textsearch/char_search.h"
#include "textsearch/pair_learning.h"
#include "textsearch/search_methods.h"
#include "textsearch/search_plan.h"
#include "textsearch/simd_level.h"
#include "textsearch/sjis.h"
#include "textsearch/skip_chains.h"
#include "textsearch/two_way.h"
#include "textsearch/vector_scans.h"
#include "textsearch/work_budget.h"

namespace {

const char* LevelName(SimdLevel level) { return level == SimdLevel::kAvx2 ? "Avx2" : "Sse2"; }

class VectorScanTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() == SimdLevel::kAvx2 && ProcessorSimdLevel() != SimdLevel::kAvx2)
      GTEST_SKIP() << "this processor has no AVX2: the AVX2 scans were not run";
    CapSimdLevel(GetParam());
    ASSERT_EQ(ActiveSimdLevel(), GetParam());
    RecordProperty("simd_level", LevelName(ActiveSimdLevel()));
    REALPluginMain(standin::HostResolver());
  }
  void TearDown() override { CapSimdLevel(SimdLevel::kAvx2); }
  const VectorScans& scans() const { return ScansFor(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Levels, VectorScanTest, ::testing::Values(SimdLevel::kSse2, SimdLevel::kAvx2),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) { return LevelName(info.param); });

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The byte search's plan over text[offset, end).
uint32_t ByteSearch(const standin::GuardedString& text, uint32_t offset, const standin::GuardedString& pattern) {
  const uint8_t* t = HostStringData(text) + offset;
  const uint32_t n = HostStringLength(text) - offset;
  SearchPlan plan = PlanByteSearch(HostStringData(pattern), HostStringLength(pattern), n);
  return Search(plan, t, n).at;
}

TEST_P(VectorScanTest, FindByteAtEveryLengthAlignmentAndPosition) {
  static const uint8_t kY = 'y';
  for (uint32_t n = 0; n <= 200; ++n) {
    for (uint32_t offset = 0; offset < 32; offset += n > 100 ? 7 : 1) {
      standin::GuardedString text(std::string(offset + n, 'x'));
      uint8_t* t = text.content() + offset;
      ASSERT_EQ(scans().findByte(t, n, &kY), n) << "n " << n << " offset " << offset;
      for (uint32_t at = 0; at < n; ++at) {
        t[at] = 'y';
        ASSERT_EQ(scans().findByte(t, n, &kY), at) << "n " << n << " offset " << offset;
        t[at] = 'x';
      }
    }
  }
}

// Small alphabets make candidates and false starts common; long texts and
// long patterns reach the skip-table chains and the hand-on to Two-Way.
TEST_P(VectorScanTest, ByteSearchAgreesWithThePlainSearch) {
  std::mt19937 random(11);
  static const uint32_t kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 48, 64, 65, 100, 257, 300, 1000};
  for (int round = 0; round < 6000; ++round) {
    const uint32_t m = kLengths[random() % std::size(kLengths)];
    static const char kAlphabet[] = "aAbB@`\x82\xE1\n ";
    const uint32_t letters = 2 + random() % (sizeof kAlphabet - 3);
    auto randomBytes = [&](uint32_t length) {
      std::string s;
      for (uint32_t i = 0; i < length; ++i) s.push_back(kAlphabet[random() % letters]);
      return s;
    };
    const std::string pattern = randomBytes(m);
    const uint32_t n = random() % 8 ? random() % 400 : 1000 + random() % 300000;
    std::string text = random() % 3 ? randomBytes(n) : std::string(n, kAlphabet[random() % letters]);
    for (uint32_t planted = random() % 3; planted-- > 0 && n >= m;) {
      // At the very end, at a 16- or 32-byte edge, or anywhere.
      const uint32_t kind = random() % 3;
      uint32_t at = kind == 0 ? n - m : kind == 1 ? (uint32_t(random() % (n / 16 + 1)) * 16 + random() % 3) : random() % n;
      if (at + m <= n) text.replace(at, m, pattern);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint32_t offset = text.empty() ? 0 : random() % std::min<uint32_t>(n, 33);
    ASSERT_EQ(ByteSearch(guardedText, offset, guardedPattern),
              scan_model::Find(Bytes(text) + offset, n - offset, Bytes(pattern), m))
        << "round " << round << ", m " << m << ", n " << n << ", offset " << offset << " "
        << testing::PrintToString(pattern.substr(0, 40));
  }
}

template <typename Mapping>
void CheckTwoWayVisitsEveryOccurrence(uint32_t seed, scan_model::Compare compare) {
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    // Periodic patterns, with a changed byte now and then; long enough, now
    // and then, for both parts to be compared sixteen bytes at a time.
    std::string unit;
    for (uint32_t i = 1 + random() % 4; i-- > 0;) unit.push_back("aAbc"[random() % 4]);
    std::string pattern;
    for (uint32_t i = 1 + random() % (round % 4 ? 12 : 40); i-- > 0;) pattern += unit;
    if (random() % 3 == 0) pattern[random() % pattern.size()] = "aAbc"[random() % 4];
    std::string text;
    for (uint32_t i = random() % (round % 4 ? 120 : 400); i-- > 0;)
      text += random() % 3 ? unit : std::string(1, "aAbc"[random() % 4]);
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint32_t n = uint32_t(text.size()), m = uint32_t(pattern.size());
    std::vector<uint32_t> visited, expected;
    TwoWayFind<Mapping>(HostStringData(guardedText), n, HostStringData(guardedPattern), m, [&](uint32_t at) {
      visited.push_back(at);
      return false;
    });
    scan_model::ForEachOccurrence(Bytes(text), n, Bytes(pattern), m, compare,
                                  [&](uint32_t at) { expected.push_back(at); });
    ASSERT_EQ(visited, expected) << "round " << round << " " << testing::PrintToString(text) << " "
                                 << testing::PrintToString(pattern);
  }
}

TEST(TwoWay, ExactVisitsEveryOccurrenceInOrder) {
  CheckTwoWayVisitsEveryOccurrence<ExactBytes>(21, scan_model::Compare::kExact);
}
TEST(TwoWay, FoldedVisitsEveryOccurrenceInOrder) {
  CheckTwoWayVisitsEveryOccurrence<FoldedBytes>(22, scan_model::Compare::kAsciiCaseBlind);
}

// The character search as the model answers it, from its own definitions.
int32_t ModelCharSearch(int16_t matchMode, int32_t start, const std::string& source, const std::string& find) {
  model::CharSearch search;
  search.matchMode = matchMode;
  return search.StartInStr(start, source, find);
}

// expected: the model's answer when negative.
void CheckCharSearch(int16_t matchMode, int32_t start, const std::string& source, const std::string& find,
                     const std::string& what, int32_t expected = -1) {
  standin::GuardedString guardedSource(source), guardedFind(find);
  g_matchMode = matchMode;
  const int32_t got = xsr_StartInStr(start, guardedSource, guardedFind);
  ASSERT_EQ(got, expected >= 0 ? expected : ModelCharSearch(matchMode, start, source, find))
      << what << " mode " << matchMode << " start " << start << " find " << testing::PrintToString(find.substr(0, 40))
      << " n " << source.size();
}

// Texts built against the pattern: the bad-character rule alone is
// quadratic on them, and the filter's candidates all fail late; the byte
// search must still give the leftmost occurrence, and so must the character
// search in both modes.
TEST_P(VectorScanTest, AdversarialFamiliesFindTheOccurrenceAtTheEnd) {
  struct Family {
    char fill;
    std::string (*pattern)(uint32_t m);
  };
  const Family kFamilies[] = {
      {'a', [](uint32_t m) { return "b" + std::string(m - 1, 'a'); }},
      {'a', [](uint32_t m) { return std::string(m - 1, 'a') + "b"; }},
      {'a', [](uint32_t m) { return std::string(m / 2, 'a') + "b" + std::string(m - 1 - m / 2, 'a'); }},
      // Common bytes with long shifts make the skip-table scan the choice.
      {'X', [](uint32_t m) { return "Q" + std::string(m - 1, 'X'); }},
      {'x', [](uint32_t m) {
         std::string p;
         for (uint32_t i = 0; i < m; ++i) p.push_back("xy"[i % 7 == 6]);
         return p;
       }},
  };
  for (const Family& family : kFamilies) {
    for (uint32_t m : {2u, 17u, 256u, 4096u}) {
      const std::string pattern = family.pattern(m);
      for (uint32_t n : {5000u, 3u << 20}) {
        std::string text(n, family.fill);
        text.replace(n - m, m, pattern);
        standin::GuardedString guardedText(text), guardedPattern(pattern);
        const uint32_t expected = pattern.find_first_not_of(family.fill) == std::string::npos ? 0 : n - m;
        const std::string what = testing::PrintToString(pattern.substr(0, 8)) + " m " + std::to_string(m) + " n " +
                                 std::to_string(n);
        EXPECT_EQ(ByteSearch(guardedText, 0, guardedPattern), expected) << what;
        CheckCharSearch(0, 1, text, pattern, what, int32_t(expected) + 1);
        CheckCharSearch(2, 1, text, pattern, what, int32_t(expected) + 1);
      }
    }
  }
}

// The texts that made the engine slow in the past, each with one occurrence
// at the end (or none): the answers, at a size where the hand-on to Two-Way
// and the return to the fast path both happen more than once.
TEST_P(VectorScanTest, HostileTextsFromThePastGiveTheModelsAnswer) {
  std::mt19937 random(71);
  auto randomBytes = [&](uint32_t length) {
    std::string s;
    for (uint32_t i = 0; i < length; ++i) s.push_back(char(random()));
    return s;
  };
  auto repeat = [](const std::string& unit, uint32_t times) {
    std::string s;
    for (uint32_t i = 0; i < times; ++i) s += unit;
    return s;
  };
  const uint32_t kSize = 1u << 20;
  const struct {
    const char* what;
    std::string text, find;
  } kCases[] = {
      {"a single chain of one-byte steps", std::string(kSize, 'L') + std::string(4094, '\xFE') + "XL",
       std::string(4094, '\xFE') + "XL"},
      {"a pattern of 300 over its last byte", std::string(600000, 'L'), randomBytes(298) + "XL"},
      {"a hostile start, then random text", repeat(std::string(19, 'a') + "c", 100) + randomBytes(kSize),
       std::string(20, 'a')},
      {"hostile stretches between random ones",
       repeat(repeat(std::string(19, 'a') + "c", 100) + randomBytes(300000), 3) + std::string(20, 'a'),
       std::string(20, 'a')},
      {"dense hits inside characters", repeat("\x81\x40", kSize / 2) + "\x40\x81", "\x40\x81"},
      {"verified mode, dense second bytes", repeat("\x58\x83\x41", kSize / 3) + "\x78\x83\x61", "\x78\x83\x61"},
      {"the one-byte find as every second byte", repeat("\x83\x41", kSize / 2) + "A", "A"},
  };
  for (const auto& c : kCases) {
    standin::GuardedString text(c.text), find(c.find);
    EXPECT_EQ(ByteSearch(text, 0, find), scan_model::Find(Bytes(c.text), uint32_t(c.text.size()), Bytes(c.find),
                                                           uint32_t(c.find.size())))
        << c.what;
    for (int16_t matchMode : {0, 2}) CheckCharSearch(matchMode, 1, c.text, c.find, c.what);
  }
}

// Texts from runs of lead bytes of every length around the 32-byte blocks (a
// run decides the pairing of everything after it, up to a whole block of
// leads and beyond), leads before bytes that are no trail bytes, and ASCII
// stretches; the walks start at several boundaries and stop at every byte
// of the last blocks.
TEST_P(VectorScanTest, CharacterWalksAgreeWithTheOneStepWalkAtEveryBlockEdge) {
  std::mt19937 random(41);
  static const uint8_t kLeads[] = {0x81, 0x9F, 0xE0, 0xFC};
  static const uint8_t kOthers[] = {0x40, 0x7E, 0x7F, 0x80, 0xA0, 0xDF, 0xFD, 0x20, 0x0A, 'a'};
  for (int round = 0; round < 1500; ++round) {
    std::string bytes;
    const uint32_t n = random() % 5 ? random() % 700 : 4000 + random() % 200;
    while (bytes.size() < n) {
      const uint32_t kind = random() % 4;
      if (kind == 0) {  // a run of leads, often as long as a block or longer
        const uint32_t run = random() % 3 ? random() % 6 : 28 + random() % 40;
        for (uint32_t i = 0; i < run; ++i) bytes.push_back(char(kLeads[random() % 4]));
      } else if (kind == 1) {  // ASCII, at times whole rounds of blocks of it
        bytes += std::string(random() % 8 ? random() % 40 : 100 + random() % 300, 'x');
      } else {
        bytes.push_back(char(kOthers[random() % sizeof kOthers]));
      }
    }
    bytes.resize(n);
    standin::GuardedString text(bytes);
    const uint8_t* start = text.content();
    const uint8_t* end = start + n;
    const uint8_t* walker = start;
    for (uint32_t steps = random() % 40; steps-- > 0 && walker < end;) walker = StepChar(walker, end);
    const uint32_t left = uint32_t(end - walker);
    for (uint32_t back = 0; back <= left; back += back < 70 ? 1 : 1 + random() % 97) {
      const uint8_t* target = end - back;
      uint32_t count = 3;
      const uint8_t* stop = scans().advanceCountingChars(walker, target, end, &count);
      ASSERT_EQ(stop, scan_model::AdvanceToBoundary(walker, target, end))
          << "round " << round << " to " << (target - start);
      ASSERT_EQ(count, 3 + scan_model::CountChars(walker, stop, end))
          << "round " << round << " from " << (walker - start) << " to " << (target - start);
    }
    const uint32_t nth = 1 + uint32_t(random() % (n + 2));
    ASSERT_EQ(scans().findNthChar(start, end, nth), scan_model::NthChar(start, end, nth)) << "round " << round;
  }
}

TEST_P(VectorScanTest, CharacterSearchAgreesWithTheModel) {
  std::mt19937 random(31);
  static const uint8_t kBytes[] = {0x81, 0x82, 0x83, 0xE0, 0xFC, 0x40, 0x41, 0x61, 0x7E, 0x80, 0xA0, 0x20, 'a', 'x'};
  for (int round = 0; round < 4000; ++round) {
    const int16_t matchMode = int16_t(random() % 3);
    const uint32_t n = random() % 10 ? random() % 300 : HandOnWindow(4) - 50 + random() % 100 + (random() % 2) * 300000;
    const bool leadRuns = random() % 2;
    std::string source;
    for (uint32_t i = 0; i < n; ++i)
      source.push_back(char(kBytes[random() % (leadRuns && random() % 3 ? 3 : sizeof kBytes)]));
    std::string find;
    if (n > 4 && random() % 2) {
      find = source.substr(random() % (n - 2), 1 + random() % 4);
    } else {
      for (uint32_t i = 1 + random() % 4; i-- > 0;) find.push_back(char(kBytes[random() % sizeof kBytes]));
    }
    if (n > find.size() && random() % 2) source.replace(n - find.size() - random() % 2, find.size(), find);
    const int32_t start = 1 + int32_t(random() % (n < 8 ? 8 : 40));
    CheckCharSearch(matchMode, start, source, find, "round " + std::to_string(round));
  }
}

// The filter hands on to Two-Way at a block full of false starts, right
// after a block whose only agreement is on a second byte and which began
// inside a two-byte character: the count must carry on from the hand-on's
// block, not from the one before it. Around that shape, the blocks move and
// the pattern's length changes, so that the hand-on falls at several places.
TEST_P(VectorScanTest, CharacterSearchCountsOnAcrossTheHandOn) {
  for (uint32_t m : {20u, 50u, 100u, 300u}) {
    const std::string find(m, 'a');
    std::string hostile;
    while (hostile.size() < 4 * m + 600) hostile += std::string(m - 1, 'a') + "x";
    for (uint32_t blocks = 1; blocks <= 4; ++blocks) {
      for (uint32_t shift = 0; shift < 3; ++shift) {
        // A block of x that begins with the second byte of 81 78 and ends
        // with 83 61, whose second byte agrees with the pattern's first.
        std::string source(32 * blocks - 1 - shift, 'x');
        source += "\x81" + std::string(29, 'x') + "\x83" "a" + hostile + find;
        for (int16_t matchMode : {0, 2})
          CheckCharSearch(matchMode, 1, source, find, "m " + std::to_string(m) + " blocks " + std::to_string(blocks));
      }
    }
  }
}

// Case-blind where the pattern's letters stand as one-byte characters, and
// nowhere else: neither on a text's second bytes nor for bytes that are
// each other's case only outside ASCII.
TEST_P(VectorScanTest, CaseBlindSearchFoldsAsciiLettersOnly) {
  const struct {
    std::string text, find;
    int32_t expected;
  } kCases[] = {
      {"xxABC", "abc", 3},
      {"aBcabc", "ABC", 1},
      {"xa", "A", 2},
      {"x@", "@", 2},
      {"x`", "@", 0},  // 0x40 and 0x60 stay apart
      {"{", "[", 0},
      {"\xC0", "\xE0", 0},  // high bytes compare exactly
      {"\x82\x61", "A", 0},  // a second byte is no letter
      {"\x82\x61" "a", "A", 2},
      {"ab", "abc", 0},
  };
  for (const auto& c : kCases) CheckCharSearch(0, 1, c.text, c.find, "case", c.expected);
}

// Every hit falls inside a character until the one at the end: the rejected
// hits must not change the answer.
TEST_P(VectorScanTest, CharacterSearchWhereEveryHitFallsMidCharacter) {
  for (uint32_t m : {1u, 3u, 17u, 255u, 4095u}) {
    std::string find;
    for (uint32_t i = 0; i < m; ++i) find.push_back(char(i % 2 ? 0x82 : 0x40));
    for (uint32_t pairs : {10u, 1u << 20}) {
      std::string source;
      for (uint32_t i = 0; i < pairs; ++i) source += "\x82\x40";
      source += "x" + find;
      // Only the copy after the one-byte x begins a character; the model
      // checks that on the short texts.
      const int32_t expected = pairs > 10 ? int32_t(pairs) + 2 : -1;
      CheckCharSearch(0, 1, source, find, "pairs " + std::to_string(pairs), expected);
      CheckCharSearch(2, 1, source, find, "pairs " + std::to_string(pairs), expected);
    }
  }
}

// A one-byte needle that stands as the second byte of a character every few
// blocks, the gaps between of every length around the blocks' and the
// rounds' (once it agrees, the scan goes on block by block through every
// gap), and one occurrence of its own somewhere among them.
TEST_P(VectorScanTest, OneByteNeedleThatIsASecondByteEveryFewBlocks) {
  for (uint32_t gap : {0u, 1u, 30u, 31u, 32u, 63u, 64u, 65u, 127u, 200u, 255u, 256u, 257u, 300u}) {
    std::string source;
    for (uint32_t i = 0; source.size() < 6000; ++i) source += "\x82" "A" + std::string(gap + i % 3, 'x');
    for (size_t own : {source.size() / 3 + 1, source.size() - 1}) {
      std::string withOwn = source;
      withOwn.insert(own, "A");  // after an x or after a character: a boundary either way
      for (int16_t matchMode : {0, 2}) CheckCharSearch(matchMode, 1, withOwn, "A", "gap " + std::to_string(gap));
    }
    CheckCharSearch(2, 1, source, "A", "without one, gap " + std::to_string(gap), 0);
  }
}

// False starts that the pair and the third let through, in a text full of
// them (" copy " in COPYRIGHT, every 10 bytes) and in one where they come
// once in 600 bytes, as "beli" meets LIABILITY in licence texts: the byte
// that tells them from the match becomes the third for the rest of the
// scan. The answer stays the leftmost.
TEST_P(VectorScanTest, FalseStartsMoveTheFilterToTheByteThatTellsThemApart) {
  const struct {
    const char* unit;
    uint32_t filler;
    const char* find;
  } kCases[] = {{"COPYRIGHT ", 0, " copy "}, {"LIABILITY ", 590, "beli"}};
  for (const auto& c : kCases) {
    std::string text;
    while (text.size() < 200000) text += c.unit + std::string(c.filler, 'w');
    text += std::string(" ") + c.find;
    const std::string find = c.find;
    standin::GuardedString guardedText(text);
    SearchPlan plan = PlanCharSearch(SearchMode::kFolded, Bytes(find), uint32_t(find.size()), nullptr, nullptr,
                                     uint32_t(text.size()));
    SearchEvents events{};
    const SearchResult found = Search(plan, guardedText.content(), uint32_t(text.size()), &events);
    EXPECT_EQ(found.at, text.size() - find.size()) << c.find;
    EXPECT_EQ(found.chars, text.size() - find.size()) << c.find;
    EXPECT_GT(events.thirdMoves, 0u) << c.find;
    CheckCharSearch(0, 1, text, find, c.unit);
  }
}

// A pair that the text holds beside either of two thirds ("ic" of "tic ",
// in "critical" and in "public "): the vote swings between them, and the
// answer stays the leftmost, in the byte search as in the character search.
TEST_P(VectorScanTest, APairHeldBesideTwoThirdsStillFindsTheLeftmost) {
  const std::string find = "tic ", filler(100, 'w');
  std::string text;
  while (text.size() < 1000000) text += "critical" + filler + "public " + filler;
  text += find;
  const uint32_t n = uint32_t(text.size());
  standin::GuardedString guardedText(text);
  const SearchPlan bytePlan = PlanByteSearch(Bytes(find), 4, n);
  const SearchPlan charPlan = PlanCharSearch(SearchMode::kFolded, Bytes(find), 4, nullptr, nullptr, n);
  SearchEvents byteEvents{}, charEvents{};
  EXPECT_EQ(Search(bytePlan, guardedText.content(), n, &byteEvents).at, n - 4);
  const SearchResult found = Search(charPlan, guardedText.content(), n, &charEvents);
  EXPECT_EQ(found.at, n - 4);
  EXPECT_EQ(found.chars, n - 4);
  for (const SearchEvents& events : {byteEvents, charEvents}) EXPECT_GT(events.thirdMoves, 1u);
  CheckCharSearch(0, 1, text, find, "critical public");
}

// The vote's rules on their own: a majority of 64 false starts within the
// vote's span moves the third; spread wider, or onto the pair, it moves
// nothing. Fruitless stops take the third into the rounds only where they
// come within their span.
TEST(PairLearning, TheVoteMovesTheThirdOnlyWithinItsSpan) {
  const std::string find = "tic ";
  const SearchPlan plan = PlanCharSearch(SearchMode::kFolded, Bytes(find), 4, nullptr, nullptr, 1u << 24);
  ASSERT_EQ(plan.pair.third, 0u);  // t
  PairLearning learning;
  StartLearning(learning, plan.pair, false);
  BeginFilterScan(learning, 0);
  auto vote = [&](uint32_t offset, uint32_t at) {
    for (uint32_t k = 0; k < PairLearning::kVoters; ++k) NoteFalseStart(learning, offset);
    return LearnAfterBlock(learning, plan.pattern, at);
  };
  EXPECT_FALSE(vote(3, 1000));
  EXPECT_EQ(learning.pair.third, 3u);
  vote(0, 1000 + PairLearning::kVoteSpan + 1);  // too long after the last vote: starts a new one
  EXPECT_EQ(learning.pair.third, 3u) << "votes spread over more than the vote's span moved the third";
  vote(plan.pair.first, 1000 + PairLearning::kVoteSpan + 100);
  EXPECT_EQ(learning.pair.third, 3u) << "a vote moved the third onto the pair";
  vote(0, 1000 + PairLearning::kVoteSpan + 200);
  EXPECT_EQ(learning.pair.third, 0u);
  EXPECT_EQ(learning.pair.second, plan.pair.second);  // the pair never moves
  EXPECT_EQ(learning.events.thirdMoves, 2u);

  uint32_t at = 2 * PairLearning::kFruitlessSpan;  // the count began at 0: too long ago
  for (uint32_t k = 0; k < PairLearning::kFruitlessStops; ++k) EXPECT_FALSE(NoteFruitlessStop(learning, at));
  EXPECT_EQ(learning.rounds, Rounds::kPair);
  bool intoRounds = false;
  for (uint32_t k = 0; k < PairLearning::kFruitlessStops; ++k) intoRounds = NoteFruitlessStop(learning, at += 64);
  EXPECT_TRUE(intoRounds);
  EXPECT_EQ(learning.rounds, Rounds::kPairAndThird);
}

// Dense false starts, vote after vote, take a short pattern's rounds to the
// whole pattern; a pattern too long for them keeps its pair.
TEST(PairLearning, DenseFalseStartsTakeTheWholePatternIntoTheRounds) {
  const std::string find = "searched";
  for (bool fits : {true, false}) {
    const SearchPlan plan = PlanByteSearch(Bytes(find), 8, 1u << 24);
    PairLearning learning;
    StartLearning(learning, plan.pair, fits);
    BeginFilterScan(learning, 0);
    bool whole = false;
    uint32_t at = 0;
    for (uint32_t v = 0; v < PairLearning::kDenseVotes && !whole; ++v) {
      for (uint32_t k = 0; k < PairLearning::kVoters; ++k) NoteFalseStart(learning, 1 + k % 3);
      whole = LearnAfterBlock(learning, plan.pattern, at += PairLearning::kDenseVoteSpan);
      EXPECT_TRUE(whole == (fits && v + 1 == PairLearning::kDenseVotes)) << "vote " << v;
    }
    EXPECT_EQ(learning.rounds == Rounds::kWholePattern, fits);
  }
}

// A pattern of common bytes whose pair agrees all over the text while the
// third turns the starts away (spaces far apart, in a text that never has
// two side by side): the rounds take the third in for the rest of the scan,
// and every occurrence after that is still found where it is.
TEST_P(VectorScanTest, ACommonPairTakesTheThirdIntoTheRounds) {
  // 31 bytes: from 32 on, a byte search of so few values takes the chains.
  const std::string find(31, ' ');
  std::mt19937 random(43);
  std::string body;
  while (body.size() < 100000) body += std::string(1 + random() % 8, 'w') + " ";
  body += "ww";
  for (uint32_t at : {uint32_t(body.size()) - 1, 40000u, 10000u}) {
    while (body[at - 1] == ' ' || body[at] == ' ') ++at;  // between two letters
    std::string text = body.substr(0, at) + find + body.substr(at);
    standin::GuardedString guardedText(text);
    SearchPlan bytePlan = PlanByteSearch(Bytes(find), uint32_t(find.size()), uint32_t(text.size()));
    SearchEvents events{};
    EXPECT_EQ(Search(bytePlan, guardedText.content(), uint32_t(text.size()), &events).at, at);
    EXPECT_EQ(events.thirdIntoRounds, 1u) << at;
    SearchPlan charPlan = PlanCharSearch(SearchMode::kExact, Bytes(find), uint32_t(find.size()), nullptr, nullptr,
                                         uint32_t(text.size()));
    const SearchResult found = Search(charPlan, guardedText.content(), uint32_t(text.size()), &events);
    EXPECT_EQ(found.at, at);
    EXPECT_EQ(found.chars, at);
    EXPECT_EQ(events.thirdIntoRounds, 1u) << at;
  }
}

}  // namespace
