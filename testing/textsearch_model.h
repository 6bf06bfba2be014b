// The plain model of textsearch's five methods that every engine is checked
// against: the linked code, the loaded library, the straightforward
// implementation and the DLL. Written from the definitions one step at a
// time, with none of the plugin's helpers: its byte classes and step are
// testing/text_rules.h's, its byte search scan_model's. The argument checks and the match
// mode are stated once here; the searches behind them are Finders, the
// one-step walks here and, in testing/linear_model, walks whose work is
// linear in the texts, which the fuzz targets use.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/plugin_host.h"
#include "testing/text_rules.h"

namespace model {

using Text = std::optional<std::string>;  // nullopt: nil
// An argument as the model reads it: a Text, or bytes held elsewhere.
using TextView = std::optional<std::string_view>;

// How a model searches once the arguments are usable.
struct Finders {
  // The 0-based offset of the first occurrence of find (not empty) in source
  // at or after from, or std::string_view::npos.
  size_t (*bytes)(std::string_view source, size_t from, std::string_view find);
  // The 1-based number of the first character of source, from the first-th
  // (at least 1) on, where find (not empty) matches; 0 when none does. A
  // match starts on a character; two-byte characters compare exactly,
  // one-byte ones also up to letter case when folds.
  int32_t (*characters)(std::string_view source, int32_t first, std::string_view find, bool folds);
};
// The definitions, one position at a time: work up to the product of the
// texts' lengths.
extern const Finders kOneStep;

// xsr_StartInStrB: the 1-based byte position of the first occurrence at or
// after Start, or 0.
int32_t ByteSearch(int32_t start, TextView source, TextView find, const Finders& finders = kOneStep);

// The character searches and the match mode they share.
struct CharSearch {
  int16_t matchMode = 0;
  const Finders* finders = &kOneStep;

  // xsr_InStrCheckType: the low 16 bits of Type.
  void CheckType(int32_t type);
  // xsr_StartInStr: the number of the first character, from the Start-th
  // on, where find matches; 0 when none does or an argument is unusable. A
  // one-shot mode (1) is used up unless a string is nil.
  int32_t StartInStr(int32_t start, TextView source, TextView find);
  // Whether the character search ignores letter case for find: in automatic
  // mode (0), when find has a letter that is a character of its own.
  bool Folds(std::string_view find) const;
};

// Whether a character search locks its strings (Source, then find, and
// unlocks them in that order): once every argument passes its checks.
bool CharSearchLocks(int32_t start, TextView source, TextView find);

// The model as a plugin on the stand-in host, with textsearch's
// declarations in its order, searching with finders; starting it clears the
// match mode. Its string services are not used: only answers are compared.
// One model plugin runs at a time.
void StartPlugin(const Finders& finders, EntryResolver resolver);
// Hands each record of a method table, in order, to the resolver's
// "PluginRegisterMethod", as a plugin's entry does; none when the host lacks it.
template <size_t N>
void RegisterThrough(EntryResolver resolver, const MethodDefinition (&table)[N]) {
  auto registerMethod = reinterpret_cast<void(HOST_CALL*)(const MethodDefinition*)>(resolver("PluginRegisterMethod"));
  for (const MethodDefinition& method : table)
    if (registerMethod) registerMethod(&method);
}
// The model plugin over the one-step walks.
void HOST_CALL PluginMain(EntryResolver resolver);

}  // namespace model
