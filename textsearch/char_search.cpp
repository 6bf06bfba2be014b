// xsr_InStr, xsr_StartInStr and xsr_InStrCheckType.
#include "textsearch/char_search.h"

#include "textsearch/bad_char_scan.h"
#include "textsearch/byte_ops.h"
#include "textsearch/char_count.h"
#include "textsearch/search_methods.h"
#include "textsearch/sjis.h"
#include "textsearch/side_by_side_chains.h"
#include "textsearch/skip_table.h"
#include "textsearch/two_way.h"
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

// Whether hit, at or after the boundary low, begins a character. The byte
// before the run of lead bytes that ends right before hit ends a character
// (or the run starts at low), so the run pairs up from its first byte: after
// an even run hit begins a character; after an odd one the last lead byte
// stands on a boundary and takes hit as its second byte if hit is a trail
// byte. hit is before the end of the text.
bool BeginsCharacter(const uint8_t* low, const uint8_t* hit) {
  const uint8_t* run = hit;
  while (run > low && IsLeadByte(run[-1])) --run;
  return ((hit - run) & 1) == 0 || !IsTrailByte(*hit);
}

bool AnyHit(const uint8_t*) { return true; }

// Bytes the scan covers before the characters are counted up to there, so
// that they are counted while still in the cache; at least a block of the
// side-by-side chains, which need one to run.
uint32_t ChunkLength(uint32_t m) {
  using namespace side_by_side;
  const uint32_t block = m <= kLongestPattern ? kChains * PartLength(m) : 0;
  return block > 256 * 1024 ? block : 256 * 1024;
}

// Where the hits that fall inside characters stand on a search: a boundary
// at or before every hit still to come, below which the look back from a hit
// never goes, and the boundary that the count has reached. Both only move
// forward, so the looks back and the count together read each byte a bounded
// number of times.
struct Boundaries {
  const uint8_t* low;
  const uint8_t* counted;
  uint32_t* chars;  // characters from the search start to counted
  // hit ≥ low; a hit before counted lies on the second byte of the character
  // that the count ran into.
  bool Begin(const uint8_t* hit) const {
    return hit >= counted && BeginsCharacter(low > counted ? low : counted, hit);
  }
};

constexpr uint32_t kWorkPerByte = 4;

// The rest of the search once rejected hits have cost more than the text
// they passed: Two-Way visits every occurrence once, in order, in linear time.
template <typename Bytes, typename Accept>
const uint8_t* FindRestTwoWay(const uint8_t* scanStart, const uint8_t* end, const uint8_t* pattern, uint32_t m,
                              Boundaries& at, Accept& accept) {
  const uint32_t found = TwoWayFind<Bytes>(scanStart, uint32_t(end - scanStart), pattern, m, [&](uint32_t offset) {
    const uint8_t* hit = scanStart + offset;
    if (!at.Begin(hit)) {
      at.low = hit + 1;
      return false;
    }
    if (accept(hit)) return true;
    at.low = StepChar(hit, end);
    return false;
  });
  return scanStart + found;
}

// Scans from searchStart, a chunk at a time, for the first hit that begins a
// character and that accept() takes, or end; *chars is then the number of
// characters in [searchStart, hit). After a hit inside a character the scan
// resumes at the byte after it, after one accept() refuses at the next
// character.
template <typename Bytes, typename Accept>
const uint8_t* ScanOnBoundaries(const uint8_t* searchStart, const uint8_t* end, const uint8_t* pattern, uint32_t m,
                                uint32_t* chars, Accept accept) {
  const auto scan = Bytes::kFolded ? ScanFolded : ScanExact;
  const uint32_t chunk = ChunkLength(m);
  Boundaries at{searchStart, searchStart, chars};
  const uint8_t* scanStart = searchStart;
  uint64_t rejectedWork = 0;  // a rejected hit cost the scan about m compared bytes
  const uint8_t* hit;
  for (;;) {
    const uint8_t* chunkEnd = uint32_t(end - scanStart) > chunk ? scanStart + chunk : end;
    // Every occurrence that starts before chunkEnd lies inside [scanStart, stop).
    const uint8_t* stop = uint32_t(end - chunkEnd) > m - 1 ? chunkEnd + (m - 1) : end;
    hit = scan(scanStart, pattern, uint32_t(stop - scanStart), m);
    if (hit == stop) {
      if (chunkEnd == end) return end;
      at.counted = AdvanceCountingChars(at.counted, chunkEnd, end, chars);
      scanStart = chunkEnd;
      continue;
    }
    if (at.Begin(hit)) {
      if (accept(hit)) break;
      at.low = StepChar(hit, end);
    } else {
      at.low = hit + 1;
    }
    scanStart = at.low;
    rejectedWork += m;
    if (rejectedWork > kWorkPerByte * uint64_t(scanStart - searchStart) + 4 * uint64_t(m) + 1024) {
      hit = FindRestTwoWay<Bytes>(scanStart, end, pattern, m, at, accept);
      if (hit == end) return end;
      break;
    }
  }
  AdvanceCountingChars(at.counted, hit, end, chars);
  return hit;
}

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
    CopyBytes(foldedPattern, pattern, m);
    FoldUpperSjis(foldedPattern, m);
    hit = ScanOnBoundaries<FoldedBytes>(searchStart, end, pattern, m, chars, [&](const uint8_t* at) {
      if (uint32_t(end - at) < m) return false;
      CopyBytes(candidate, at, m);
      FoldUpperSjis(candidate, m);
      return EqualUnder<ExactBytes>(candidate, foldedPattern, m);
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
    case SearchMode::ExactUnaligned:
      // The pattern's first byte is outside the trail range, so every hit
      // begins a character and the boundary test takes it at once.
    case SearchMode::ExactAligned:
      BuildExactSkipTable(find);
      return ScanOnBoundaries<ExactBytes>(searchStart, end, pattern, m, chars, AnyHit);
    case SearchMode::FoldedOtherFirst:
    case SearchMode::FoldedLettersOnly:
    case SearchMode::FoldedMixed:
      BuildFoldedSkipTable(find);
      return ScanOnBoundaries<FoldedBytes>(searchStart, end, pattern, m, chars, AnyHit);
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
