// Fuzz target: xsr_InStrCheckType, xsr_InStr and xsr_StartInStr in any
// order, called as the host calls them, against the model of Shift_JIS
// characters and the match mode.
//
// Input, repeated up to 16 times: an op byte. Low two bits 0: a match-mode
// call with Type as Input::Integer. Otherwise a search (1: xsr_InStr, 2 and
// 3: xsr_StartInStr) with bit 2: Source nil; bit 3: find nil; bit 4: find
// taken from Source; bit 5: find written into Source; bit 6: both texts drawn
// from an alphabet rich in lead, trail and letter bytes. Then Source and find
// as Input::Text, a 32-bit offset for bits 4 and 5, and Start.
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::Text;

// Bytes of every class the search tells apart, each boundary value included.
const std::string kAlphabet = {'\x81', '\x82', '\x83', '\x9F', '\xE0', '\xFC',  // lead
                               '\x40', '\x41', '\x5A', '\x61', '\x7A', '\x7E', '\x80', '\xA0', '\xDF',
                               '\x7F', '\xFD', '\xFF', '\x60', '\x5B', '\x7B', '\x20', '1',
                               'a',    'A',    'b',    'B',    'x',    'X'};

void RunOneCall(fuzz::Input& in, model::CharSearch& model) {
  const uint8_t op = in.Byte();
  if ((op & 3) == 0) {
    const int32_t type = in.Integer();
    standin::ClearHostRecord();
    fuzz::Call("xsr_InStrCheckType", {uint32_t(type)});
    model.CheckType(type);
    if (!standin::HostRecord().empty()) fuzz::Fail("xsr_InStrCheckType asked the host for something");
    return;
  }
  const std::string alphabet = op & 64 ? kAlphabet : std::string();
  Text source = in.Text(alphabet), find = in.Text(alphabet);
  const uint32_t offset = in.Word32();
  if (op & 16 && !source->empty()) find = source->substr(offset % source->size(), std::max<size_t>(1, find->size()));
  if (op & 32) source->replace(offset % (source->size() + 1), find->size(), *find);
  fuzz::CutToBoundedWork(*source, *find);
  if (op & 4) source.reset();
  if (op & 8) find.reset();
  const bool withStart = (op & 3) >= 2;
  const int32_t start = withStart ? in.Integer() : 1;

  const int16_t modeBefore = model.matchMode;
  const int32_t expected = model.StartInStr(start, source, find);
  test_support::StringArgument sourceArgument(source), findArgument(find);
  standin::ClearHostRecord();
  const int32_t got =
      withStart ? int32_t(fuzz::Call("xsr_StartInStr", {uint32_t(start), sourceArgument.word(), findArgument.word()}))
                : int32_t(fuzz::Call("xsr_InStr", {sourceArgument.word(), findArgument.word()}));
  const std::string call = (withStart ? "xsr_StartInStr(" + std::to_string(start) + ", " : std::string("xsr_InStr(")) +
                           fuzz::Show(source) + ", " + fuzz::Show(find) + ") with match mode " +
                           std::to_string(modeBefore);
  if (got != expected) fuzz::Fail(call + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));

  // Both strings are locked, Source first, once the arguments pass their
  // checks, and unlocked in the same order; otherwise nothing is.
  const std::vector<std::string> expectedCalls =
      test_support::CharSearchServiceCalls(model::CharSearchLocks(start, source, find));
  if (test_support::ServiceCalls(sourceArgument.word(), findArgument.word()) != expectedCalls)
    fuzz::Fail(call + ": the host saw other lock calls than Source, find, then their unlocks in that order");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch();
  work_buffers::ResetCounts();
  model::CharSearch model;
  fuzz::Call("xsr_InStrCheckType", {0});  // each input starts in automatic mode
  fuzz::Input in(data, size);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in, model);
  return 0;
}
