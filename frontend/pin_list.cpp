#include "frontend/pin_list.h"

#include "control/program_end.h"

namespace {

[[noreturn]] void fail_short_list(const DeviceProfile& device, Streams& streams) {
  Out(streams.console_out).next().text(device.short_list_message).end();
  end_program();
}

}  // namespace

bool read_pin_list(const DeviceProfile& device, Streams& streams, RunState& run) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!scan_symbol(run.text, run.cursor, run.flags, run.combinatorial, run.pins.pins[pin])) {
      fail_short_list(device, streams);
    }
  }
  const ScanFlags& f = run.flags;
  if (f.equal || f.left_paren || f.star || f.plus || f.right_paren) fail_short_list(device, streams);
  return run.header.family_code[0] == 'H';
}
