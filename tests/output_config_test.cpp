/*
 * Compiles small designs that mix plain (=) and registered (:=) outputs, and checks which
 * combinations an output set accepts and how a conflict is reported. The table tests go through
 * run_config_cases, which compiles each case in its own session and compares the console text
 * exactly; within a case the equations take effect in sequence, so their order matters. The last
 * two tests look past the console, at the fuses and blocked-feedback table after a compile and at
 * input_column called directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/output_config.h"
#include "design/design_error.h"
#include "support/compile_session.h"

namespace {

// A non-empty expected text opens with one dot for each equation reached, the refused one
// included: "P17 = P11 + P17" fails in the first equation and gives one dot, a conflict in the
// third equation gives three.
struct ConfigCase {
  const char* name;
  std::string equations;  // pins are named P1, P2, ...
  std::string expected;   // console bytes after the load summary; empty: the menu follows
};

void run_config_cases(const DeviceProfile& device, const std::vector<ConfigCase>& cases) {
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(std::string(device.part_type) + ": " + c.name);
    CompileSession s = compile_session(device, design_body(device, c.equations + "FUNCTION TABLE\r\n"), true);
    if (c.expected.empty()) {
      EXPECT_TRUE(s.menu_shown) << s.after_summary;
      continue;
    }
    EXPECT_EQ(s.after_summary, c.expected);
    EXPECT_FALSE(s.menu_shown);
    // A refused design leaves its output file in place with nothing in it.
    EXPECT_TRUE(s.output_file_exists);
    EXPECT_EQ(s.output_file, "");
  }
}

// Set 1 is pins 17-24, and the first equation for a set fixes its kind. Earlier use as a literal
// counts only against the pin being assigned: after "P37 := P17" the plain "P17 = P12" is refused,
// while after "P37 := P18" it passes, and P18 is refused only when used again later.
TEST(OutputConfig, Zedrax40) {
  run_config_cases(
      zedrax40_profile(),
      {
          {"registered set, then a plain equal", "P17 := P11\r\nP18 = P12\r\n",
           "..\nOUTPUT PIN 18 CANNOT BE BYPASED\r\n"},
          {"bypassed set, then a registered output", "P17 = P11\r\nP18 := P12\r\n",
           "..\nOUTPUT PIN 18 CANNOT BE REGISTERED \r\n"},
          {"literal on a pin of a bypassed set", "P17 = P11\r\nP37 := P20\r\n",
           "..\nPIN SYMBOL  20 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
          {"the output itself in its own bypassed equation", "P17 = P11 + P17\r\n",
           ".\nPIN SYMBOL  17 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
          {"output used as a literal, then bypassed", "P37 := P17\r\nP17 = P12\r\n",
           "..\nOUTPUT PIN 17 CANNOT BE USED IN FEEDBACK\r\n"},
          {"another pin of the set used before the set is bypassed", "P37 := P18\r\nP17 = P12\r\n", ""},
          {"... and refused after it", "P37 := P18\r\nP17 = P12\r\nP38 := P18\r\n",
           "...\nPIN SYMBOL  18 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
          {"set 2 spans pins 37-40 and 1-4", "P37 := P11\r\nP1 = P12\r\n", "..\nOUTPUT PIN  1 CANNOT BE BYPASED\r\n"},
          {"set 2 bypassed from pin 4", "P4 = P11\r\nP40 := P12\r\n", "..\nOUTPUT PIN 40 CANNOT BE REGISTERED \r\n"},
          {"the sets are independent", "P17 = P11\r\nP37 := P12\r\nP1 := P37\r\n", ""},
          {"same kind twice, plain", "P17 = P11\r\nP17 = P12\r\nP24 = P11\r\n", ""},
          {"same kind twice, registered", "P17 := P11\r\nP17 := P17\r\nP18 := P17\r\n", ""},
      });
}

// The independence case alternates the four sets: 64 and 22 are plain, 56 and 14 registered. P56
// and P63 stay usable as literals because their set is a registered one.
TEST(OutputConfig, Zedrax84) {
  run_config_cases(
      zedrax84_profile(),
      {
          {"registered set, then a plain equal", "P14 := P1\r\nP15 = P2\r\n",
           "..\nOUTPUT PIN 15 CANNOT BE BYPASED\r\n"},
          {"bypassed set, then a registered output", "P14 = P1\r\nP15 := P2\r\n",
           "..\nOUTPUT PIN 15 CANNOT BE REGISTERED \r\n"},
          {"literal on a pin of a bypassed set", "P14 = P1\r\nP56 := P21\r\n",
           "..\nPIN SYMBOL  21 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
          {"output used as a literal, then bypassed", "P56 := P14\r\nP14 = P2\r\n",
           "..\nOUTPUT PIN 14 CANNOT BE USED IN FEEEDBACK\r\n"},
          {"another pin of the set used before the set is bypassed", "P56 := P15\r\nP14 = P2\r\n", ""},
          {"... and refused after it", "P56 := P15\r\nP14 = P2\r\nP57 := P15\r\n",
           "...\nPIN SYMBOL  15 IS BYPASED AND CANT HAVE  FEEDBACK\r\n"},
          {"set 2 is pins 22-29", "P22 := P1\r\nP29 = P2\r\n", "..\nOUTPUT PIN 29 CANNOT BE BYPASED\r\n"},
          {"set 4 is pins 64-71", "P64 = P1\r\nP71 := P2\r\n", "..\nOUTPUT PIN 71 CANNOT BE REGISTERED \r\n"},
          {"the sets are independent", "P64 = P1\r\nP56 := P2\r\nP22 = P56\r\nP14 := P63\r\n", ""},
      });
}

// A plain equal bypasses its set: the bypass cell of that set alone, and the
// feedback of exactly the set's pins blocked.
TEST(OutputConfig, BypassBlocksTheFeedbackOfItsSetOnly) {
  struct Case {
    const DeviceProfile& device;
    std::string equations;
    int set;
    std::set<int> blocked;
  } cases[] = {
      {zedrax40_profile(), "P3 = P11\r\n", 2, {37, 38, 39, 40, 1, 2, 3, 4}},
      {zedrax84_profile(), "P60 = P1\r\n", 3, {56, 57, 58, 59, 60, 61, 62, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.part_type);
    CompileSession s = compile_session(c.device, design_body(c.device, c.equations));
    ASSERT_TRUE(s.menu_shown);
    for (int p = 1; p <= c.device.pin_count; ++p) {
      // Compared in both directions, so a pin blocked outside the set fails just as a set pin left
      // open does.
      EXPECT_EQ(s.run->tables.feedback_blocked[p], c.blocked.count(p) == 1) << "pin " << p;
    }
    for (int set = 1; set <= c.device.output_set_count; ++set) {
      EXPECT_EQ(output_set(s.run->fuses, set).bypass, set == c.set) << "set " << set;
      EXPECT_FALSE(output_set(s.run->fuses, set).registered) << "set " << set;
    }
  }
}

// input_column refuses a pin that owns no column with the blocked-feedback
// error (the compiler itself stops such a literal earlier).
TEST(OutputConfig, InputColumnRefusesAPinWithoutColumns) {
  const DeviceProfile& device = zedrax40_profile();
  auto run = std::make_unique<RunState>();
  // Pin 11 owns true column 2 and complement column 1. With the pin's polarity false, passing
  // false matches it and selects 2, while passing true differs and selects 1.
  run->pins.pins[11].polarity = false;
  run->scan.cursor.line = 7;
  EXPECT_EQ(input_column(device, *run, 11, false), 2);
  EXPECT_EQ(input_column(device, *run, 11, true), 1);
  try {
    input_column(device, *run, 5, true);
    ADD_FAILURE() << "pin 5 was taken";
  } catch (const DesignError& error) {
    EXPECT_EQ(error.kind, DesignErrorKind::feedback_blocked);
    EXPECT_EQ(error.pin, 5);
    EXPECT_EQ(error.line, 7);
  }
}

}  // namespace
