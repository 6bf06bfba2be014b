// xsr_InStr, xsr_StartInStr and xsr_InStrCheckType.
#include "textsearch/char_search.h"

#include "textsearch/search_methods.h"
#include "textsearch/sjis.h"
#include "textsearch/work_buffers.h"

int16_t g_matchMode = 0;

SearchMode ChooseSearchMode(int16_t matchMode, const uint8_t* pattern, uint32_t m) {
  if (matchMode != 0) return SearchMode::kExact;
  bool oneByteLetter = false, letterSecondByte = false;
  for (uint32_t i = 0; i < m; ++i) {
    if (IsLeadByte(pattern[i]) && i + 1 < m && IsTrailByte(pattern[i + 1]))
      letterSecondByte |= IsAsciiLetter(pattern[++i]);
    else
      oneByteLetter |= IsAsciiLetter(pattern[i]);
  }
  if (!oneByteLetter) return SearchMode::kExact;
  return letterSecondByte ? SearchMode::kFoldedVerified : SearchMode::kFolded;
}

namespace {

// The verified mode's case bits of a pattern up to this long stay on the
// stack. Two allocations and their releases took about 80 ns with glibc's
// heap and 200 under Wine's, more than the search of a 64-byte Source itself.
constexpr uint32_t kCaseBitsOnStack = 256;

// The leftmost match from searchStart, a boundary, or end; *chars counts the
// characters in [searchStart, match). Only the verified mode needs room, for
// the pattern's case bits: on the stack up to kCaseBitsOnStack bytes, else on
// the heap, without which there is no answer.
const uint8_t* FindFrom(const uint8_t* searchStart, const uint8_t* end, const uint8_t* pattern, uint32_t m,
                        uint32_t* chars) {
  const SearchMode mode = ChooseSearchMode(g_matchMode, pattern, m);
  uint8_t caseBitsOnStack[kCaseBitsOnStack], wantedOnStack[kCaseBitsOnStack];
  uint8_t *caseBits = nullptr, *wanted = nullptr;
  const bool onHeap = mode == SearchMode::kFoldedVerified && m > kCaseBitsOnStack;
  if (onHeap) {
    caseBits = static_cast<uint8_t*>(AllocateWorkBuffer(m + 1));
    wanted = caseBits ? static_cast<uint8_t*>(AllocateWorkBuffer(m + 1)) : nullptr;
  } else if (mode == SearchMode::kFoldedVerified) {
    caseBits = caseBitsOnStack;
    wanted = wantedOnStack;
  }
  const uint8_t* hit = end;
  if (mode != SearchMode::kFoldedVerified || wanted) {
    const uint32_t n = uint32_t(end - searchStart);
    SearchPlan plan = PlanCharSearch(mode, pattern, m, caseBits, wanted, n);
    const SearchResult found = Search(plan, searchStart, n);
    hit = searchStart + found.at;
    *chars = found.chars;
  }
  if (onHeap && wanted) ReleaseWorkBuffer(wanted);
  if (onHeap && caseBits) ReleaseWorkBuffer(caseBits);
  return hit;
}

// Runs between the locks; 0 or the 1-based character position of the match.
int32_t SearchLockedStrings(int32_t start, const HostString* source, const HostString* find) {
  const uint8_t* text = HostStringData(source);
  const uint8_t* end = text + HostStringLength(source);
  const uint8_t* searchStart = FindNthChar(text, end, uint32_t(start));
  if (!searchStart) return 0;  // fewer than Start characters
  uint32_t chars = 0;
  const uint8_t* hit = FindFrom(searchStart, end, HostStringData(find), HostStringLength(find), &chars);
  if (hit == end) return 0;
  // searchStart is character number Start, so the characters before it need
  // no second walk: the result is Start plus those from there to the hit.
  return start + int32_t(chars);
}

void ApplyOneShotRule() {
  if (g_matchMode == 1) g_matchMode = 0;
}

}  // namespace

int32_t HOST_CALL xsr_StartInStr(int32_t start, const HostString* source, const HostString* find) {
  if (!source || !find) return 0;  // leaves a one-shot mode waiting for the next search
  int32_t result = 0;
  if (start >= 1 && HostStringLength(source) != 0 && HostStringLength(find) != 0) {
    LockHostString(source);
    LockHostString(find);
    result = SearchLockedStrings(start, source, find);
    UnlockHostString(source);
    UnlockHostString(find);
  }
  ApplyOneShotRule();
  return result;
}

int32_t HOST_CALL xsr_InStr(const HostString* source, const HostString* find) { return xsr_StartInStr(1, source, find); }

void HOST_CALL xsr_InStrCheckType(int32_t type) { g_matchMode = int16_t(uint16_t(uint32_t(type) & 0xFFFF)); }
