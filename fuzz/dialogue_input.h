#pragma once
// One fuzz input of the console dialogue: its first byte picks the device (bit
// 0), the rest is typed at the console of a whole session run in-process, in a
// scratch directory that holds a valid design for each device and a faulty one
// (DEMO.PLD, D84.PLD, BAD.PLD). So file names, the menu, output files and
// restarts are all reached.
//
// Returns what went wrong, empty when nothing did: an entry of the directory
// created, changed or removed that was not named at an output-file prompt, an
// output file whose length is not a multiple of 128, or an output file left
// open with bytes not yet written. The directory is restored afterwards.

#include <cstddef>
#include <cstdint>
#include <string>

std::string run_dialogue_input(const uint8_t* data, size_t size);
