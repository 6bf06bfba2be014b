// The block-wise walk gives what the one-character steps give.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "standin/standin_host.h"
#include "textsearch/char_count.h"
#include "textsearch/sjis.h"

namespace {

TEST(AdvanceCountingChars, AgreesWithSteppingOverRandomTexts) {
  const uint32_t seed = 99;
  std::mt19937 random(seed);
  // Runs of lead bytes are where the alternation matters.
  static const uint8_t kBytes[] = {0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x40, 0x61, 0x7E, 0x7F, 0x80, 0xA0, 0xFD, 0x20};
  for (int round = 0; round < 20000; ++round) {
    const size_t n = random() % 200;
    const size_t leadBias = random() % 3;  // 0: no bias; otherwise mostly lead bytes
    std::string bytes;
    for (size_t i = 0; i < n; ++i)
      bytes.push_back(char(leadBias && random() % 4 ? kBytes[random() % (leadBias == 1 ? 2 : 5)]
                                                    : kBytes[random() % sizeof kBytes]));
    standin::GuardedString text(bytes);
    const uint8_t* start = text.content();
    const uint8_t* end = start + n;
    // A walker on a boundary and a target at or after it.
    const uint8_t* walker = start;
    for (size_t steps = random() % (n / 2 + 1); steps-- > 0 && walker < end;) walker = StepChar(walker, end);
    const uint8_t* target = walker + random() % (end - walker + 1);

    uint32_t count = 7;
    const uint8_t* stop = AdvanceCountingChars(walker, target, end, &count);
    const uint8_t* expectedStop = AdvanceToBoundary(walker, target, end);
    ASSERT_EQ(stop, expectedStop) << "seed " << seed << " round " << round << " " << testing::PrintToString(bytes)
                                  << " from " << (walker - start) << " to " << (target - start);
    ASSERT_EQ(count, 7 + CountChars(walker, stop, end))
        << "seed " << seed << " round " << round << " " << testing::PrintToString(bytes) << " from "
        << (walker - start) << " to " << (target - start);
  }
}

TEST(AdvanceCountingChars, ClassifiesEveryPairOfByteValues) {
  // Every byte value after every byte value, then a byte that ends any pair.
  std::string bytes;
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second) bytes += {char(first), char(second), ' '};
  standin::GuardedString text(bytes);
  const uint8_t* start = text.content();
  const uint8_t* end = start + bytes.size();
  for (size_t at = 0; at < bytes.size(); at += 3 * 256) {  // one first byte at a time
    const uint8_t* from = start + at;
    const uint8_t* to = std::min(end, from + 3 * 256);
    uint32_t count = 0;
    EXPECT_EQ(AdvanceCountingChars(from, to, end, &count), to);
    EXPECT_EQ(count, CountChars(from, to, end)) << "first byte " << at / (3 * 256);
  }
}

TEST(FindNthCharBlockwise, AgreesWithSteppingOverRandomTexts) {
  std::mt19937 random(5);
  static const uint8_t kBytes[] = {0x81, 0x82, 0xE0, 0x40, 0x61, 0x7F, 0xA0, 0xFD, 0x20};
  for (int round = 0; round < 20000; ++round) {
    const size_t n = random() % 200;
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(char(kBytes[random() % (random() % 2 ? 3 : sizeof kBytes)]));
    standin::GuardedString text(bytes);
    const uint8_t* start = text.content();
    const uint32_t nth = random() % 8 ? 1 + uint32_t(random() % (n + 2)) : UINT32_MAX - uint32_t(random() % 2);
    ASSERT_EQ(FindNthCharBlockwise(start, start + n, nth), FindNthChar(start, start + n, nth))
        << "round " << round << " " << testing::PrintToString(bytes) << " n " << nth;
  }
}

// SecondByteMaskCarrying with the carry read as 0 or 1.
uint32_t SecondByteMask(uint32_t lead, uint32_t trail, uint32_t& carry) {
  uint32_t carryMask = 0u - carry;
  const uint32_t second = SecondByteMaskCarrying(lead, trail, carryMask);
  carry = carryMask & 1;
  return second;
}

TEST(SecondByteMask, CarriesAcrossBlocks) {
  // 32 lead bytes, then a trail byte: bits 1, 3, ... 31 are second bytes, so
  // byte 31 is no boundary lead and nothing carries.
  uint32_t carry = 0;
  EXPECT_EQ(SecondByteMask(~0u, ~0u, carry), 0xAAAAAAAAu);
  EXPECT_EQ(carry, 0u);
  // A boundary lead at bit 31 makes bit 0 of the next block a second byte.
  carry = 0;
  EXPECT_EQ(SecondByteMask(1u << 31, 0, carry), 0u);
  EXPECT_EQ(carry, 1u);
  EXPECT_EQ(SecondByteMask(0, 1, carry), 1u);
}

}  // namespace
