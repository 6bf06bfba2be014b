// The peers: what a programmer reaches for instead of the plugin. Each gives
// the 1-based position of the first occurrence, or 0, like the methods.
//
// The C library's peers (memchr, memmem, the iconv route) are glibc's, and
// only the Linux suite has them: a Windows runtime's are other code, not a
// measure of the same thing. The libstdc++ peers are compiled into the suite
// and run the same code on both.
#pragma once

#include <stdint.h>

#include <vector>

#if !defined(_WIN32)
#define BENCH_GLIBC_PEERS 1
#include <iconv.h>
#endif

namespace peers {

// Byte positions.
int32_t StringViewFind(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);
int32_t HorspoolSearcher(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);

#if BENCH_GLIBC_PEERS
int32_t Memchr(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);  // m is 1
int32_t Memmem(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);

// The character route without the plugin: decode Shift_JIS (CP932) to UTF-32
// with iconv, find with std::u32string_view::find, give the character index.
// The decoder is opened once; its output buffers grow once and are reused.
class IconvRoute {
 public:
  IconvRoute();
  ~IconvRoute();
  IconvRoute(const IconvRoute&) = delete;
  IconvRoute& operator=(const IconvRoute&) = delete;
  // -1 when the text does not decode.
  int32_t Find(const uint8_t* text, uint32_t n, const uint8_t* pattern, uint32_t m);

 private:
  bool Decode(const uint8_t* bytes, uint32_t n, std::vector<char32_t>* out, size_t* length);
  iconv_t decoder_;
  std::vector<char32_t> text_, pattern_;
};
#endif

}  // namespace peers
