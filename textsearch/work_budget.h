// The one work budget of the engine. Every fast path is fast on the text
// users search and can be made slow by a text built against the pattern: the
// filter by candidates that all fail, late or at once, the skip table by
// alignments that each compare many bytes. Each counts the bytes its
// verifications compare, and the filter charges each candidate
// kCandidateCharge besides; once they pass kWorkPerByte for every byte
// advanced, plus an allowance for a start, the path gives up at a point before which nothing can match, and
// Two-Way, linear whatever the text, searches one window from there. Then
// the fast path resumes: a hostile stretch costs a window, not the text.
#pragma once

#include <stdint.h>

constexpr uint32_t kWorkPerByte = 4;
// A candidate of the filter that fails at its first byte compares nothing but
// still costs a verification (a 16-byte compare, a branch that mispredicts):
// charged as 16 bytes, a text dense with such candidates gives up as one
// whose candidates fail late does.
constexpr uint32_t kCandidateCharge = 16;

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
// The end of the window of starts that a hand-on at `at` covers in a range of
// n bytes (at + m ≤ n): HandOnWindow(m) starts, or those left.
inline uint32_t HandOnWindowEnd(uint32_t at, uint32_t n, uint32_t m) {
  return n - at - m + 1 > HandOnWindow(m) ? at + HandOnWindow(m) : n - m + 1;
}
