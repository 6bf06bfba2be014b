/*
 * Turns a declaration's text into a MethodSignature in one forward pass over a HostSyntaxReader,
 * without backtracking. ParseDeclaration reads the name, leaves an opened parameter list to
 * ReadParameters, and both hand an "as Type" clause to ReadType. They share the reader's position,
 * so each helper must be called exactly where its clause begins. When parsing fails, *error says
 * why and the signature may be partly filled.
 */
#include "standin/host_syntax.h"

namespace standin {

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 0x20) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

namespace {

ValueType TypeNamed(std::string_view name) {
  if (SameWord(name, "Integer")) return ValueType::kInteger;
  if (SameWord(name, "String")) return ValueType::kString;
  // Any other word counts as a class name, so a misspelled "Strng" becomes an object type: refused
  // for a parameter, accepted for a result.
  return ValueType::kObject;
}

// "as Type" after a name; false when the text there says something else.
bool ReadType(HostSyntaxReader& reader, ValueType* type, std::string* typeName, std::string* error) {
  if (!SameWord(reader.Name(), "as")) {
    *error = "expected \"as\"";
    return false;
  }
  *typeName = std::string(reader.Name());
  if (typeName->empty()) {
    *error = "expected a type after \"as\"";
    return false;
  }
  *type = TypeNamed(*typeName);
  return true;
}

bool ReadParameters(HostSyntaxReader& reader, std::vector<ValueType>* parameters, std::string* error) {
  do {
    if (reader.Name().empty()) {
      *error = "expected a parameter name";
      return false;
    }
    ValueType type;
    std::string typeName;
    if (!ReadType(reader, &type, &typeName, error)) return false;
    if (type == ValueType::kObject) {
      *error = "parameters of type " + typeName + " are not supported";
      return false;
    }
    parameters->push_back(type);
  } while (reader.Take(','));
  if (!reader.Take(')')) {
    *error = "expected \",\" or \")\"";
    return false;
  }
  return true;
}

}  // namespace

bool ParseDeclaration(std::string_view declaration, MethodSignature* signature, std::string* error) {
  HostSyntaxReader reader{declaration};
  *signature = MethodSignature();
  signature->name = std::string(reader.Name());
  if (signature->name.empty()) {
    *error = "expected a method name";
    return false;
  }
  // Parentheses are optional. Without "(" the chain stops at once; "()" is taken whole by the two
  // Take calls and ReadParameters is skipped; only "(" followed by something else reaches it, and
  // it then takes the ")" itself.
  if (reader.Take('(') && !reader.Take(')') && !ReadParameters(reader, &signature->parameters, error)) return false;
  reader.SkipBlanks();
  if (!reader.AtEnd() && !ReadType(reader, &signature->result, &signature->resultClass, error)) return false;
  reader.SkipBlanks();
  if (!reader.AtEnd()) {
    *error = "unexpected text at the end";
    return false;
  }
  return true;
}

}  // namespace standin
