#pragma once
// What synthesis refuses: a kind, the place in the Verilog source or the pin
// constraints it is about, and the facts that the message names. The words are
// the command line's (cli/wording_synth.cpp).

#include <string>
#include <vector>

#include "synth/netlist.h"

enum class SynthErrorKind {
  unreadable_netlist,    // facts: why
  unmapped_cell,         // facts: cell type
  latch,                 // facts: the signal
  asynchronous,          // facts: the register
  initial_value,         // facts: the register
  high_impedance,        // facts: the signal or port
  negative_edge,         // facts: the register
  several_clocks,        // facts: clock, other clock
  off_clock,             // facts: the register, what clocks it
  clock_read,            // facts: the clock
  logic_loop,            // facts: the signal
  too_complex,           // facts: the output, the limit
  too_many_variables,    // facts: inputs and registers read, the limit
  too_many_inputs,       // facts: inputs needed, pins that can take one
  too_many_outputs,      // facts: registered outputs, combinatorial outputs, the output sets
  output_too_large,      // facts: output, terms, inverted terms
  pairs_overfull,        // facts: the pairs, each with its outputs and counts
  name_clash,            // facts: name, first source name, second source name
  names_alike,           // facts: first pin name, second pin name, the last 8 characters they share
  unwritable_name,       // facts: the source name, the character
  reserved_name,         // facts: the source name, the word
  constraint_syntax,     // facts: the line's text
  constraint_no_port,    // facts: the port
  constraint_no_pin,     // facts: the port, the pin
  constraint_wrong_pin,  // facts: the port, the pin, what the pin is
  constraint_taken,      // facts: the pin, first port, second port
  constraint_twice,      // facts: the port
  too_long,              // facts: stored characters, lines
};

struct SynthError {
  SynthErrorKind kind{};
  SourcePlace place;
  std::vector<std::string> facts;
};
