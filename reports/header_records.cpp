/*
 * Lays the header out in fixed-width fields and leaves the operation open for its caller to end.
 */
#include "reports/header_records.h"

void write_header_records(Out& out, const DesignHeader& header) {
  out.next().ch(' ').chars(header.family_code, 3).chars(header.part_type, 5).chars(header.line1_text, 71);
  for (const char* line : {header.line2, header.line3, header.line4}) out.next().ch(' ').chars(line, 79);
}
