/*
 * Exercises read_pin_list, which fills the pin table with names from the design body and leaves
 * the cursor where the equations begin. PinListRun prepares a run through start_compile, because
 * reading starts from the cursor position that call leaves; the tests then look at names,
 * polarities and cursor. Names are taken until the device's pin count is reached, so a short list
 * swallows symbols of the equations, and an operator right after the last name gives it away. The
 * session tests check that this ends the program with the device's message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compile_design.h"
#include "frontend/part_type.h"
#include "frontend/pin_list.h"
#include "support/design_lines.h"
#include "support/test_support.h"

namespace {

std::string pin_name(int pin) {
  char name[8];
  std::snprintf(name, sizeof name, "P%d", pin);
  return name;
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A stored body whose part type the device has accepted: the cursor rests on its
// first significant character, as the pin list finds it.
struct PinListRun {
  // The part type comes from the device itself, so that start_compile accepts the run whatever the
  // family word. The family must supply at least three characters, hence the blanks in "H  "
  // below.
  PinListRun(const DeviceProfile& d, const char* family, const std::vector<std::string>& lines)
      : device(d), run(std::make_unique<RunState>()) {
    store_lines(run->text, lines);
    std::memcpy(run->header.family_code, family, 3);
    std::memcpy(run->header.part_type, device.part_type, 5);
    EXPECT_EQ(start_compile(device, *run), 1);
  }
  // True means that the equations are to be skipped, false that the cursor is ready for them.
  bool read() { return read_pin_list(device, run->header, run->text, run->scan, run->pins); }
  // The stored name is eight characters without a terminator, so the length has to be given.
  std::string name(int pin) const { return std::string(run->pins.pins[pin].name, 8); }
  bool polarity(int pin) const { return run->pins.pins[pin].polarity; }

  const DeviceProfile& device;
  std::unique_ptr<RunState> run;
};

const DeviceProfile* const both_devices[] = {&zedrax40_profile(), &zedrax84_profile()};

TEST(PinList, FullListHandsTheCursorToTheFirstEquation) {
  for (const DeviceProfile* device : both_devices) {
    SCOPED_TRACE(device->part_type);
    const int pins = device->pin_count;
    const std::vector<std::string> lines = concat({numbered_names(1, pins), {"Q = P1"}});
    PinListRun r(*device, "VQL", lines);
    EXPECT_FALSE(r.read());
    for (int pin = 1; pin <= pins; ++pin) {
      EXPECT_EQ(r.name(pin), padded(pin_name(pin))) << "pin " << pin;
      EXPECT_TRUE(r.polarity(pin)) << "pin " << pin;
    }
    EXPECT_FALSE(r.run->scan.cursor.ended);
    // Lines count from 1, so the equation, appended last, has the number of lines as its line
    // number.
    EXPECT_EQ(r.run->scan.cursor.line, static_cast<int>(lines.size()));
    EXPECT_EQ(r.run->scan.cursor.column, 1);
    EXPECT_EQ(current_char(r.run->text, r.run->scan.cursor), 'Q');
    const ScanFlags& f = r.run->scan.flags;
    EXPECT_TRUE(f.blank_before);
    EXPECT_FALSE(f.left_paren || f.star || f.plus || f.slash || f.equal || f.right_paren);
  }
}

TEST(PinList, NamesOverSeveralLinesWithCommentsInversionMarksAndLongNames) {
  // Traced by pin: /OE is pin 1 and inverted, OE is pin 2 under the same name, ABCDEFGHIJK keeps
  // its last eight characters as pin 3, and "/ X4" shows that the mark reaches over a blank to pin
  // 4. P5 makes five pins, so the numbered names go on from P6 to fill all 40.
  PinListRun r(zedrax40_profile(), "VQL",
               concat({{"/OE OE ABCDEFGHIJK ;", ";", " ", "/ X4 P5 ;"}, numbered_names(6, 40), {"Q = P1"}}));
  EXPECT_FALSE(r.read());
  struct Pin {
    int pin;
    const char* name;
    bool polarity;
  } expected[] = {
      {1, "OE", false}, {2, "OE", true}, {3, "DEFGHIJK", true}, {4, "X4", false},
      {5, "P5", true},  {6, "P6", true}, {40, "P40", true},
  };
  for (const Pin& p : expected) {
    EXPECT_EQ(r.name(p.pin), padded(p.name)) << "pin " << p.pin;
    EXPECT_EQ(r.polarity(p.pin), p.polarity) << "pin " << p.pin;
  }
  EXPECT_EQ(current_char(r.run->text, r.run->scan.cursor), 'Q');
}

TEST(PinList, ExtraNamesAreLeftForTheEquations) {
  struct Case {
    const DeviceProfile& device;
    int line, column;  // where the first extra name begins
  } cases[] = {
      // Names P1 .. P42 in lines of ten: P41 opens line 5.
      {zedrax40_profile(), 5, 1},
      // Names P1 .. P86: line 9 is "P81 P82 P83 P84 P85 P86", P85 at column 17.
      {zedrax84_profile(), 9, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device.part_type);
    const int pins = c.device.pin_count;
    // Two names too many: the reader has to stop at the pin count without consuming P41 or P85.
    PinListRun r(c.device, "VQL", concat({numbered_names(1, pins + 2), {"Q = P1"}}));
    EXPECT_FALSE(r.read());
    EXPECT_EQ(r.name(pins), padded(pin_name(pins)));
    EXPECT_EQ(r.run->scan.cursor.line, c.line);
    EXPECT_EQ(r.run->scan.cursor.column, c.column);
    EXPECT_EQ(current_char(r.run->text, r.run->scan.cursor), 'P');
  }
}

TEST(PinList, NameEndingAtTheVeryEndOfTheTextIsComplete) {
  for (const DeviceProfile* device : both_devices) {
    SCOPED_TRACE(device->part_type);
    const int pins = device->pin_count;
    {
      // No character follows the last name here, so the end of the text must complete it as a
      // blank would.
      PinListRun r(*device, "VQL", numbered_names(1, pins));
      EXPECT_FALSE(r.read());
      EXPECT_EQ(r.name(pins), padded(pin_name(pins)));
      EXPECT_TRUE(r.run->scan.cursor.ended);
    }
    {
      // Two names short, but the last name taken (the equation's operand) is followed
      // by no operator: the check cannot see that the list was short.
      PinListRun r(*device, "VQL", concat({numbered_names(1, pins - 2), {"Q = A"}}));
      EXPECT_FALSE(r.read());
      EXPECT_EQ(r.name(pins - 1), padded("Q"));
      EXPECT_EQ(r.name(pins), padded("A"));
    }
  }
}

TEST(PinList, OnlyAnUpperCaseHFamilySkipsTheEquations) {
  // Only the first letter counts, and its case: "H  " is enough, while the H inside VHL is not.
  struct Case {
    const char* family;
    bool skip;
  } cases[] = {{"HAL", true}, {"H  ", true}, {"hAL", false}, {"VHL", false}, {"VQL", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    PinListRun r(zedrax40_profile(), c.family, concat({numbered_names(1, 40), {"Q = P1"}}));
    EXPECT_EQ(r.read(), c.skip);
  }
}

// ---------------------------------------------------------------------------
// Whole sessions ending at a short pin list.

// A pin list some names short of the device's, followed by `after`.
struct ShortList {
  const char* label;
  const char* family;  // the family word before the device's part type
  int names_missing;
  std::vector<std::string> after;

  std::vector<std::string> body(int pins) const { return concat({numbered_names(1, pins - names_missing), after}); }
};

// In the first entry Q becomes the last pin and the = after it reveals the short list; with two
// names missing, Q and A fill the list and the * reveals it. The H family entry shows that the
// check applies even where the equations would be skipped. In "no body", max_pins missing names
// bring the last number down to zero or less, so no name is written. The last test picks entries 0
// and 1 by index, so new ones belong after them.
const ShortList short_lists[] = {
    {"one name short", "VQL", 1, {"Q = A"}},
    {"two names short", "VQL", 2, {"Q = A * B"}},
    {"H family, one name short", "HAL", 1, {"Q = A"}},
    {"text ends inside the list", "VQL", 1, {}},
    {"text ends after an operator", "VQL", 1, {"*"}},
    {"text ends after an inversion mark", "VQL", 1, {"/"}},
    {"no body", "VQL", max_pins, {}},
};

TEST(PinListSession, ShortListEndsTheProgramWithItsMessage) {
  struct Program {
    const char* binary;
    const DeviceProfile& device;
    const char* summary_tail;
    const char* message;  // as printed, without its control character
  } programs[] = {
      {ZEDRAX40_BINARY, zedrax40_profile(), " CHARACTERS (MAXIMUM: 9000)", "LESS THAN 40 PIN NAMES IN PIN LIST"},
      {ZEDRAX84_BINARY, zedrax84_profile(), " CHARACTERS (MAXIMUM=9000)", "LESS THAN 84 PIN NAMES IN PIN LIST"},
  };
  for (const Program& p : programs) {
    for (const ShortList& c : short_lists) {
      SCOPED_TRACE(std::string(p.binary) + ": " + c.label);
      TempDir dir;
      const std::string header = std::string(c.family) + p.device.part_type;
      write_file(dir.file("DESIGN.VQL"), design_file(header, crlf_lines(c.body(p.device.pin_count))));
      std::string console = run_binary(p.binary, dir.path(), "DESIGN.VQL\n\n");
      // After the load summary's closing empty record: LF alone, the message with
      // its CR LF, and nothing else (no menu, no restart question).
      const std::string tail = std::string(p.summary_tail) + "\r\n\r\n" + "\n" + p.message + "\r\n";
      EXPECT_TRUE(ends_with(console, tail)) << console;
    }
  }
}

TEST(PinListSession, ShortListTakesTheFirstEquationsSymbolsAsPinNames) {
  for (const DeviceProfile* device : both_devices) {
    SCOPED_TRACE(device->part_type);
    const int pins = device->pin_count;
    TempDir dir;
    // One run serves both sessions, so the last pin, named Q by the first, must be overwritten
    // with A by the second.
    auto run = std::make_unique<RunState>();

    write_file(dir.file("ONE.VQL"),
               design_file(std::string("VQL") + device->part_type, crlf_lines(short_lists[0].body(pins))));
    run_session(*device, dir.path(), "ONE.VQL\n\n", *run);
    EXPECT_EQ(std::string(run->pins.pins[pins].name, 8), padded("Q"));
    // The operator that gave the short list away is still flagged when the session has ended.
    EXPECT_TRUE(run->scan.flags.equal);

    write_file(dir.file("TWO.VQL"),
               design_file(std::string("VQL") + device->part_type, crlf_lines(short_lists[1].body(pins))));
    run_session(*device, dir.path(), "TWO.VQL\n\n", *run);
    EXPECT_EQ(std::string(run->pins.pins[pins - 1].name, 8), padded("Q"));
    EXPECT_EQ(std::string(run->pins.pins[pins].name, 8), padded("A"));
    EXPECT_TRUE(run->scan.flags.star);
  }
}

}  // namespace
