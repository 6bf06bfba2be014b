// The skip-table scan: the table, the sixteen-byte backward compare, the
// eight chains side by side against the single chain of the plain
// definitions, and giving up where the text turns against the pattern.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "standin/standin_host.h"
#include "testing/scan_model.h"
#include "textsearch/skip_chains.h"
#include "textsearch/skip_table.h"

namespace {

using skip_chains::kChains;
using skip_chains::kGaveUp;
using skip_chains::PartLength;

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The table the scans below read, as a plan holds one.
SkipTable table;
PatternPairs pairs;
void Build(const std::string& pattern) {
  BuildExactSkipTable(table, Bytes(pattern), uint32_t(pattern.size()));
  BuildPatternPairs(pairs, Bytes(pattern), uint32_t(pattern.size()));
}
// The chains a plan runs for a pattern of m bytes.
uint32_t ChainsFor(uint32_t m) { return m <= skip_chains::kLongestPattern ? kChains : 1; }

TEST(SkipTable, EntryIsDistanceFromLastOccurrenceToPatternEnd) {
  Build("abcab");
  int32_t expected[256];
  scan_model::FillSkipTable(expected, Bytes("abcab"), 5);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(table.shift[b], expected[b]) << "byte " << b;
  EXPECT_EQ(table.shift['a'], 1);
  EXPECT_EQ(table.shift['b'], 0);
  // A new build leaves nothing of the last one.
  Build("\xff");
  for (int b = 0; b < 256; ++b) EXPECT_EQ(table.shift[b], b == 0xff ? 0 : 1) << "byte " << b;
}

// The scan's answer over the whole of text, giving up allowed: where it
// gives up, the rest is searched by the plain definition from the point it
// gave.
uint32_t ScanToTheEnd(const std::string& text, const std::string& pattern, uint32_t offset, bool* gaveUp = nullptr) {
  standin::GuardedString guardedText(text), guardedPattern(pattern);
  const uint8_t* t = HostStringData(guardedText) + offset;
  const uint8_t* p = HostStringData(guardedPattern);
  const uint32_t n = uint32_t(text.size()) - offset, m = uint32_t(pattern.size());
  Build(pattern);
  uint32_t resume = 0;
  const uint32_t hit = ScanWithSkipTable(table, pairs, ChainsFor(m), t, p, n, m, &resume);
  if (gaveUp) *gaveUp = hit == kGaveUp;
  if (hit != kGaveUp) return hit;
  EXPECT_LE(resume, scan_model::Find(t, n, p, m));
  return resume + scan_model::Find(t + resume, n - resume, p, m);
}

TEST(SkipChains, AgreeWithThePlainSearchOverShortRandomTexts) {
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
    ASSERT_EQ(ScanToTheEnd(text, pattern, 0), scan_model::Find(Bytes(text), uint32_t(text.size()), Bytes(pattern),
                                                               uint32_t(pattern.size())))
        << "text " << testing::PrintToString(text) << " pattern " << testing::PrintToString(pattern);
  }
}

// Occurrences near the parts' and blocks' edges, ranges that do not start
// where the text does, patterns of every kind of length up to past the
// longest the side-by-side blocks take.
TEST(SkipChains, AgreeWithTheSingleChainAcrossPartEdges) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    static const uint32_t kLengths[] = {1, 2, 3, 5, 8, 17, 64, 65, 300, skip_chains::kLongestPattern + 1};
    const uint32_t m = kLengths[random() % std::size(kLengths)];
    std::string pattern;
    for (uint32_t i = 0; i < m; ++i) pattern.push_back("abcdE"[random() % 5]);
    // Text without the pattern's rare byte, so that occurrences are the
    // planted ones; every fourth round lets it occur by chance as well.
    const bool natural = round % 4 == 0;
    const uint32_t partLength = PartLength(m);
    const uint32_t n = kChains * partLength * (1 + random() % 3) + m + random() % 5000;
    std::string text(n, 'a');
    for (char& c : text) c = (natural ? "abcdE" : "abcd")[random() % (natural ? 5 : 4)];
    for (uint32_t planted = random() % 4; planted-- > 0;) {
      uint32_t at = random() % 2 ? (1 + random() % (n / partLength)) * partLength - random() % (m + 3)
                                 : uint32_t(random() % n);
      if (at + m <= n) text.replace(at, m, pattern);
    }
    const uint32_t offset = random() % 7;
    int32_t table[256];
    scan_model::FillSkipTable(table, Bytes(pattern), m);
    ASSERT_EQ(ScanToTheEnd(text, pattern, offset),
              scan_model::OneChain(table, Bytes(text) + offset, n - offset, Bytes(pattern), m))
        << "round " << round << ", m " << m << ", n " << n;
  }
}

// Over text whose pairs the pattern lacks, the chain steps m - 1 at a time:
// at every range length up to several steps it reads nothing past the range
// (the text ends against a guard page) and finds an occurrence at the very
// end, or none.
TEST(SkipChains, StepsOverLackedPairsToTheRangesEndAndNoFurther) {
  for (uint32_t m : {2u, 3u, 17u, 64u, 300u}) {
    const std::string pattern(m, 'E');
    for (uint32_t n = m; n < 6 * m + 8; ++n) {
      const std::string text = std::string(n - m, 'a') + pattern;
      ASSERT_EQ(ScanToTheEnd(text, pattern, 0), n - m) << "m " << m << ", n " << n;
      ASSERT_EQ(ScanToTheEnd(std::string(n, 'a'), pattern, 0), n) << "m " << m << ", n " << n;
    }
  }
}

// The sixteen-byte backward compare against the byte-by-byte one: the same
// answer, the same next position and the same count of work, at every
// position of texts full of long partial matches.
TEST(SkipChains, WideCompareAgreesWithByteByByte) {
  std::mt19937 random(51);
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
    Build(pattern);
    for (uint32_t q = m - 1; q < text.size(); ++q) {
      uint32_t plainQ = q, wideQ = q, plainWork = 0, wideWork = 0;
      const bool plain = scan_model::MatchOrShift(table.shift, t, p, m, plainQ, &plainWork);
      const bool wide = skip_chains::MatchOrShift(table, t, p, m, wideQ, &wideWork);
      ASSERT_EQ(wide, plain) << "round " << round << " q " << q;
      ASSERT_EQ(wideQ, plainQ) << "round " << round << " q " << q;
      ASSERT_EQ(wideWork, plainWork) << "round " << round << " q " << q;
    }
  }
}

// On texts where the steps are long (bytes the pattern lacks, with planted
// occurrences and near misses) the chains finish without giving up; on text
// of the pattern's common byte they give up, at a point before which
// nothing occurs.
TEST(SkipChains, GiveUpOnlyWhereSlow) {
  std::mt19937 random(61);
  for (int round = 0; round < 60; ++round) {
    const uint32_t m = 257 + random() % 800;
    std::string pattern;
    for (uint32_t i = 0; i < m; ++i) pattern.push_back("abcA"[random() % 4]);
    const bool slow = round % 2;
    const uint32_t n = 8 * PartLength(m) * (1 + random() % 2) + random() % 100000;
    std::string text(n, 'a');
    if (!slow) {
      for (char& c : text) c = "xyzXYZ"[random() % 6];
      for (uint32_t planted = random() % 6; planted-- > 0;) {
        std::string copy = pattern;
        if (random() % 2) copy[random() % m] = 'x';  // a near miss
        text.replace(random() % (n - m), m, copy);
      }
    } else {
      text.replace(n - m, m, pattern);
    }
    bool gaveUp = false;
    ASSERT_EQ(ScanToTheEnd(text, pattern, 0, &gaveUp),
              scan_model::Find(Bytes(text), n, Bytes(pattern), m))
        << "round " << round << " m " << m << " n " << n;
    ASSERT_EQ(gaveUp, slow) << "round " << round << " m " << m << " n " << n;
  }
}

// A single chain whose every alignment lands on the pattern's last byte, on a
// pair the pattern holds (LL), and fails one byte further, advancing one
// byte: its steps are short even though each compares little, so it gives up
// within a few progress checks, not at the end of the text. On ranges too short for the side-by-side blocks and for
// patterns too long for them the single chain is all there is.
TEST(SkipChains, ASingleChainOfOneByteStepsGivesUpEarly) {
  const struct {
    uint32_t m;
    char fill;
    std::string (*pattern)(uint32_t m);
  } kCases[] = {
      {4096, 'L', [](uint32_t m) { return std::string(m - 3, '\xFE') + "XLL"; }},
      {300, 'L', [](uint32_t m) { return std::string(m - 3, 'q') + "XLL"; }},
      {5000, 'L', [](uint32_t m) { return std::string(m - 3, '\xFE') + "XLL"; }},
  };
  for (const auto& c : kCases) {
    const std::string pattern = c.pattern(c.m);
    const uint32_t n = 600000;
    standin::GuardedString text(std::string(n, c.fill)), guardedPattern(pattern);
    Build(pattern);
    uint32_t resume = 0;
    const uint32_t hit = skip_chains::ScanOneChain(table, pairs, text.content(), HostStringData(guardedPattern), n, c.m, c.m - 1,
                                                   &resume);
    ASSERT_EQ(hit, kGaveUp) << "m " << c.m;
    EXPECT_LT(resume, 4 * skip_chains::kProgressSteps) << "m " << c.m;
  }
}

// A single chain of one-byte steps checks its progress every kProgressSteps
// steps; the ranges end at and around each such point.
TEST(SkipChains, WhereTheRangeEndsAtAProgressCheck) {
  for (uint32_t m : {64u, 300u}) {
    const std::string pattern = std::string(m - 1, 'a') + "b";
    for (uint32_t n = m; n < m + 2 * skip_chains::kProgressSteps + 8; ++n) {
      for (bool present : {false, true}) {
        std::string text(n, 'a');
        if (present) text.replace(n - m, m, pattern);
        ASSERT_EQ(ScanToTheEnd(text, pattern, 0), present ? n - m : n) << "m " << m << " n " << n;
      }
    }
  }
}

}  // namespace
