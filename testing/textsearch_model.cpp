/*
 * Answers the byte and character searches by trying positions in order, and registers them as a
 * plugin. Each search call has its strings copied by Read, then goes to ByteSearch or
 * CharSearch::StartInStr, which check the arguments before calling through the Finders table. The
 * methods share one g_plugin, so a match mode set by one call affects later character searches
 * until it is replaced, used up or cleared by StartPlugin.
 */
#include "testing/textsearch_model.h"

#include "testing/scan_model.h"
#include "textsearch/method_list.h"

namespace model {

// Higher bits are dropped, so 0x10001 sets mode 1 and 0x10000 sets mode 0.
void CharSearch::CheckType(int32_t type) { matchMode = int16_t(uint32_t(type) & 0xFFFF); }

bool CharSearch::Folds(std::string_view find) const {
  if (matchMode != 0) return false;
  // Stepping by whole characters keeps a trail byte that looks like a letter from counting: 83 41
  // gives false, 83 41 61 gives true.
  for (size_t i = 0; i < find.size(); i = StepChar(find, i))
    if (!PairAt(find, i) && IsLetter(uint8_t(find[i]))) return true;
  return false;
}

namespace {

// Byte by byte, with no library search: the scanners' plain definition.
size_t OneStepBytes(std::string_view source, size_t from, std::string_view find) {
  // Caught before the subtraction below, which would wrap. A from equal to the size passes with n
  // = 0, and a find that is not empty then gives npos.
  if (from > source.size()) return std::string_view::npos;
  const uint32_t n = uint32_t(source.size() - from);
  const uint32_t at = scan_model::Find(Bytes(source) + from, n, Bytes(find), uint32_t(find.size()));
  return at == n ? std::string_view::npos : from + at;
}

// find's characters against the bytes at text[at]: a two-byte character
// byte for byte, a one-byte character also up to letter case when folding.
bool MatchesAt(std::string_view text, size_t at, std::string_view find, bool folds) {
  // Callers keep at below text.size(), so this subtraction cannot wrap.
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

int32_t OneStepCharacters(std::string_view source, int32_t first, std::string_view find, bool folds) {
  int32_t character = 0;
  // Characters before first are stepped over but still counted, since the result is numbered from
  // the start of source.
  for (size_t at = 0; at < source.size(); at = StepChar(source, at))
    if (++character >= first && MatchesAt(source, at, find, folds)) return character;
  return 0;
}

}  // namespace

const Finders kOneStep = {OneStepBytes, OneStepCharacters};

int32_t ByteSearch(int32_t start, TextView source, TextView find, const Finders& finders) {
  if (!source || !find || find->empty() || start < 1) return 0;
  const size_t at = finders.bytes(*source, size_t(start) - 1, *find);
  return at == std::string_view::npos ? 0 : int32_t(at + 1);
}

int32_t CharSearch::StartInStr(int32_t start, TextView source, TextView find) {
  if (!source || !find) return 0;
  const int32_t result =
      CharSearchLocks(start, source, find) ? finders->characters(*source, start, *find, Folds(*find)) : 0;
  // Done after the search because Folds reads matchMode: clearing a 1 earlier would let that same
  // search ignore case.
  if (matchMode == 1) matchMode = 0;
  return result;
}

bool CharSearchLocks(int32_t start, TextView source, TextView find) {
  return source && find && start >= 1 && !source->empty() && !find->empty();
}

namespace {

CharSearch g_plugin;

Text Read(const HostString* string) {
  // Nil stays distinct from an empty string, because only nil leaves a one-shot mode unspent.
  if (!string) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(string->buffer + 1), string->length);
}

// The methods as the host calls them, named as textsearch's are.
void HOST_CALL xsr_InStrCheckType(int32_t type) { g_plugin.CheckType(type); }
int32_t HOST_CALL xsr_StartInStr(int32_t start, const HostString* source, const HostString* find) {
  return g_plugin.StartInStr(start, Read(source), Read(find));
}
int32_t HOST_CALL xsr_InStr(const HostString* source, const HostString* find) {
  return xsr_StartInStr(1, source, find);
}
int32_t HOST_CALL xsr_StartInStrB(int32_t start, const HostString* source, const HostString* find) {
  return ByteSearch(start, Read(source), Read(find), *g_plugin.finders);
}
int32_t HOST_CALL xsr_InStrB(const HostString* source, const HostString* find) {
  return xsr_StartInStrB(1, source, find);
}

const MethodDefinition kMethods[] = {TEXTSEARCH_METHODS(METHOD_RECORD)};

}  // namespace

void StartPlugin(const Finders& finders, EntryResolver resolver) {
  // A new CharSearch clears the mode left by an earlier run. The finders are kept by address, so
  // they must outlive the calls made through the plugin.
  g_plugin = CharSearch();
  g_plugin.finders = &finders;
  RegisterThrough(resolver, kMethods);
}

void HOST_CALL PluginMain(EntryResolver resolver) { StartPlugin(kOneStep, resolver); }

}  // namespace model
