#include "frontend/pin_list.h"

#include "control/program_end.h"
#include "frontend/symbol_reader.h"

namespace {

// Reported on the line of the character after the last name taken.
[[noreturn]] void fail_short_list(const RunState& run) {
  raise_design_error(design_error(DesignErrorKind::short_pin_list, run.cursor.line));
}

}  // namespace

bool read_pin_list(const DeviceProfile& device, RunState& run) {
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!scan_symbol(run.text, run.cursor, run.flags, run.combinatorial, run.pins.pins[pin])) {
      fail_short_list(run);
    }
  }
  const ScanFlags& f = run.flags;
  if (f.equal || f.left_paren || f.star || f.plus || f.right_paren) fail_short_list(run);
  return run.header.family_code[0] == 'H';
}
