// The one work budget of the engine. Every fast path is fast on the text
// users search and can be made slow by a text built against the pattern: the
// filter by candidates that all fail late, the skip table by alignments that
// each compare many bytes. Each counts the bytes its verifications compare;
// once they pass kWorkPerByte for every byte advanced, plus an allowance for
// a start, the path gives up at a point before which nothing can match, and
// Two-Way, linear whatever the text, searches one window from there. Then
// the fast path resumes: a hostile stretch costs a window, not the text.
#pragma once

#include <stdint.h>

constexpr uint32_t kWorkPerByte = 4;

struct WorkBudget {
  uint64_t spent = 0;
  uint32_t allowance;

  explicit WorkBudget(uint32_t m) : allowance(4 * m + 1024) {}
  // In 64 bits: the bytes advanced and the pattern may each reach 2^31.
  uint64_t Limit(uint32_t advanced) const { return uint64_t(kWorkPerByte) * advanced + allowance; }
  bool Exceeded(uint32_t advanced) const { return spent > Limit(advanced); }
};

// The window a hand-on covers: long against Two-Way's setup, which reads the
// pattern, and against the allowance a fast path spends before it gives up.
inline uint32_t HandOnWindow(uint32_t m) { return m < 16 * 1024 ? 256 * 1024 : 16 * m; }
