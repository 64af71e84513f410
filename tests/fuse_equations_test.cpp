#include "reports/fuse_equations.h"

#include <gtest/gtest.h>

#include "support/compile_session.h"
#include "support/jedec_session.h"

namespace {

const DeviceProfile& d40 = zedrax40_profile();
const DeviceProfile& d84 = zedrax84_profile();

void expect_parts(const std::string& view, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    EXPECT_NE(view.find(part), std::string::npos) << "want:\n" << part << "\nin:\n" << view;
}

// The whole view of a small 40-pin design, named from its pin list: pin 12 is
// declared /B, so its complement column is the literal B; /R is written with the
// polarity of its declaration; A * /A can never be true.
TEST(FuseEquations, WholeViewWithDesignNames) {
  JedecSession s = jedec_session(
      d40, design_file("VQL57K09", design_body(d40, "Q = A * B\r\n  + /A\r\n/R = A * /A\r\nZ := B\r\nDESCRIPTION\r\n",
                                               {{11, "A"}, {12, "/B"}, {17, "Q"}, {18, "/R"}, {1, "Z"}})));
  EXPECT_EQ(fuse_equations_text(read_back(s), &s.run->pins),
            "Device: 40-pin, part type 57K09, 8466 fuses\n"
            "Security fuse: not blown (G0)\n"
            "Output sets:\n"
            "  set 1, pins 17-24: combinatorial (bypass fuse blown)\n"
            "  set 2, pins 37-40 1-4: registered (bypass fuse not blown)\n"
            "\n"
            "Equations:\n"
            "; pin 1 Z: registered, polarity fuse blown, 1 product term\n"
            "Z := B  ; row 96\n"
            "\n"
            "; pin 17 Q: combinatorial, polarity fuse blown, 2 product terms\n"
            "Q = A * B  ; row 0\n"
            "  + /A     ; row 1\n"
            "\n"
            "; pin 18 /R: combinatorial, polarity fuse blown, 1 product term\n"
            "/R = A * /A  ; row 15: never true (A and /A)\n"
            "\n"
            "; outputs without product terms: 2 P2, 3 P3, 4 P4, 19 P19, 20 P20, 21 P21, 22 P22, 23 P23, 24 P24, "
            "37 P37, 38 P38, 39 P39, 40 P40\n"
            "\n"
            "Rows used: 4 of 128 (rows and columns numbered from 0, as in the fuse plot)\n"
            "  pins 17, 18 (rows 0-15): 2 + 1 terms, 13 rows free\n"
            "  pins 19, 20 (rows 16-31): 0 + 0 terms, 16 rows free\n"
            "  pins 21, 22 (rows 32-47): 0 + 0 terms, 16 rows free\n"
            "  pins 23, 24 (rows 48-63): 0 + 0 terms, 16 rows free\n"
            "  pins 37, 38 (rows 64-79): 0 + 0 terms, 16 rows free\n"
            "  pins 39, 40 (rows 80-95): 0 + 0 terms, 16 rows free\n"
            "  pins 1, 2 (rows 96-111): 1 + 0 terms, 15 rows free\n"
            "  pins 3, 4 (rows 112-127): 0 + 0 terms, 16 rows free\n"
            "Columns used: 3 of 64\n"
            "  pin 11: A in column 1, /A in column 0\n"
            "  pin 12: B in column 4\n");
}

// Without a design the literals are P<pin> and /P<pin>; the 84-pin file holds no
// bypass cells, so a registered output is shown with "=" and the kind is not claimed.
TEST(FuseEquations, NumberedNamesAndTheFileWithoutBypassCells) {
  JedecSession s = jedec_session(
      d84, design_file("VQL93K41 SECRET", design_body(d84, "/P14 := P1 * /P2 + P15\r\nP71 = /P35\r\nDESCRIPTION\r\n")));
  std::string view = fuse_equations_text(read_back(s), nullptr);
  expect_parts(view, {
                         "Security fuse: blown (G1): the device cannot be read back\n",
                         "Output sets: the file holds no bypass fuses, so it does not say which are registered\n",
                         "; pin 14 P14: registered or combinatorial not held in the file, polarity fuse not blown, "
                         "2 product terms\n/P14 = P1 * /P2  ; row 0\n     + P15       ; row 1\n",
                         "; pin 71 P71: registered or combinatorial not held in the file, polarity fuse blown, "
                         "1 product term\nP71 = /P35  ; row 255\n",
                         "  pins 70, 71 (rows 240-255): 0 + 1 terms, 15 rows free\n",
                         "Columns used: 4 of 128\n  pin 1: P1 in column 1\n  pin 2: /P2 in column 4\n"
                         "  pin 15: P15 in column 7\n  pin 35: /P35 in column 35\n",
                     });
}

// Maps no compiled design leaves, from another tool's file: a row that feeds both
// outputs of its pair, one that feeds neither, one that connects no input.
TEST(FuseEquations, RowsOtherToolsMayProgram) {
  JedecContents c;
  c.device = &d40;
  c.set_kinds_known = true;
  clear_fuse_map(c.fuses);
  clear_output_sets(c.fuses);
  for (int column = 1; column <= d40.columns; ++column) {
    set_and_cell(d40, c.fuses, column, 1, column != 2);  // row 0: P11 alone, both steering cells intact
    set_and_cell(d40, c.fuses, column, 2, column != 6);  // row 1: P12, both steering cells blown
    set_and_cell(d40, c.fuses, column, 16, true);        // row 15: nothing connected, feeds pin 18
  }
  set_steering_cell(c.fuses, 2, 1, true);
  set_steering_cell(c.fuses, 2, 2, true);
  set_steering_cell(c.fuses, 16, 1, true);
  expect_parts(fuse_equations_text(c, nullptr),
               {
                   "; pin 17 P17: registered, polarity fuse not blown, 1 product term\n/P17 := P11  ; row 0\n",
                   "; pin 18 P18: registered, polarity fuse not blown, 2 product terms\n"
                   "; row 15 connects no input: /P18 is always true\n/P18 := P11  ; row 0\n",
                   "Rows used: 3 of 128",
                   "  rows that feed no output (both steering fuses blown): 1\n",
               });
}

}  // namespace
