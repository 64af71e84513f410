#pragma once
// Dense designs: every output pair at its 16 product terms, as many literals per
// term as a budget of stored characters allows. The largest design fills the
// whole stored text (9000 characters); the compile benchmark compiles it and
// bench/session_cost runs whole sessions on it and on a smaller one.

#include <string>

#include "compiler/design_state.h"
#include "devices/device_profile.h"

inline constexpr int largest_design_chars = 9000;

// The whole design file: four header lines, the pin list, the equations, each
// line ended by CR LF, at most `stored_chars` characters as stored. Its outputs
// are registered, or with `combinatorial` every one combinatorial.
std::string dense_design_file(const DeviceProfile& device, int stored_chars = largest_design_chars,
                              bool combinatorial = false);

// A registered design whose terms read random literals of the inputs and of the
// registered outputs (feedback), every pair at its 16 terms, drawn from `seed`:
// the hard case for test generation, whose faults need states.
std::string feedback_design_file(const DeviceProfile& device, unsigned seed);

// Compiles dense_design_file(device, stored_chars, combinatorial) as zedrax
// compiles a design, from a file, into `run`; false when it does not compile.
bool compile_dense_design(const DeviceProfile& device, int stored_chars, bool combinatorial, DesignState& run);

// Compiles a design file's text as zedrax does, from a file; false when it does not compile.
bool compile_design_text(const DeviceProfile& device, const std::string& file, DesignState& run);
