/*
 * Runs library searches behind one signature and turns their different results, an offset, an
 * iterator or a pointer, into a 1-based position with 0 for not found. The byte searches work on
 * the caller's memory directly. IconvRoute decodes text and pattern into two buffers of its own
 * and searches those, so its position counts characters, and its buffers make one object unfit for
 * calls at the same time.
 */
#include "bench/peers.h"

#include <string.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace peers {

int32_t StringViewFind(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  const std::string_view haystack(reinterpret_cast<const char*>(text), n);
  const size_t at = haystack.find(std::string_view(reinterpret_cast<const char*>(pattern), m));
  return at == std::string_view::npos ? 0 : int32_t(at) + 1;
}

int32_t HorspoolSearcher(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  // Built per search, as a caller with a new pattern does.
  const std::boyer_moore_horspool_searcher<const uint8_t*> searcher(pattern, pattern + m);
  const uint8_t* found = std::search(text, text + n, searcher);
  return found == text + n ? 0 : int32_t(found - text) + 1;
}

#if BENCH_GLIBC_PEERS
namespace {
int32_t Position(const void* found, const void* text) {
  // memchr and memmem give null for no match; a match at the very start gives 1.
  return found ? int32_t(static_cast<const uint8_t*>(found) - static_cast<const uint8_t*>(text)) + 1 : 0;
}
}  // namespace

int32_t Memchr(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t) {
  return Position(memchr(text, pattern[0], n), text);
}

int32_t Memmem(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  return Position(memmem(text, n, pattern, m), text);
}

IconvRoute::IconvRoute() : decoder_(iconv_open("UTF-32LE", "CP932")) {}

IconvRoute::~IconvRoute() {
  // A failed iconv_open leaves iconv_t(-1) here, which must not be closed; Decode checks for the
  // same value.
  if (decoder_ != iconv_t(-1)) iconv_close(decoder_);
}

bool IconvRoute::Decode(const uint8_t* bytes, uint32_t n, std::vector<char32_t>* out, size_t* length) {
  if (decoder_ == iconv_t(-1)) return false;
  if (out->size() < n) out->resize(n);  // a byte gives at most one character
  // Returns the decoder to its initial state, so a decode that stopped on an error does not affect
  // this one.
  iconv(decoder_, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t inLeft = n;
  char* outStart = reinterpret_cast<char*>(out->data());
  char* outNext = outStart;
  size_t outLeft = out->size() * sizeof(char32_t);
  if (iconv(decoder_, &in, &inLeft, &outNext, &outLeft) == size_t(-1)) return false;
  *length = size_t(outNext - outStart) / sizeof(char32_t);
  return true;
}

int32_t IconvRoute::Find(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m) {
  size_t textLength, patternLength;
  if (!Decode(text, n, &text_, &textLength) || !Decode(pattern, m, &pattern_, &patternLength)) return -1;
  // The lengths come from Decode, as the vectors may be larger and hold characters from an earlier
  // call.
  const size_t at = std::u32string_view(text_.data(), textLength).find(std::u32string_view(pattern_.data(), patternLength));
  return at == std::u32string_view::npos ? 0 : int32_t(at) + 1;
}

#endif

}  // namespace peers
