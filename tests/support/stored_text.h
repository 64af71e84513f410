#pragma once
// A DesignText built directly, for tests of the code that reads the stored body:
// each given line is taken as already in stored form (no TABs, no blank runs, cut
// after its first ";") and gets the one closing blank that the loader appends.

#include <cstring>
#include <string>
#include <vector>

#include "control/design_text.h"

inline void store_lines(DesignText& text, const std::vector<std::string>& lines) {
  text = DesignText{};
  for (const std::string& line : lines) {
    int n = ++text.line_count;
    text.line_start[n] = text.char_count;
    std::memcpy(text.chars + text.char_count, line.data(), line.size());
    text.char_count += static_cast<int>(line.size());
    text.chars[text.char_count++] = ' ';
    text.line_length[n] = text.char_count - text.line_start[n];
  }
}

// "P1" .. "Pn" as the words of lines of ten names each, for pin lists.
inline std::vector<std::string> numbered_names(int count, const std::string& prefix = "P") {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    if ((i - 1) % 10 == 0) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back().append(prefix).append(std::to_string(i));
  }
  return lines;
}
