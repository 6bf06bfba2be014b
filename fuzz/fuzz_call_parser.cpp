// Fuzz target: the runner's call parser. The input is call text, read from a
// heap block of exactly its size, so that a read past its end is reported,
// in UTF-8 and in code page 932. ParseCall either reads a call or names its
// problem; a call it reads is decided by the bytes it consumed alone and
// reads back the same when written out again; any bytes quoted by QuoteBytes
// read back as themselves; a message's excerpt of the input is UTF-8.
#include <string.h>

#include "fuzz/fuzz_support.h"
#include "runner/call_parser.h"

namespace {

std::string Write(const ParsedCall& call) {
  std::string text = call.method + "(";
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const CallArgument& argument = call.arguments[i];
    if (i) text += ", ";
    switch (argument.kind) {
      case CallArgument::kInteger: text += std::to_string(argument.integer); break;
      case CallArgument::kString: text += QuoteBytes(argument.bytes); break;
      case CallArgument::kNil: text += "nil"; break;
    }
  }
  return text + ")";
}

bool SameCall(const ParsedCall& a, const ParsedCall& b) {
  if (a.method != b.method || a.arguments.size() != b.arguments.size()) return false;
  for (size_t i = 0; i < a.arguments.size(); ++i) {
    const CallArgument &x = a.arguments[i], &y = b.arguments[i];
    if (x.kind != y.kind || (x.kind == CallArgument::kInteger && x.integer != y.integer) ||
        (x.kind == CallArgument::kString && x.bytes != y.bytes))
      return false;
  }
  return true;
}

// Parses text as a whole call; fails the run when it does not read as one.
ParsedCall ParseWhole(const std::string& text, unsigned codePage, const char* what) {
  ParsedCall call;
  size_t consumed = 0;
  std::string error;
  if (!ParseCall(text, codePage, &call, &consumed, &error)) fuzz::Fail(std::string(what) + " does not parse: " + error);
  if (consumed != text.size())
    fuzz::Fail(std::string(what) + " parsed only " + std::to_string(consumed) + " of " + std::to_string(text.size()) +
               " bytes");
  return call;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0, size = 0; at < text.size(); at += size)
    if (DecodeUtf8(text.substr(at), &size) < 0) return false;
  return true;
}

void CheckParse(std::string_view text, unsigned codePage) {
  ParsedCall call;
  size_t consumed = SIZE_MAX;
  std::string error;
  if (ParseCall(text, codePage, &call, &consumed, &error)) {
    if (consumed > text.size()) fuzz::Fail("consumed " + std::to_string(consumed) + " bytes of " + std::to_string(text.size()));
    ParsedCall prefix;
    size_t prefixConsumed = 0;
    if (!ParseCall(text.substr(0, consumed), codePage, &prefix, &prefixConsumed, &error) ||
        prefixConsumed != consumed || !SameCall(prefix, call))
      fuzz::Fail("the consumed bytes alone read as another call");
    if (!SameCall(ParseWhole(Write(call), codePage, "the call written out again"), call))
      fuzz::Fail("the call written out again reads as another call: " + Write(call));
  } else if (error.empty()) {
    fuzz::Fail("a call that does not parse, without a reason");
  }
  if (!IsUtf8(Excerpt(text, codePage)) || !IsUtf8(ExcerptText(text, codePage)))
    fuzz::Fail("an excerpt that is not UTF-8: " + Excerpt(text, codePage));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> block(new char[size ? size : 1]);
  if (size) memcpy(block.get(), data, size);
  const std::string_view text(block.get(), size);
  for (unsigned codePage : {kUtf8CodePage, kShiftJisCodePage}) CheckParse(text, codePage);

  // Only printable ASCII, so that any bytes can stand on a case-file line.
  const std::string quoted = QuoteBytes(text);
  for (char c : quoted)
    if (c < 0x20 || c > 0x7E) fuzz::Fail("QuoteBytes wrote a byte outside printable ASCII");
  for (unsigned codePage : {kUtf8CodePage, kShiftJisCodePage}) {
    const ParsedCall quotedCall = ParseWhole("f(" + quoted + ")", codePage, "a quoted literal");
    if (quotedCall.arguments.size() != 1 || quotedCall.arguments[0].kind != CallArgument::kString ||
        quotedCall.arguments[0].bytes != text)
      fuzz::Fail("QuoteBytes' literal reads back as other bytes: " + quoted);
  }
  return 0;
}
