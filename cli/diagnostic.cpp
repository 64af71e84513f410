/*
 * Turns diagnostic values into the text that goes to standard error. For each value
 * diagnostic_text builds the heading from place, severity and worded message, then has
 * shown_source add the source line and its marks when a source is present. The one piece of state
 * is printed_kept, which must be set before a print whose values are to be kept.
 */
#include "cli/diagnostic.h"

#include <algorithm>
#include <iostream>

#include "cli/wording.h"

namespace {

constexpr int tab_stop = 8;

// Bytes from 128 up do not count as control characters, so UTF-8 text passes through unescaped.
bool is_control(unsigned char c) { return c < 32 || c == 127; }

// A control character as the escape that shows it: "\x1B".
std::string escaped(unsigned char c) {
  const char* digits = "0123456789ABCDEF";
  return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

// The line as shown, TABs expanded and control characters escaped, and the
// caret line under columns [column, column + length) of the line as written.
std::string shown_source(std::string_view line, int column, int length) {
  std::string shown;
  std::string carets;
  int count = static_cast<int>(line.size());
  // The last marked column: column 5 with length 3 gives 7, and length 0 still marks column 5
  // itself.
  int last = column + std::max(length, 1) - 1;
  // Runs past the line's end when the marks do, so a caret can stand after the last character.
  for (int at = 1; at <= std::max(count, last); ++at) {
    std::string piece = " ";  // a place after the line's last character
    if (at <= count) {
      unsigned char c = static_cast<unsigned char>(line[static_cast<size_t>(at - 1)]);
      // A TAB fills to the next multiple of 8 in the shown text, escapes included: after 3 shown
      // characters it becomes 5 spaces.
      piece = c == '\t'       ? std::string(tab_stop - shown.size() % tab_stop, ' ')
              : is_control(c) ? escaped(c)
                              : std::string(1, static_cast<char>(c));
      shown += piece;
    }
    if (at > last) continue;
    size_t width = piece.size();
    if (at < column) {
      carets.append(width, ' ');
    } else {
      carets += at == column ? '^' : '~';
      // Marks cover the shown width, so an escaped "\x1B" at the column gets "^~~~".
      carets.append(width - 1, '~');
    }
  }
  return shown + "\n" + carets + "\n";
}

}  // namespace

int first_written_column(std::string_view line) {
  size_t first = line.find_first_not_of(" \t\f");
  return first == std::string_view::npos ? 1 : static_cast<int>(first) + 1;
}

const char* severity_name(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::error: return "error";
    case DiagnosticSeverity::warning: return "warning";
    case DiagnosticSeverity::note: return "note";
  }
  return "";
}

Diagnostic command_error(DiagnosticKind kind, std::string text, std::string other) {
  return {.kind = kind, .facts = {.text = std::move(text), .other = std::move(other)}};
}

std::string shown_message(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) shown += is_control(c) ? escaped(c) : std::string(1, static_cast<char>(c));
  return shown;
}

std::string diagnostic_text(const Diagnostic& d, std::string_view command) {
  std::string text = d.file.empty() ? std::string(command) : d.file;
  if (!d.file.empty() && d.line > 0) {
    text += ":" + std::to_string(d.line);
    if (d.column > 0) text += ":" + std::to_string(d.column);
  }
  text += std::string(": ") + severity_name(d.severity) + ": " + shown_message(diagnostic_message(d)) + "\n";
  if (d.source.empty()) return text;
  // Without a column the whole written line is marked.
  int column = d.column > 0 ? d.column : first_written_column(d.source);
  // Reaches the line's last character: 10 characters with the first non-blank at column 3 give 8.
  int length = d.column > 0 ? d.length : static_cast<int>(d.source.size()) - column + 1;
  return text + shown_source(d.source, column, length);
}

std::string diagnostics_text(const Diagnostics& diagnostics, std::string_view command) {
  std::string text;
  for (const Diagnostic& d : diagnostics) text += diagnostic_text(d, command);
  return text;
}

namespace {
Diagnostics* printed_kept = nullptr;
}  // namespace

void print_diagnostics(const Diagnostics& diagnostics, std::string_view command) {
  std::cerr << diagnostics_text(diagnostics, command);
  // Appends copies after those of earlier calls; the vector stays the caller's and must outlive
  // its registration.
  if (printed_kept != nullptr) printed_kept->insert(printed_kept->end(), diagnostics.begin(), diagnostics.end());
}

void keep_printed_diagnostics(Diagnostics* kept) { printed_kept = kept; }
