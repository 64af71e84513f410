#include "cli/diagnostics.h"

#include <algorithm>

#include "cli/wording.h"
#include "cli/written_place.h"

namespace {

// A diagnostic at a place of the design file (line 0: the file as a whole),
// worded already, with its line as written taken from `lines`.
Diagnostic at_place(DiagnosticKind kind, DiagnosticSeverity severity, const std::string& path,
                    const WrittenLines& lines, const TextPlace& place, std::string message) {
  Diagnostic d{kind, severity, path, place.line, std::max(place.column, 1), place.length, {}, ""};
  d.facts.text = std::move(message);
  if (place.line != 0) d.source = written_line(lines, place.line);
  return d;
}

// Where a design error's message stands in the file: at its symbol, or at the
// likely cause it names; the part type in columns 4 to 8 of the first line.
TextPlace error_place(const DesignError& e, const DesignState& run, const WrittenLines& lines) {
  if (e.kind == DesignErrorKind::wrong_part_type) return TextPlace{1, 4, 5};
  TextPlace stored = error_stored_place(e, run);
  bool located = e.written.line != 0 && stored.line == e.stored.line && stored.column == e.stored.column;
  return located ? e.written : written_place(lines, stored);
}

}  // namespace

Diagnostics compile_diagnostics(const std::string& path, const WrittenLines& lines, const PathCompile& compile,
                                const DesignState& run, bool next_line_too) {
  constexpr DiagnosticSeverity error = DiagnosticSeverity::error;
  switch (compile.status) {
    case PathCompileStatus::compiled: return {};
    case PathCompileStatus::unreadable:
      return {{.kind = DiagnosticKind::file_unreadable, .facts = {.text = path, .other = compile.reason}}};
    case PathCompileStatus::not_text: {
      const NotText& at = compile.not_text;
      Diagnostic d{DiagnosticKind::design_not_text, error, path, at.line, at.column, 1, {}, at.line_bytes};
      d.facts.text = not_text_message(at);
      return {d};
    }
    case PathCompileStatus::text_cut: {
      WarningFacts limit = stored_limit_facts(run.text, lines);
      int first_unread = run.text.line_count + header_line_count + 1;
      return {at_place(DiagnosticKind::design_text_cut, error, path, lines, TextPlace{first_unread, 1, 0},
                       text_cut_message(limit, first_unread - 1))};
    }
    case PathCompileStatus::design_error: break;
  }
  const DesignError& e = compile.error;
  TextPlace place = error_place(e, run, lines);
  Diagnostics found{
      at_place(DiagnosticKind::design_error, error, path, lines, place, error_message(e, compile.device, run))};
  // The programs count the error on the line their scanner stood on: a name
  // that ends its line is counted on the next line that holds anything. Said
  // where that is not simply the next line, which any reader finds, unless asked.
  int counted = e.line + header_line_count;
  bool next_line = counted == place.line + 1;
  if (e.line != 0 && place.line != 0 && counted != place.line && (next_line_too || !next_line)) {
    Diagnostic note{DiagnosticKind::reported_line,
                    DiagnosticSeverity::note,
                    path,
                    counted,
                    first_written_column(written_line(lines, counted)),
                    0,
                    {},
                    written_line(lines, counted)};
    note.facts.numbers = {counted};
    found.push_back(note);
  }
  return found;
}

Diagnostics warning_diagnostics(const std::string& path, const WrittenLines& lines,
                                const std::vector<DesignWarning>& warnings, const PathCompile& compile,
                                const DesignState& run, const Strictness& strictness, bool quiet) {
  Diagnostics found;
  for (const DesignWarning& w : warnings) {
    DiagnosticSeverity severity = reported_severity(w, strictness);
    if (quiet && severity != DiagnosticSeverity::error) continue;
    found.push_back(at_place(DiagnosticKind::design_finding, severity, path, lines,
                             TextPlace{w.line, w.column, w.length}, warning_message(w, compile.device, run)));
  }
  return found;
}
