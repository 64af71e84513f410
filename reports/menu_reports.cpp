/*
 * Picks the report that a menu letter names and hands it the parts of the design state it prints
 * from; only the catalog takes none.
 */
#include "reports/menu_reports.h"

#include "reports/catalog.h"
#include "reports/echo.h"
#include "reports/fuse_plot.h"
#include "reports/jedec.h"
#include "reports/pinout.h"

namespace {

// The letter must arrive folded to a capital: 'e' matches no case.
void run_report(const DeviceProfile& device, Streams& streams, const DesignState& design, char letter) {
  switch (letter) {
    case 'E': echo_design(streams, design.header, design.text); break;
    case 'O': draw_pinout(device, streams, design.header, design.text); break;
    case 'P': plot_fuses(device, streams, design.header, design.fuses); break;
    case 'C': print_catalog(device, streams); break;
    case 'J': write_jedec(device, streams, design.header, design.fuses); break;
    default: break;  // letters that name no report only bring the menu back
  }
}

}  // namespace

void answer_menu_letter(const DeviceProfile& device, Streams& streams, const DesignState& design, char letter) {
  // Written before the letter is looked up, so a letter that names no report still ejects a page.
  if (streams.report_to_file) Out(streams.output_file).text("1").end();
  run_report(device, streams, design, letter);
}
