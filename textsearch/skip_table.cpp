#include "textsearch/skip_table.h"

#include "textsearch/byte_rank.h"

namespace {

constexpr uint64_t FrequencyTotal() {
  uint64_t total = 0;
  for (uint16_t f : kByteFrequency) total += f;
  return total;
}

// The chains pass many times as many bytes a step as the filter's vector does
// once the mean shift reaches this: Japanese needles of 1024 bytes and more
// run at 30-90 GB/s through them, against the filter's 15-38. A pattern
// shorter than 43 bytes needs a mean of 3/4 of its length instead, which a
// periodic one of 32 bytes reaches (0.86 to 0.94 of it) and one of the
// commonest bytes does not. Over such needles the one chain ran 1.0 to 1.5
// times as fast as the filter in cache (16 MiB) and 0.9 to 1.05 times from
// memory (64 MiB), where both read every cache line: the worst against
// glibc's memmem over both went from 0.82 to 0.91.
constexpr uint32_t kShiftTheChainsWin = 32;

}  // namespace

void BuildExactSkipTable(SkipTable& table, const uint8_t* pattern, uint32_t m) {
  for (int32_t& entry : table.shift) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) table.shift[pattern[i]] = int32_t(m - 1 - i);
}

void BuildPatternPairs(PatternPairs& pairs, const uint8_t* pattern, uint32_t m) {
  for (uint32_t& word : pairs.bits) word = 0;
  for (uint32_t i = 1; i < m; ++i) {
    const uint32_t pair = pattern[i - 1] | uint32_t(pattern[i]) << 8;
    pairs.bits[pair >> 5] |= 1u << (pair & 31);
  }
}

// Every entry is m but those of the pattern's bytes, each entered last at
// the index i with entry m - 1 - i, so one pass over the pattern takes off
// the rest of the weighted sum.
bool SkipTableSkipsFar(const SkipTable& table, const uint8_t* pattern, uint32_t m) {
  uint64_t weighted = uint64_t(m) * FrequencyTotal();
  for (uint32_t i = 0; i < m; ++i)
    if (uint32_t(table.shift[pattern[i]]) == m - 1 - i) weighted -= uint64_t(kByteFrequency[pattern[i]]) * (i + 1);
  const uint32_t least = m < kShiftTheChainsWin * 4 / 3 ? m * 3 / 4 : kShiftTheChainsWin;
  return weighted >= least * FrequencyTotal();
}
