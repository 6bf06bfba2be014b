// Fuzz target: xsr_InStrCheckType, xsr_InStr and xsr_StartInStr in any
// order, called as the host calls them, against the model of Shift_JIS
// characters and the match mode.
//
// Input: the SIMD level's byte (fuzz::ChooseSimdLevel), then, repeated up to
// 16 times: an op byte. Low two bits 0: a match-mode call with Type as
// Input::Integer. Otherwise a search (1: xsr_InStr, 2 and 3:
// xsr_StartInStr) with bit 2: Source nil; bit 3: find nil; bit 4: find taken
// from Source; bit 5: find written into Source; bit 6: both texts drawn from
// an alphabet rich in lead, trail and letter bytes. Then Source as
// Input::Text and find as Input::Pattern, a 32-bit offset for bits 4 and 5,
// and Start.
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::TextView;

// In a text drawn from the alphabet (model::kClassAlphabet), input byte b
// stands for the alphabet's byte at b modulo its size.
const fuzz::ByteMap kFromAlphabet = [] {
  fuzz::ByteMap map;
  for (size_t b = 0; b < map.size(); ++b) map[b] = model::kClassAlphabet[b % model::kClassAlphabet.size()];
  return map;
}();

// Kept from call to call, so that long texts reuse their memory.
fuzz::HeldString g_sourceArgument, g_findArgument;

void RunOneCall(fuzz::Input& in, model::CharSearch& model) {
  const uint8_t op = in.Byte();
  if ((op & 3) == 0) {
    const int32_t type = in.Integer();
    fuzz::Trace([&] { return "xsr_InStrCheckType(" + std::to_string(type) + ")"; });
    standin::ClearHostRecord();
    fuzz::Call("xsr_InStrCheckType", {uint32_t(type)});
    model.CheckType(type);
    if (!standin::HostRecord().empty()) fuzz::Fail("xsr_InStrCheckType asked the host for something");
    return;
  }
  if (!fuzz::PlaceSearchTexts(in, op & 64 ? &kFromAlphabet : nullptr, op & 16, op & 32, &g_sourceArgument,
                              &g_findArgument))
    fuzz::Fail("a text was written at another length than counted");
  const TextView source = op & 4 ? TextView() : g_sourceArgument.text();
  const TextView find = op & 8 ? TextView() : g_findArgument.text();
  const bool withStart = (op & 3) >= 2;
  const int32_t start = withStart ? in.Integer() : 1;

  const int16_t modeBefore = model.matchMode;
  const auto call = [&] {
    return (withStart ? "xsr_StartInStr(" + std::to_string(start) + ", " : std::string("xsr_InStr(")) +
           fuzz::Show(source) + ", " + fuzz::Show(find) + ") with match mode " + std::to_string(modeBefore);
  };
  fuzz::Trace(call);
  const int32_t expected = model.StartInStr(start, source, find);
  const uint32_t sourceWord = source ? g_sourceArgument.word() : 0, findWord = find ? g_findArgument.word() : 0;
  standin::ClearHostRecord();
  const int32_t got = withStart ? int32_t(fuzz::Call("xsr_StartInStr", {uint32_t(start), sourceWord, findWord}))
                                : int32_t(fuzz::Call("xsr_InStr", {sourceWord, findWord}));
  if (got != expected) fuzz::Fail(call() + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));

  // Both strings are locked, Source first, once the arguments pass their
  // checks, and unlocked in the same order; otherwise nothing is.
  const std::vector<std::string> expectedCalls =
      test_support::CharSearchServiceCalls(model::CharSearchLocks(start, source, find));
  if (test_support::ServiceCalls(sourceWord, findWord) != expectedCalls)
    fuzz::Fail(call() + ": the host saw other lock calls than Source, find, then their unlocks in that order");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch();
  work_buffers::ResetCounts();
  model::CharSearch model;
  model.finders = &model::kLinear;
  fuzz::Call("xsr_InStrCheckType", {0});  // each input starts in automatic mode
  fuzz::Input in(data, size);
  fuzz::ChooseSimdLevel(in);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in, model);
  // The host's record of the last call owns strings; left for the next
  // input to free, they would make this one end with more allocations than
  // frees, and libFuzzer would run it a second time to look for a leak.
  standin::ClearHostRecord();
  return 0;
}
