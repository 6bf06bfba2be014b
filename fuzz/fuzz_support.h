// What the fuzz targets share beyond test_support's model and checks and
// the input reader (testing/fuzz_input.h): textsearch's linked code started
// once through REALPluginMain on the stand-in host, an input's SIMD level, and the end of
// the run on the first difference, so that libFuzzer keeps the input.
#pragma once

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/fuzz_input.h"
#include "testing/held_string.h"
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

using test_support::HeldString;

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
