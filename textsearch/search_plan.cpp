#include "textsearch/search_plan.h"

#include "textsearch/byte_mapping.h"
#include "textsearch/byte_rank.h"
#include "textsearch/candidate_check.h"
#include "textsearch/pair_learning.h"
#include "textsearch/sjis.h"
#include "textsearch/skip_chains.h"
#include "textsearch/skip_table.h"
#include "textsearch/two_way.h"
#include "textsearch/vector_ops.h"
#include "textsearch/vector_scans.h"
#include "textsearch/work_budget.h"

namespace {

// Patterns up to this long always take the filter. Measured over needles cut
// at random from English and Japanese text (64 MiB, only occurrence at the
// end): the AVX2 filter runs at 33-38 GB/s at every length to 256, the chains
// at 11-36, bound by the latency of their steps and by their candidates.
constexpr uint32_t kShortPattern = 256;
// But a pattern of more than kFewBytesPattern bytes with no more than
// kFewBytes distinct values (a periodic one: "es ies i" repeated, 256 × n)
// takes the skip table where it skips far, on one chain: the pattern lacks
// most of the text's pairs of bytes, and over each the chain steps m - 1 on
// a branch the processor predicts, while the filter reads every byte. Over
// the periodic needles of 32 to 256 bytes (three runs beside the filter's
// build), the worst against glibc's memmem of both corpora, over 16 MiB (in
// cache) and over 64 MiB, went from 0.82 and 1.00 to 0.91 and 0.97 at 32
// bytes, 0.64 and 0.82 to 1.00 and 1.04 at 64, 0.88 and 0.47 to 1.05 and
// 0.88 at 128, 0.75 and 0.32 to 1.03 and 1.14 at 256; the eight chains that
// took those of more than 64 bytes had run from memory at half the filter's
// speed (each step waits on its loads). The needles cut at random hold 14
// values or more from 32 bytes on and keep the filter, which runs them at 2
// to 5 times memmem; through the one chain most of them ran at half to nine
// tenths of its speed.
constexpr uint32_t kFewBytesPattern = 31, kFewBytes = 8;

// Ranges this short skip the plan's choices: choosing a rare pair reads the
// whole pattern three times, which on a 64-byte Source cost more than the
// search (up to 1.8 times the plain byte-by-byte search).
constexpr uint32_t kShortRange = 128;

// The case bit of pattern byte i under the pattern's mode.
inline uint8_t CaseBitAt(const SearchPattern& pattern, uint32_t i) {
  switch (pattern.mode) {
    case SearchMode::kExact: return 0;
    case SearchMode::kFolded: return LetterCaseBit(pattern.bytes[i]);
    case SearchMode::kFoldedVerified: return pattern.caseBits[i];
  }
  return 0;
}

// How common byte b is in the text users search; both cases count for a
// letter that matches either (caseBit set).
inline uint32_t WeightOf(uint8_t b, uint8_t caseBit) {
  if (!caseBit) return kByteFrequency[b];
  return kByteFrequency[kAsciiCase.upper[b]] + kByteFrequency[kAsciiCase.lower[b]];
}

uint8_t WantedAt(const SearchPattern& p, uint32_t i) { return uint8_t(p.bytes[i] | CaseBitAt(p, i)); }

struct RarestOffsets {
  uint32_t first, second, third;
};

// The rarest offset first; then the rarest of another wanted value, failing
// that the last offset (0 where the first is the last); then the rarest of
// the rest, or the second again for a two-byte pattern. caseBitOf(i) is the mode's case
// bit of byte i, chosen once outside the passes, which on a long pattern
// cost as much as a search.
template <typename CaseBitOf>
RarestOffsets FindRarestOffsets(const SearchPattern& p, CaseBitOf caseBitOf) {
  const uint32_t m = p.m;
  const auto weight = [&](uint32_t i) { return WeightOf(p.bytes[i], caseBitOf(i)); };
  uint32_t first = 0, firstWeight = weight(0);
  for (uint32_t i = 1; i < m; ++i)
    if (const uint32_t w = weight(i); w < firstWeight) first = i, firstWeight = w;
  const uint8_t firstWanted = uint8_t(p.bytes[first] | caseBitOf(first));
  uint32_t second = first == m - 1 ? 0 : m - 1, secondWeight = UINT32_MAX;
  for (uint32_t i = 0; i < m; ++i)
    if (const uint32_t w = weight(i); w < secondWeight && uint8_t(p.bytes[i] | caseBitOf(i)) != firstWanted)
      second = i, secondWeight = w;
  uint32_t third = second, thirdWeight = UINT32_MAX;
  for (uint32_t i = 0; i < m; ++i)
    if (const uint32_t w = weight(i); w < thirdWeight && i != first && i != second) third = i, thirdWeight = w;
  return {first, m == 1 ? first : second, m == 1 ? first : third};
}

RarePair ChooseRarePair(const SearchPattern& p) {
  RarestOffsets offsets{};
  switch (p.mode) {
    case SearchMode::kExact:
      offsets = FindRarestOffsets(p, [](uint32_t) { return uint8_t(0); });
      break;
    case SearchMode::kFolded:
      offsets = FindRarestOffsets(p, [&](uint32_t i) { return LetterCaseBit(p.bytes[i]); });
      break;
    case SearchMode::kFoldedVerified:
      offsets = FindRarestOffsets(p, [&](uint32_t i) { return p.caseBits[i]; });
      break;
  }
  RarePair pair{};
  pair.first = offsets.first;
  pair.firstCaseBit = CaseBitAt(p, offsets.first);
  pair.firstByte = WantedAt(p, offsets.first);
  pair.second = offsets.second;
  pair.secondCaseBit = CaseBitAt(p, offsets.second);
  pair.secondByte = WantedAt(p, offsets.second);
  SetPairThird(pair, p, offsets.third);
  return pair;
}

// The plan is filled where it lies, field by field: zeroing it whole took a
// string instruction, and a head stored byte by byte and then read as one
// vector stalled the read; on a 64-byte Source either cost as much as the
// search.
void FillPattern(SearchPattern& p, const uint8_t* bytes, uint32_t m, SearchMode mode, const uint8_t* caseBits,
                 const uint8_t* wanted) {
  p.bytes = bytes;
  p.m = m;
  p.mode = mode;
  p.caseBits = caseBits;
  p.wanted = wanted;
  p.headMask = m < 16 ? (1u << m) - 1 : 0xFFFFu;
  // A pattern of 16 bytes or more gives its head in one load (built word by
  // word, it cost a 64-byte Source a tenth of a search of 32 bytes).
  if (m >= 16) {
    const v16::Bytes head = v16::Load(bytes);
    const v16::Bytes headCaseBits = mode == SearchMode::kExact    ? v16::Splat(0)
                                    : mode == SearchMode::kFolded ? v16::LetterCaseBits(head)
                                                                  : v16::Load(caseBits);
    v16::StoreAligned(p.head, mode == SearchMode::kFoldedVerified ? v16::Load(wanted) : v16::Or(head, headCaseBits));
    v16::StoreAligned(p.headCaseBits, headCaseBits);
    return;
  }
  // The head four bytes to a word in a register, the words joined in a
  // vector register, and the vector stored once.
  auto word = [&](uint32_t w, uint8_t (*byteAt)(const SearchPattern&, uint32_t)) {
    uint32_t bytes4 = 0;
    for (uint32_t k = 0; k < 4 && 4 * w + k < m; ++k) bytes4 |= uint32_t(byteAt(p, 4 * w + k)) << (8 * k);
    return bytes4;
  };
  auto head = [&](uint8_t (*byteAt)(const SearchPattern&, uint32_t)) {
    return v16::FromWords(word(0, byteAt), word(1, byteAt), word(2, byteAt), word(3, byteAt));
  };
  v16::StoreAligned(p.head, head(WantedAt));
  v16::StoreAligned(p.headCaseBits, head(CaseBitAt));
}

bool PairAt(const RarePair& pair, const uint8_t* at) {
  return uint8_t(at[pair.first] | pair.firstCaseBit) == pair.firstByte &&
         uint8_t(at[pair.second] | pair.secondCaseBit) == pair.secondByte;
}

// A short range, n ≥ m: the first start whose first and last bytes agree
// (under the pattern's case bits, kCaseBits; a byte search has none, and
// working them out took a tenth of its call on a 64-byte Source) and that
// accepted(start) takes, or n. 16 starts at a time, the starts in increasing
// order; the last 16 overlap the block before, which has taken the starts
// they share (one at a time, those left cost a 64-byte Source a fifth of its
// search). A range of fewer than 16 starts is taken one start at a time.
template <bool kCaseBits, typename Accepted>
uint32_t FindInShortRange(const SearchPattern& p, const uint8_t* text, uint32_t n, Accepted accepted) {
  const uint32_t m = p.m, lastStart = n - m;
  const uint8_t firstCaseBit = kCaseBits ? CaseBitAt(p, 0) : 0, lastCaseBit = kCaseBits ? CaseBitAt(p, m - 1) : 0;
  const uint8_t firstWanted = uint8_t(p.bytes[0] | firstCaseBit), lastWanted = uint8_t(p.bytes[m - 1] | lastCaseBit);
  if (lastStart < 15) {
    for (uint32_t at = 0; at <= lastStart; ++at)
      if (uint8_t(text[at] | firstCaseBit) == firstWanted && uint8_t(text[at + m - 1] | lastCaseBit) == lastWanted &&
          accepted(at))
        return at;
    return n;
  }
  const v16::Bytes first = v16::Splat(firstWanted), firstCase = v16::Splat(firstCaseBit);
  const v16::Bytes last = v16::Splat(lastWanted), lastCase = v16::Splat(lastCaseBit);
  const uint32_t lastBlock = lastStart - 15;
  for (uint32_t at = 0, wanted = 0xFFFF;; at += 16) {
    if (at > lastBlock) wanted = 0xFFFFu << (at - lastBlock), at = lastBlock;  // 1 to 15 starts left
    const v16::Bytes firstAgrees = v16::Equal(v16::Or(v16::Load(text + at), firstCase), first);
    const v16::Bytes lastAgrees = v16::Equal(v16::Or(v16::Load(text + at + m - 1), lastCase), last);
    for (uint32_t starts = v16::Mask(v16::And(firstAgrees, lastAgrees)) & wanted; starts; starts &= starts - 1) {
      const uint32_t start = at + uint32_t(__builtin_ctz(starts));
      if (accepted(start)) return start;
    }
    if (at == lastBlock) return n;
  }
}

// A short range of a character search: the count walks from one agreeing
// start to the next, in blocks, and a start it steps over stands on a second
// byte. Stopping at every character instead cost a 64-byte Source of
// Japanese text more than the rest of the call.
SearchResult FindCharsInShortRange(const SearchPattern& p, const VectorScans& scans, const uint8_t* text,
                                   uint32_t n) {
  const uint8_t* const end = text + n;
  const uint8_t* walker = text;
  uint32_t chars = 0;
  const uint32_t at = FindInShortRange<true>(p, text, n, [&](uint32_t start) {
    if (text + start < walker) return false;  // stepped over: a second byte
    walker = scans.advanceCountingChars(walker, text + start, end, &chars);
    return walker == text + start && FirstDifference(p, text + start, n - start) == p.m;
  });
  return at == n ? SearchResult{n, 0} : SearchResult{at, chars};
}

// The starts from state.at that the blocks left, fewer than a block's worth
// (or a range too short for one), one at a time.
bool FindInRest(const SearchPlan& plan, const RarePair& pair, const uint8_t* text, uint32_t n, ScanState& state) {
  const uint32_t m = plan.pattern.m;
  uint32_t q = state.at;
  if (plan.characters && state.carry && q < n && IsTrailByte(text[q])) ++q;  // a second byte
  for (; q < n && m <= n - q; ++state.chars) {
    if (PairAt(pair, text + q) && FirstDifference(plan.pattern, text + q, n - q) == m) {
      state.at = q;
      return true;
    }
    q = plan.characters ? uint32_t(StepChar(text + q, text + n) - text) : q + 1;
  }
  return false;
}

// Two-Way over the window of starts [state.at, windowEnd), after the filter
// gave up at state.at. A character search takes only occurrences on a
// boundary, found by a walker that counts as it goes and never moves back.
template <typename Bytes>
bool FindInWindow(const SearchPlan& plan, const uint8_t* text, uint32_t n, ScanState& state) {
  const SearchPattern& p = plan.pattern;
  const VectorScans& scans = *plan.scans;
  const uint32_t m = p.m;
  const uint32_t windowEnd = WindowEnd(state.at, n, m, HandOnWindow(m));
  const uint8_t* const end = text + n;
  const uint8_t* const base = text + state.at + (plan.characters && state.carry && IsTrailByte(text[state.at]));
  const uint8_t* walker = base;
  const uint32_t found =
      TwoWayFind<Bytes>(base, uint32_t(text + windowEnd + m - 1 - base), p.bytes, m, [&](uint32_t offset) {
        if (!plan.characters) return true;
        const uint8_t* hit = base + offset;
        walker = scans.advanceCountingChars(walker, hit, end, &state.chars);
        return walker == hit && (p.mode != SearchMode::kFoldedVerified || FirstDifference(p, hit, uint32_t(end - hit)) == m);
      });
  if (base + found < text + windowEnd) {
    state.at = uint32_t(base + found - text);
    return true;
  }
  if (plan.characters) walker = scans.advanceCountingChars(walker, text + windowEnd, end, &state.chars);
  state.at = plan.characters ? uint32_t(walker - text) : windowEnd;
  state.carry = 0;
  return false;
}

// The filter over text[0, n) from state, handing each stretch that outruns
// the budget to Two-Way for a window.
bool FindFiltered(const SearchPlan& plan, PairLearning& learning, const uint8_t* text, uint32_t n,
                  ScanState& state) {
  for (;;) {
    if (state.at >= n || plan.pattern.m > n - state.at) return false;
    const FilterScan scan = learning.rounds == Rounds::kPair            ? plan.filter.pairRounds
                            : learning.rounds == Rounds::kPairAndThird ? plan.filter.thirdRounds
                                                                        : plan.filter.wholeRounds;
    switch (scan(plan, learning, text, n, state)) {
      case ScanStop::kFound:
        return true;
      case ScanStop::kEnd:
        return FindInRest(plan, learning.pair, text, n, state);
      case ScanStop::kRoundsChanged:
        break;  // on, with the rounds that compare more, or the body for the third
      case ScanStop::kGaveUp:
        ++learning.events.handOns;
        if (plan.handOn(plan, text, n, state)) return true;
    }
  }
}

// The filter over text[0, n).
SearchResult FindWithFilter(const SearchPlan& plan, const uint8_t* text, uint32_t n, SearchEvents* events) {
  PairLearning learning;
  StartLearning(learning, plan.pair, plan.filter.wholeRounds != nullptr);
  ScanState state{0, 0, 0};
  const bool found = FindFiltered(plan, learning, text, n, state);
  if (events) *events = learning.events;
  return found ? SearchResult{state.at, state.chars} : SearchResult{n, 0};
}

// The chains over text[0, n), and where they give up the filter for a window.
// Out of line: the pattern's pairs take 8 KiB of its frame, which no other
// path is to pay for.
__attribute__((noinline)) uint32_t FindWithChains(const SearchPlan& plan, const uint8_t* text, uint32_t n,
                                                  SearchEvents* events) {
  const uint32_t m = plan.pattern.m;
  PatternPairs pairs;
  BuildPatternPairs(pairs, plan.pattern.bytes, m);
  PairLearning learning;
  StartLearning(learning, plan.pair, plan.filter.wholeRounds != nullptr);
  uint32_t found = n;
  for (uint32_t from = 0; m <= n - from;) {
    uint32_t resume = 0;
    const uint32_t hit =
        ScanWithSkipTable(plan.skipTable, pairs, plan.chains, text + from, plan.pattern.bytes, n - from, m, &resume);
    if (hit != skip_chains::kGaveUp) {
      found = from + hit;
      break;
    }
    ++learning.events.chainsGaveUp;
    ScanState state{from + resume, 0, 0};
    const uint32_t windowEnd = WindowEnd(state.at, n, m, ChainsWindow(m));
    if (FindFiltered(plan, learning, text, windowEnd + m - 1, state)) {
      found = state.at;
      break;
    }
    from = windowEnd;
  }
  if (events) *events = learning.events;
  return found;
}

// How many distinct byte values pattern[0, m) holds.
uint32_t DistinctBytes(const uint8_t* pattern, uint32_t m) {
  uint32_t seen[8] = {}, count = 0;
  for (uint32_t i = 0; i < m; ++i) {
    uint32_t& word = seen[pattern[i] >> 5];
    const uint32_t bit = 1u << (pattern[i] & 31);
    count += (word & bit) == 0;
    word |= bit;
  }
  return count;
}

// The filter's bodies for the pattern: a byte search has one kind; a
// character search its own for a one-byte pattern (which needs no pair, and
// whose one test a block stays to the match: vector_scans.inc), and each
// exact or case-blind. A pattern longer than the head has no rounds that
// compare it whole.
FilterScans FilterFor(const VectorScans& scans, bool characters, SearchMode mode, uint32_t m) {
  const bool caseBlind = mode != SearchMode::kExact;
  FilterScans filter = !characters ? scans.bytes
                       : m == 1    ? (caseBlind ? scans.oneFoldedChar : scans.oneChar)
                                   : (caseBlind ? scans.foldedChars : scans.chars);
  if (m > kWholePatternBytes) filter.wholeRounds = nullptr;
  return filter;
}

}  // namespace

void SetPairThird(RarePair& pair, const SearchPattern& p, uint32_t offset) {
  pair.third = offset;
  pair.thirdCaseBit = CaseBitAt(p, offset);
  pair.thirdByte = WantedAt(p, offset);
}

// Inlined into the two entries below, which give it the search's kind and,
// for a byte search, its mode as constants: filling the pattern's head under
// a mode known only at run time cost a 64-byte Source a quarter of its
// search.
[[gnu::always_inline]] inline SearchPlan PlanSearch(bool characters, SearchMode mode, const uint8_t* pattern,
                                                    uint32_t m, uint8_t* caseBits, uint8_t* wanted,
                                                    uint32_t rangeLength) {
  SearchPlan plan;
  plan.characters = characters;
  plan.scans = &ScansFor(ActiveSimdLevel());
  // One byte of a byte search takes the one-byte scan at every length: it
  // reads a short range a byte at a time anyway. That scan reads the byte
  // alone, so the pattern's other fields are left unfilled.
  if (!characters && m == 1) {
    plan.path = ScanPath::kOneByte;
    plan.pattern.bytes = pattern;
    plan.pattern.m = 1;
    return plan;
  }
  if (mode == SearchMode::kFoldedVerified) MarkOneByteLetters(pattern, m, caseBits, wanted);
  FillPattern(plan.pattern, pattern, m, mode, caseBits, wanted);
  // A short range skips the rest of the planning: choosing a rare pair reads
  // the whole pattern three times, which costs a 64-byte Source more than
  // its search.
  if (rangeLength <= kShortRange) {
    plan.path = characters ? ScanPath::kShortChars : ScanPath::kShortBytes;
    return plan;
  }
  plan.path = ScanPath::kPairFilter;
  plan.pair = ChooseRarePair(plan.pattern);
  plan.filter = FilterFor(*plan.scans, characters, mode, m);
  plan.handOn = mode == SearchMode::kExact ? FindInWindow<ExactBytes> : FindInWindow<FoldedBytes>;
  // A character search reads every byte before its match anyway, to count
  // the characters, so the chains' skips would buy it nothing; the filter
  // counts them in the same pass. A pattern up to kShortPattern runs faster
  // through the filter but for a periodic one (kFewBytes), and a range
  // shorter than one chain's part keeps the filter: a single chain of the
  // table's steps was no faster there.
  if (characters || rangeLength < skip_chains::PartLength(m)) return plan;
  if (m <= kShortPattern && (m <= kFewBytesPattern || DistinctBytes(pattern, m) > kFewBytes)) return plan;
  BuildExactSkipTable(plan.skipTable, pattern, m);
  // A table that skips little leaves the chains slower than the filter.
  if (!SkipTableSkipsFar(plan.skipTable, pattern, m)) return plan;
  plan.path = ScanPath::kSkipChains;
  // A periodic pattern's one chain steps over the pairs it lacks and runs
  // ahead of its loads; the eight chains' table steps wait on theirs.
  plan.chains = m > kShortPattern && m <= skip_chains::kLongestPattern ? skip_chains::kChains : 1;
  return plan;
}

SearchPlan PlanByteSearch(const uint8_t* pattern, uint32_t m, uint32_t rangeLength) {
  return PlanSearch(false, SearchMode::kExact, pattern, m, nullptr, nullptr, rangeLength);
}

SearchPlan PlanCharSearch(SearchMode mode, const uint8_t* pattern, uint32_t m, uint8_t* caseBits, uint8_t* wanted,
                          uint32_t rangeLength) {
  return PlanSearch(true, mode, pattern, m, caseBits, wanted, rangeLength);
}

namespace {

// What Search does, inlined into Search and into SearchOneByte.
[[gnu::always_inline]] inline SearchResult FollowPlan(const SearchPlan& plan, const uint8_t* text, uint32_t n,
                                                      SearchEvents* events) {
  if (plan.pattern.m > n) return {n, 0};  // also an empty range
  const SearchPattern& p = plan.pattern;
  // Tested one by one, most common first: a table of jumps cost a one-byte
  // search of a 64-byte Source a tenth.
  if (plan.path == ScanPath::kOneByte) return {plan.scans->findByte(text, n, p.bytes), 0};
  // A start of a pattern of 16 bytes or more is tested on its head first:
  // the rest of the compare is a call, which a false start of a 64-byte
  // Source paid for a tenth of its search.
  if (plan.path == ScanPath::kShortBytes)
    return {FindInShortRange<false>(p, text, n,
                                    [&](uint32_t start) {
                                      return (p.m < 16 || v16::EqualMask(v16::Load(text + start),
                                                                         v16::LoadAligned(p.head)) == 0xFFFF) &&
                                             FirstDifference(p, text + start, n - start) == p.m;
                                    }),
            0};
  if (plan.path == ScanPath::kShortChars) return FindCharsInShortRange(p, *plan.scans, text, n);
  if (plan.path == ScanPath::kPairFilter) return FindWithFilter(plan, text, n, events);
  return {FindWithChains(plan, text, n, events), 0};
}

}  // namespace

SearchResult Search(const SearchPlan& plan, const uint8_t* text, uint32_t n, SearchEvents* events) {
  return FollowPlan(plan, text, n, events);
}

// Planned where the compiler sees the one byte, the plan and its path fold to
// the one call of the scan.
SearchResult SearchOneByte(const uint8_t* pattern, const uint8_t* text, uint32_t n) {
  const SearchPlan plan = PlanSearch(false, SearchMode::kExact, pattern, 1, nullptr, nullptr, n);
  return FollowPlan(plan, text, n, nullptr);
}

const uint8_t* FindNthChar(const uint8_t* start, const uint8_t* end, uint32_t n) {
  return ScansFor(ActiveSimdLevel()).findNthChar(start, end, n);
}
