#pragma once
// zedrax synth's words for what synthesis refuses and for what yosys reports:
// "FILE:LINE: error: ..." where the cause has a place in the sources or the pin
// constraints, "zedrax synth: error: ..." where it has none.

#include <string>

#include "synth/synth_error.h"
#include "synth/yosys_run.h"

std::string synth_error_text(const SynthError& error);
// The whole message line of a refusal, ending in a line end.
std::string synth_error_line(const SynthError& error);
std::string yosys_message_line(const YosysMessage& message);
