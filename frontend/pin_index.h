#pragma once
// A hash index over the names of a pin table, for the compiler's lookup of every
// symbol: find_indexed_pin returns what find_pin returns, in a few steps instead
// of a pass over every pin.

#include <cstdint>

#include "frontend/scanner.h"

struct PinIndex {
  static constexpr int slots = 256;  // three times the pins and more: short probes
  uint8_t pin[slots];                // 0 = empty slot
  uint64_t name[slots];              // the 8 characters of the slot's pin name, as one word
};

// Indexes the names of pins 1..pin_count as they are now.
void index_pins(const DeviceProfile& device, const PinTable& pins, PinIndex& index);

int find_indexed_pin(const PinIndex& index, const char (&name)[8]);
