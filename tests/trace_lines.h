// The lines that a trace wrote to a stream, for tests that merge the host's
// and the shell's traces into one timeline.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

inline std::vector<std::string> ReadLines(FILE* stream) {
  std::vector<std::string> lines;
  rewind(stream);
  char line[1024];
  while (fgets(line, sizeof line, stream)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}
