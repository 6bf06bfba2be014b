// What the fuzz targets share: textsearch started through REALPluginMain on
// the stand-in host and its methods reached through the records it
// registered, a reader that turns any input into arguments, and the checks
// that end the run on the first difference so that libFuzzer keeps the input.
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

#include "standin/standin_host.h"
#include "tests/injectable_work_buffers.h"

namespace fuzz {

using Text = std::optional<std::string>;  // nullopt: nil

// For the models: their own branches are no coverage worth steering by, and
// tracing their loops over long texts would cost most of each run.
#define MODEL_CODE __attribute__((noinline, no_sanitize("coverage")))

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

// The bad-character scan takes up to n times m steps on texts made for it,
// and the models as many; texts are cut so that n times m stays below this,
// and a run that still takes seconds is a hang, not a slow input.
constexpr size_t kMostSteps = size_t(1) << 24;
inline void CutToBoundedWork(std::string& source, const std::string& find) {
  if (!find.empty() && source.size() > kMostSteps / find.size()) source.resize(kMostSteps / find.size());
}

// textsearch's methods as the host reaches them: the calls go through the
// function words of the records that REALPluginMain handed to the host.
class Textsearch {
 public:
  static Textsearch& Get() {
    static Textsearch plugin;
    return plugin;
  }

  uint32_t Call(const std::string& name, const std::vector<uint32_t>& arguments) {
    auto found = methods_.find(name);
    if (found == methods_.end()) Fail(name + " was not registered");
    if (found->second.signature.parameters.size() != arguments.size()) Fail(name + ": wrong number of arguments");
    return standin::CallMethod(found->second, arguments);
  }

 private:
  Textsearch() {
    standin::ResetHost();
    REALPluginMain(standin::HostResolver());
    for (const standin::HostEvent& event : standin::HostRecord()) {
      if (event.kind != standin::HostEvent::kCall || event.name != "PluginRegisterMethod") continue;
      standin::RegisteredMethod method{reinterpret_cast<const MethodDefinition*>(uintptr_t(event.argument)), {}};
      std::string error;
      if (!standin::ParseDeclaration(method.record->declaration, &method.signature, &error))
        Fail(std::string("unreadable declaration ") + method.record->declaration + ": " + error);
      methods_[method.signature.name] = method;
    }
    if (methods_.size() != 5) Fail("textsearch registered " + std::to_string(methods_.size()) + " methods, not 5");
    standin::ClearHostRecord();
  }
  std::map<std::string, standin::RegisteredMethod> methods_;
};

// A String argument: null for nil, else a guard-paged host string.
class StringArgument {
 public:
  explicit StringArgument(const Text& text) : string_(text ? new standin::GuardedString(*text) : nullptr) {}
  uint32_t word() const { return string_ ? standin::Word(string_->get()) : 0; }

 private:
  std::unique_ptr<standin::GuardedString> string_;
};

// The service calls of the host's record since it was last cleared, as
// "REALLockString(S)" lines, S and F naming the two string arguments.
inline std::vector<std::string> ServiceCalls(uint32_t source, uint32_t find) {
  std::vector<std::string> calls;
  for (const standin::HostEvent& event : standin::HostRecord()) {
    if (event.kind != standin::HostEvent::kCall) continue;
    const char* which = event.argument == source ? "S" : event.argument == find ? "F" : "?";
    calls.push_back(event.name + "(" + which + ")");
  }
  return calls;
}

// After every call: no string left locked, each unlock releasing the oldest
// lock, and every work buffer released exactly once.
inline void CheckNothingHeld(const std::string& call) {
  if (standin::HeldLocks() != 0) Fail(call + ": " + std::to_string(standin::HeldLocks()) + " lock(s) held after it");
  if (!standin::LocksPairedInOrder()) Fail(call + ": an unlock that did not release the oldest lock");
  if (work_buffers::Outstanding() != 0 || work_buffers::Allocations() != work_buffers::Releases())
    Fail(call + ": " + std::to_string(work_buffers::Allocations()) + " work buffer(s) allocated, " +
         std::to_string(work_buffers::Releases()) + " released");
}

}  // namespace fuzz
