#pragma once
// A function table's run shown to the designer: a plain table of the levels
// driven and taken, and the table written back with its outputs' X values
// filled in.

#include <string>
#include <string_view>

#include "sim/table_run.h"

// One row per vector under the table's own names: its file line, the level
// driven on each input (C for a pulse), the level each output took, marked
// "!" where it differs from the level expected. `only_mismatches`: the rows
// of the vectors with a mismatch.
std::string table_view(const SimModel& model, const FunctionTable& table, const TableRun& run, bool only_mismatches);

// The table's text as read from `text` (heading, names, comments, vectors),
// each output value X replaced by the level the output took (X where unknown).
std::string filled_table(std::string_view text, const SimModel& model, const FunctionTable& table, const TableRun& run);

// The table in the form a design or a table file holds it: the heading, the
// names, a line of dashes and the vectors, in columns.
std::string table_text(const FunctionTable& table);
