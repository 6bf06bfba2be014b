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
// pattern, and against the allowance a fast path spends before it gives up,
// 256 times the pattern; but no longer than a stretch of hostile text is
// likely to run, for Two-Way compares a short periodic pattern a byte at a
// time: 256 KiB after 2,000 hostile bytes (`a` × 20 in 19 `a` and a `c`)
// took a quarter of a search of 16 MiB, 32 KiB a twentieth.
inline uint32_t HandOnWindow(uint32_t m) {
  if (m >= 16 * 1024) return 16 * m;
  return m <= 128 ? 32 * 1024 : m >= 1024 ? 256 * 1024 : 256 * m;
}
// The window the filter covers where the skip chains gave up, their steps
// turned short: text unlike the usual, which tends to go on for long; a
// window of 256 times a 300-byte pattern, not 256 KiB, made the chains start
// and give up again so often that the search took 1.7 times as long.
inline uint32_t ChainsWindow(uint32_t m) { return m < 16 * 1024 ? 256 * 1024 : 16 * m; }
// The end of a window of `window` starts from `at` in a range of n bytes
// (at + m ≤ n), or of the starts left.
inline uint32_t WindowEnd(uint32_t at, uint32_t n, uint32_t m, uint32_t window) {
  return n - at - m + 1 > window ? at + window : n - m + 1;
}
