#pragma once
// What goes on the device's pins: the clock, the inputs and the outputs under
// their pin names, each output with its product terms minimised and its
// polarity chosen. The fitter (synth/fitter.h) then gives each one its pin.

#include <optional>
#include <string>
#include <vector>

#include "synth/logic.h"

struct PlannedInput {
  std::string source;  // the port bit as the source writes it
  std::string name;    // the pin name
  bool read = false;   // some product term reads it
  SourcePlace place;
  int pin = 0;
};

struct PlannedOutput {
  std::string source;
  std::string name;
  bool registered = false;
  Cover terms;            // in the chosen polarity
  bool inverted = false;  // the terms give the complement: the equation writes the output with "/"
  int true_terms = 0;     // terms of the output itself, and of its complement
  int inverted_terms = 0;
  SourcePlace place;
  int pin = 0;
  int rows() const { return inverted ? inverted_terms : true_terms; }
};

struct PinPlan {
  std::string clock_source;  // empty when nothing is clocked
  std::string clock_name;
  std::vector<PlannedInput> inputs;
  std::vector<PlannedOutput> outputs;
  std::vector<int> register_output;  // per register of the logic: its output
  // The pin name of cover variable v.
  const std::string& variable_name(int v) const;
};

// The most product terms an output can hold: a pair's rows.
inline constexpr int max_terms = 16;

// The rows a cover takes: one a cube, but two for the constant true (a cube
// without literals), which an equation writes as a literal or its complement.
int rows_taken(const Cover& cover);

// The pin name of a source name: capitals, a bus bit's brackets dropped
// ("q[3]" is Q3). Empty when the name holds a character that a pin name cannot,
// which `bad` then holds.
std::string pin_name_of(const std::string& source, char& bad);

// Minimises every function, chooses polarities and names the pins; refuses an
// output that needs more than a pair's rows either way, and names that clash.
std::optional<SynthError> plan_logic(Logic logic, PinPlan& plan);
