#include "textsearch/skip_table.h"

#include "textsearch/chained_scan.h"

int32_t g_skipTable[256];

namespace {

template <typename Bytes>
void BuildSkipTable(const HostString* pattern) {
  const uint8_t* bytes = HostStringData(pattern);
  const uint32_t m = HostStringLength(pattern);
  for (int32_t& entry : g_skipTable) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, bytes[i], int32_t(m - 1 - i));
}

}  // namespace

void BuildExactSkipTable(const HostString* pattern) { BuildSkipTable<ExactBytes>(pattern); }
void BuildFoldedSkipTable(const HostString* pattern) { BuildSkipTable<FoldedBytes>(pattern); }

const uint8_t* ScanExact(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                         uint32_t patternLength) {
  return textStart + ScanWithSkipTable<ExactBytes>(textStart, patternBytes, textLength, patternLength);
}

const uint8_t* ScanFolded(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                          uint32_t patternLength) {
  return textStart + ScanWithSkipTable<FoldedBytes>(textStart, patternBytes, textLength, patternLength);
}
