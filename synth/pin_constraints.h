#pragma once
// Pin constraints as FPGA flows write them: one "set_io NAME PIN" a line, the
// name a port bit as the source writes it ("q[0]"), "#" starting a comment.

#include <map>
#include <optional>
#include <string>

#include "synth/synth_error.h"

struct PinConstraints {
  std::map<std::string, int> pins;   // source name -> pin
  std::map<std::string, int> lines;  // source name -> its line in the file
  std::string file;
};

// Reads the constraints' text; an error names the line.
std::optional<SynthError> read_pin_constraints(const std::string& text, const std::string& file, PinConstraints& read);
