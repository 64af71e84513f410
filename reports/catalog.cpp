/*
 * Writes the program's heading and its command menu to the console, as two output operations.
 */
#include "reports/catalog.h"

void print_catalog(const DeviceProfile& device, Streams& streams) {
  // The empty first record writes LF alone; after that, the first character of each text,
  // catalog_name's included, is taken as carriage control and not printed.
  Out(streams.console_out).next().text(device.catalog_name).next().text(" COPYRIGHT (C) KORVANE\a").end();
  Out(streams.console_out)
      .next()
      .text("    ECHO (E)     - PRINTS THE VQL DESIGN SPECIFICATION")
      .next()
      .text("    PINOUT (O)   - PRINTS THE PINOUT OF THE VQL")
      .next()
      .text("    SIMULATE (S) - EXERCISES THE FUNCTION TABLE VECTORS")
      .next()
      .text("    TSTGEN (T)   - GENERATES TEST VECTORS")
      .next()
      .text("    PLOT (P)     - PRINTS THE ENTIRE FUSE PLOT")
      .next()
      .text("    JEDEC (J)    - GENERATES JEDEC PROGRAMMING FORMAT")
      .next()
      .text("    CATALOG (C)  - PRINTS THE ZEDRAX CATALOG")
      .next()
      .text("    QUIT (Q)     - EXIT ZEDRAX")
      .end();
}
