// The vector scans, one set per vector width (vector_scans.inc holds their
// one body). The dispatcher in search_plan.cpp picks the set once per search.
#pragma once

#include <stdint.h>

#include "textsearch/search_plan.h"

// Where a block scan stands: the next start, and for a character search the
// characters counted before it and whether the byte before it is a lead byte
// that begins a character (all ones, else 0).
struct ScanState {
  uint32_t at;
  uint32_t chars;
  uint32_t carry;
};

enum class ScanStop {
  kFound,   // a match at state.at
  kEnd,     // no match before state.at; fewer than a block's starts remain
  kGaveUp,  // the work budget ran out; no match before state.at
  kThirdInRounds,  // no match before state.at, a block start; the plan's rounds
                   // compare the third byte from now on
};

struct VectorScans {
  // Index of the first byte b in text[0, n), or n.
  uint32_t (*findByte)(const uint8_t* text, uint32_t n, uint8_t b);
  // The filter over whole blocks of 32 starts from state.at, every start
  // (byte search) or the starts on character boundaries (character search).
  ScanStop (*scanBytes)(SearchPlan& plan, const uint8_t* text, uint32_t n, ScanState& state);
  ScanStop (*scanChars)(SearchPlan& plan, const uint8_t* text, uint32_t n, ScanState& state);
  // walker is a boundary at or before target ≤ end: gives target when it is
  // a boundary, else the boundary right after it, and adds to *count the
  // characters that begin in between.
  const uint8_t* (*advanceCountingChars)(const uint8_t* walker, const uint8_t* target, const uint8_t* end,
                                         uint32_t* count);
  // The n-th character (from 1) of [start, end), or null when it has fewer.
  const uint8_t* (*findNthChar)(const uint8_t* start, const uint8_t* end, uint32_t n);
};

extern const VectorScans kSse2Scans;
extern const VectorScans kAvx2Scans;

inline const VectorScans& ScansFor(SimdLevel level) { return level == SimdLevel::kAvx2 ? kAvx2Scans : kSse2Scans; }

// The filter's candidates that fail, and the pattern byte that tells them
// from a match most often: a majority vote over where each first disagrees.
// Where they come often (a pattern made of the text's own common bytes, as
// " copy " in a text full of "COPYRIGHT", or one false start a KiB, as
// "beli" meets every LIABILITY of a licence text), that byte becomes the
// filter's third for the rest of the scan, and most candidates end in the
// block's masks instead of a verification. Asking for 64 votes within
// 4 KiB left the case-blind "beli" and "HETHER" at two thirds of the speed
// they have with 64 KiB; no needle of the corpora measured slower for the
// wider span.
//
// Where the vote swings back to the third it left, the pair itself is what
// the text holds too often, beside either third: the case-blind "tic " has
// the pair "ic", whose false starts are "tic" without the space (critical)
// and "ic " without the t (public ), and a search of English text moved its
// third 257 times. The third it leaves then takes the place of the pair's
// second, on trial: the scan's stops per byte over the next 256 KiB are
// weighed against those before, and where they are no fewer the old second
// comes back and the pair stays as it is for the rest of the scan. Over
// English text, case-blind, the new second made "tic " 1.6 times as fast,
// "ogra" and "IESIES..." 1.3; kept without the trial, it cost "HETHER" (whose
// pair lost its R) and "t/ho" a tenth, which the trial gives back.
struct FalseStarts {
  static constexpr uint32_t kVoters = 64, kDenseSpan = 1024 * kVoters, kTrialSpan = 256 * 1024;
  static constexpr uint32_t kNone = ~0u;
  uint32_t since;  // where this vote began
  uint32_t count = 0, offset = 0, votes = 0;
  uint32_t begin = since;        // where the scan began
  uint32_t stops = 0;            // the scan's stops: a round broken off, and each block of candidates after it
  uint32_t thirdBefore = kNone;  // the third the vote last moved away from
  // The second that a new one replaced, on trial from trialFrom (kNone when
  // there is no trial), and the stops before it.
  uint32_t replacedSecond = kNone, trialFrom = 0, stopsBefore = 0;
  bool pairSettled = false;  // a trial failed: the pair stays

  void Note(uint32_t disagreement) {
    ++count;
    if (votes == 0) offset = disagreement;
    votes = offset == disagreement ? votes + 1 : votes - 1;
  }
  void Retarget(SearchPlan& plan, uint32_t at) {
    if (count >= kVoters || (replacedSecond != kNone && at - trialFrom >= kTrialSpan)) RetargetSlowly(plan, at);
  }
  void RetargetSlowly(SearchPlan& plan, uint32_t at);
  // The old second back, where one is on trial: a failed trial, or a scan
  // that goes on in another loop, whose vote starts afresh, before the
  // trial is judged.
  void EndTrial(SearchPlan& plan);
};

// The stops of the filter's rounds that came to nothing: the pair agreed in a
// block and no start was left to verify, the third having turned every one
// away (or, in a character search, every one standing on a second byte). A
// pair of common bytes (the spaces of 32 spaces, far apart, in a text that
// never has two side by side) stops one round in a few, and a stop costs as
// much as several rounds; past one stop in 16 rounds the rounds had better
// compare the third byte too, which costs each round a little, for the rest
// of the scan.
struct FruitlessStops {
  static constexpr uint32_t kStops = 64, kSpan = kStops * 16 * 64;
  uint32_t since;  // where this count began
  uint32_t count = 0;

  bool TooMany(uint32_t at) {
    if (++count < kStops) return false;
    const bool tooMany = at - since <= kSpan;
    count = 0;
    since = at;
    return tooMany;
  }
};
