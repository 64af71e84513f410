#pragma once
#include "design/design_text.h"
#include "records/console.h"

// The design's four header lines as four records of an output operation, each
// after a record separator: the family word, part type and the first line's
// text, then the three other lines, each behind one blank of carriage control.
void write_header_records(Out& out, const DesignHeader& header);
