#pragma once
// One fuzz input of the design file: its first byte picks the device (bit 0)
// and whether the part type is forced to the device's own (bit 1), so that the
// later stages are reached; the rest is the design file. It goes through
// loading, the part-type check, the pin list, the compiler and every report.
// Only a crash, a sanitizer report or a hang is a fault.

#include <cstddef>
#include <cstdint>

void run_design_input(const uint8_t* data, size_t size);
