/*
 * Compiles a design and collects warnings from whatever the compile got to: the compiler's record
 * when it succeeded, the loaded text alone after a design error. The error is then tied to the
 * file's lines as written.
 */
#include "cli/path_check.h"

#include "cli/written_lines.h"
#include "cli/written_place.h"
#include "compiler/compile_record.h"

CheckedCompile compile_and_check(const std::string& path, const DeviceProfile* forced, const Strictness& strictness,
                                 Streams& streams, DesignState& run) {
  CheckedCompile checked;
  CompileRecord record;
  checked.compile = compile_design_path(path, forced, streams, run, &record);
  if (checked.compile.status == PathCompileStatus::unreadable) return checked;
  // The interactive programs compile what the stored text holds; the check
  // reports the lines left out.
  if (checked.compile.status == PathCompileStatus::text_cut && strictness.lenient) {
    // Changed before the branches below, so that a cut text gets the full design check.
    checked.compile.status = PathCompileStatus::compiled;
  }
  checked.lines = read_written_lines(path, run.text);
  locate_error(checked.compile.error, checked.lines);
  // A cut text under a strict check, or a file that is not text, takes neither branch and has no
  // warnings.
  if (checked.compile.status == PathCompileStatus::compiled) {
    checked.warnings = check_design(*checked.compile.device, run, record, checked.lines);
  } else if (checked.compile.status == PathCompileStatus::design_error &&
             checked.compile.error.kind != DesignErrorKind::header_incomplete) {
    checked.warnings = check_loaded_text(run.text, checked.lines);
  }
  // Comes last because the warnings decide which line numbers are passed on.
  std::vector<int> named;
  for (const DesignWarning& warning : checked.warnings) named.push_back(warning.line);
  add_named_lines(path, named, checked.lines);
  return checked;
}
