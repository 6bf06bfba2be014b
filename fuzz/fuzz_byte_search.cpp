// Fuzz target: xsr_InStrB and xsr_StartInStrB, called as the host calls them,
// against the model whose work is linear in the texts.
//
// Input: the SIMD level's byte (fuzz::ChooseSimdLevel), then, repeated up to
// 16 times: an op byte (bit 0: xsr_StartInStrB, else xsr_InStrB; bit 1:
// Source nil; bit 2: find nil; bit 3: find taken from Source; bit 4: find
// written into Source), Source as Input::Text and find as Input::Pattern, a
// 32-bit offset for bits 3 and 4, and Start as Input::Integer.
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::TextView;

// Kept from call to call, so that long texts reuse their memory.
fuzz::HeldString g_sourceArgument, g_findArgument;

void RunOneCall(fuzz::Input& in) {
  const uint8_t op = in.Byte();
  if (!fuzz::PlaceSearchTexts(in, nullptr, op & 8, op & 16, &g_sourceArgument, &g_findArgument))
    fuzz::Fail("a text was written at another length than counted");
  const TextView source = op & 2 ? TextView() : g_sourceArgument.text();
  const TextView find = op & 4 ? TextView() : g_findArgument.text();
  const bool withStart = op & 1;
  const int32_t start = withStart ? in.Integer() : 1;

  const auto call = [&] {
    return (withStart ? "xsr_StartInStrB(" + std::to_string(start) + ", " : std::string("xsr_InStrB(")) +
           fuzz::Show(source) + ", " + fuzz::Show(find) + ")";
  };
  fuzz::Trace(call);
  const int32_t expected = model::ByteSearch(start, source, find, model::kLinear);
  const uint32_t sourceWord = source ? g_sourceArgument.word() : 0, findWord = find ? g_findArgument.word() : 0;
  standin::ClearHostRecord();
  const int32_t got = withStart ? int32_t(fuzz::Call("xsr_StartInStrB", {uint32_t(start), sourceWord, findWord}))
                                : int32_t(fuzz::Call("xsr_InStrB", {sourceWord, findWord}));
  if (got != expected) fuzz::Fail(call() + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));
  if (!standin::HostRecord().empty()) fuzz::Fail(call() + " asked the host for something; byte searches never lock");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch();
  work_buffers::ResetCounts();
  fuzz::Input in(data, size);
  fuzz::ChooseSimdLevel(in);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in);
  return 0;
}
