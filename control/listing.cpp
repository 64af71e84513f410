#include "control/listing.h"

#include "control/driver.h"
#include "control/program_end.h"

bool write_listing(const DeviceProfile& device, Streams& streams, RunState& run, std::string_view letters, int fd) {
  OutputStream& file = streams.output_file;
  attach_stream(file, fd);
  streams.report_to_file = true;
  bool written = true;
  try {
    for (char letter : letters) {
      run.command = letter;
      answer_menu_letter(device, streams, run);
    }
    run.command = 'Q';
    answer_menu_letter(device, streams, run);
    written = close_stream(file);
  } catch (const ProgramEnd&) {
    written = false;  // the record layer refused a write and has let go of the file
  }
  streams.report_to_file = false;
  return written;
}
