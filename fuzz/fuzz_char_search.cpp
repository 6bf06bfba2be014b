// Fuzz target: xsr_InStrCheckType, xsr_InStr and xsr_StartInStr in any
// order, called as the host calls them, against a plain model of Shift_JIS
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

MODEL_CODE bool Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
MODEL_CODE bool Trail(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }
MODEL_CODE bool Letter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
MODEL_CODE uint8_t Upper(uint8_t b) { return b >= 'a' && b <= 'z' ? uint8_t(b - 0x20) : b; }

// Whether a two-byte character begins at i: a lead byte with a trail byte
// after it inside the text.
MODEL_CODE bool PairAt(const std::string& text, size_t i) {
  return i + 1 < text.size() && Lead(uint8_t(text[i])) && Trail(uint8_t(text[i + 1]));
}

struct Model {
  int16_t matchMode = 0;

  void CheckType(int32_t type) { matchMode = int16_t(uint32_t(type) & 0xFFFF); }

  int32_t StartInStr(int32_t start, const Text& source, const Text& find) {
    if (!source || !find) return 0;
    const int32_t result = Search(start, *source, *find);
    if (matchMode == 1) matchMode = 0;
    return result;
  }

  // Letter case is ignored only in automatic mode, and only when find has a
  // letter that is a character of its own.
  MODEL_CODE bool Folds(const std::string& find) const {
    if (matchMode != 0) return false;
    for (size_t i = 0; i < find.size(); i += PairAt(find, i) ? 2 : 1)
      if (!PairAt(find, i) && Letter(uint8_t(find[i]))) return true;
    return false;
  }

  // find's characters against the bytes at text[at]: a two-byte character
  // byte for byte, a one-byte character also up to letter case when folding.
  MODEL_CODE static bool MatchesAt(const std::string& text, size_t at, const std::string& find, bool folds) {
    if (find.size() > text.size() - at) return false;
    for (size_t i = 0; i < find.size(); ++i) {
      const uint8_t t = uint8_t(text[at + i]), f = uint8_t(find[i]);
      if (PairAt(find, i)) {
        if (t != f || text[at + i + 1] != find[i + 1]) return false;
        ++i;
      } else if (folds ? Upper(t) != Upper(f) : t != f) {
        return false;
      }
    }
    return true;
  }

  // The number of the first character, from the Start-th on, where find matches.
  MODEL_CODE int32_t Search(int32_t start, const std::string& source, const std::string& find) const {
    if (start < 1 || source.empty() || find.empty()) return 0;
    const bool folds = Folds(find);
    int32_t character = 0;
    for (size_t at = 0; at < source.size(); at += PairAt(source, at) ? 2 : 1)
      if (++character >= start && MatchesAt(source, at, find, folds)) return character;
    return 0;
  }
};

// Bytes of every class the search tells apart, each boundary value included.
const std::string kAlphabet = {'\x81', '\x82', '\x83', '\x9F', '\xE0', '\xFC',  // lead
                               '\x40', '\x41', '\x5A', '\x61', '\x7A', '\x7E', '\x80', '\xA0', '\xDF',
                               '\x7F', '\xFD', '\xFF', '\x60', '\x5B', '\x7B', '\x20', '1',
                               'a',    'A',    'b',    'B',    'x',    'X'};

void RunOneCall(fuzz::Input& in, Model& model) {
  const uint8_t op = in.Byte();
  fuzz::Textsearch& plugin = fuzz::Textsearch::Get();
  if ((op & 3) == 0) {
    const int32_t type = in.Integer();
    standin::ClearHostRecord();
    plugin.Call("xsr_InStrCheckType", {uint32_t(type)});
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
  fuzz::StringArgument sourceArgument(source), findArgument(find);
  standin::ClearHostRecord();
  const int32_t got =
      withStart ? int32_t(plugin.Call("xsr_StartInStr", {uint32_t(start), sourceArgument.word(), findArgument.word()}))
                : int32_t(plugin.Call("xsr_InStr", {sourceArgument.word(), findArgument.word()}));
  const std::string call = (withStart ? "xsr_StartInStr(" + std::to_string(start) + ", " : std::string("xsr_InStr(")) +
                           fuzz::Show(source) + ", " + fuzz::Show(find) + ") with match mode " +
                           std::to_string(modeBefore);
  if (got != expected) fuzz::Fail(call + " gave " + std::to_string(got) + ", expected " + std::to_string(expected));

  // Both strings are locked, Source first, once the arguments pass their
  // checks, and unlocked in the same order; otherwise nothing is.
  const bool locks = source && find && start >= 1 && !source->empty() && !find->empty();
  const std::vector<std::string> expectedCalls =
      locks ? std::vector<std::string>{"REALLockString(S)", "REALLockString(F)", "REALUnlockString(S)",
                                       "REALUnlockString(F)"}
            : std::vector<std::string>{};
  if (fuzz::ServiceCalls(sourceArgument.word(), findArgument.word()) != expectedCalls)
    fuzz::Fail(call + ": the host saw other lock calls than Source, find, then their unlocks in that order");
  fuzz::CheckNothingHeld(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Textsearch& plugin = fuzz::Textsearch::Get();
  work_buffers::ResetCounts();
  Model model;
  plugin.Call("xsr_InStrCheckType", {0});  // each input starts in automatic mode
  fuzz::Input in(data, size);
  for (int calls = 0; calls < 16 && !in.AtEnd(); ++calls) RunOneCall(in, model);
  return 0;
}
