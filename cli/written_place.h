#pragma once
// From the stored text back to the design file as written: the loader stores a
// body line with its TABs and form feeds made blanks and its runs of blanks
// collapsed, so a stored column is found again by walking the written line
// with the same rule. Only messages need this, so the loader keeps no map.

#include <string>
#include <string_view>

#include "cli/written_lines.h"
#include "design/design_error.h"

// Line `number` (from 1) of the design file as written, the text after the last
// line end counted as a line; empty when there is none.
const std::string& written_line(const WrittenLines& lines, int number);

// The column (from 1) of `line`, as written, at which stored column `stored_column` stands.
int written_column(const std::string& line, int stored_column);

// A place in the stored text as a place in the design file: file line, column
// as written, and the characters it spans there.
TextPlace written_place(const WrittenLines& lines, const TextPlace& stored);

// The characters the loader stores for `line`, as written: its closing blank included.
int stored_length(std::string_view line);

// Finds a design error's place in the design file from its place in the stored text.
void locate_error(DesignError& error, const WrittenLines& lines);
