#pragma once
// The note of a standard file that names each output set's kind, for a device
// whose fuse list holds no bypass cells: without it a programmer, and anything
// that reads the file back, cannot tell a combinatorial set from a registered
// one.
//
//   N OUTPUT SETS: 1 COMBINATORIAL, 2 REGISTERED, 3 REGISTERED, 4 REGISTERED*
//
// Every set of the device, in order, each COMBINATORIAL or REGISTERED.

#include <string>
#include <string_view>

#include "fuses/fuse_map.h"

// What opens the note's text (after "N" and its blank).
inline constexpr std::string_view set_kinds_note_opening = "OUTPUT SETS:";

// The note's text, from the map's bypass cells (blown: combinatorial).
std::string set_kinds_note(const DeviceProfile& device, const FuseMap& map);

// Reads a note's text (starting with set_kinds_note_opening) into the map's
// bypass cells. False, with the map unchanged, when it is not of the form above.
bool read_set_kinds_note(std::string_view text, const DeviceProfile& device, FuseMap& map);
