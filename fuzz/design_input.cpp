/*
 * Runs one byte string as a design file through preparation and the reports, with console output
 * going to /dev/null. The bytes sit in a memfd attached as the design file; prepare_design fills
 * the DesignState that the reports then read. DesignError and RecordEnd count as ordinary endings,
 * while any other exception leaves the function.
 */
#include "fuzz/design_input.h"

#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

#include "compiler/compile_design.h"
#include "records/record_end.h"
#include "reports/echo.h"
#include "reports/fuse_plot.h"
#include "reports/jedec.h"
#include "reports/pinout.h"

namespace {

void run_design(const DeviceProfile& device, Streams& streams, DesignState& run) {
  prepare_design(device, streams, run);
  echo_design(streams, run.header, run.text);
  draw_pinout(device, streams, run.header, run.text);
  plot_fuses(device, streams, run.header, run.fuses);
  write_jedec(device, streams, run.header, run.fuses);
}

}  // namespace

void run_design_input(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const DeviceProfile& device = (data[0] & 1) ? zedrax84_profile() : zedrax40_profile();
  bool force_part_type = (data[0] & 2) != 0;
  ++data;
  --size;

  int design_fd = ::memfd_create("design", 0);
  // Bytes 3 to 7 are replaced, not inserted, so the length is kept: 20 bytes are written as 3 + 5
  // + 12.
  if (force_part_type && size >= 8) {
    (void)!::write(design_fd, data, 3);
    (void)!::write(design_fd, device.part_type, 5);
    (void)!::write(design_fd, data + 8, size - 8);
  } else {
    (void)!::write(design_fd, data, size);
  }
  ::lseek(design_fd, 0, SEEK_SET);
  int null_fd = ::open("/dev/null", O_WRONLY);

  auto streams = std::make_unique<Streams>();
  auto run = std::make_unique<DesignState>();
  setup_streams(*streams, -1, null_fd);
  attach_stream(streams->design_file, design_fd);
  try {
    run_design(device, *streams, *run);
    flush_console(*streams);
  } catch (const DesignError&) {
  } catch (const RecordEnd&) {
  }
  close_stream(streams->design_file);
  ::close(null_fd);
}
