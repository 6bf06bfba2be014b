// String arguments for the fuzz targets, whose texts reach 16 MiB call after
// call.
#pragma once

#include <sanitizer/asan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "standin/standin_host.h"

namespace test_support {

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
    if (pages == MAP_FAILED) {
      fprintf(stderr, "HeldString: cannot map %zu bytes for a string\n", size);
      abort();
    }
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

}  // namespace test_support
