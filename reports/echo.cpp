#include "reports/echo.h"

#include "reports/header_records.h"

void echo_design(Streams& streams, const DesignHeader& header, const DesignText& text) {
  Out out(report_output(streams));
  write_header_records(out, header);
  // A record holds at most 79 characters: an 80-character line puts its closing blank on a record of its own.
  for (int n = 1; n <= text.line_count; ++n) {
    const char* line = stored_line(text, n);
    int length = text.line_length[n];
    out.next().ch(' ').chars(line, length < 79 ? length : 79);
    if (length > 79) out.next().ch(' ').chars(line + 79, length - 79);
  }
  out.end();
}
