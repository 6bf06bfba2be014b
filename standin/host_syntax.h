// The host language's syntax as the stand-in host and the runner read it:
// one reader of blanks, names and punctuation, under both the declaration
// parser (what a plugin registers) and the call parser (what a user types).
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Letters, digits and '_'; the host compares names without ASCII case.
inline bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool SameWord(std::string_view a, std::string_view b);

struct HostSyntaxReader {
  std::string_view text;
  size_t at = 0;

  bool AtEnd() const { return at >= text.size(); }
  // '\0' at the end: never a character the syntax gives a meaning to.
  char Peek() const { return AtEnd() ? '\0' : text[at]; }
  void SkipBlanks() {
    while (!AtEnd() && (text[at] == ' ' || text[at] == '\t')) ++at;
  }
  // Skips blanks; takes c when it comes next.
  bool Take(char c) {
    SkipBlanks();
    if (Peek() != c) return false;
    ++at;
    return true;
  }
  // Skips blanks; the run of name characters there, possibly empty.
  std::string_view Name() {
    SkipBlanks();
    const size_t begin = at;
    while (IsNameChar(Peek())) ++at;
    return text.substr(begin, at - begin);
  }
};

// A declaration parsed into what a caller needs.
enum class ValueType { kNone, kInteger, kString, kObject };
struct MethodSignature {
  std::string name;
  std::vector<ValueType> parameters;
  ValueType result = ValueType::kNone;
  std::string resultClass;  // for kObject
};
// Name[( [Param as Type {, Param as Type}] )][ as Type]
bool ParseDeclaration(std::string_view declaration, MethodSignature* signature, std::string* error);

}  // namespace standin
