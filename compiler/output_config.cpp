#include "compiler/output_config.h"

#include "control/program_end.h"

namespace {

// Every message is an empty line and one record naming the pin in 2 columns.
[[noreturn]] void fail_output_pin(Streams& streams, int pin, const char* tail) {
  Out(streams.console_out).next().text(" OUTPUT PIN ").integer(pin, 2).text(tail).end();
  end_program();
}

[[noreturn]] void fail_blocked_feedback(Streams& streams, int pin) {
  Out(streams.console_out)
      .next()
      .text(" PIN SYMBOL  ")
      .integer(pin, 2)
      .text(" IS BYPASED AND CANT HAVE")
      .text("  FEEDBACK")
      .end();
  end_program();
}

}  // namespace

void check_output_config(const DeviceProfile& device, Streams& streams, RunState& run, int pin, bool combinatorial) {
  int set = device.pins[pin].output_set;
  if (set == 0) return;
  OutputSet& marks = run.fuses.output_sets[set];
  if (combinatorial) {
    if (marks.registered) fail_output_pin(streams, pin, " CANNOT BE BYPASED");
    if (run.tables.feedback_used[pin]) fail_output_pin(streams, pin, device.feedback_message_tail);
    if (!marks.bypass) {
      marks.bypass = true;
      for (int member : device.set_pins[set]) run.tables.feedback_blocked[member] = true;
    }
    return;
  }
  if (marks.bypass) fail_output_pin(streams, pin, " CANNOT BE REGISTERED ");
  marks.registered = true;
}

int input_column(const DeviceProfile& device, Streams& streams, const RunState& run, int pin, bool polarity) {
  if (!owns_input_column(device, pin) || run.tables.feedback_blocked[pin]) fail_blocked_feedback(streams, pin);
  const PinGeometry& geometry = device.pins[pin];
  return polarity == run.pins.pins[pin].polarity ? geometry.true_column : geometry.complement_column;
}
