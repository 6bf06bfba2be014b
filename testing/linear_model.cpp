#include "testing/linear_model.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

namespace model {

namespace {

constexpr size_t kNone = std::string_view::npos;

// Knuth-Morris-Pratt over a text read once, front to back: next(&symbol)
// gives the text's next symbol, false at its end. The result is how many
// symbols were read up to the end of the first whole match of pattern (not
// empty), or kNone. matches(t, p) is equality for every pattern symbol but
// the last, which it may test otherwise: the borders are those of the symbols
// before it, and the search ends at the first whole match, so the last symbol
// is only ever tried against the text. While nothing is matched,
// skipToFirst() may pass over symbols that cannot begin a match and says how
// many; each symbol is still read once.
template <class Pattern, class Next, class Match, class Skip>
size_t SymbolsToFirstMatch(const Pattern& pattern, Next next, Match matches, Skip skipToFirst) {
  const size_t m = pattern.size();
  std::vector<size_t> border(m, 0);  // border[k]: of the first k symbols, k < m
  for (size_t k = 1, b = 0; k + 1 < m; ++k) {
    while (b > 0 && pattern[k] != pattern[b]) b = border[b];
    if (pattern[k] == pattern[b]) ++b;
    border[k + 1] = b;
  }
  typename Pattern::value_type symbol;
  for (size_t read = 0, matched = 0;;) {
    if (matched == 0) read += skipToFirst();
    if (!next(&symbol)) return kNone;
    ++read;
    while (matched > 0 && !matches(symbol, pattern[matched])) matched = border[matched];
    if (matches(symbol, pattern[matched]) && ++matched == m) return read;
  }
}

// Whether text may hold a match of find: false when a byte of find stands
// nowhere in text (when caseBlind, a letter in neither case), as every byte
// of a match stands in the text. Most long texts that a search walks to
// their end without a match lack one of the pattern's bytes, which memchr
// shows many times faster than the walk. One memchr for each distinct byte,
// until they have read as much as the text holds: then true, and the walk
// decides.
bool MayHoldMatch(std::string_view text, std::string_view find, bool caseBlind) {
  std::array<bool, 256> tried{};
  size_t read = 0;
  for (size_t i = 0; i < find.size() && read <= text.size(); ++i) {
    const uint8_t b = uint8_t(find[i]), other = caseBlind && IsLetter(b) ? b ^ 0x20 : b;
    if (tried[b]) continue;
    tried[b] = tried[other] = true;
    const auto reach = [&](uint8_t wanted, size_t within) {  // where wanted first stands, or within
      const void* found = memchr(text.data(), wanted, within);
      return found ? size_t(static_cast<const char*>(found) - text.data()) : within;
    };
    size_t nearest = reach(b, text.size());
    if (other != b) nearest = reach(other, nearest);
    if (nearest == text.size()) return false;
    read += nearest;
  }
  return true;
}

// The bytes between matches are passed over by memchr, a search for one
// byte: independent of the plugin, and as fast as the text can be read.
size_t LinearBytes(std::string_view source, size_t from, std::string_view find) {
  if (from > source.size() || find.size() > source.size() - from ||
      !MayHoldMatch(source.substr(from), find, false))
    return kNone;
  size_t at = from;
  const auto next = [&](char* byte) { return at < source.size() ? (*byte = source[at++], true) : false; };
  const auto skipToFirst = [&] {
    const void* first = memchr(source.data() + at, find[0], source.size() - at);
    const size_t skipped = (first ? static_cast<const char*>(first) - source.data() : source.size()) - at;
    at += skipped;
    return skipped;
  };
  const size_t read = SymbolsToFirstMatch(find, next, [](char t, char f) { return t == f; }, skipToFirst);
  return read == kNone ? kNone : from + read - find.size();
}

// A character as one symbol: a one-byte character is its byte, upper-cased
// when the search folds; a two-byte character is kPair, lead and trail.
constexpr uint32_t kPair = 0x10000;
// find's last character when it is a lone lead byte. The definition compares
// it as a byte, so it also matches the first byte of a two-byte character.
constexpr uint32_t kLeadOfAny = 0x20000;

uint8_t FirstByte(uint32_t symbol) { return uint8_t(symbol & kPair ? symbol >> 8 : symbol); }
bool SymbolMatches(uint32_t text, uint32_t find) {
  return find & kLeadOfAny ? FirstByte(text) == uint8_t(find) : text == find;
}

// The character that begins at *at, as a symbol; *at moves past it.
inline uint32_t NextCharacter(std::string_view text, size_t* at, bool folds) {
  const uint8_t b = uint8_t(text[*at]);
  if (PairAt(text, *at)) {
    *at += 2;
    return kPair | uint32_t(b) << 8 | uint8_t(text[*at - 1]);
  }
  *at += 1;
  return folds ? Upper(b) : b;
}

int32_t LinearCharacters(std::string_view source, int32_t first, std::string_view find, bool folds) {
  // Folding keeps every byte's length, so a match takes find.size() bytes.
  if (find.size() > source.size()) return 0;
  const size_t skipped = size_t(first) - 1;  // characters before the first-th
  size_t at = 0;
  for (size_t character = 0; character < skipped && at < source.size(); ++character) NextCharacter(source, &at, folds);
  if (!MayHoldMatch(source.substr(at), find, folds)) return 0;
  // A match is find's bytes where a character begins, so without folding
  // there is none where the byte search finds none; it passes over a text
  // many times faster than the walk by characters.
  if (!folds && LinearBytes(source, at, find) == kNone) return 0;
  std::vector<uint32_t> pattern;
  for (size_t i = 0; i < find.size();) pattern.push_back(NextCharacter(find, &i, folds));
  if (pattern.back() < kPair && IsLead(uint8_t(pattern.back()))) pattern.back() |= kLeadOfAny;
  const auto next = [&](uint32_t* symbol) {
    return at < source.size() ? (*symbol = NextCharacter(source, &at, folds), true) : false;
  };
  // The characters before the next one that matches find's first, in a loop
  // of their own: most of a text is passed over this way.
  const auto skipToFirst = [&] {
    size_t passed = 0;
    for (size_t after = at; at < source.size(); at = after, ++passed)
      if (SymbolMatches(NextCharacter(source, &after, folds), pattern[0])) break;
    return passed;
  };
  const size_t read = SymbolsToFirstMatch(pattern, next, SymbolMatches, skipToFirst);
  return read == kNone ? 0 : int32_t(skipped + read - pattern.size() + 1);
}

}  // namespace

const Finders kLinear = {LinearBytes, LinearCharacters};

void HOST_CALL LinearPluginMain(EntryResolver resolver) { StartPlugin(kLinear, resolver); }

}  // namespace model
