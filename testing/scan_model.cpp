/*
 * Searches bytes and walks characters in the plainest way, one position or one character at a
 * time. Find tries each start in turn, and ForEachOccurrence asks it about one window after
 * another, so overlapping hits are all visited. The three character walks move by model::StepChar
 * and give wrong boundaries if started inside a character. OneChain needs a table that
 * FillSkipTable built from the same pattern; it hops by table entries and calls MatchOrShift where
 * the entry is 0.
 */
#include "testing/scan_model.h"

#include "testing/text_rules.h"

namespace scan_model {
namespace {

bool Same(uint8_t a, uint8_t b, Compare compare) {
  return compare == Compare::kExact ? a == b : model::Upper(a) == model::Upper(b);
}

}  // namespace

uint32_t Find(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, Compare compare) {
  // m <= n is tested first because the unsigned n - m would wrap for a pattern longer than the
  // text.
  for (uint32_t at = 0; m <= n && at <= n - m; ++at) {
    uint32_t k = 0;
    while (k < m && Same(text[at + k], pattern[k], compare)) ++k;
    if (k == m) return at;
  }
  return n;
}

void ForEachOccurrence(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m, Compare compare,
                       const std::function<void(uint32_t)>& visit) {
  for (uint32_t at = 0; m <= n && at <= n - m; ++at)
    if (Find(text + at, m, pattern, m, compare) == 0) visit(at);
}

const uint8_t* NthChar(const uint8_t* start, const uint8_t* end, uint32_t n) {
  for (const uint8_t* p = start; p < end; p = model::StepChar(p, end))
    if (--n == 0) return p;
  return nullptr;
}

uint32_t CountChars(const uint8_t* from, const uint8_t* stop, const uint8_t* end) {
  uint32_t count = 0;
  for (const uint8_t* p = from; p < stop; p = model::StepChar(p, end)) ++count;
  return count;
}

const uint8_t* AdvanceToBoundary(const uint8_t* walker, const uint8_t* target, const uint8_t* end) {
  while (walker < target) walker = model::StepChar(walker, end);
  return walker;
}

void FillSkipTable(int32_t table[256], const uint8_t* pattern, uint32_t m) {
  for (int b = 0; b < 256; ++b) table[b] = int32_t(m);
  // Later bytes overwrite earlier ones, so the last occurrence counts: "abca" leaves a at 0, b at
  // 2 and c at 1.
  for (uint32_t i = 0; i < m; ++i) table[pattern[i]] = int32_t(m - 1 - i);
}

bool MatchOrShift(const int32_t table[256], const uint8_t* text, const uint8_t* pattern, uint32_t m, uint32_t& q,
                  uint32_t* compared) {
  uint32_t k = 1;
  while (k < m && pattern[m - 1 - k] == text[q - k]) ++k;
  *compared += k;
  if (k == m) return true;
  const uint32_t r = q - k;
  const uint32_t shifted = r + uint32_t(table[text[r]]);
  // The shift can end at or before q: for "cab" against "xbb", q is 2, r is 1 and b's entry is 0,
  // so q + 1 keeps the chain moving.
  q = shifted > q ? shifted : q + 1;
  return false;
}

uint32_t OneChain(const int32_t table[256], const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  if (m > n) return n;
  uint32_t compared = 0;
  for (uint32_t q = m - 1; q < n;) {
    if (table[text[q]] != 0) {
      q += uint32_t(table[text[q]]);
      continue;
    }
    if (MatchOrShift(table, text, pattern, m, q, &compared)) return q - (m - 1);
  }
  return n;
}

}  // namespace scan_model
