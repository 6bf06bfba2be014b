// What the fuzz targets share beyond test_support's model and checks and
// the input reader (testing/fuzz_input.h): textsearch's linked code started
// once through REALPluginMain on the stand-in host, String arguments that
// keep their memory from call to call, an input's SIMD level, and the end of
// the run on the first difference, so that libFuzzer keeps the input.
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

#include "testing/fuzz_input.h"
#include "testing/host_checks.h"
#include "testing/linear_model.h"
#include "testing/linked_textsearch.h"
#include "textsearch/simd_level.h"

namespace fuzz {

using model::TextView;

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
inline std::string Show(TextView text) {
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

// A String argument that keeps its pages from call to call: the stand-in
// host's GuardedString maps, fills and unmaps fresh ones for every argument,
// which on long texts costs more than the search. The layout is the same:
//   [record, at the page's end] [guard] [..., text ending at the page's end] [guard]
// and the bytes before the text are poisoned for AddressSanitizer, so that a
// read before the text is reported as one past its end is. The text is
// written in place (Place, then the bytes), not copied there.
class HeldString {
 public:
  HeldString() = default;
  HeldString(const HeldString&) = delete;
  HeldString& operator=(const HeldString&) = delete;
  ~HeldString() { Unmap(); }

  // Lays out a text of size bytes, until the next Place, and gives where
  // its bytes go; the caller writes all of them.
  char* Place(size_t size) {
    const size_t bytes = size + 1;  // + the junk byte before the text
    if (bytes > contentPages_ * kPage) Map(std::max(contentPages_ * 2, (bytes + kPage - 1) / kPage));
    uint8_t* const buffer = base_ + (2 + contentPages_) * kPage - bytes;
    // Only the stretch between the last text's start and this one's changes.
    if (buffer < buffer_) ASAN_UNPOISON_MEMORY_REGION(buffer, buffer_ - buffer);
    if (buffer > buffer_) ASAN_POISON_MEMORY_REGION(buffer_, buffer - buffer_);
    buffer_ = buffer;
    buffer[0] = standin::kJunkByte;
    *record_ = {standin::kJunkWord, buffer, standin::kJunkWord, uint32_t(size)};
    size_ = size;
    return reinterpret_cast<char*>(buffer + 1);
  }
  std::string_view text() const { return {reinterpret_cast<const char*>(buffer_ + 1), size_}; }
  uint32_t word() const { return standin::Word(record_); }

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
  size_t size_ = 0;
};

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
