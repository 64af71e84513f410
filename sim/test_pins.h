#pragma once
// The pins of a generated table: the inputs it drives, the clock it pulses, the
// outputs it checks; and the roles that the pins' levels play in the search.

#include "sim/test_context.h"

// Fills c.out's pins and used rows, c.logic and the pins' roles.
void choose_test_pins(TestContext& c);
