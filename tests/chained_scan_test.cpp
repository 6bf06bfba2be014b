// The side-by-side chains give exactly what one chain gives over the whole
// range, wherever the occurrences fall relative to the parts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "standin/standin_host.h"
#include "textsearch/side_by_side_chains.h"

namespace {

using side_by_side::kChains;
using side_by_side::PartLength;

template <typename Bytes>
void CheckAgainstOneChain(uint32_t seed) {
  std::mt19937 random(seed);
  for (int round = 0; round < 300; ++round) {
    static const uint32_t kLengths[] = {1, 2, 3, 5, 8, 17, 64, 65, 300, side_by_side::kLongestPattern + 1};
    const uint32_t m = kLengths[random() % std::size(kLengths)];
    std::string pattern;
    for (uint32_t i = 0; i < m; ++i) pattern.push_back("abcdE"[random() % 5]);
    // Text without the pattern's rare byte, so that occurrences are the planted ones;
    // every fourth round lets it occur by chance as well.
    const bool natural = round % 4 == 0;
    const uint32_t partLength = PartLength(m);
    const uint32_t n = kChains * partLength * (1 + random() % 3) + m + random() % 5000;
    std::string text(n, 'a');
    for (char& c : text) c = (natural ? "abcdE" : "abcd")[random() % (natural ? 5 : 4)];
    if (random() % 2) {  // same-case copies of upper-case bytes test the folded table
      for (char& c : text)
        if (random() % 3 == 0) c = char(c & ~0x20);
    }
    for (uint32_t planted = random() % 4; planted-- > 0;) {
      // Near a part or block edge, or anywhere.
      uint32_t at = random() % 2 ? (1 + random() % (n / partLength)) * partLength - random() % (m + 3)
                                 : uint32_t(random() % n);
      if (at + m <= n) text.replace(at, m, pattern);
    }
    standin::GuardedString guardedText(text), guardedPattern(pattern);
    for (int32_t& entry : g_skipTable) entry = int32_t(m);
    for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, uint8_t(pattern[i]), int32_t(m - 1 - i));
    const uint8_t* t = HostStringData(guardedText);
    const uint8_t* p = HostStringData(guardedPattern);
    const uint32_t offset = random() % 7;  // ranges need not start where the text does
    ASSERT_EQ(ScanWithSkipTable<Bytes>(t + offset, p, n - offset, m),
              ScanOneChain<Bytes>(t + offset, p, n - offset, m, m - 1))
        << "seed " << seed << ", round " << round << ", m " << m << ", n " << n;
  }
}

TEST(ChainedScan, ExactAgreesWithOneChain) { CheckAgainstOneChain<ExactBytes>(1); }
TEST(ChainedScan, FoldedAgreesWithOneChain) { CheckAgainstOneChain<FoldedBytes>(2); }

}  // namespace
