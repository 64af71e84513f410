#pragma once
// One fuzz input of the V-field reader: its first byte picks the device (bit 0:
// the 84-pin one); the rest is a JEDEC file, whose QV and V fields are read for
// that device's pin count and turned into a function table named by the
// device's example design. Every field read must be a pin count's characters
// of 0 1 X C H L N, at a place within the file, in file order; the table must
// hold one vector per field and columns of distinct pins in pin order; and a
// table without faults must run on the example's fuse map and come back the
// same from the V fields written of it.

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the input behaves; otherwise what went wrong.
std::string run_vector_fields_input(const uint8_t* data, size_t size);
