#include "cli/listing.h"

#include "records/record_end.h"
#include "reports/menu_reports.h"

bool write_listing(const DeviceProfile& device, Streams& streams, const DesignState& design, std::string_view letters,
                   int fd) {
  OutputStream& file = streams.output_file;
  attach_stream(file, fd);
  streams.report_to_file = true;
  bool written = true;
  try {
    for (char letter : letters) answer_menu_letter(device, streams, design, letter);
    answer_menu_letter(device, streams, design, 'Q');
    written = close_stream(file);
  } catch (const RecordEnd&) {
    written = false;  // the record layer refused a write and has let go of the file
  }
  streams.report_to_file = false;
  return written;
}
