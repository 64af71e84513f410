#pragma once
// The design as two-level logic: every output and every register's next state
// as a sum of products over the inputs and the registers, each with its
// complement, so that either polarity can be chosen.

#include <optional>
#include <string>
#include <vector>

#include "synth/cover.h"
#include "synth/netlist.h"
#include "synth/synth_error.h"

// A function as its on-set and its off-set.
struct Function {
  Cover on;
  Cover off;
};

struct LogicInput {
  std::string name;  // the port bit as the source writes it: "a", "addr[3]"
  SourcePlace place;
};

struct LogicRegister {
  std::string name;  // the net it drives as the source names it, "" when it names none
  Function next;     // its value after the clock
  SourcePlace place;
};

// An output port bit: driven by a register (the register's pin is then the
// output's), or by logic of its own.
struct LogicOutput {
  std::string name;
  int register_index = -1;
  Function value;  // when driven by logic
  SourcePlace place;
};

// Variable v of the covers: input v for v below inputs.size(), else register
// v - inputs.size().
struct Logic {
  std::string clock;  // empty when nothing is clocked
  SourcePlace clock_place;
  std::vector<LogicInput> inputs;
  std::vector<bool> input_read;  // per input: some cover reads it
  std::vector<LogicRegister> registers;
  std::vector<LogicOutput> outputs;
  int variable_of_register(int r) const { return static_cast<int>(inputs.size()) + r; }
};

inline constexpr int max_variables = 64;
// The largest cover that collapsing carries; larger logic cannot fit a device.
inline constexpr size_t max_cover = 4096;

// Collapses the netlist into two-level logic, refusing what the devices cannot build.
std::optional<SynthError> collapse_netlist(const Netlist& netlist, Logic& logic);
