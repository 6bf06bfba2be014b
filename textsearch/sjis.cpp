#include "textsearch/sjis.h"

const uint8_t* FindNthChar(const uint8_t* start, const uint8_t* end, uint32_t n) {
  uint32_t count = 0;
  for (const uint8_t* p = start; p < end; p = StepChar(p, end))
    if (++count == n) return p;
  return nullptr;
}

const uint8_t* AdvanceToBoundary(const uint8_t* walker, const uint8_t* target, const uint8_t* end) {
  while (walker < target) walker = StepChar(walker, end);
  return walker;
}

uint32_t CountChars(const uint8_t* start, const uint8_t* limit, const uint8_t* end) {
  uint32_t count = 0;
  for (const uint8_t* p = start; p < limit; p = StepChar(p, end)) ++count;
  return count;
}

void FoldUpperSjis(uint8_t* buf, uint32_t len) {
  for (uint32_t i = 0; i < len; ++i) {
    const uint8_t c = buf[i];
    if (IsLeadByte(c)) {
      if (i + 1 < len && IsTrailByte(buf[i + 1])) ++i;
    } else if (IsAsciiLower(c)) {
      buf[i] = uint8_t(c - 0x20);
    }
  }
}
