#include "cli/written_lines.h"

#include <memory>

#include "base/platform.h"
#include "records/console.h"
#include "records/record_end.h"

namespace {

constexpr size_t width = 512;

std::string without_trailing_blanks(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

}  // namespace

WrittenLines read_written_lines(const std::string& path) {
  WrittenLines written;
  std::string ignored;
  int fd = open_for_reading(path, ignored);
  if (fd < 0) return written;
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, -1);
  attach_stream(streams->design_file, fd);
  std::string line(width, ' ');
  try {
    while (read_design_line(*streams, line.data(), static_cast<int>(width)) == LineRead::line) {
      written.lines.push_back(without_trailing_blanks(line));
    }
    // At the end of the file the buffer holds what came after the last line end.
    written.unended = without_trailing_blanks(line);
  } catch (const RecordEnd&) {
  }
  close_stream(streams->design_file);
  return written;
}
