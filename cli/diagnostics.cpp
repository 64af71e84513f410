#include "cli/diagnostics.h"

#include <algorithm>
#include <utility>

#include "cli/wording.h"
#include "cli/written_place.h"

namespace {

constexpr int tab_stop = 8;

// One message at a place in the design file (line 0: about the file as a whole).
struct Diagnostic {
  const char* severity;  // "error", "warning" or "note"
  TextPlace place;
  std::string message;
};

// A control character as the escape that shows it: "\x1B".
std::string escaped(unsigned char c) {
  const char* digits = "0123456789ABCDEF";
  return std::string("\\x") + digits[c >> 4] + digits[c & 15];
}

bool is_control(unsigned char c) { return c < 32 || c == 127; }

// A design line as shown, TABs expanded and control characters escaped, and
// the caret line under columns [column, column + length) of the line as written.
std::pair<std::string, std::string> shown_line(const std::string& line, int column, int length) {
  std::string shown;
  std::string carets;
  int count = static_cast<int>(line.size());
  int last = column + std::max(length, 1) - 1;
  for (int at = 1; at <= std::max(count, last); ++at) {
    std::string piece = " ";  // a place after the line's last character
    if (at <= count) {
      unsigned char c = static_cast<unsigned char>(line[at - 1]);
      piece = c == '\t' ? std::string(tab_stop - shown.size() % tab_stop, ' ')
                         : is_control(c) ? escaped(c) : std::string(1, static_cast<char>(c));
      shown += piece;
    }
    if (at > last) continue;
    size_t width = piece.size();
    if (at < column) {
      carets.append(width, ' ');
    } else {
      carets += at == column ? '^' : '~';
      carets.append(width - 1, '~');
    }
  }
  return {shown, carets};
}

// The first column of a line that holds anything but blanks, 1 when none does.
int first_written_column(const std::string& line) {
  size_t first = line.find_first_not_of(" \t\f");
  return first == std::string::npos ? 1 : static_cast<int>(first) + 1;
}

std::string source_lines(const std::string& line, int column, int length) {
  if (line.empty()) return "";
  auto [shown, carets] = shown_line(line, column, length);
  return shown + "\n" + carets + "\n";
}

// "FILE:LINE:COL: SEVERITY: MESSAGE", or "FILE: SEVERITY: MESSAGE" for the file as a whole.
std::string first_line(const std::string& path, const Diagnostic& d) {
  std::string text = path;
  if (d.place.line > 0) text += ":" + std::to_string(d.place.line) + ":" + std::to_string(std::max(d.place.column, 1));
  return text + ": " + d.severity + ": " + shown_message(d.message) + "\n";
}

// Where a design error's message stands in the file: at its symbol, or at the
// likely cause it names; the part type in columns 4 to 8 of the first line.
TextPlace error_place(const DesignError& e, const DesignState& run, const WrittenLines& lines) {
  if (e.kind == DesignErrorKind::wrong_part_type) return TextPlace{1, 4, 5};
  TextPlace stored = error_stored_place(e, run);
  bool located = e.written.line != 0 && stored.line == e.stored.line && stored.column == e.stored.column;
  return located ? e.written : written_place(lines, stored);
}

std::string not_text_diagnostic(const std::string& path, const NotText& at) {
  std::string what = at.after_end ? "follows the Ctrl-Z that ends the text, after which only Ctrl-Z and NUL bytes "
                                    "may pad the file"
                                  : std::string("is ") + escaped(at.byte) +
                                        (at.byte == 0 ? " (NUL)" : " (a control character)") +
                                        "; a design file holds only printable characters, blanks, TABs and line ends";
  Diagnostic d{"error", TextPlace{at.line, at.column, 1},
               "this is not a text file: the byte at offset " + std::to_string(at.offset) + " " + what};
  return first_line(path, d) + source_lines(at.line_bytes, at.column, 1);
}

// A diagnostic as printed: its first line, then the line it names as written
// (taken from `lines`) with the caret line under its place.
std::string diagnostic_text(const std::string& path, const WrittenLines& lines, const Diagnostic& d) {
  const TextPlace& place = d.place;
  if (place.line == 0) return first_line(path, d);
  return first_line(path, d) + source_lines(written_line(lines, place.line), std::max(place.column, 1), place.length);
}

}  // namespace

std::string shown_message(std::string_view text) {
  std::string shown;
  for (unsigned char c : text) shown += is_control(c) ? escaped(c) : std::string(1, static_cast<char>(c));
  return shown;
}


std::string compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run) {
  switch (compile.status) {
    case PathCompileStatus::compiled:
    case PathCompileStatus::unreadable: return "";
    case PathCompileStatus::not_text: return not_text_diagnostic(path, compile.not_text);
    case PathCompileStatus::text_cut: {
      WarningFacts limit = stored_limit_facts(run.text, lines);
      int first_unread = run.text.line_count + header_line_count + 1;
      return diagnostic_text(path, lines,
                             Diagnostic{"error", TextPlace{first_unread, 1, 0}, text_cut_message(limit, first_unread - 1)});
    }
    case PathCompileStatus::design_error: break;
  }
  const DesignError& e = compile.error;
  TextPlace place = error_place(e, run, lines);
  std::string text = diagnostic_text(path, lines, Diagnostic{"error", place, error_message(e, compile.device, run)});
  // The programs count the error on the line their scanner stood on: a name
  // that ends its line is counted on the next line that holds anything.
  int counted = e.line + header_line_count;
  if (e.line != 0 && place.line != 0 && counted != place.line) {
    TextPlace at{counted, first_written_column(written_line(lines, counted)), 0};
    text += diagnostic_text(path, lines,
                            Diagnostic{"note", at, "the interactive programs report this error on line " +
                                                       std::to_string(counted)});
  }
  return text;
}

std::string warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const PathCompile& compile,
                                const DesignState& run, const Strictness& strictness, bool quiet) {
  std::string text;
  for (const DesignWarning& w : warnings) {
    const char* label = severity_label(w, strictness);
    if (quiet && std::string_view(label) != "error") continue;
    std::string message = warning_message(w, compile.device, run);
    text += diagnostic_text(path, lines, Diagnostic{label, TextPlace{w.line, w.column, w.length}, message});
  }
  return text;
}
