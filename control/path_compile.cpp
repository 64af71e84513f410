/*
 * Compiles a design named by its path and reports the outcome as a PathCompile, where the
 * interactive driver would end the program. It uses the driver's two halves separately, so that
 * the device can be chosen from the part type between loading and compiling. A second function
 * rereads one line of the file through streams of its own, leaving the caller's untouched.
 */
#include "control/path_compile.h"

#include <memory>

#include "control/driver.h"
#include "control/platform.h"
#include "control/program_end.h"
#include "devices/known_devices.h"

namespace {

constexpr int shown_line_width = 512;

// Body lines after the stored text are harmless when the stored text holds the
// heading that ends the equations: the compiler never reads past it.
bool equations_end_in_stored_text(const DesignText& text) {
  return text.function_table_line != 0 || text.description_line != 0;
}

}  // namespace

PathCompile compile_design_path(const std::string& path, const DeviceProfile* forced, Streams& streams, RunState& run,
                                CompileRecord* record) {
  PathCompile result;
  int fd = open_for_reading(path, result.reason);
  if (fd < 0) {
    result.status = PathCompileStatus::unreadable;
    return result;
  }
  attach_stream(streams.design_file, fd);
  try {
    // The loader is the same for every device but for the summary's wording.
    load_design_file(forced != nullptr ? *forced : *known_device(0), streams, run);
    result.device = forced != nullptr ? forced : device_for_part_type(run.header.part_type);
    // Thrown inside this try, so the handler below turns it into a design_error status like any
    // error of the compiler.
    if (result.device == nullptr) raise_design_error(design_error(DesignErrorKind::wrong_part_type));
    compile_loaded_design(*result.device, streams, run, record);
    // With 120 body lines read and 100 stored, the text is cut. The flag stays set even when a
    // stored heading keeps the status from changing.
    result.text_cut = run.text.lines_read > run.text.line_count;
    if (result.text_cut && !equations_end_in_stored_text(run.text)) result.status = PathCompileStatus::text_cut;
  } catch (const ProgramEnd& end) {
    if (end.error) {
      result.status = PathCompileStatus::design_error;
      result.error = *end.error;
    } else {
      result.status = PathCompileStatus::unreadable;
      result.reason = "a read failed";
    }
  }
  close_stream(streams.design_file);
  return result;
}

std::string design_file_line(const std::string& path, int number) {
  std::string ignored;
  int fd = open_for_reading(path, ignored);
  if (fd < 0) return "";
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, -1);
  attach_stream(streams->design_file, fd);
  char line[shown_line_width];
  std::string text;
  try {
    for (int n = 1; n <= number; ++n) {
      if (read_design_line(*streams, line, shown_line_width) == LineRead::end_of_file) break;
      if (n == number) text.assign(line, shown_line_width);
    }
  } catch (const ProgramEnd&) {
  }
  close_stream(streams->design_file);
  // For a blank or empty line the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
