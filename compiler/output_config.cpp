/*
 * Keeps an output set to one mode, bypassed or registered, across equations and picks the input
 * column for a literal. The two meet in feedback_blocked: bypassing a set marks its pins there,
 * and later literals on them are refused.
 */
#include "compiler/output_config.h"

#include "compiler/compile_record.h"
#include "design/design_error.h"
#include "design/text_place.h"
#include "fuses/fuse_terms.h"

namespace {

// The scanner still stands on the line that the equation or literal ends on,
// after the output or the literal the error is about.
[[noreturn]] void fail(DesignErrorKind kind, const DesignState& run, int pin) {
  DesignError error = design_error(kind, run.scan.cursor.line, pin);
  error.stored = symbol_place(run.text, text_index(run.text, run.scan.cursor));
  raise_design_error(error);
}

}  // namespace

void check_output_config(const DeviceProfile& device, DesignState& run, int pin, bool combinatorial) {
  int set = device.pins[pin].output_set;
  if (set == 0) return;
  const OutputSet& marks = output_set(run.fuses, set);
  if (combinatorial) {
    if (marks.registered) fail(DesignErrorKind::cannot_be_bypassed, run, pin);
    // Catches a literal compiled before this equation, which feedback_blocked could not yet
    // refuse.
    if (run.tables.feedback_used[pin]) fail(DesignErrorKind::used_in_feedback, run, pin);
    if (!marks.bypass) {
      set_bypass(run.fuses, set, true);
      // The bypass belongs to the whole set, so its other members lose their feedback too.
      for (int member : device.set_pins[set]) run.tables.feedback_blocked[member] = true;
    }
    return;
  }
  if (marks.bypass) fail(DesignErrorKind::cannot_be_registered, run, pin);
  mark_registered(run.fuses, set);
}

int input_column(const DeviceProfile& device, const DesignState& run, int pin, bool polarity) {
  if (!owns_input_column(device, pin) || run.tables.feedback_blocked[pin])
    fail(DesignErrorKind::feedback_blocked, run, pin);
  // Polarities are compared, not taken alone: a pin listed as "/A" and written "/A" gives false ==
  // false, hence the true column.
  return literal_column(device, pin, polarity == run.pins.pins[pin].polarity);
}
