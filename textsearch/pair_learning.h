// What the filter learns about its pair while it scans. The plan chooses the
// pair from the bytes' usual frequencies (byte_rank.h); a text may hold them
// far more often, and the scan finds that out from its false starts and its
// stops. Each search owns one record (search_plan.cpp starts it from the
// plan), the filter's scans update it (vector_scans.inc), and the plan itself
// is never changed. All the rules, their states and their numbers are here.
#pragma once

#include <stdint.h>

#include "textsearch/search_plan.h"
#include "textsearch/vector_scans.h"

// The pair's second offset, which the vote over false starts may replace.
enum class SecondStage : uint8_t {
  // The plan's second, or one a trial kept. Where the vote swings back to
  // the third it has just left, the pair itself is what the text holds too
  // often, beside either third: the case-blind "tic " has the pair "ic",
  // whose false starts are "tic" without the space (critical) and "ic "
  // without the t (public ), and a search of English text moved its third
  // 257 times. The third being left then takes the second's place.
  kHeld,
  // A new second, judged after kTrialSpan bytes: kept where the scan stops
  // less often per byte than before it, else the old second comes back. Over
  // English text, case-blind, the new second made "tic " 1.6 times as fast,
  // "ogra" and "IESIES..." 1.3; kept without the trial, it cost "HETHER"
  // (whose pair lost its R) and "t/ho" a tenth, which the trial gives back.
  // A trial judged by the false starts instead never undid HETHER's change:
  // its false starts became rarer while its stops grew 2.4 times as common.
  kOnTrial,
  // A trial failed: the second stays for the rest of this filter scan.
  kSettled,
};

// What the filter's rounds compare.
enum class Rounds : uint8_t {
  kPair,  // the pair's two bytes (one for a one-byte pattern)
  // The third too, for the rest of the search, once the pair has stopped the
  // rounds too often for nothing (kFruitlessStops): a pair of common bytes
  // (the spaces of 32 spaces, far apart, in a text that never has two side
  // by side) stops one round in a few, and a stop costs as much as several
  // rounds. Periodic and common-byte needles ran 3 to 10 times as fast.
  kPairAndThird,
  // Every byte of a pattern of up to kWholePatternBytes, for the rest of the
  // search, once false starts have come densely vote after vote
  // (kDenseVotes votes each within kDenseVoteSpan): text made of near
  // copies of the pattern, each differing somewhere else, which no third
  // tells apart. A false start costs the filter a verification and a branch
  // it cannot predict, and copies of an 8-byte pattern, each with one byte
  // changed in a window of offsets that moves every 4 KiB, ran at a
  // twentieth of memchr's speed; compared whole, a block has no false
  // starts, only matches.
  kWholePattern,
};

// What the rules did during a search, for the tests that pin each rule: they
// read these counts, no timing.
struct SearchEvents {
  uint32_t thirdMoves;       // the vote moved the third
  uint32_t trialsBegun;      // a third took the second's place
  uint32_t trialsKept;       // the new second stopped the scan less often
  uint32_t trialsUndone;     // the old second came back
  uint32_t thirdIntoRounds;  // the rounds began to compare the third
  uint32_t wholeIntoRounds;  // the rounds began to compare the whole pattern
  uint32_t handOns;          // the filter gave up to Two-Way for a window
  uint32_t chainsGaveUp;     // the skip chains gave up to the filter for a window
};

struct PairLearning {
  // The vote: kVoters false starts within kVoteSpan bytes, where each first
  // disagrees with the pattern, and their majority moves the third, which
  // then turns most candidates away in the block's masks instead of a
  // verification. Where they come that often (a pattern of the text's own
  // common bytes, as " copy " in a text full of "COPYRIGHT", or one false
  // start a KiB, as "beli" meets every LIABILITY of a licence text). Asking
  // for 64 within 4 KiB left the case-blind "beli" and "HETHER" at two
  // thirds of the speed they have with 64 KiB; no needle of the corpora
  // measured slower for the wider span.
  static constexpr uint32_t kVoters = 64, kVoteSpan = 1024 * kVoters;
  static constexpr uint32_t kTrialSpan = 256 * 1024;
  // One false start in 64 bytes, four votes running.
  static constexpr uint32_t kDenseVoteSpan = 64 * kVoters, kDenseVotes = 4;
  // A stop in 16 rounds, 64 times over.
  static constexpr uint32_t kFruitlessStops = 64, kFruitlessSpan = kFruitlessStops * 16 * kFilterRound;
  static constexpr uint32_t kNone = ~0u;

  RarePair pair;  // as the filter compares it now: the plan's at the start
  Rounds rounds;
  SecondStage secondStage;
  // The vote, begun afresh by each filter scan (after a hand-on or a change
  // of rounds the text ahead may differ).
  uint32_t voteSince, voters, votedOffset, votes;
  uint32_t thirdBefore;  // the third the vote last moved away from
  uint32_t denseVotes;   // the votes in a row whose false starts came densely
  bool wholePatternFits;  // the pattern has rounds that compare it whole
  // The stops of this filter scan since scanBegin: a round broken off, and
  // each block of candidates after it. A trial from trialFrom weighs those
  // after it against stopsBefore; replacedSecond is the second to restore.
  uint32_t scanBegin, stops, trialFrom, stopsBefore, replacedSecond;
  // The stops that came to nothing since fruitlessSince.
  uint32_t fruitlessSince, fruitless;
  SearchEvents events;
};

// wholePatternFits: the plan has rounds that compare the pattern whole.
void StartLearning(PairLearning& learning, const RarePair& pair, bool wholePatternFits);
void BeginFilterScan(PairLearning& learning, uint32_t at);

// A candidate that first disagreed with the pattern at offset disagreement:
// one voter of the majority vote.
inline void NoteFalseStart(PairLearning& learning, uint32_t disagreement) {
  ++learning.voters;
  if (learning.votes == 0) learning.votedOffset = disagreement;
  learning.votes = learning.votedOffset == disagreement ? learning.votes + 1 : learning.votes - 1;
}

// Gives true where the rounds are to compare the whole pattern from now on.
bool CountVotes(PairLearning& learning, const SearchPattern& pattern, uint32_t at);
// After a block of candidates at `at`: where the vote is full or a trial's
// span is over, they are counted, and the pair may change. True where the
// rounds are to compare the whole pattern from now on (rounds is then
// kWholePattern).
inline bool LearnAfterBlock(PairLearning& learning, const SearchPattern& pattern, uint32_t at) {
  return (learning.voters >= PairLearning::kVoters ||
          (learning.secondStage == SecondStage::kOnTrial && at - learning.trialFrom >= PairLearning::kTrialSpan)) &&
         CountVotes(learning, pattern, at);
}

void TakeTheThirdIntoTheRounds(PairLearning& learning, const SearchPattern& pattern);
// A stop at `at` whose candidates the third turned every one away (or, in a
// character search, that stood only on second bytes): true where
// kFruitlessStops such stops came within kFruitlessSpan bytes, and the
// rounds are to compare the third from now on (rounds is kPairAndThird). A
// trial still open is undone then, since the next scan's vote starts afresh.
// Inline but for the rare change: a call on every count would take the
// filter's vector registers.
inline bool NoteFruitlessStop(PairLearning& learning, const SearchPattern& pattern, uint32_t at) {
  if (++learning.fruitless < PairLearning::kFruitlessStops) return false;
  const bool tooMany = at - learning.fruitlessSince <= PairLearning::kFruitlessSpan;
  learning.fruitless = 0;
  learning.fruitlessSince = at;
  if (tooMany) TakeTheThirdIntoTheRounds(learning, pattern);
  return tooMany;
}
