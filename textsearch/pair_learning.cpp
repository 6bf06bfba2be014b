/*
 * Starts a search's learning record, clears its running counts for each filter scan, and settles
 * each full vote by turning to whole-pattern rounds or moving the third offset.
 */
#include "textsearch/pair_learning.h"

void StartLearning(PairLearning& learning, const RarePair& pair, bool wholePatternFits) {
  learning.pair = pair;
  learning.rounds = Rounds::kPair;
  learning.wholePatternFits = wholePatternFits;
  learning.events = SearchEvents{};
}

// Pair, rounds and events stay as they are, so what earlier scans learned survives.
void BeginFilterScan(PairLearning& learning, uint32_t at) {
  learning.voteSince = at, learning.voters = 0, learning.votedOffset = 0, learning.votes = 0;
  learning.denseVotes = 0;
  learning.fruitlessSince = at, learning.fruitless = 0;
}

bool CountVotes(PairLearning& learning, const SearchPattern& pattern, uint32_t at) {
  RarePair& pair = learning.pair;
  // 64 voters within 4096 bytes are dense; one slower vote sets the run back to 0.
  const bool dense = at - learning.voteSince <= PairLearning::kDenseVoteSpan;
  learning.denseVotes = dense ? learning.denseVotes + 1 : 0;
  if (learning.denseVotes >= PairLearning::kDenseVotes && learning.wholePatternFits) {
    learning.rounds = Rounds::kWholePattern;
    ++learning.events.wholeIntoRounds;
    return true;
  }
  const uint32_t offset = learning.votedOffset;
  // Votes cancel in pairs: 32 voters against 32 leave 0 and move nothing. An offset the pair
  // already holds would only repeat a test.
  if (at - learning.voteSince < PairLearning::kVoteSpan && learning.votes > 0 && offset != pair.first &&
      offset != pair.second && offset != pair.third) {
    SetPairThird(pair, pattern, offset);
    ++learning.events.thirdMoves;
  }
  learning.voters = learning.votes = 0;
  learning.voteSince = at;
  return false;
}
