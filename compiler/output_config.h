#pragma once
// The rules on output sets: every output of a set is either registered (':=') or
// bypassed ("="), and a bypassed output has no path back into the product terms.

#include "compiler/design_state.h"

// Records how the set of output `pin` is used by an equation written with "="
// (`combinatorial`) or ':=', blowing the set's bypass cell when it becomes
// combinatorial. A conflict ends the program with its design error.
void check_output_config(const DeviceProfile& device, DesignState& run, int pin, bool combinatorial);

// The input column of a literal on `pin` written with `polarity` (true: without
// "/"): the pin's true column when the polarity is that of its pin-list name, else
// its complement column. A pin without feedback ends the program with its design error.
int input_column(const DeviceProfile& device, const DesignState& run, int pin, bool polarity);
