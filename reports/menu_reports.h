#pragma once
#include "compiler/design_state.h"
#include "records/console.h"

// One menu letter (folded): a page eject into the output file when reports go
// there, then the report the letter names, if any.
void answer_menu_letter(const DeviceProfile& device, Streams& streams, const DesignState& design, char letter);
