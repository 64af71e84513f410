#pragma once
// The loaded design: its four header lines as read, and its body in the compact
// stored form on which the scanner works and from which reports print lines.

#include <string_view>

struct DesignHeader {
  char family_code[3];
  char part_type[5];
  char line1_text[72];
  char line2[79];
  char line3[79];
  char line4[79];
  bool security_requested;  // "SEC" somewhere in line1_text
};

// Stored body lines: TABs and form feeds made blanks, runs of blanks collapsed,
// the text cut after its first ";", one closing blank appended. Lines are numbered
// from 1; line n occupies chars[line_start[n]] .. chars[line_start[n] + line_length[n] - 1].
struct DesignText {
  static constexpr int max_chars = 9000;
  static constexpr int max_lines = 350;
  char chars[max_chars];
  int char_count;
  int line_start[max_lines + 1];
  int line_length[max_lines + 1];
  int line_count;           // stored lines
  int lines_read;           // body lines in the file: more than line_count when the text did not fit
  int function_table_line;  // 0 when there is none
  int description_line;     // 0 when there is none
};

// The headings that end the equations, as the loader knows them: a body line
// written as read (TABs and form feeds kept) that begins "FUNCTION" with T, B
// and E in columns 10, 12 and 14 ("FUNCTION TABLE"), or "DESCRIPTION". Only
// these letters are compared, in capitals.
inline bool is_function_table_heading(std::string_view line) {
  return line.size() >= 14 && line.substr(0, 8) == "FUNCTION" && line[9] == 'T' && line[11] == 'B' && line[13] == 'E';
}
inline bool is_description_heading(std::string_view line) { return line.substr(0, 11) == "DESCRIPTION"; }

// Character at column `column` (from 1) of stored line `line`.
inline char stored_char(const DesignText& text, int line, int column) {
  return text.chars[text.line_start[line] + column - 1];
}
inline const char* stored_line(const DesignText& text, int line) { return text.chars + text.line_start[line]; }
