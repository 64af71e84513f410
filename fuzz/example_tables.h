#pragma once
// What the function-table and V-field fuzz inputs share: the example design of
// each device (its pin list names the columns, its fuse map runs the tables),
// and the check that a table comes back the same from the V fields written of it.

#include <memory>
#include <string>
#include <vector>

#include "cli/table_check.h"
#include "compiler/design_state.h"

struct ExampleDesign {
  const DeviceProfile* device = nullptr;
  std::unique_ptr<DesignState> run = std::make_unique<DesignState>();
  std::string standard;            // its standard JEDEC file, without test vectors
  std::vector<std::string> names;  // index: pin; the pin list's names
};

// examples/DEMO.PLD (40 pins) or examples/DEMO84.PLD (84 pins), compiled once.
const ExampleDesign& example_design(bool wide);

// Runs `table` (free of faults) on the example's fuse map: empty when the run
// holds together, otherwise what went wrong.
std::string run_on_example(const ExampleDesign& example, const FunctionTable& table);

// `table` (free of faults, with vectors) written as V fields into the example's
// standard file, read back and turned into a table again: empty when every
// field reads back as written and every column that the fields can carry comes
// back with its role and values; otherwise what went wrong.
std::string vector_field_round_trip(const ExampleDesign& example, const FunctionTable& table);
