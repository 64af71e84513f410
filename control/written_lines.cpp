/*
 * Collects the lines of a design file from a descriptor, each without its trailing blanks, so that
 * a blank line becomes an empty string.
 */
#include "control/written_lines.h"

#include <memory>

#include "control/console.h"
#include "control/program_end.h"

std::vector<std::string> read_written_lines(int fd, int width) {
  auto streams = std::make_unique<Streams>();
  setup_streams(*streams, -1, -1);
  streams->design_file.fd = fd;
  streams->design_file.open = true;
  std::vector<std::string> lines;
  std::string line(static_cast<size_t>(width), ' ');
  try {
    while (read_design_line(*streams, line.data(), width) == LineRead::line) {
      lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    }
  } catch (const ProgramEnd&) {
  }
  // Reached after a ProgramEnd too: the lines read before it are still returned.
  return lines;
}
