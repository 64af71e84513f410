#pragma once
// A function table's run as a value change dump (IEEE 1364 VCD), for a
// waveform viewer: one 1-bit variable per column of the table, named as the
// column. Vector n holds its levels from time 10n to 10n + 10 (1 ns a unit):
// the inputs' levels from 10n; a C drives the clock 1 at 10n + 5 and 0 at
// 10n + 10; the outputs take their levels as the device model gives them, at
// 10n from the vector's inputs and, in a vector that pulses, again at 10n + 5
// once the registered outputs have loaded; x where the level is unknown.

#include <string>

#include "sim/table_run.h"

// The dump of `table` run on `model` (`run` is its run_table), its variables
// in a scope named `scope`, the header naming `program`.
std::string vcd_text(const SimModel& model, const FunctionTable& table, const TableRun& run, const std::string& scope,
                     const std::string& program);
