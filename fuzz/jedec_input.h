#pragma once
// One fuzz input of the JEDEC reader: its first byte picks the device the file
// must be for (0 mod 3: whichever its fuse count names, 1: the 40-pin device,
// 2: the 84-pin device); the rest is the file. Whatever the reader takes must
// come back the same through the standard file written from it: the device,
// every fuse, the security fuse and the bypass cells, and the file written
// again from what that reads is the same file.

#include <cstddef>
#include <cstdint>
#include <string>

// Empty when the input behaves; otherwise what went wrong.
std::string run_jedec_input(const uint8_t* data, size_t size);
