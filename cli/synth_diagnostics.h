#pragma once
// What synthesis refuses and what yosys reports, as diagnostics at their place
// in the Verilog source or the pin constraints, with that line as written.

#include "cli/diagnostic.h"
#include "synth/synth_error.h"
#include "synth/yosys_run.h"

Diagnostic synth_diagnostic(const SynthError& error);
Diagnostic yosys_diagnostic(const YosysMessage& message);
