// Fuzz target: xsr_InStrB and xsr_StartInStrB, called as the host calls them,
// against a plain byte search.
//
// Input, repeated up to 16 times: an op byte (bit 0: xsr_StartInStrB, else
// xsr_InStrB; bit 1: Source nil; bit 2: find nil; bit 3: find taken from
// Source; bit 4: find written into Source), Source and find as Input::Text,
// a 32-bit offset for bits 3 and 4, and Start as Input::Integer.
#include "fuzz/fuzz_support.h"

namespace {

using fuzz::Text;

// The 1-based position of the first occurrence of find at or after Start.
// Byte by byte: no library search, and no memcmp for the fuzzer to trace.
MODEL_CODE int32_t PlainByteSearch(int32_t start, const Text& source, const Text& find) {
  if (!source || !find || find->empty() || start < 1) return 0;
  const std::string &s = *source, &f = *find;
  for (size_t at = size_t(start) - 1; at < s.size() && f.size() <= s.size() - at; ++at) {
    size_t k = 0;
    while (k < f.size() && s[at + k] == f[k]) ++k;
    if (k == f.size()) return int32_t(at + 1);
  }
  return 0;
}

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

  const int32_t expected = PlainByteSearch(start, source, find);
  fuzz::StringArgument sourceArgument(source), findArgument(find);
  standin::ClearHostRecord();
  const int32_t got =
      withStart ? int32_t(fuzz::Textsearch::Get().Call(
                      "xsr_StartInStrB", {uint32_t(start), sourceArgument.word(), findArgument.word()}))
                : int32_t(fuzz::Textsearch::Get().Call("xsr_InStrB", {sourceArgument.word(), findArgument.word()}));
  const std::string call = (withStart ? "xsr_StartInStrB(" + std::to_string(start) + ", " : std::string("xsr_InStrB(")) +
                           fuzz::Show(source) + ", " + fuzz::Show(find) + ")";
  if (got != expected) fuzz::Fail(call + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));
  if (!standin::HostRecord().empty()) fuzz::Fail(call + " asked the host for something; byte searches never lock");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch::Get();
  work_buffers::ResetCounts();
  fuzz::Input in(data, size);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in);
  return 0;
}
