// The engine's choices, read as values: the path and the scan bodies each
// plan takes, the rules a scan follows as it learns (what it did, counted in
// SearchEvents), and the vector byte classes against their scalar
// definitions at each width. A path that stops being taken costs speed that
// no answer shows; these tests see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "standin/standin_host.h"
#include "textsearch/byte_rank.h"
#include "textsearch/candidate_check.h"
#include "textsearch/pair_learning.h"
#include "textsearch/search_plan.h"
#include "textsearch/simd_level.h"
#include "textsearch/sjis.h"
#include "textsearch/skip_chains.h"
#include "textsearch/vector_ops.h"
#include "textsearch/vector_scans.h"
#include "textsearch/work_budget.h"

// The scans' own byte classes, compiled here once per width from the one
// body the library compiles, so that each is held to its scalar definition.
namespace sse2_body {
using V = Sse2Ops;
#include "textsearch/vector_scans.inc"
}  // namespace sse2_body
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif
namespace avx2_body {
using V = Avx2Ops;
#include "textsearch/vector_scans.inc"
// The masks of the 32 bytes at p, out of line: the tests that call them are
// compiled for SSE2, and an AVX2 function inlined there would not build.
__attribute__((noinline)) uint32_t LeadMaskAt(const uint8_t* p) { return LeadMask(V::Load(p)); }
__attribute__((noinline)) uint32_t TrailMaskAt(const uint8_t* p) { return TrailMask(V::Load(p)); }
__attribute__((noinline)) uint32_t SecondByteMaskAt(const uint8_t* p, uint32_t& carry) {
  return SecondByteMask(V::Load(p), carry);
}
}  // namespace avx2_body
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

const char* LevelName(SimdLevel level) { return level == SimdLevel::kAvx2 ? "Avx2" : "Sse2"; }

class PlanChoiceTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() == SimdLevel::kAvx2 && ProcessorSimdLevel() != SimdLevel::kAvx2)
      GTEST_SKIP() << "this processor has no AVX2: the AVX2 plans were not checked";
    CapSimdLevel(GetParam());
  }
  void TearDown() override { CapSimdLevel(SimdLevel::kAvx2); }
};
INSTANTIATE_TEST_SUITE_P(Levels, PlanChoiceTest, ::testing::Values(SimdLevel::kSse2, SimdLevel::kAvx2),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) { return LevelName(info.param); });

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

SearchPlan Plan(bool characters, SearchMode mode, const uint8_t* pattern, uint32_t m, uint8_t* caseBits,
                uint8_t* wanted, uint32_t rangeLength) {
  return characters ? PlanCharSearch(mode, pattern, m, caseBits, wanted, rangeLength)
                    : PlanByteSearch(pattern, m, rangeLength);
}

// Bytes that the usual text almost never holds, so that a long pattern of
// them skips far.
std::string RareBytes(uint32_t m, uint32_t values = 8) {
  std::string s;
  for (uint32_t i = 0; i < m; ++i) s.push_back(char(0x01 + i % values));
  return s;
}

// A pattern whose last bytes are the `values` commonest byte values, the
// commonest last (over and over where values is under 256): its shifts over
// the usual text are short.
std::string CommonBytesLast(uint32_t m, uint32_t values = 256) {
  std::vector<int> byCommonness(256);
  for (int b = 0; b < 256; ++b) byCommonness[b] = b;
  std::stable_sort(byCommonness.begin(), byCommonness.end(),
                   [](int a, int b) { return kByteFrequency[a] > kByteFrequency[b]; });
  std::string s(m, 'x');
  for (uint32_t k = 0; k < m && (values < 256 || k < 256); ++k) s[m - 1 - k] = char(byCommonness[k % values]);
  return s;
}

enum class Filter { kNone, kBytes, kChars, kFoldedChars, kOneChar, kOneFoldedChar };

Filter FilterOf(const SearchPlan& plan) {
  const VectorScans& scans = *plan.scans;
  const FilterScan body = plan.filter.pairRounds;
  if (body == scans.bytes.pairRounds) return Filter::kBytes;
  if (body == scans.chars.pairRounds) return Filter::kChars;
  if (body == scans.foldedChars.pairRounds) return Filter::kFoldedChars;
  if (body == scans.oneChar.pairRounds) return Filter::kOneChar;
  if (body == scans.oneFoldedChar.pairRounds) return Filter::kOneFoldedChar;
  return Filter::kNone;
}

TEST_P(PlanChoiceTest, EachPatternAndRangeTakesItsPath) {
  const uint32_t longRange = 1u << 24;
  const uint32_t chainsPart = skip_chains::PartLength(300);
  const struct {
    const char* what;
    bool characters;
    SearchMode mode;
    std::string pattern;
    uint32_t range;
    ScanPath path;
    Filter filter;
    uint32_t chains;  // kSkipChains only
  } kCases[] = {
      {"one byte, short range", false, SearchMode::kExact, "a", 10, ScanPath::kOneByte, Filter::kNone, 0},
      {"one byte, long range", false, SearchMode::kExact, "a", longRange, ScanPath::kOneByte, Filter::kNone, 0},
      {"bytes, 128-byte range", false, SearchMode::kExact, "ab", 128, ScanPath::kShortBytes, Filter::kNone, 0},
      {"bytes, 129-byte range", false, SearchMode::kExact, "ab", 129, ScanPath::kPairFilter, Filter::kBytes, 0},
      {"one character, short range", true, SearchMode::kFolded, "a", 128, ScanPath::kShortChars, Filter::kNone, 0},
      {"characters, short range", true, SearchMode::kExact, "ab", 100, ScanPath::kShortChars, Filter::kNone, 0},
      {"one character, exact", true, SearchMode::kExact, "a", 129, ScanPath::kPairFilter, Filter::kOneChar, 0},
      {"one character, case-blind", true, SearchMode::kFolded, "a", 129, ScanPath::kPairFilter,
       Filter::kOneFoldedChar, 0},
      {"characters, exact", true, SearchMode::kExact, "ab", 129, ScanPath::kPairFilter, Filter::kChars, 0},
      {"characters, case-blind", true, SearchMode::kFolded, "ab", 129, ScanPath::kPairFilter, Filter::kFoldedChars,
       0},
      {"characters, verified", true, SearchMode::kFoldedVerified, "\x83" "aa", 129, ScanPath::kPairFilter,
       Filter::kFoldedChars, 0},
      {"256 bytes of 9 values that skip far", false, SearchMode::kExact, RareBytes(256, 9), longRange,
       ScanPath::kPairFilter, Filter::kBytes, 0},
      {"256 bytes of 8 values that skip far: one chain", false, SearchMode::kExact, RareBytes(256, 8), longRange,
       ScanPath::kSkipChains, Filter::kBytes, 1},
      {"32 bytes of 8 values that skip far: one chain", false, SearchMode::kExact, RareBytes(32), longRange,
       ScanPath::kSkipChains, Filter::kBytes, 1},
      {"32 bytes of 8 values, the last common: a mean shift of 3/4 m skips far", false, SearchMode::kExact,
       RareBytes(31, 7) + "e", longRange, ScanPath::kSkipChains, Filter::kBytes, 1},
      {"32 bytes of the 8 commonest values, which skip little", false, SearchMode::kExact, CommonBytesLast(32, 8),
       longRange, ScanPath::kPairFilter, Filter::kBytes, 0},
      {"31 bytes of 8 values", false, SearchMode::kExact, RareBytes(31), longRange, ScanPath::kPairFilter,
       Filter::kBytes, 0},
      {"64 bytes of 8 values, range a byte short of a chain's part", false, SearchMode::kExact, RareBytes(64),
       skip_chains::PartLength(64) - 1, ScanPath::kPairFilter, Filter::kBytes, 0},
      {"300 bytes that skip far", false, SearchMode::kExact, RareBytes(300), longRange, ScanPath::kSkipChains,
       Filter::kBytes, skip_chains::kChains},
      {"300 bytes, range a byte short of a chain's part", false, SearchMode::kExact, RareBytes(300), chainsPart - 1,
       ScanPath::kPairFilter, Filter::kBytes, 0},
      {"300 bytes, range of a chain's part", false, SearchMode::kExact, RareBytes(300), chainsPart,
       ScanPath::kSkipChains, Filter::kBytes, skip_chains::kChains},
      {"300 bytes, the commonest last, which skip little", false, SearchMode::kExact, CommonBytesLast(300), longRange,
       ScanPath::kPairFilter, Filter::kBytes, 0},
      {"4096 bytes that skip far", false, SearchMode::kExact, RareBytes(4096), longRange, ScanPath::kSkipChains,
       Filter::kBytes, skip_chains::kChains},
      {"4097 bytes that skip far", false, SearchMode::kExact, RareBytes(4097), longRange, ScanPath::kSkipChains,
       Filter::kBytes, 1},
      {"300 characters that skip far", true, SearchMode::kExact, RareBytes(300), longRange, ScanPath::kPairFilter,
       Filter::kChars, 0},
  };
  for (const auto& c : kCases) {
    std::vector<uint8_t> caseBits(c.pattern.size()), wanted(c.pattern.size());
    const bool verified = c.mode == SearchMode::kFoldedVerified;
    const SearchPlan plan = Plan(c.characters, c.mode, Bytes(c.pattern), uint32_t(c.pattern.size()),
                                       verified ? caseBits.data() : nullptr, verified ? wanted.data() : nullptr,
                                       c.range);
    EXPECT_EQ(plan.scans, &ScansFor(GetParam())) << c.what;
    EXPECT_EQ(plan.path, c.path) << c.what;
    EXPECT_EQ(plan.characters, c.characters) << c.what;
    if (c.path == ScanPath::kPairFilter || c.path == ScanPath::kSkipChains) {
      EXPECT_EQ(FilterOf(plan), c.filter) << c.what;
      // The third in the rounds is another body, but for a one-byte
      // pattern, which has no third.
      const bool oneByte = c.filter == Filter::kOneChar || c.filter == Filter::kOneFoldedChar;
      EXPECT_EQ(plan.filter.thirdRounds == plan.filter.pairRounds, oneByte) << c.what;
    }
    if (c.path == ScanPath::kPairFilter || c.path == ScanPath::kSkipChains) {
      EXPECT_EQ(plan.filter.wholeRounds != nullptr, c.pattern.size() <= kWholePatternBytes) << c.what;
    }
    if (c.path == ScanPath::kSkipChains) {
      EXPECT_EQ(plan.chains, c.chains) << c.what;
    }
  }
}

TEST_P(PlanChoiceTest, ExactAndCaseBlindPlansHandOnToTheirOwnTwoWay) {
  const std::string find = "abcd";
  uint8_t caseBits[4], wanted[4];
  const SearchPlan exactBytes = PlanByteSearch(Bytes(find), 4, 1000);
  const SearchPlan exactChars = PlanCharSearch(SearchMode::kExact, Bytes(find), 4, nullptr, nullptr, 1000);
  const SearchPlan folded = PlanCharSearch(SearchMode::kFolded, Bytes(find), 4, nullptr, nullptr, 1000);
  const SearchPlan verified = PlanCharSearch(SearchMode::kFoldedVerified, Bytes(find), 4, caseBits, wanted, 1000);
  EXPECT_EQ(exactBytes.handOn, exactChars.handOn);
  EXPECT_NE(folded.handOn, exactChars.handOn);
  EXPECT_EQ(verified.handOn, folded.handOn);
}

// The pair the plan starts the filter with: the rarest byte, then the rarest
// other wanted value, then the rarest of the rest.
TEST_P(PlanChoiceTest, ThePairIsThePatternsRarestBytes) {
  const struct {
    std::string pattern;
    SearchMode mode;
    uint32_t first, second, third;
  } kCases[] = {
      {"e q z", SearchMode::kExact, 4, 2, 0},  // z, q, then e (rarer than a space)
      {"zz", SearchMode::kExact, 0, 1, 1},       // one value twice: the last offset, and no third of its own
      {"Qq", SearchMode::kFolded, 0, 1, 1},      // case-blind, Q and q are one wanted value
      {"q", SearchMode::kExact, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    const SearchPlan plan =
        PlanCharSearch(c.mode, Bytes(c.pattern), uint32_t(c.pattern.size()), nullptr, nullptr, 1000);
    EXPECT_EQ(plan.pair.first, c.first) << c.pattern;
    EXPECT_EQ(plan.pair.second, c.second) << c.pattern;
    EXPECT_EQ(plan.pair.third, c.third) << c.pattern;
  }
}

// The texts that make each rule of a scan fire, and a text that fires none:
// the rule must fire, the answer stay the leftmost, and the plan stay as it
// was planned.
struct RuleCase {
  const char* what;
  bool characters;
  SearchMode mode;
  std::string find;
  std::string text;  // the one occurrence is at the end
  uint32_t SearchEvents::*event;
  uint32_t twoByteChars = 0;  // before the occurrence
};

std::string Repeated(const std::string& unit, size_t size) {
  std::string text;
  while (text.size() < size) text += unit;
  return text;
}

// Back-to-back copies of pattern, each with one byte changed at an offset
// drawn from a window of three that moves every 4 KiB.
std::string NearCopies(const std::string& pattern, size_t size) {
  std::string text;
  for (uint32_t k = 0; text.size() < size; ++k) {
    std::string copy = pattern;
    const uint32_t window = uint32_t(text.size() / 4096) % uint32_t(pattern.size() - 2);
    copy[window + k % 3] ^= 0x01;
    text += copy;
  }
  return text;
}

// "Qe" and "Qx" in a fixed random order, x one time in four and at least
// every eighth: each "Qe" starts a candidate of ("Qe" × 12) that fails a few
// bytes on, at an offset that no third names for long.
std::string QuickFailures(size_t size) {
  std::string text;
  for (uint32_t seed = 7, run = 0; text.size() < size;) {
    seed = seed * 1103515245u + 12345u;
    const bool x = (seed >> 16) % 4 == 0 || run >= 7;
    text += x ? "Qx" : "Qe";
    run = x ? 0 : run + 1;
  }
  return text + "Qx";
}

std::vector<RuleCase> RuleCases() {
  std::string spaced;  // words of 1 to 8 letters, never two spaces side by side
  for (uint32_t i = 0; spaced.size() < 100000; ++i) spaced += std::string(1 + (i * 7) % 8, 'w') + " ";
  const std::string filler(100, 'w');
  return {
      {"false starts move the third", true, SearchMode::kFolded, " copy ", Repeated("COPYRIGHT ", 200000) + " copy ",
       &SearchEvents::thirdMoves},
      {"a pair held beside two thirds moves the third again and again", true, SearchMode::kFolded, "tic ",
       Repeated("critical" + filler + "public " + filler, 1000000) + "tic ", &SearchEvents::thirdMoves},
      // 31 bytes: from 32 on, a byte search of so few values takes the chains.
      {"a common pair takes the third into the rounds", false, SearchMode::kExact, std::string(31, ' '),
       spaced + "w" + std::string(31, ' '), &SearchEvents::thirdIntoRounds},
      {"the same, character search", true, SearchMode::kExact, std::string(31, ' '),
       spaced + "w" + std::string(31, ' '), &SearchEvents::thirdIntoRounds},
      // Every start a candidate that fails late, and no third to tell them apart.
      {"candidates that fail late hand on to Two-Way", false, SearchMode::kExact, std::string(20, 'a'),
       Repeated(std::string(19, 'a') + "c", 1000000) + std::string(20, 'a'), &SearchEvents::handOns},
      {"the same, character search", true, SearchMode::kExact, std::string(20, 'a'),
       Repeated(std::string(19, 'a') + "c", 1000000) + std::string(20, 'a'), &SearchEvents::handOns},
      {"the same, case-blind", true, SearchMode::kFolded, std::string(20, 'a'),
       Repeated(std::string(19, 'A') + "c", 1000000) + std::string(20, 'A'), &SearchEvents::handOns},
      // Their verifications compare little: the charge of a candidate runs
      // the budget out.
      {"candidates that fail at once, every few bytes, hand on too", false, SearchMode::kExact, Repeated("Qe", 24),
       QuickFailures(1000000) + Repeated("Qe", 24), &SearchEvents::handOns},
      {"chains in text of the pattern's last byte give up", false, SearchMode::kExact,
       std::string(298, 'q') + "XL", std::string(1000000, 'L') + std::string(298, 'q') + "XL",
       &SearchEvents::chainsGaveUp},
      {"near copies of the pattern take the whole pattern into the rounds", false, SearchMode::kExact, "searched",
       NearCopies("searched", 1000000) + "searched", &SearchEvents::wholeIntoRounds},
      // And the whole pattern's rounds still take no match inside a character.
      {"the same, character search", true, SearchMode::kExact, "searched",
       NearCopies("searched", 1000000) + "\x83searched" + "searched", &SearchEvents::wholeIntoRounds, 1},
      {"the same, case-blind", true, SearchMode::kFolded, "Searched", NearCopies("sEARCHED", 1000000) + "sEARCHED",
       &SearchEvents::wholeIntoRounds},
      {"the same, 16 bytes", false, SearchMode::kExact, "searched through",
       NearCopies("searched through", 1000000) + "searched through", &SearchEvents::wholeIntoRounds},
      {"a case-blind pair and third of three letters take the body of one case bit", true, SearchMode::kFolded,
       "distribu", Repeated("the brown fox jumps over the lazy dog. ", 1000000) + "distribu",
       &SearchEvents::oneCaseBitScans},
      {"no rule fires in text the pair is rare in", false, SearchMode::kExact, "tic ",
       Repeated("the brown fox jumps over the lazy dog. ", 1000000) + "tic ", nullptr},
  };
}

TEST_P(PlanChoiceTest, EachRuleOfAScanFiresOnTheTextMadeForIt) {
  for (const RuleCase& c : RuleCases()) {
    standin::GuardedString text(c.text);
    const uint32_t n = uint32_t(c.text.size()), m = uint32_t(c.find.size());
    const SearchPlan plan = Plan(c.characters, c.mode, Bytes(c.find), m, nullptr, nullptr, n);
    const RarePair planned = plan.pair;
    SearchEvents events{};
    const SearchResult found = Search(plan, text.content(), n, &events);
    EXPECT_EQ(found.at, n - m) << c.what;
    if (c.characters) {
      EXPECT_EQ(found.chars, n - m - c.twoByteChars) << c.what;
    }
    if (c.event) {
      EXPECT_GT(events.*c.event, 0u) << c.what;
    } else {
      EXPECT_EQ(events.thirdMoves + events.thirdIntoRounds + events.wholeIntoRounds + events.handOns, 0u) << c.what;
    }
    EXPECT_EQ(plan.pair.second, planned.second) << c.what;  // the plan is only read
    EXPECT_EQ(plan.pair.third, planned.third) << c.what;
  }
}

// A case-blind scan of three letters takes the body that holds their one
// case bit in one register, and leaves it where the vote moves the third to
// a byte of the other bit: that body would compare the line end of "zqx\n"
// with the letters' bit and never find it. The match lies at many points
// after the move, before the rounds take the third in and the scan starts
// again.
TEST_P(PlanChoiceTest, AThirdOfTheOtherCaseBitLeavesTheBodyOfOne) {
  const std::string find = "zqx\n", unit = "zqxa" + std::string(100, 'w') + "zqxb" + std::string(100, 'w');
  uint32_t afterTheMove = 0;
  for (size_t size = 4096; size < 65536; size += 256) {
    std::string text = Repeated(unit, size);
    const uint32_t at = uint32_t(text.size());
    text += find + Repeated(unit, 20000);
    standin::GuardedString guarded(text);
    const uint32_t n = uint32_t(text.size());
    const SearchPlan plan = Plan(true, SearchMode::kFolded, Bytes(find), 4, nullptr, nullptr, n);
    SearchEvents events{};
    EXPECT_EQ(Search(plan, guarded.content(), n, &events).at, at) << "match at " << at;
    afterTheMove += events.oneCaseBitScans > 0 && events.thirdMoves > 0;
  }
  EXPECT_GT(afterTheMove, 0u);
}

// The rounds that compare the whole pattern find a match themselves, well
// before the last starts, which the blocks leave to a search one start at a
// time: exact and case-blind, with heads made both ways (16 bytes and fewer).
TEST_P(PlanChoiceTest, RoundsThatCompareTheWholePatternFindItsMatch) {
  struct Case {
    const char* find;
    const char* inText;  // the copies' and the match's form
    SearchMode mode;
  };
  for (const Case& c : {Case{"searched", "searched", SearchMode::kExact},
                        Case{"Searched", "sEARCHED", SearchMode::kFolded},
                        Case{"searched through", "searched through", SearchMode::kExact},
                        Case{"Searched Through", "sEARCHED tHROUGH", SearchMode::kFolded}}) {
    const std::string before = NearCopies(c.inText, 1000000);
    const std::string text = before + c.inText + NearCopies(c.inText, 4096);
    standin::GuardedString guarded(text);
    const std::string find = c.find;  // the plan reads the pattern where it lies
    const uint32_t n = uint32_t(text.size()), m = uint32_t(find.size());
    for (bool characters : {false, true}) {
      if (c.mode != SearchMode::kExact && !characters) continue;  // a byte search is exact
      const SearchPlan plan = Plan(characters, c.mode, Bytes(find), m, nullptr, nullptr, n);
      SearchEvents events{};
      EXPECT_EQ(Search(plan, guarded.content(), n, &events).at, before.size()) << c.find << " " << characters;
      EXPECT_EQ(events.wholeIntoRounds, 1u) << c.find << " " << characters;
    }
  }
}

// A hostile stretch shorter than a hand-on's window costs one window: the
// window is long enough for the stretch, and Two-Way hands back after it.
TEST_P(PlanChoiceTest, AHostileStretchCostsOneHandOn) {
  const std::string find(20, 'a');
  std::string text = Repeated(std::string(19, 'a') + "c", 2000);
  while (text.size() < (1u << 20)) text += "the brown fox jumps over the lazy dog. ";
  text += find;
  ASSERT_GT(HandOnWindow(20), 2000u);
  standin::GuardedString guarded(text);
  const uint32_t n = uint32_t(text.size());
  for (bool characters : {false, true}) {
    const SearchPlan plan = Plan(characters, SearchMode::kExact, Bytes(find), 20, nullptr, nullptr, n);
    SearchEvents events{};
    EXPECT_EQ(Search(plan, guarded.content(), n, &events).at, n - 20);
    EXPECT_EQ(events.handOns, 1u) << (characters ? "characters" : "bytes");
  }
}

// Two searches of one plan are the same search: nothing a scan learned
// carries over.
TEST_P(PlanChoiceTest, APlanSearchedTwiceGivesTheSameEvents) {
  const RuleCase c = RuleCases()[1];
  standin::GuardedString text(c.text);
  const uint32_t n = uint32_t(c.text.size());
  const SearchPlan plan = Plan(c.characters, c.mode, Bytes(c.find), 4, nullptr, nullptr, n);
  SearchEvents first{}, second{};
  const SearchResult a = Search(plan, text.content(), n, &first), b = Search(plan, text.content(), n, &second);
  EXPECT_EQ(a.at, b.at);
  EXPECT_EQ(first.thirdMoves, second.thirdMoves);
  EXPECT_GT(first.thirdMoves, 0u);
}

// Bit i of a mask from bytes[0, 32) by a scalar rule.
template <typename Rule>
uint32_t ScalarMask(const uint8_t* bytes, Rule rule) {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < 32; ++i) mask |= uint32_t(rule(bytes[i]) ? 1 : 0) << i;
  return mask;
}

// The second bytes of a text walked from its start, a character at a time.
std::vector<bool> SecondBytesByStepping(const std::vector<uint8_t>& text) {
  std::vector<bool> second(text.size());
  const uint8_t* end = text.data() + text.size();
  for (const uint8_t* p = text.data(); p < end;) {
    const uint8_t* next = StepChar(p, end);
    if (next - p == 2) second[p + 1 - text.data()] = true;
    p = next;
  }
  return second;
}

// Every byte value in every position of a block for the lead and trail
// classes; every pair of values, side by side at each position and across
// the edge of two blocks, for the second bytes, whose answer depends on the
// byte before.
template <typename Body>
void CheckByteClasses(const char* width) {
  for (int b = 0; b < 256; ++b) {
    uint8_t block[32];
    for (uint32_t i = 0; i < 32; ++i) block[i] = uint8_t(b + i * 7);  // every value at every position
    EXPECT_EQ(Body::LeadMask(block), ScalarMask(block, IsLeadByte)) << width << " byte " << b;
    EXPECT_EQ(Body::TrailMask(block), ScalarMask(block, IsTrailByte)) << width << " byte " << b;
  }
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      // Two blocks: a, b at offset (a + b) % 31, and a at 31 with b at 32.
      std::vector<uint8_t> text(64, 'x');
      const uint32_t at = uint32_t(a + b) % 31;
      text[at] = uint8_t(a), text[at + 1] = uint8_t(b);
      text[31] = uint8_t(a), text[32] = uint8_t(b);
      const std::vector<bool> expected = SecondBytesByStepping(text);
      uint32_t carry = 0;
      for (uint32_t k = 0; k < 2; ++k) {
        std::vector<uint8_t> part(text.begin() + 32 * k, text.begin() + 32 * k + 32);
        const uint32_t got = Body::SecondByteMask(part.data(), carry);
        uint32_t want = 0;
        for (uint32_t i = 0; i < 32; ++i) want |= uint32_t(expected[32 * k + i]) << i;
        ASSERT_EQ(got, want) << width << " bytes " << a << " " << b << " block " << k;
      }
    }
  }
}

// Each width's masks of 32 bytes.
struct Sse2Body {
  static uint32_t LeadMask(const uint8_t* p) { return sse2_body::LeadMask(Sse2Ops::Load(p)); }
  static uint32_t TrailMask(const uint8_t* p) { return sse2_body::TrailMask(Sse2Ops::Load(p)); }
  static uint32_t SecondByteMask(const uint8_t* p, uint32_t& carry) {
    return sse2_body::SecondByteMask(Sse2Ops::Load(p), carry);
  }
};

TEST(ByteClasses, Sse2MasksAgreeWithTheScalarClasses) { CheckByteClasses<Sse2Body>("SSE2"); }

struct Avx2Body {
  static uint32_t LeadMask(const uint8_t* p) { return avx2_body::LeadMaskAt(p); }
  static uint32_t TrailMask(const uint8_t* p) { return avx2_body::TrailMaskAt(p); }
  static uint32_t SecondByteMask(const uint8_t* p, uint32_t& carry) { return avx2_body::SecondByteMaskAt(p, carry); }
};

TEST(ByteClasses, Avx2MasksAgreeWithTheScalarClasses) {
  if (ProcessorSimdLevel() != SimdLevel::kAvx2) GTEST_SKIP() << "this processor has no AVX2";
  CheckByteClasses<Avx2Body>("AVX2");
}

// The sixteen-byte case bits, and a candidate's compare under each mode,
// against LetterCaseBit for every byte value.
TEST(ByteClasses, SixteenByteCaseBitsAgreeWithTheScalarClass) {
  for (int b = 0; b < 256; b += 16) {
    alignas(16) uint8_t bytes[16], bits[16];
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(b + i);
    v16::StoreAligned(bits, v16::LetterCaseBits(v16::Load(bytes)));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bits[i], LetterCaseBit(bytes[i])) << "byte " << b + i;
  }
}

}  // namespace
