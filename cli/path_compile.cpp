#include "cli/path_compile.h"

#include "base/platform.h"
#include "cli/wording.h"
#include "compiler/compile_design.h"
#include "devices/known_devices.h"
#include "records/record_end.h"

namespace {

// Body lines after the stored text are harmless when the stored text holds the
// heading that ends the equations: the compiler never reads past it.
bool equations_end_in_stored_text(const DesignText& text) {
  return text.function_table_line != 0 || text.description_line != 0;
}

}  // namespace

PathCompile compile_design_path(const std::string& path, const DeviceProfile* forced, Streams& streams,
                                DesignState& run, CompileRecord* record) {
  PathCompile result;
  int fd = open_for_reading(path, result.reason);
  if (fd < 0) {
    result.status = PathCompileStatus::unreadable;
    return result;
  }
  if (std::optional<NotText> not_text = find_non_text(path)) {
    close_descriptor(fd);
    result.status = PathCompileStatus::not_text;
    result.not_text = *not_text;
    return result;
  }
  attach_stream(streams.design_file, fd);
  try {
    // The loader is the same for every device but for the summary's wording.
    load_design_file(forced != nullptr ? *forced : *known_device(0), streams, run);
    result.device = forced != nullptr ? forced : device_for_part_type(run.header.part_type);
    if (result.device == nullptr) raise_design_error(design_error(DesignErrorKind::wrong_part_type));
    compile_loaded_design(*result.device, streams, run, record);
    bool cut = run.text.lines_read > run.text.line_count;
    if (cut && !equations_end_in_stored_text(run.text)) result.status = PathCompileStatus::text_cut;
  } catch (const DesignError& error) {
    result.status = PathCompileStatus::design_error;
    result.error = error;
  } catch (const RecordEnd& end) {
    result.status = PathCompileStatus::unreadable;
    result.reason = record_end_message(end);
  }
  close_stream(streams.design_file);
  return result;
}
