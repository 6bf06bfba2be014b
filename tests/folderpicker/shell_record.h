// Reading the stand-in shell's record, for the folder chooser's tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Record lines one to a line, indented, for failure messages.
inline std::string Show(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) shown += "  " + line + "\n";
  return shown;
}

// The lists the caller was handed and must free once each ("list 4"): the
// dialog's answer and every list parsed from a path; and the lists it freed.
// Both sorted, so that they compare whatever the order of freeing.
inline std::vector<std::string> ListsOwed(const std::vector<std::string>& record) {
  std::vector<std::string> owed;
  for (const std::string& line : record) {
    const size_t arrow = line.rfind(") -> list ");
    if (StartsWith(line, "ILCreateFromPathW(") && arrow != std::string::npos) owed.push_back(line.substr(arrow + 5));
    if (StartsWith(line, "SHBrowseForFolderA -> list ")) owed.push_back(line.substr(22));
  }
  std::sort(owed.begin(), owed.end());
  return owed;
}

inline std::vector<std::string> ListsFreed(const std::vector<std::string>& record) {
  std::vector<std::string> freed;
  for (const std::string& line : record)
    if (StartsWith(line, "IMalloc::Free(")) freed.push_back(line.substr(14, line.size() - 15));
  std::sort(freed.begin(), freed.end());
  return freed;
}
