// xsr_InStr, xsr_StartInStr and xsr_InStrCheckType.
#include "textsearch/char_search.h"

#include <string.h>

#include "textsearch/char_count.h"
#include "textsearch/search_methods.h"
#include "textsearch/sjis.h"
#include "textsearch/skip_table.h"
#include "textsearch/work_buffers.h"

int16_t g_matchMode = 0;

SearchMode ChooseSearchMode(int16_t matchMode, const uint8_t* pattern, uint32_t m) {
  // A first byte outside the trail range always begins a character, so a hit
  // there needs no boundary test.
  const SearchMode exact = IsTrailByte(pattern[0]) ? SearchMode::ExactAligned : SearchMode::ExactUnaligned;
  if (matchMode != 0) return exact;

  bool leadOrLetter = false, letter = false, firstLetter = false, other = false, letterTrail = false;
  for (uint32_t i = 0; i < m; ++i) {
    const uint8_t c = pattern[i];
    if (IsLeadByte(c)) {
      // The second byte of a two-byte character is never taken for a letter.
      if (i + 1 < m && IsTrailByte(pattern[i + 1])) letterTrail |= IsAsciiLetter(pattern[++i]);
      other = leadOrLetter = true;
    } else if (IsAsciiLetter(c)) {
      letter = leadOrLetter = true;
      firstLetter |= i == 0;
    } else {
      other = true;
    }
  }
  // The folded scan also takes a two-byte character whose second byte differs
  // only by letter case (most katakana) for the pattern's; such patterns get
  // the re-comparison.
  switch (int(leadOrLetter) + int(letter) + int(firstLetter)) {
    case 0: return exact;  // no letter, no lead byte
    case 1: return SearchMode::ExactAligned;  // a lead byte, no letter
    case 2: return letterTrail ? SearchMode::FoldedVerified : SearchMode::FoldedOtherFirst;
    default:
      if (!other) return SearchMode::FoldedLettersOnly;
      return letterTrail ? SearchMode::FoldedVerified : SearchMode::FoldedMixed;
  }
}

namespace {

typedef const uint8_t* (*Scanner)(const uint8_t*, const uint8_t*, uint32_t, uint32_t);

// Scans from searchStart and gives the first hit on a character boundary that
// accept() takes, or end; *chars is then the number of characters in
// [searchStart, hit). The walker only moves forward, so every byte is walked
// at most once however many hits are rejected, and the count comes with it.
template <typename Accept>
const uint8_t* ScanOnBoundaries(Scanner scan, const uint8_t* searchStart, const uint8_t* end, const uint8_t* pattern,
                                uint32_t m, uint32_t* chars, Accept accept) {
  const uint8_t* walker = searchStart;
  const uint8_t* scanStart = searchStart;
  for (;;) {
    const uint8_t* hit = scan(scanStart, pattern, uint32_t(end - scanStart), m);
    if (hit == end) return end;
    walker = AdvanceCountingChars(walker, hit, end, chars);
    if (walker == hit) {
      if (accept(hit)) return hit;
      walker = StepChar(hit, end);
      ++*chars;
    }
    // Mid-character hit: the walker is already on the byte after it.
    scanStart = walker;
  }
}

bool AnyHit(const uint8_t*) { return true; }

// A folded hit stands only when both upper-cased copies agree: letters that
// are one-byte characters compare without case, two-byte characters exactly.
const uint8_t* ScanFoldedVerified(const uint8_t* searchStart, const uint8_t* end, const HostString* find,
                                  uint32_t* chars) {
  const uint8_t* pattern = HostStringData(find);
  const uint32_t m = HostStringLength(find);
  uint8_t* foldedPattern = static_cast<uint8_t*>(AllocateWorkBuffer(m + 1));
  uint8_t* candidate = foldedPattern ? static_cast<uint8_t*>(AllocateWorkBuffer(m + 1)) : nullptr;
  const uint8_t* hit = end;
  if (candidate) {
    BuildFoldedSkipTable(find);
    memcpy(foldedPattern, pattern, m);
    FoldUpperSjis(foldedPattern, m);
    hit = ScanOnBoundaries(ScanFolded, searchStart, end, pattern, m, chars, [&](const uint8_t* at) {
      if (uint32_t(end - at) < m) return false;
      memcpy(candidate, at, m);
      FoldUpperSjis(candidate, m);
      return memcmp(candidate, foldedPattern, m) == 0;
    });
  }
  if (candidate) ReleaseWorkBuffer(candidate);
  if (foldedPattern) ReleaseWorkBuffer(foldedPattern);
  return hit;
}

// The leftmost accepted hit at or after searchStart, or end; *chars counts
// the characters in [searchStart, hit).
const uint8_t* Search(SearchMode mode, const uint8_t* searchStart, const uint8_t* end, const HostString* find,
                      uint32_t* chars) {
  const uint8_t* pattern = HostStringData(find);
  const uint32_t m = HostStringLength(find);
  switch (mode) {
    case SearchMode::ExactUnaligned: {
      BuildExactSkipTable(find);
      const uint8_t* hit = ScanExact(searchStart, pattern, uint32_t(end - searchStart), m);
      // Taken wherever it lies; a hit on a second byte counts its character.
      if (hit != end) AdvanceCountingChars(searchStart, hit, end, chars);
      return hit;
    }
    case SearchMode::ExactAligned:
      BuildExactSkipTable(find);
      return ScanOnBoundaries(ScanExact, searchStart, end, pattern, m, chars, AnyHit);
    case SearchMode::FoldedOtherFirst:
    case SearchMode::FoldedLettersOnly:
    case SearchMode::FoldedMixed:
      BuildFoldedSkipTable(find);
      return ScanOnBoundaries(ScanFolded, searchStart, end, pattern, m, chars, AnyHit);
    case SearchMode::FoldedVerified:
      return ScanFoldedVerified(searchStart, end, find, chars);
  }
  return end;
}

// Runs between the locks; 0 or the 1-based character position of the match.
int32_t SearchLockedStrings(int32_t start, const HostString* source, const HostString* find) {
  const uint8_t* text = HostStringData(source);
  const uint8_t* end = text + HostStringLength(source);
  const uint8_t* searchStart = FindNthCharBlockwise(text, end, uint32_t(start));
  if (!searchStart) return 0;  // fewer than Start characters
  uint32_t chars = 0;
  const uint8_t* hit = Search(ChooseSearchMode(g_matchMode, HostStringData(find), HostStringLength(find)),
                              searchStart, end, find, &chars);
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
