#pragma once
#include <cstdint>

#include "devices/device_profile.h"

// Per-pin state of one compilation.
struct CompileTables {
  uint8_t term_count[max_pins + 1];     // product terms compiled for the output, over all its equations
  bool feedback_used[max_pins + 1];     // the pin has appeared as a literal (read for outputs)
  bool feedback_blocked[max_pins + 1];  // the pin's set is bypassed: refused as a literal
};

// Every output's product-term count 0 (before each compilation).
void clear_term_counts(CompileTables& tables);
// Every feedback_used and feedback_blocked mark false (at the start of a run).
void clear_feedback_marks(CompileTables& tables);
