#include "testing/linear_model.h"

#include <vector>

namespace model {

namespace {

constexpr size_t kNone = std::string_view::npos;

// The first offset at or after from where pattern (not empty) matches text,
// or kNone: Knuth-Morris-Pratt. matches(t, p) is equality for every pattern
// symbol but the last, which it may test otherwise: the borders are those of
// the symbols before it, and the search ends at the first whole match, so
// the last symbol is only ever tried against the text.
template <class Symbols, class Match>
MODEL_CODE size_t FirstMatch(const Symbols& text, size_t from, const Symbols& pattern, Match matches) {
  const size_t m = pattern.size();
  std::vector<size_t> border(m, 0);  // border[k]: of the first k symbols, k < m
  for (size_t k = 1, b = 0; k + 1 < m; ++k) {
    while (b > 0 && pattern[k] != pattern[b]) b = border[b];
    if (pattern[k] == pattern[b]) ++b;
    border[k + 1] = b;
  }
  for (size_t i = from, matched = 0; i < text.size(); ++i) {
    while (matched > 0 && !matches(text[i], pattern[matched])) matched = border[matched];
    if (matches(text[i], pattern[matched]) && ++matched == m) return i + 1 - m;
  }
  return kNone;
}

MODEL_CODE size_t LinearBytes(std::string_view source, size_t from, std::string_view find) {
  return FirstMatch(source, from, find, [](char t, char f) { return t == f; });
}

// A character as one symbol: a one-byte character is its byte, upper-cased
// when the search folds; a two-byte character is kPair, lead and trail.
constexpr uint32_t kPair = 0x10000;
// find's last character when it is a lone lead byte. The definition compares
// it as a byte, so it also matches the first byte of a two-byte character.
constexpr uint32_t kLeadOfAny = 0x20000;

MODEL_CODE uint8_t FirstByte(uint32_t symbol) { return uint8_t(symbol & kPair ? symbol >> 8 : symbol); }
MODEL_CODE bool SymbolMatches(uint32_t text, uint32_t find) {
  return find & kLeadOfAny ? FirstByte(text) == uint8_t(find) : text == find;
}

MODEL_CODE std::vector<uint32_t> Characters(std::string_view text, bool folds) {
  std::vector<uint32_t> symbols;
  for (size_t i = 0; i < text.size(); i += PairAt(text, i) ? 2 : 1) {
    const uint8_t b = uint8_t(text[i]);
    symbols.push_back(PairAt(text, i) ? kPair | uint32_t(b) << 8 | uint8_t(text[i + 1]) : folds ? Upper(b) : b);
  }
  return symbols;
}

MODEL_CODE int32_t LinearCharacters(std::string_view source, int32_t first, std::string_view find, bool folds) {
  std::vector<uint32_t> pattern = Characters(find, folds);
  if (pattern.back() < kPair && IsLead(uint8_t(pattern.back()))) pattern.back() |= kLeadOfAny;
  const size_t at = FirstMatch(Characters(source, folds), size_t(first) - 1, pattern, SymbolMatches);
  return at == kNone ? 0 : int32_t(at + 1);
}

}  // namespace

const Finders kLinear = {LinearBytes, LinearCharacters};

void HOST_CALL LinearPluginMain(EntryResolver resolver) { StartPlugin(kLinear, resolver); }

}  // namespace model
