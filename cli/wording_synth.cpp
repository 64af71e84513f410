/*
 * Turns a synthesis error, a kind with a list of text facts, into one English message.
 * synth_error_message picks the sentence by kind and fills it with facts taken by position, so the
 * code that raises an error must list its facts in the order that the case here reads them. A
 * missing fact becomes an empty string, and in many cases an empty name becomes a general word
 * such as "a signal". A pin that a constraint cannot use takes its reason from wrong_pin_reason,
 * which reads further facts of the same error.
 */
#include "cli/wording.h"

namespace {

const std::string& fact(const SynthError& error, size_t i) {
  // Static, because a reference to it is returned and must outlive the call.
  static const std::string none;
  return i < error.facts.size() ? error.facts[i] : none;
}

// A signal by its name, or by what it is when the source names it not.
std::string named(const std::string& name, const char* otherwise) { return name.empty() ? otherwise : name; }

// Reads facts 2 and 3 only; the caller has already put facts 0 and 1, the name and the pin, into
// its sentence.
std::string wrong_pin_reason(const SynthError& error) {
  const std::string& why = fact(error, 2);
  if (why == "not_clock") return "the clock goes on pin " + fact(error, 3) + ", the device's clock pin";
  if (why == "no_column") return "the pin owns no input column, so it cannot take an input";
  if (why == "not_output") return "the pin is no output";
  // The codes left are four characters followed by a word. That word goes into the last sentence
  // as it stands, except "input", which has a sentence of its own.
  std::string kind = why.substr(4);
  if (kind == "input") {
    return "its output set must stay unused, for the input " + fact(error, 3) + " constrained to a pin of it";
  }
  return "its output set is " + kind + " by the constraint of " + fact(error, 3);
}

}  // namespace

std::string synth_error_message(const SynthError& e) {
  using K = SynthErrorKind;
  switch (e.kind) {
    case K::unreadable_netlist: return "yosys's netlist cannot be read: " + fact(e, 0);
    case K::unmapped_cell: return "yosys left a cell of type " + fact(e, 0) + ", which maps to nothing on the device";
    case K::latch:
      return named(fact(e, 0), "a signal") +
             " is a latch: it holds its value while a condition is false, and the device has no latches; "
             "assign it in every branch, or clock it";
    case K::asynchronous:
      return "the register " + named(fact(e, 0), "here") +
             " has an asynchronous set or reset, and the device's registers have none: "
             "make it synchronous (test it inside always @(posedge clock))";
    case K::initial_value:
      return "the register " + named(fact(e, 0), "here") +
             " has an initial value, and the device's registers power up unknown: reset it instead";
    case K::high_impedance:
      return named(fact(e, 0), "a signal") +
             " is high-impedance ('bz, a tri-state driver or an inout port): the device's outputs always drive";
    case K::negative_edge:
      return "the register " + named(fact(e, 0), "here") +
             " is clocked on the falling edge: the device's registers load on the rising edge of the clock";
    // Each name falls back separately: with both facts empty the text reads "more than one clock:
    // a clock and another".
    case K::several_clocks:
      return "more than one clock: " + named(fact(e, 0), "a clock") + " and " + named(fact(e, 1), "another") +
             "; every register of the device loads on the one clock pin";
    case K::off_clock:
      return "the register " + named(fact(e, 0), "here") + " is clocked by " + named(fact(e, 1), "logic") +
             ", not by an input of the module: the device's registers load on its clock pin only";
    case K::clock_read:
      return "the clock " + fact(e, 0) +
             " is read as a signal: the clock pin owns no input column, so no logic and no output can read it";
    case K::logic_loop: return named(fact(e, 0), "a signal") + " depends on itself through logic without a register";
    case K::too_complex:
      return named(fact(e, 0), "the logic here") + " needs more than " + fact(e, 1) +
             " product terms before minimising: far more than an output pair holds";
    case K::too_many_variables:
      return "the logic reads " + fact(e, 0) + " inputs and " + fact(e, 1) + " registers, more than the " + fact(e, 2) +
             " signals that the largest device can read";
    case K::too_many_inputs:
      return "the design reads " + fact(e, 0) + " inputs, and the device has " + fact(e, 1) + " pins left to take them";
    // Sets are not shared between the two sorts, so a design can fail with pins to spare. With
    // facts 9, 50 and 8, the registered outputs take 2 sets and the combinatorial ones 7, which is
    // 9 sets of 8, though 59 outputs are fewer than 64 pins.
    case K::too_many_outputs:
      return "the design needs " + fact(e, 0) + " registered and " + fact(e, 1) +
             " combinatorial outputs, which take more than the device's " + fact(e, 2) +
             " output sets of 8 pins (every set is all registered or all combinatorial)";
    case K::output_too_large:
      return fact(e, 0) + " needs " + fact(e, 1) + " product terms, and " + fact(e, 2) +
             " written inverted: an output pair holds 16";
    case K::pairs_overfull: {
      std::string text = "the outputs do not fit their output pairs of 16 product terms, whichever way they are paired";
      // Takes any number of facts, one for each group of pins: the first follows a semicolon, the
      // later ones a comma. The std::string is needed because two C strings cannot be added with
      // +.
      for (size_t i = 0; i < e.facts.size(); ++i) text += (i == 0 ? "; " : ", ") + std::string("pins ") + e.facts[i];
      return text;
    }
    // Fact 0 is the shared pin name; the two that clash over it are facts 1 and 2.
    case K::name_clash:
      return fact(e, 1) + " and " + fact(e, 2) + " would both be the pin name " + fact(e, 0) + ": rename one";
    // Fact 2 is the common ending: A_COUNTER1 and B_COUNTER1 both end in COUNTER1.
    case K::names_alike:
      return "the pin names " + fact(e, 0) + " and " + fact(e, 1) +
             " cannot be told apart: only the last 8 characters of a name count, and both end in \"" + fact(e, 2) +
             "\"; rename one";
    case K::unwritable_name:
      return fact(e, 0) + " holds \"" + fact(e, 1) + "\", which a pin name cannot hold: rename it";
    case K::reserved_name:
      return fact(e, 0) + " would be a pin name that begins with " + fact(e, 1) +
             ", which a design line reads as a heading: rename it";
    case K::constraint_syntax: return "\"" + fact(e, 0) + "\" is no pin constraint: write set_io NAME PIN";
    case K::constraint_no_port: return fact(e, 0) + " is no port of the module";
    case K::constraint_no_pin:
      return fact(e, 0) + " cannot go on pin " + fact(e, 1) + ": the device has pins 1 to " + fact(e, 2);
    case K::constraint_wrong_pin: return fact(e, 0) + " cannot go on pin " + fact(e, 1) + ": " + wrong_pin_reason(e);
    // Here the pin comes first and the names after it, unlike the cases above.
    case K::constraint_taken: return "pin " + fact(e, 0) + " is given to both " + fact(e, 1) + " and " + fact(e, 2);
    case K::constraint_twice: return fact(e, 0) + " is constrained twice";
    // Both limits are written into the text and not taken from the facts, so a change of either
    // must be made here too.
    case K::too_long:
      return "the design does not fit the 9000 characters and 350 lines of stored text that the programs read, "
             "even packed: it stores " +
             fact(e, 0) + " characters in " + fact(e, 1) + " lines";
  }
  return "";
}
