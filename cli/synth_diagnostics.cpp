/*
 * Builds diagnostics for synthesis refusals and yosys messages through one helper, which copies
 * the place and rereads the source for its line.
 */
#include "cli/synth_diagnostics.h"

#include <fstream>

namespace {

// Line `number` of the file as written, without its line end; empty when it
// cannot be read.
std::string written_line(const SourcePlace& place) {
  if (place.file.empty() || place.line <= 0) return "";
  std::ifstream in(place.file, std::ios::binary);
  std::string line;
  for (int n = 1; n <= place.line; ++n) {
    if (!std::getline(in, line)) return "";
  }
  // Binary mode can leave the CR of a CR LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Diagnostic placed(DiagnosticKind kind, const SourcePlace& place) {
  Diagnostic d;
  d.kind = kind;
  d.file = place.file;
  d.line = place.line;
  d.source = written_line(place);
  return d;
}

}  // namespace

Diagnostic synth_diagnostic(const SynthError& error) {
  Diagnostic d = placed(DiagnosticKind::synth_refusal, error.place);
  d.facts.found = error;
  return d;
}

Diagnostic yosys_diagnostic(const YosysMessage& message) {
  Diagnostic d = placed(DiagnosticKind::yosys_message, message.place);
  d.severity = message.error ? DiagnosticSeverity::error : DiagnosticSeverity::warning;
  d.facts.text = message.text;
  return d;
}
