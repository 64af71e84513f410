#pragma once
// One fuzz input of the function-table reader: its first byte picks the device
// (bit 0: the 84-pin one) and the form (bit 1: a table file of its own, else a
// whole design file whose table follows its FUNCTION TABLE heading); the rest
// is the text, read with the pin list of the device's example design. What the
// reader makes of it must hold together: every fault and every vector at a
// place within the text, the vectors in file order; and in a table without
// faults, each value as its character says, the run on the example's fuse map
// within the table, and the same table back from the V fields written of it.

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the input behaves; otherwise what went wrong.
std::string run_table_input(const uint8_t* data, size_t size);
