// What the fuzz targets share beyond test_support's model and checks:
// textsearch's linked code started once through REALPluginMain on the
// stand-in host, String arguments that keep their memory from call to call,
// a reader that turns any input into arguments and a SIMD level, and the end
// of the run on the first difference, so that libFuzzer keeps the input.
#pragma once

#include <limits.h>
#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/host_checks.h"
#include "testing/linear_model.h"
#include "testing/linked_textsearch.h"
#include "textsearch/simd_level.h"

namespace fuzz {

using test_support::Text;

[[noreturn]] inline void Fail(const std::string& what) {
  fprintf(stderr, "fuzz: %s\n", what.c_str());
  abort();
}

// CRC-32 as zlib computes it.
inline uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table;
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return table;
  }();
  uint32_t crc = 0xFFFFFFFF;
  for (const char b : bytes) crc = kTable[(crc ^ uint8_t(b)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// A text for messages: quoted bytes, cut short when long, then its length
// and its CRC-32, which tell it from other texts of that length.
inline std::string Show(const Text& text) {
  if (!text) return "nil";
  std::string shown = "\"";
  for (size_t i = 0; i < text->size() && i < 64; ++i) {
    const uint8_t b = uint8_t((*text)[i]);
    char escaped[8];
    snprintf(escaped, sizeof escaped, b >= 0x20 && b < 0x7F && b != '"' && b != '\\' ? "%c" : "\\x%02X", b);
    shown += escaped;
  }
  if (text->size() <= 64) return shown + "\"";
  char tail[64];
  snprintf(tail, sizeof tail, "\"... (%zu bytes, CRC-32 %08X)", text->size(), unsigned(Crc32(*text)));
  return shown + tail;
}

// With FUZZ_TRACE set, each call described on stderr as it is made, so that
// a seed can be shown to spell the calls it means to. describe() gives the
// description; it runs only when tracing.
template <class Describe>
void Trace(const Describe& describe) {
  static const bool tracing = getenv("FUZZ_TRACE") != nullptr;
  if (tracing) fprintf(stderr, "fuzz: call: %s\n", describe().c_str());
}

// What each input byte stands for in a text.
using ByteMap = std::array<char, 256>;

// The input read from the front; past its end every read gives zero bytes.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  bool AtEnd() const { return at_ == end_; }
  uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
  uint32_t Word16() { return Byte() | uint32_t(Byte()) << 8; }
  // A length: seven bits a byte, low bits first, while the byte's top bit
  // is set, at most four bytes. Each byte more is half as likely in random
  // input, so that long lengths are drawn as rarely as they cost.
  uint32_t Length() {
    uint32_t length = 0;
    for (int shift = 0; shift < 28; shift += 7) {
      const uint8_t b = Byte();
      length |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return length;
  }
  uint32_t Word32() { return Word16() | Word16() << 16; }

  // An Integer argument: one byte read as a small signed value, or one of the
  // extremes, or a whole 32-bit word, or a 16-bit word as is, times four or
  // times 256 (positions inside the long texts).
  int32_t Integer() {
    switch (const uint8_t b = Byte()) {
      case 0x80: return int32_t(Word32());
      case 0x81: return INT32_MIN;
      case 0x82: return INT32_MIN + 1;
      case 0x83: return INT32_MAX;
      case 0x84: return INT32_MAX - 1;
      case 0x85: return int32_t(Word16());
      case 0x86: return int32_t(Word16() * 4);
      case 0x87: return int32_t(Word16() * 256);
      default: return int8_t(b);
    }
  }

  // A text, after a length byte L:
  //   L below 0xF0  L bytes;
  //   0xF0 to 0xF7  a unit (a length byte, 1 + it % 32 bytes) repeated to a
  //                 16-bit word times 2^(L - 0xF0) / 16 bytes: up to 4 KiB,
  //                 8 KiB, ... half a MiB, so that each size class is drawn
  //                 as often as any other and long texts are not the rule; a
  //                 pattern's classes are 16 times shorter, up to 32 KiB, as
  //                 a pattern longer than its text finds nothing;
  //   0xF8          a unit repeated to a Length, up to 16 MiB: long enough
  //                 for the longest patterns' side-by-side chains;
  //   0xF9          two texts read as here, one after the other: a hostile
  //                 stretch and then a plain one, for the fast path to resume;
  //   0xFA to 0xFF  a Length, then that many bytes, or what is left.
  // The costly forms are values that libFuzzer's mutations favour no more
  // than any other (they favour 0x00 and 0xFF). No text is longer than
  // kLongestText.
  // With a byte map, each byte b stands for map[b].
  // Reads into *text, whose memory is kept for the next text.
  void Text(std::string* text, const ByteMap* map = nullptr) { Read(text, map, 0); }
  void Pattern(std::string* text, const ByteMap* map = nullptr) { Read(text, map, 4); }
  static constexpr size_t kLongestText = size_t(1) << 24;

 private:
  // Texts within texts go this deep at most; deeper, 0xF9 is an empty text.
  static constexpr int kDeepestPart = 3;

  void Read(std::string* text, const ByteMap* map, int shorterClasses) {
    text->clear();
    AppendText(text, map, kLongestText, 0, shorterClasses);
  }

  // Appends the next text to *text, cut to its first room bytes: the input
  // is read as far as for the whole text, but no byte past the cut is made,
  // so that a long text joined to another costs no more than what is kept.
  // The map applies to the bytes as they come from the input, so a unit is
  // mapped once and not each time it is repeated.
  void AppendText(std::string* text, const ByteMap* map, size_t room, int depth, int shorterClasses) {
    const uint8_t length = Byte();
    if (length < 0xF0) {
      AppendBytes(length, map, room, text);
    } else if (length == 0xF9) {
      if (depth == kDeepestPart) return;
      const size_t start = text->size();
      AppendText(text, map, room, depth + 1, shorterClasses);
      AppendText(text, map, room - (text->size() - start), depth + 1, shorterClasses);
    } else if (length > 0xF9) {
      AppendBytes(Length(), map, room, text);
    } else {
      const size_t start = text->size();
      AppendBytes(1 + Byte() % 32, map, room, text);
      const size_t total = std::min(room, length == 0xF8 ? std::min<size_t>(Length(), kLongestText)
                                                         : (size_t(Word16()) << (length - 0xF0)) >> (4 + shorterClasses));
      if (text->size() > start) {
        text->reserve(start + total);  // so that each append copies from the text in place
        for (size_t made; (made = text->size() - start) < total;) text->append(*text, start, std::min(made, total - made));
      }
      text->resize(std::min(text->size(), start + total));
    }
  }

  // Appends the next n bytes of the input (or what is left), mapped, up to room of them.
  void AppendBytes(size_t n, const ByteMap* map, size_t room, std::string* text) {
    n = std::min(n, size_t(end_ - at_));
    const char* const bytes = reinterpret_cast<const char*>(at_);
    at_ += n;
    n = std::min(n, room);
    if (!map) {
      text->append(bytes, n);
      return;
    }
    const size_t start = text->size();
    text->resize(start + n);
    for (size_t i = 0; i < n; ++i) (*text)[start + i] = (*map)[uint8_t(bytes[i])];
  }

  const uint8_t* at_;
  const uint8_t* end_;
};

// A String argument that keeps its pages from call to call: the stand-in
// host's GuardedString maps, fills and unmaps fresh ones for every argument,
// which on long texts costs more than the search. The layout is the same:
//   [record, at the page's end] [guard] [..., text ending at the page's end] [guard]
// and the bytes before the text are poisoned for AddressSanitizer, so that a
// read before the text is reported as one past its end is.
class HeldString {
 public:
  HeldString() = default;
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  ~HeldString() { Unmap(); }

  // Holds text, or nil, until the next Hold.
  void Hold(const Text& text) {
    nil_ = !text;
    if (nil_) return;
    const size_t size = text->size() + 1;  // + the junk byte before the text
    if (size > contentPages_ * kPage) Map(std::max(contentPages_ * 2, (size + kPage - 1) / kPage));
    uint8_t* const buffer = base_ + (2 + contentPages_) * kPage - size;
    // Only the stretch between the last text's start and this one's changes.
    if (buffer < buffer_) ASAN_UNPOISON_MEMORY_REGION(buffer, buffer_ - buffer);
    if (buffer > buffer_) ASAN_POISON_MEMORY_REGION(buffer_, buffer - buffer_);
    buffer_ = buffer;
    buffer[0] = standin::kJunkByte;
    if (!text->empty()) memcpy(buffer + 1, text->data(), text->size());
    *record_ = {standin::kJunkWord, buffer, standin::kJunkWord, uint32_t(text->size())};
  }
  uint32_t word() const { return nil_ ? 0 : standin::Word(record_); }

 private:
  static inline const size_t kPage = size_t(sysconf(_SC_PAGESIZE));

  // The shadow of unmapped pages keeps its poison for whatever is mapped there next.
  void Unmap() {
    if (!base_) return;
    ASAN_UNPOISON_MEMORY_REGION(base_ + 2 * kPage, buffer_ - (base_ + 2 * kPage));
    munmap(base_, (3 + contentPages_) * kPage);
  }

  void Map(size_t contentPages) {
    Unmap();
    const size_t size = (3 + contentPages) * kPage;
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) Fail("cannot map " + std::to_string(size) + " bytes for a string");
    base_ = static_cast<uint8_t*>(pages);
    contentPages_ = contentPages;
    mprotect(base_ + kPage, kPage, PROT_NONE);
    mprotect(base_ + (2 + contentPages) * kPage, kPage, PROT_NONE);
    record_ = reinterpret_cast<HostString*>(base_ + kPage - sizeof(HostString));
    buffer_ = base_ + 2 * kPage;  // nothing poisoned yet
  }

  uint8_t* base_ = nullptr;
  size_t contentPages_ = 0;
  HostString* record_ = nullptr;
  uint8_t* buffer_ = nullptr;  // the text's junk byte; the content pages before it are poisoned
  bool nil_ = true;
};

inline const Text kNil;

// The SIMD level of an input's searches, from its first byte: bit 0 set
// holds them to SSE2, the level of processors without AVX2; clear, they run
// at this processor's.
inline void ChooseSimdLevel(Input& in) {
  const bool baseline = in.Byte() & 1;
  CapSimdLevel(baseline ? SimdLevel::kSse2 : SimdLevel::kAvx2);
  Trace([&] { return std::string(baseline ? "at SSE2" : "at the processor's SIMD level"); });
}

// textsearch's methods as the host reaches them: through the function words
// of the records that REALPluginMain handed to the host.
inline const standin::Plugin& Textsearch() {
  static const std::unique_ptr<standin::Plugin> plugin = [] {
    std::unique_ptr<standin::Plugin> started = test_support::StartLinkedTextsearch();
    if (started->methods.size() != 5)
      Fail("textsearch registered " + std::to_string(started->methods.size()) + " methods, not 5");
    standin::ClearHostRecord();
    return started;
  }();
  return *plugin;
}

inline uint32_t Call(const std::string& method, const std::vector<uint32_t>& arguments) {
  uint32_t result = 0;
  std::string error;
  if (!test_support::CallByName(Textsearch(), method, arguments, &result, &error)) Fail(error);
  return result;
}

// After every call: no string left locked, each unlock releasing the oldest
// lock, and every work buffer released exactly once. describe() names the call.
template <class Describe>
void CheckNothingHeld(const Describe& describe) {
  const std::string left = test_support::NothingLeftHeld();
  if (!left.empty()) Fail(describe() + ": " + left + " after it");
}

}  // namespace fuzz
