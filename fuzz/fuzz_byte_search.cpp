// Fuzz target: xsr_InStrB and xsr_StartInStrB, called as the host calls them,
// against the model.
//
// Input, repeated up to 16 times: an op byte (bit 0: xsr_StartInStrB, else
// xsr_InStrB; bit 1: Source nil; bit 2: find nil; bit 3: find taken from
// Source; bit 4: find written into Source), Source and find as Input::Text,
// a 32-bit offset for bits 3 and 4, and Start as Input::Integer.
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::Text;

void RunOneCall(fuzz::Input& in) {
  const uint8_t op = in.Byte();
  Text source = in.Text(), find = in.Text();
  const uint32_t offset = in.Word32();
  if (op & 8 && !source->empty()) {
    const size_t at = offset % source->size();
    find = source->substr(at, std::max<size_t>(1, find->size()));
  }
  if (op & 16) source->replace(offset % (source->size() + 1), find->size(), *find);
  fuzz::CutToBoundedWork(*source, *find);
  if (op & 2) source.reset();
  if (op & 4) find.reset();
  const bool withStart = op & 1;
  const int32_t start = withStart ? in.Integer() : 1;

  const int32_t expected = model::ByteSearch(start, source, find);
  test_support::StringArgument sourceArgument(source), findArgument(find);
  standin::ClearHostRecord();
  const int32_t got =
      withStart ? int32_t(fuzz::Call("xsr_StartInStrB", {uint32_t(start), sourceArgument.word(), findArgument.word()}))
                : int32_t(fuzz::Call("xsr_InStrB", {sourceArgument.word(), findArgument.word()}));
  const std::string call = (withStart ? "xsr_StartInStrB(" + std::to_string(start) + ", " : std::string("xsr_InStrB(")) +
                           fuzz::Show(source) + ", " + fuzz::Show(find) + ")";
  if (got != expected) fuzz::Fail(call + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));
  if (!standin::HostRecord().empty()) fuzz::Fail(call + " asked the host for something; byte searches never lock");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch();
  work_buffers::ResetCounts();
  fuzz::Input in(data, size);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in);
  return 0;
}
