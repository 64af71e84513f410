#pragma once
#include <string_view>

#include "compiler/design_state.h"
#include "records/console.h"

// The menu letters a listing may answer: every letter of the menu but Q.
inline constexpr std::string_view listing_letters = "EOPDSTJC";

// Writes to `fd` the output file that an interactive session of the compiled
// design leaves when it answers `letters` (folded, each in listing_letters) at
// the menu and then Q: a page eject per letter, the reports, the padding of the
// last block. False when a write is refused. The record layer takes `fd` over
// and closes it.
bool write_listing(const DeviceProfile& device, Streams& streams, const DesignState& design, std::string_view letters,
                   int fd);
