/*
 * Reads a JEDEC file into fuses and compares a design's compiled fuses with them. The device found
 * in the file decides which design fits it, and failures travel back as diagnostics inside the
 * result.
 */
#include "cli/jedec_file.h"

#include "cli/diagnostics.h"
#include "cli/path_io.h"
#include "jedec/fuse_list.h"

JedecFileRead read_jedec_file(const std::string& path, const DeviceProfile* device) {
  JedecFileRead file;
  // On failure `ok` stays false and read_whole_file has already put the cause in `found`.
  if (!read_whole_file(path, largest_jedec_file, file.bytes, file.found)) {
    file.unreadable = true;
    return file;
  }
  JedecRead read = read_jedec(file.bytes, device);
  file.ok = read.ok;
  file.contents = read.contents;
  if (!read.ok) {
    file.found.push_back(
        {.kind = DiagnosticKind::jedec_error, .file = path, .line = read.error.line, .facts = {.found = read.error}});
  }
  return file;
}

FileDesign compile_design_for_file(const std::string& design, const DeviceProfile* forced, const std::string& file,
                                   const JedecContents& contents, Streams& streams, DesignState& run) {
  PathCompile compile = compile_design_path(design, forced, streams, run);
  if (compile.status == PathCompileStatus::unreadable) {
    return {FileDesignStatus::unusable, compile_diagnostics(design, WrittenLines{}, compile, run)};
  }
  // Tested before the other failures, so a design that also has errors is still reported as being
  // for the other device. A null device, from a part type that names none, goes on to the next
  // test.
  if (compile.device && compile.device != contents.device) {
    return {FileDesignStatus::unusable,
            {{.kind = DiagnosticKind::design_other_device,
              .facts = {
                  .text = design, .other = file, .numbers = {compile.device->pin_count, contents.device->pin_count}}}}};
  }
  // A text_cut or not_text compile also ends here as design_error.
  if (compile.status != PathCompileStatus::compiled) {
    return {FileDesignStatus::design_error,
            compile_diagnostics(design, read_written_lines(design, run.text), compile, run)};
  }
  bool same = fuse_list(*contents.device, run.fuses) == fuse_list(*contents.device, contents.fuses);
  return {same ? FileDesignStatus::same_fuses : FileDesignStatus::other_fuses, {}};
}
