// What the fuzz targets share beyond test_support's model, arguments and
// checks: textsearch's linked code started once through REALPluginMain on the
// stand-in host, a reader that turns any input into arguments, and the end
// of the run on the first difference, so that libFuzzer keeps the input.
#pragma once

#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/host_checks.h"
#include "testing/linked_textsearch.h"

namespace fuzz {

using test_support::Text;

[[noreturn]] inline void Fail(const std::string& what) {
  fprintf(stderr, "fuzz: %s\n", what.c_str());
  abort();
}

// A text for messages: quoted bytes, cut short when long.
inline std::string Show(const Text& text) {
  if (!text) return "nil";
  std::string shown = "\"";
  for (size_t i = 0; i < text->size() && i < 64; ++i) {
    const uint8_t b = uint8_t((*text)[i]);
    char escaped[8];
    snprintf(escaped, sizeof escaped, b >= 0x20 && b < 0x7F && b != '"' && b != '\\' ? "%c" : "\\x%02X", b);
    shown += escaped;
  }
  shown += text->size() > 64 ? "\"... (" + std::to_string(text->size()) + " bytes)" : "\"";
  return shown;
}

// The input read from the front; past its end every read gives zero bytes.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  bool AtEnd() const { return at_ == end_; }
  uint8_t Byte() { return at_ < end_ ? *at_++ : 0; }
  uint32_t Word16() { return Byte() | uint32_t(Byte()) << 8; }
  uint32_t Word32() { return Word16() | Word16() << 16; }
  std::string Bytes(size_t n) {
    n = std::min(n, size_t(end_ - at_));
    std::string bytes(reinterpret_cast<const char*>(at_), n);
    at_ += n;
    return bytes;
  }

  // An Integer argument: one byte read as a small signed value, or one of the
  // extremes, or a whole 32-bit word, or a 16-bit word as is or times four
  // (positions inside the long texts).
  int32_t Integer() {
    switch (const uint8_t b = Byte()) {
      case 0x80: return int32_t(Word32());
      case 0x81: return INT32_MIN;
      case 0x82: return INT32_MIN + 1;
      case 0x83: return INT32_MAX;
      case 0x84: return INT32_MAX - 1;
      case 0x85: return int32_t(Word16());
      case 0x86: return int32_t(Word16() * 4);
      default: return int8_t(b);
    }
  }

  // A text: a length byte; below 0xF0 that many bytes follow. From 0xF0 a
  // unit (length byte, bytes) follows, repeated to a length from a 16-bit
  // word times eight, up to half a megabyte: long enough for the scanners'
  // side-by-side chains. With an alphabet, each byte b stands for
  // alphabet[b % its size].
  std::string Text(const std::string& alphabet = std::string()) {
    const uint8_t length = Byte();
    std::string text;
    if (length < 0xF0) {
      text = Bytes(length);
    } else {
      text = Bytes(1 + Byte() % 32);
      const size_t total = size_t(Word16()) * 8;
      while (!text.empty() && text.size() < total) text += text;
      text.resize(std::min(text.size(), total));
    }
    if (!alphabet.empty())
      for (char& c : text) c = alphabet[uint8_t(c) % alphabet.size()];
    return text;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// The model compares byte by byte from every position, up to n times m steps
// on texts made for it; texts are cut so that its work stays below this. The
// plugin's own work is linear in n and m, so a run that still takes seconds
// is a hang in the plugin, not a slow input.
constexpr size_t kMostSteps = size_t(1) << 26;
inline void CutToBoundedWork(std::string& source, const std::string& find) {
  if (!find.empty() && source.size() > kMostSteps / find.size()) source.resize(kMostSteps / find.size());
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
// lock, and every work buffer released exactly once.
inline void CheckNothingHeld(const std::string& call) {
  const std::string left = test_support::NothingLeftHeld();
  if (!left.empty()) Fail(call + ": " + left + " after it");
}

}  // namespace fuzz
