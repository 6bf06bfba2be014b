// What the filter learns about its pair while it scans. The plan chooses the
// pair from the bytes' usual frequencies (byte_rank.h); a text may hold them
// far more often, and the scan finds that out from its false starts and its
// stops. Each search owns one record (search_plan.cpp starts it from the
// plan), the filter's scans update it (vector_scans.inc), and the plan itself
// is never changed. All the rules, their states and their numbers are here.
//
// A rule that once stood here is gone: where the vote swung back to the
// third it had just left, that third took the place of the pair's second, on
// trial for 256 KiB. Measured over every needle of both corpora against the
// same code without it, it made no difference at the median (1.00, each
// method and corpus), won on some needles (1.6 at best) and lost as much on
// others (0.58 at worst, the periodic "es ies i" in English text).
#pragma once

#include <stdint.h>

#include "textsearch/search_plan.h"
#include "textsearch/vector_scans.h"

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
  uint32_t thirdIntoRounds;  // the rounds began to compare the third
  uint32_t wholeIntoRounds;  // the rounds began to compare the whole pattern
  uint32_t handOns;          // the filter gave up to Two-Way for a window
  uint32_t chainsGaveUp;     // the skip chains gave up to the filter for a window
  uint32_t oneCaseBitScans;  // case-blind scans whose three bytes had one case bit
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
  // One false start in 64 bytes, four votes running.
  static constexpr uint32_t kDenseVoteSpan = 64 * kVoters, kDenseVotes = 4;
  // A stop in 16 rounds, 64 times over.
  static constexpr uint32_t kFruitlessStops = 64, kFruitlessSpan = kFruitlessStops * 16 * kFilterRound;

  RarePair pair;  // as the filter compares it now: the plan's at the start
  Rounds rounds;
  bool wholePatternFits;  // the plan has rounds that compare the pattern whole
  // The vote, begun afresh by each filter scan (after a hand-on or a change
  // of rounds the text ahead may differ).
  uint32_t voteSince, voters, votedOffset, votes;
  uint32_t denseVotes;  // the votes in a row whose false starts came densely
  // The stops that came to nothing since fruitlessSince.
  uint32_t fruitlessSince, fruitless;
  SearchEvents events;
};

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
// After a block of candidates at `at`: where the vote is full, it is
// counted, and the third may move. True where the rounds are to compare the
// whole pattern from now on (rounds is then kWholePattern).
inline bool LearnAfterBlock(PairLearning& learning, const SearchPattern& pattern, uint32_t at) {
  return learning.voters >= PairLearning::kVoters && CountVotes(learning, pattern, at);
}

// A stop at `at` whose candidates the third turned every one away (or, in a
// character search, that stood only on second bytes): true where
// kFruitlessStops such stops came within kFruitlessSpan bytes, and the
// rounds are to compare the third from now on (rounds is kPairAndThird).
// Inline: a call on every count would take the filter's vector registers.
inline bool NoteFruitlessStop(PairLearning& learning, uint32_t at) {
  if (++learning.fruitless < PairLearning::kFruitlessStops) return false;
  const bool tooMany = at - learning.fruitlessSince <= PairLearning::kFruitlessSpan;
  learning.fruitless = 0;
  learning.fruitlessSince = at;
  if (tooMany) {
    learning.rounds = Rounds::kPairAndThird;
    ++learning.events.thirdIntoRounds;
  }
  return tooMany;
}
