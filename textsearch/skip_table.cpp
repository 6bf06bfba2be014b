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

// Patterns this short always take the filter: no shift can pass it.
constexpr uint32_t kShortPattern = 8;
// The skip-table chains beat the filter once the mean shift over text of the
// usual byte frequencies reaches this many bytes (measured with the
// benchmark suite, English and Japanese, SSE2 and AVX2).
constexpr uint32_t kShiftTheChainsWin = 32;

// The mean shift of the table just built, weighted by kByteFrequency, is
// below kShiftTheChainsWin.
bool ShiftIsShort() {
  uint64_t weighted = 0;
  for (int b = 0; b < 256; ++b) weighted += uint64_t(kByteFrequency[b]) * uint32_t(g_skipTable[b]);
  return weighted < kShiftTheChainsWin * FrequencyTotal();
}

template <typename Bytes>
void BuildSkipTable(const HostString* pattern) {
  const uint8_t* bytes = HostStringData(pattern);
  const uint32_t m = HostStringLength(pattern);
  for (int32_t& entry : g_skipTable) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, bytes[i], int32_t(m - 1 - i));
  g_scanPlan.pairFilter = m <= kShortPattern || ShiftIsShort();
  if (g_scanPlan.pairFilter) g_scanPlan.pair = ChooseRarePair<Bytes>(bytes, m);
}

template <typename Bytes>
uint32_t Scan(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  // One byte that has no other case: no pair to filter on.
  if (m == 1 && !(Bytes::kFolded && IsAsciiLetter(pattern[0]))) return FindByte(text, n, pattern[0]);
  if (g_scanPlan.pairFilter) return FindWithPair<Bytes>(text, n, pattern, m, g_scanPlan.pair);
  return ScanWithSkipTable<Bytes>(text, pattern, n, m);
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
