#include "textsearch/pair_learning.h"

namespace {

// The old second back, from a trial. The third may have moved onto
// the old second since, and thins the candidates there.
void UndoTrial(PairLearning& learning, const SearchPattern& pattern) {
  if (learning.replacedSecond != learning.pair.third) SetPairSecond(learning.pair, pattern, learning.replacedSecond);
  learning.replacedSecond = PairLearning::kNone;
  ++learning.events.trialsUndone;
}

}  // namespace

void StartLearning(PairLearning& learning, const RarePair& pair, bool wholePatternFits) {
  learning.pair = pair;
  learning.rounds = Rounds::kPair;
  learning.wholePatternFits = wholePatternFits;
  learning.events = SearchEvents{};
}

void BeginFilterScan(PairLearning& learning, uint32_t at) {
  learning.secondStage = SecondStage::kHeld;
  learning.voteSince = at, learning.voters = 0, learning.votedOffset = 0, learning.votes = 0;
  learning.thirdBefore = PairLearning::kNone;
  learning.denseVotes = 0;
  learning.scanBegin = at, learning.stops = 0, learning.trialFrom = 0, learning.stopsBefore = 0;
  learning.replacedSecond = PairLearning::kNone;
  learning.fruitlessSince = at, learning.fruitless = 0;
}

bool CountVotes(PairLearning& learning, const SearchPattern& pattern, uint32_t at) {
  RarePair& pair = learning.pair;
  if (learning.secondStage == SecondStage::kOnTrial && at - learning.trialFrom >= PairLearning::kTrialSpan) {
    // The stops per byte of the trial against those of the scan before it.
    const uint64_t during = uint64_t(learning.stops - learning.stopsBefore) * (learning.trialFrom - learning.scanBegin);
    if (during < uint64_t(learning.stopsBefore) * (at - learning.trialFrom)) {
      learning.secondStage = SecondStage::kHeld;  // fewer: the new second stays
      learning.replacedSecond = PairLearning::kNone;
      ++learning.events.trialsKept;
    } else {
      UndoTrial(learning, pattern);
      learning.secondStage = SecondStage::kSettled;
    }
    if (learning.voters < PairLearning::kVoters) return false;
  }
  const bool dense = at - learning.voteSince <= PairLearning::kDenseVoteSpan;
  learning.denseVotes = dense ? learning.denseVotes + 1 : 0;
  if (learning.denseVotes >= PairLearning::kDenseVotes && learning.wholePatternFits) {
    if (learning.secondStage == SecondStage::kOnTrial) {
      UndoTrial(learning, pattern);
      learning.secondStage = SecondStage::kHeld;
    }
    learning.rounds = Rounds::kWholePattern;
    ++learning.events.wholeIntoRounds;
    return true;
  }
  const uint32_t offset = learning.votedOffset;
  if (at - learning.voteSince < PairLearning::kVoteSpan && learning.votes > 0 && offset != pair.first &&
      offset != pair.second && offset != pair.third) {
    if (offset == learning.thirdBefore && learning.secondStage == SecondStage::kHeld) {
      learning.secondStage = SecondStage::kOnTrial;
      learning.replacedSecond = pair.second, learning.trialFrom = at, learning.stopsBefore = learning.stops;
      SetPairSecond(pair, pattern, pair.third);
      ++learning.events.trialsBegun;
    }
    learning.thirdBefore = pair.third;
    SetPairThird(pair, pattern, offset);
    ++learning.events.thirdMoves;
  }
  learning.voters = learning.votes = 0;
  learning.voteSince = at;
  return false;
}

void TakeTheThirdIntoTheRounds(PairLearning& learning, const SearchPattern& pattern) {
  learning.rounds = Rounds::kPairAndThird;
  if (learning.secondStage == SecondStage::kOnTrial) {
    UndoTrial(learning, pattern);
    learning.secondStage = SecondStage::kHeld;
  }
  ++learning.events.thirdIntoRounds;
}
