#include "textsearch/skip_table.h"

#include "textsearch/bad_char_scan.h"
#include "textsearch/byte_ops.h"
#include "textsearch/byte_rank.h"
#include "textsearch/pair_filter.h"
#include "textsearch/side_by_side_chains.h"
#include "textsearch/sjis.h"

int32_t g_skipTable[256];

namespace {

// Which way the scanners go for the pattern of the last build; made by the
// builders beside the table, so that one build serves every scan as before.
// The pair serves the skip-table scan too: where its work outgrows the text,
// the filter takes the rest.
struct ScanPlan {
  bool pairFilter;
  RarePair pair;
};
ScanPlan g_scanPlan;

constexpr uint64_t FrequencyTotal() {
  uint64_t total = 0;
  for (uint16_t f : kByteFrequency) total += f;
  return total;
}

// Patterns up to this long always take the filter. Measured over needles cut
// at random from English and Japanese text (64 MiB, only occurrence at the
// end): the AVX2 filter runs at 33-38 GB/s at every length to 256, the chains
// at 11-36, bound by the latency of their steps and by their candidates; the
// SSE2 filter runs at 22-23 GB/s, the chains' median about that and their
// worst half of it.
constexpr uint32_t kShortPattern = 256;
// Past that the skip-table chains are taken over the filter once the mean
// shift over text of the usual byte frequencies reaches this many bytes: a
// chain then passes many times as many bytes a step as the filter's vector
// does (Japanese needles of 1024 bytes and more run at 30-90 GB/s; English
// ones vary more).
constexpr uint32_t kShiftTheChainsWin = 32;

// The mean shift of the table just built from pattern[0, m), weighted by
// kByteFrequency, is below kShiftTheChainsWin. Every entry is m but those of
// the pattern's bytes (and their other cases), each entered last at the index
// i with entry m - 1 - i, so one pass over the pattern takes off the rest.
template <typename Bytes>
bool ShiftIsShort(const uint8_t* pattern, uint32_t m) {
  uint64_t weighted = uint64_t(m) * FrequencyTotal();
  for (uint32_t i = 0; i < m; ++i) {
    const uint8_t upper = kAsciiCase.upper[pattern[i]], lower = kAsciiCase.lower[pattern[i]];
    const uint8_t images[2] = {Bytes::kFolded ? upper : pattern[i], lower};
    for (uint32_t k = 0; k < (Bytes::kFolded && upper != lower ? 2u : 1u); ++k)
      if (uint32_t(g_skipTable[images[k]]) == m - 1 - i) weighted -= uint64_t(kByteFrequency[images[k]]) * (i + 1);
  }
  return weighted < kShiftTheChainsWin * FrequencyTotal();
}

template <typename Bytes>
void BuildSkipTable(const HostString* pattern) {
  const uint8_t* bytes = HostStringData(pattern);
  const uint32_t m = HostStringLength(pattern);
  for (int32_t& entry : g_skipTable) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, bytes[i], int32_t(m - 1 - i));
  g_scanPlan.pairFilter = m <= kShortPattern || ShiftIsShort<Bytes>(bytes, m);
  g_scanPlan.pair = ChooseRarePair<Bytes>(bytes, m);
}

template <typename Bytes>
uint32_t Scan(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  if (m == 1) {
    if (Bytes::kFolded && IsAsciiLetter(pattern[0])) return FindLetterEitherCase(text, n, pattern[0]);
    return FindByte(text, n, pattern[0]);
  }
  if (g_scanPlan.pairFilter) return FindWithPair<Bytes>(text, n, pattern, m, g_scanPlan.pair);
  return ScanWithSkipTable<Bytes>(text, pattern, n, m, [&](uint32_t from) {
    return from + FindWithPair<Bytes>(text + from, n - from, pattern, m, g_scanPlan.pair);
  });
}

}  // namespace

void BuildExactSkipTable(const HostString* pattern) { BuildSkipTable<ExactBytes>(pattern); }
void BuildFoldedSkipTable(const HostString* pattern) { BuildSkipTable<FoldedBytes>(pattern); }

const uint8_t* ScanExact(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                         uint32_t patternLength) {
  return textStart + Scan<ExactBytes>(textStart, patternBytes, textLength, patternLength);
}

const uint8_t* ScanFolded(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                          uint32_t patternLength) {
  return textStart + Scan<FoldedBytes>(textStart, patternBytes, textLength, patternLength);
}
