#include "textsearch/skip_table.h"

int32_t g_skipTable[256];

namespace {

struct UpperCaseMap {
  uint8_t image[256];
  constexpr UpperCaseMap() : image() {
    for (int b = 0; b < 256; ++b) image[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 0x20 : b);
  }
};
struct LowerCaseMap {
  uint8_t image[256];
  constexpr LowerCaseMap() : image() {
    for (int b = 0; b < 256; ++b) image[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
  }
};
constexpr UpperCaseMap kUpperCase;
constexpr LowerCaseMap kLowerCase;

// The byte mappings the engine is instantiated over: the exact one compiles
// to plain byte compares, so the exact scanner pays nothing for sharing code.
struct ExactBytes {
  static uint8_t Compared(uint8_t b) { return b; }
  static void Enter(int32_t* table, uint8_t b, int32_t shift) { table[b] = shift; }
};
struct FoldedBytes {
  static uint8_t Compared(uint8_t b) { return kUpperCase.image[b]; }
  static void Enter(int32_t* table, uint8_t b, int32_t shift) {
    table[kUpperCase.image[b]] = shift;
    table[kLowerCase.image[b]] = shift;
  }
};

template <typename Bytes>
void BuildSkipTable(const HostString* pattern) {
  const uint8_t* bytes = HostStringData(pattern);
  const uint32_t m = HostStringLength(pattern);
  for (int32_t& entry : g_skipTable) entry = int32_t(m);
  for (uint32_t i = 0; i < m; ++i) Bytes::Enter(g_skipTable, bytes[i], int32_t(m - 1 - i));
}

template <typename Bytes>
const uint8_t* ScanWithSkipTable(const uint8_t* text, const uint8_t* pattern, uint32_t n, uint32_t m) {
  const int32_t* const skip = g_skipTable;
  // q indexes the text byte under the pattern's last byte. q < n ≤ 2^31 - 1
  // and every shift is at most m ≤ n, so q + shift cannot wrap.
  uint32_t q = m - 1;
  for (;;) {
    // Fast skip: a zero entry marks a byte equal to the pattern's last one.
    while (q < n) {
      const int32_t shift = skip[text[q]];
      if (shift == 0) break;
      q += uint32_t(shift);
    }
    if (q >= n) return text + n;

    // text[q] already matches; compare the rest backwards.
    uint32_t k = 1;
    while (k < m && Bytes::Compared(pattern[m - 1 - k]) == Bytes::Compared(text[q - k])) ++k;
    if (k == m) return text + (q - (m - 1));

    const uint32_t r = q - k;
    const uint32_t candidate = r + uint32_t(skip[Bytes::Compared(text[r])]);
    q = candidate > q ? candidate : q + 1;
  }
}

}  // namespace

void BuildExactSkipTable(const HostString* pattern) { BuildSkipTable<ExactBytes>(pattern); }
void BuildFoldedSkipTable(const HostString* pattern) { BuildSkipTable<FoldedBytes>(pattern); }

const uint8_t* ScanExact(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                         uint32_t patternLength) {
  return ScanWithSkipTable<ExactBytes>(textStart, patternBytes, textLength, patternLength);
}

const uint8_t* ScanFolded(const uint8_t* textStart, const uint8_t* patternBytes, uint32_t textLength,
                          uint32_t patternLength) {
  return ScanWithSkipTable<FoldedBytes>(textStart, patternBytes, textLength, patternLength);
}
