// The vector paths of the search engine (one-byte search, rare-pair filter,
// Two-Way after the work budget, the character search's look back and
// chunked count) against the plain definitions: the single skip-table chain,
// a byte-by-byte search, and the one-step character walks. Every text ends
// right before a guard page, and every test runs at both vector levels.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "standin/standin_host.h"
#include "textsearch/byte_ops.h"
#include "textsearch/char_count.h"
#include "textsearch/char_search.h"
#include "textsearch/search_methods.h"
#include "textsearch/side_by_side_chains.h"
#include "textsearch/simd_level.h"
#include "textsearch/sjis.h"
#include "textsearch/skip_table.h"
#include "textsearch/two_way.h"

namespace {

class SimdScanTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ForceBaselineSimd(GetParam());
    REALPluginMain(standin::HostResolver());
  }
  void TearDown() override { ForceBaselineSimd(false); }
};
INSTANTIATE_TEST_SUITE_P(Levels, SimdScanTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Sse2" : "Best"; });

template <typename Bytes>
uint32_t NaiveFind(const uint8_t* t, uint32_t n, const uint8_t* p, uint32_t m) {
  for (uint32_t at = 0; at + m <= n; ++at) {
    uint32_t k = 0;
    while (k < m && Bytes::Compared(t[at + k]) == Bytes::Compared(p[k])) ++k;
    if (k == m) return at;
  }
  return n;
}

template <typename Bytes>
void FillTable(const uint8_t* p, uint32_t m) {
  for (int32_t& entry : g_skipTable) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, p[i], int32_t(m - 1 - i));
}

// What the scanner gives after the builder, as an offset.
template <typename Bytes>
uint32_t Scanned(const standin::GuardedString& text, uint32_t offset, const standin::GuardedString& pattern) {
  const uint8_t* t = HostStringData(text) + offset;
  const uint32_t n = HostStringLength(text) - offset, m = HostStringLength(pattern);
  if (Bytes::kFolded) {
    BuildFoldedSkipTable(pattern);
    return uint32_t(ScanFolded(t, HostStringData(pattern), n, m) - t);
  }
  BuildExactSkipTable(pattern);
  return uint32_t(ScanExact(t, HostStringData(pattern), n, m) - t);
}

TEST_P(SimdScanTest, FindByteAtEveryLengthAlignmentAndPosition) {
  for (uint32_t n = 0; n <= 200; ++n) {
    for (uint32_t offset = 0; offset < 32; offset += n > 100 ? 7 : 1) {
      standin::GuardedString text(std::string(offset + n, 'x'));
      uint8_t* t = text.content() + offset;
      ASSERT_EQ(FindByte(t, n, 'y'), n) << "n " << n << " offset " << offset;
      for (uint32_t at = 0; at < n; ++at) {
        t[at] = 'y';
        ASSERT_EQ(FindByte(t, n, 'y'), at) << "n " << n << " offset " << offset;
        t[at] = 'x';
      }
    }
  }
}

template <typename Bytes>
void CheckScannersAgainstPlainScans(uint32_t seed) {
  std::mt19937 random(seed);
  static const uint32_t kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 48, 64, 65, 100, 300};
  for (int round = 0; round < 6000; ++round) {
    const uint32_t m = kLengths[random() % std::size(kLengths)];
    // Small alphabets make candidates and false starts common.
    static const char kAlphabet[] = "aAbB@`\x82\xE1\n ";
    const uint32_t letters = 2 + random() % (sizeof kAlphabet - 3);
    auto randomBytes = [&](uint32_t length) {
      std::string s;
      for (uint32_t i = 0; i < length; ++i) s.push_back(kAlphabet[random() % letters]);
      return s;
    };
    const std::string pattern = randomBytes(m);
    const uint32_t n = random() % 8 ? random() % 400 : 1000 + random() % 70000;
    std::string text = random() % 3 ? randomBytes(n) : std::string(n, kAlphabet[random() % letters]);
    for (uint32_t planted = random() % 3; planted-- > 0 && n >= m;) {
      // At the very end, at a 16- or 32-byte edge, or anywhere.
      const uint32_t kind = random() % 3;
      uint32_t at = kind == 0 ? n - m : kind == 1 ? (uint32_t(random() % (n / 16 + 1)) * 16 + random() % 3) : random() % n;
      if (at + m <= n) text.replace(at, m, pattern);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint32_t offset = text.empty() ? 0 : random() % std::min<uint32_t>(n, 33);
    const uint8_t* t = HostStringData(guardedText) + offset;
    const uint8_t* p = HostStringData(guardedPattern);
    FillTable<Bytes>(p, m);
    const uint32_t expected = ScanOneChain<Bytes>(t, p, n - offset, m, m - 1);
    ASSERT_EQ(expected, NaiveFind<Bytes>(t, n - offset, p, m));
    ASSERT_EQ(Scanned<Bytes>(guardedText, offset, guardedPattern), expected)
        << "seed " << seed << ", round " << round << ", m " << m << ", n " << n << ", offset " << offset << " "
        << testing::PrintToString(pattern);
  }
}

TEST_P(SimdScanTest, ExactScanAgreesWithTheSingleChain) { CheckScannersAgainstPlainScans<ExactBytes>(11); }
TEST_P(SimdScanTest, FoldedScanAgreesWithTheSingleChain) { CheckScannersAgainstPlainScans<FoldedBytes>(12); }

template <typename Bytes>
void CheckTwoWayVisitsEveryOccurrence(uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 20000; ++round) {
    // Periodic patterns, with a changed byte now and then.
    std::string unit;
    for (uint32_t i = 1 + random() % 4; i-- > 0;) unit.push_back("aAbc"[random() % 4]);
    std::string pattern;
    for (uint32_t i = 1 + random() % 12; i-- > 0;) pattern += unit;
    if (random() % 3 == 0) pattern[random() % pattern.size()] = "aAbc"[random() % 4];
    std::string text;
    for (uint32_t i = random() % 120; i-- > 0;) text += random() % 3 ? unit : std::string(1, "aAbc"[random() % 4]);
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint8_t* t = HostStringData(guardedText);
    const uint8_t* p = HostStringData(guardedPattern);
    const uint32_t n = uint32_t(text.size()), m = uint32_t(pattern.size());
    std::vector<uint32_t> visited, expected;
    TwoWayFind<Bytes>(t, n, p, m, [&](uint32_t at) {
      visited.push_back(at);
      return false;
    });
    for (uint32_t at = 0; at + m <= n; ++at)
      if (NaiveFind<Bytes>(t + at, m, p, m) == 0) expected.push_back(at);
    ASSERT_EQ(visited, expected) << "seed " << seed << ", round " << round << " " << testing::PrintToString(text)
                                 << " " << testing::PrintToString(pattern);
  }
}

TEST(TwoWay, ExactVisitsEveryOccurrenceInOrder) { CheckTwoWayVisitsEveryOccurrence<ExactBytes>(21); }
TEST(TwoWay, FoldedVisitsEveryOccurrenceInOrder) { CheckTwoWayVisitsEveryOccurrence<FoldedBytes>(22); }

// Texts built against the pattern: the bad-character rule alone is
// quadratic on them; the scanners must still give the leftmost occurrence.
TEST_P(SimdScanTest, AdversarialFamiliesFindTheOccurrenceAtTheEnd) {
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
        EXPECT_EQ(Scanned<ExactBytes>(guardedText, 0, guardedPattern), expected) << testing::PrintToString(pattern.substr(0, 8)) << " m " << m << " n " << n;
        EXPECT_EQ(Scanned<FoldedBytes>(guardedText, 0, guardedPattern), expected) << testing::PrintToString(pattern.substr(0, 8)) << " m " << m << " n " << n;
      }
    }
  }
}

// The block-wise count against the one-step walk. Texts are built from runs
// of lead bytes of every length around the 32-byte blocks (a run decides the
// pairing of everything after it, up to a whole block of leads and beyond),
// leads before bytes that are no trail bytes, and ASCII stretches; the count
// starts at several boundaries and stops at every byte of the last blocks.
TEST_P(SimdScanTest, CharacterCountAgreesWithTheOneStepWalkAtEveryBlockEdge) {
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
      } else if (kind == 1) {
        bytes += std::string(random() % 40, 'x');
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
    // Every target in the last 70 bytes, and a few before.
    for (uint32_t back = 0; back <= left; back += back < 70 ? 1 : 1 + random() % 97) {
      const uint8_t* target = end - back;
      uint32_t count = 3;
      const uint8_t* stop = AdvanceCountingChars(walker, target, end, &count);
      ASSERT_EQ(stop, AdvanceToBoundary(walker, target, end)) << "round " << round << " to " << (target - start);
      ASSERT_EQ(count, 3 + CountChars(walker, stop, end)) << "round " << round << " from " << (walker - start)
                                                          << " to " << (target - start);
    }
    const uint32_t nth = 1 + uint32_t(random() % (n + 2));
    ASSERT_EQ(FindNthCharBlockwise(start, end, nth), FindNthChar(start, end, nth)) << "round " << round;
  }
}

// The character search as the plain definitions run it: a single chain over
// the skip table, the walker stepping one character at a time, the count
// walked from the start of the text.
int32_t PlainCharSearch(int32_t start, const std::string& source, const std::string& find) {
  const uint8_t* text = reinterpret_cast<const uint8_t*>(source.data());
  const uint8_t* end = text + source.size();
  const uint8_t* pattern = reinterpret_cast<const uint8_t*>(find.data());
  const uint32_t m = uint32_t(find.size());
  const uint8_t* searchStart = FindNthChar(text, end, uint32_t(start));
  if (!searchStart) return 0;
  const SearchMode mode = ChooseSearchMode(g_matchMode, pattern, m);
  const bool folded = mode != SearchMode::ExactAligned && mode != SearchMode::ExactUnaligned;
  if (folded) FillTable<FoldedBytes>(pattern, m); else FillTable<ExactBytes>(pattern, m);
  auto scan = [&](const uint8_t* from) {
    const uint32_t n = uint32_t(end - from);
    return from + (folded ? ScanOneChain<FoldedBytes>(from, pattern, n, m, m - 1)
                          : ScanOneChain<ExactBytes>(from, pattern, n, m, m - 1));
  };
  std::string foldedFind = find;
  FoldUpperSjis(reinterpret_cast<uint8_t*>(&foldedFind[0]), m);
  const uint8_t* walker = searchStart;
  const uint8_t* scanStart = searchStart;
  for (;;) {
    const uint8_t* hit = scan(scanStart);
    if (hit == end) return 0;
    if (mode == SearchMode::ExactUnaligned) return int32_t(CountChars(text, hit, end)) + 1;
    walker = AdvanceToBoundary(walker, hit, end);
    if (walker != hit) {
      scanStart = walker;
      continue;
    }
    if (mode != SearchMode::FoldedVerified) return int32_t(CountChars(text, hit, end)) + 1;
    std::string candidate(reinterpret_cast<const char*>(hit), m);
    FoldUpperSjis(reinterpret_cast<uint8_t*>(&candidate[0]), m);
    if (candidate == foldedFind) return int32_t(CountChars(text, hit, end)) + 1;
    walker = scanStart = StepChar(hit, end);
  }
}

// expected: the plain search's answer when negative.
void CheckCharSearch(int32_t start, const std::string& source, const std::string& find, const std::string& what,
                     int32_t expected = -1) {
  standin::GuardedString guardedSource(source), guardedFind(find);
  const int16_t mode = g_matchMode;
  const int32_t got = xsr_StartInStr(start, guardedSource, guardedFind);
  g_matchMode = mode;
  ASSERT_EQ(got, expected >= 0 ? expected : PlainCharSearch(start, source, find)) << what << " start " << start << " find "
                                                       << testing::PrintToString(find) << " n " << source.size();
}

TEST_P(SimdScanTest, CharacterSearchAgreesWithTheOneStepWalks) {
  const uint32_t seed = 31;
  std::mt19937 random(seed);
  static const uint8_t kBytes[] = {0x81, 0x82, 0x83, 0xE0, 0xFC, 0x40, 0x41, 0x61, 0x7E, 0x80, 0xA0, 0x20, 'a', 'x'};
  for (int round = 0; round < 4000; ++round) {
    g_matchMode = int16_t(random() % 3);
    const uint32_t n = random() % 10 ? random() % 300 : 256 * 1024 - 50 + random() % 100 + (random() % 2) * 300000;
    const bool leadRuns = random() % 2;
    std::string source;
    for (uint32_t i = 0; i < n; ++i) source.push_back(char(kBytes[random() % (leadRuns && random() % 3 ? 3 : sizeof kBytes)]));
    std::string find;
    if (n > 4 && random() % 2) {
      find = source.substr(random() % (n - 2), 1 + random() % 4);
    } else {
      for (uint32_t i = 1 + random() % 4; i-- > 0;) find.push_back(char(kBytes[random() % sizeof kBytes]));
    }
    if (n > find.size() && random() % 2) source.replace(n - find.size() - random() % 2, find.size(), find);
    const int32_t start = 1 + int32_t(random() % (n < 8 ? 8 : 40));
    CheckCharSearch(start, source, find, "seed " + std::to_string(seed) + " round " + std::to_string(round));
  }
}

// Every hit falls inside a character until the one at the end: the rejected
// hits must not make the search quadratic, nor change its answer.
TEST_P(SimdScanTest, CharacterSearchWhereEveryHitFallsMidCharacter) {
  for (uint32_t m : {1u, 3u, 17u, 255u, 4095u}) {
    std::string find;
    for (uint32_t i = 0; i < m; ++i) find.push_back(char(i % 2 ? 0x82 : 0x40));
    for (uint32_t pairs : {10u, 1u << 20}) {
      std::string source;
      for (uint32_t i = 0; i < pairs; ++i) source += "\x82\x40";
      source += "x" + find;
      // Only the copy after the one-byte x begins a character; the plain
      // search checks that on the short texts.
      const int32_t expected = pairs > 10 ? int32_t(pairs) + 2 : -1;
      g_matchMode = 0;
      CheckCharSearch(1, source, find, "pairs " + std::to_string(pairs), expected);
      g_matchMode = 2;
      CheckCharSearch(1, source, find, "exact, pairs " + std::to_string(pairs), expected);
    }
  }
}



// Short ranges: every length, alignment and place of the occurrence, near
// misses at both ends, the range ending at a guard page.
TEST(ShortRange, AgreesWithThePlainSearch) {
  std::mt19937 random(41);
  for (int round = 0; round < 20000; ++round) {
    const uint32_t n = random() % 140, m = 2 + random() % 40;
    const uint32_t letters = 2 + random() % 3;
    auto randomBytes = [&](uint32_t length) {
      std::string s;
      for (uint32_t i = 0; i < length; ++i) s.push_back("ab\x82"[random() % letters]);
      return s;
    };
    const std::string pattern = randomBytes(m);
    std::string text = randomBytes(n);
    if (n >= m && random() % 2) text.replace(random() % (n - m + 1), m, pattern);
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint8_t* t = HostStringData(guardedText);
    const uint8_t* p = HostStringData(guardedPattern);
    ASSERT_EQ(FindInShortRange(t, n, p, m), NaiveFind<ExactBytes>(t, n, p, m))
        << "round " << round << " " << testing::PrintToString(text) << " " << testing::PrintToString(pattern);
  }
}

// The chains' sixteen-byte backward comparison against the byte-by-byte one:
// the same answer, the same next position and the same count of work, at
// every position of texts full of long partial matches.
template <typename Bytes>
void CheckWideComparison(uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 400; ++round) {
    const uint32_t m = 2 + random() % 70;
    std::string pattern;
    for (uint32_t i = 0; i < m; ++i) pattern.push_back("aAbB"[random() % 4 < 3 ? 0 : random() % 4]);
    std::string text;
    while (text.size() < 600) {
      std::string copy = pattern;
      if (random() % 4) copy[random() % m] = "aAbB"[random() % 4];
      text += random() % 3 ? copy : copy.substr(random() % m);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint8_t* t = HostStringData(guardedText);
    const uint8_t* p = HostStringData(guardedPattern);
    FillTable<Bytes>(p, m);
    for (uint32_t q = m - 1; q < text.size(); ++q) {
      uint32_t plainQ = q, wideQ = q, plainWork = 0, wideWork = 0;
      const bool plain = MatchOrShift<Bytes>(t, p, m, plainQ, &plainWork);
      const bool wide = side_by_side::MatchOrShiftWide<Bytes>(t, p, m, wideQ, &wideWork);
      ASSERT_EQ(wide, plain) << "round " << round << " q " << q;
      ASSERT_EQ(wideQ, plainQ) << "round " << round << " q " << q;
      ASSERT_EQ(wideWork, plainWork) << "round " << round << " q " << q;
    }
  }
}

TEST(WideComparison, ExactAgreesWithByteByByte) { CheckWideComparison<ExactBytes>(51); }
TEST(WideComparison, FoldedAgreesWithByteByByte) { CheckWideComparison<FoldedBytes>(52); }

// The side-by-side chains on texts where their steps are long (bytes the
// pattern lacks, with planted occurrences and near misses) must finish
// without handing on; on text of the pattern's common byte they must hand
// on, to a point before which nothing occurs. Either way: the single chain's
// answer.
template <typename Bytes>
void CheckChainsHandOnOnlyWhereSlow(uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 60; ++round) {
    const uint32_t m = 257 + random() % 800;
    std::string pattern;
    for (uint32_t i = 0; i < m; ++i) pattern.push_back("abcA"[random() % 4]);
    const bool slow = round % 2;
    const uint32_t n = 8 * side_by_side::PartLength(m) * (1 + random() % 2) + random() % 100000;
    std::string text(n, 'a');
    if (!slow) {
      for (char& c : text) c = "xyzXYZ"[random() % 6];
      for (uint32_t planted = random() % 6; planted-- > 0;) {
        std::string copy = pattern;
        if (random() % 2) copy[random() % m] = 'x';  // a near miss
        const uint32_t at = random() % (n - m);
        text.replace(at, m, copy);
      }
    } else {
      text.replace(n - m, m, pattern);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    const uint8_t* t = HostStringData(guardedText);
    const uint8_t* p = HostStringData(guardedPattern);
    FillTable<Bytes>(p, m);
    const uint32_t expected = ScanOneChain<Bytes>(t, p, n, m, m - 1);
    bool handedOn = false;
    const uint32_t got = ScanWithSkipTable<Bytes>(t, p, n, m, [&](uint32_t from) {
      handedOn = true;
      EXPECT_LE(from, expected);
      return from + NaiveFind<Bytes>(t + from, n - from, p, m);
    });
    ASSERT_EQ(got, expected) << "round " << round << " m " << m << " n " << n;
    ASSERT_EQ(handedOn, slow) << "round " << round << " m " << m << " n " << n;
  }
}

TEST(ChainsHandOn, ExactOnlyWhereSlow) { CheckChainsHandOnOnlyWhereSlow<ExactBytes>(61); }
TEST(ChainsHandOn, FoldedOnlyWhereSlow) { CheckChainsHandOnOnlyWhereSlow<FoldedBytes>(62); }



// A single chain of one-byte steps gives up every kProgressSteps steps; the
// ranges end at and around each such point.
TEST(ChainsHandOn, WhereTheRangeEndsAtAProgressCheck) {
  for (uint32_t m : {64u, 300u}) {
    const std::string pattern = std::string(m - 1, 'a') + "b";
    FillTable<ExactBytes>(reinterpret_cast<const uint8_t*>(pattern.data()), m);
    for (uint32_t n = m; n < m + 2 * side_by_side::kProgressSteps + 8; ++n) {
      for (bool present : {false, true}) {
        std::string text(n, 'a');
        if (present) text.replace(n - m, m, pattern);
        standin::GuardedString guardedText(text), guardedPattern(pattern);
        const uint8_t* t = HostStringData(guardedText);
        const uint8_t* p = HostStringData(guardedPattern);
        ASSERT_EQ(ScanWithSkipTable<ExactBytes>(t, p, n, m), present ? n - m : n) << "m " << m << " n " << n;
      }
    }
  }
}

}  // namespace
