// zedrax sim, build --test-vectors and view's test vectors on small designs of
// both devices: the levels expected are worked out here, from the raw fuses of
// the design's JEDEC file, by an evaluator of the device model written from the
// guide's statement of it on the device tables typed in tests/support; nothing
// here uses the simulator's own code.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "jedec/jedec_reader.h"
#include "support/compile_session.h"
#include "support/jedec_reader.h"
#include "support/own_model.h"

namespace {

struct SimCase {
  const char* title;
  bool big;  // the 84-pin device
  std::map<int, std::string> names;
  const char* equations;
  std::set<int> registered;  // output pins written with ':='
  int clock;                 // 0: no clock column
  std::vector<int> inputs;
  std::vector<int> outputs;
};

const std::vector<SimCase>& cases() {
  static const std::vector<SimCase> all = {
      {"combinatorial, active-low pins, an enable clause",
       false,
       {{11, "A"}, {12, "B"}, {13, "/C"}, {14, "D"}, {17, "Y"}, {18, "/Z"}, {19, "W"}, {20, "/V"}},
       "Y = A * /B + C\r\n/Z = A * B\r\nIF (D) W = A * C\r\nV = /A * /B * /C + D * B\r\n",
       {},
       0,
       {11, 12, 13, 14},
       {17, 18, 19, 20}},
      {"registered with feedback, and a combinatorial decode of the state",
       false,
       {{5, "CK"}, {6, "/RST"}, {7, "EN"}, {17, "Q0"}, {18, "Q1"}, {37, "ZERO"}, {38, "/TOP"}},
       "Q0 := /RST * EN * /Q0 + /RST * /EN * Q0\r\n"
       "Q1 := /RST * EN * Q0 * /Q1 + /RST * EN * /Q0 * Q1 + /RST * /EN * Q1\r\n"
       "ZERO = /Q0 * /Q1\r\nTOP = Q0 * Q1 * EN\r\n",
       {17, 18},
       5,
       {6, 7},
       {17, 18, 37, 38}},
      {"84 pins: registered and combinatorial sets side by side",
       true,
       {{9, "CLK"},
        {1, "D0"},
        {2, "D1"},
        {3, "/LD"},
        {35, "S"},
        {14, "R0"},
        {15, "R1"},
        {22, "X0"},
        {23, "/X1"},
        {56, "T0"},
        {64, "ANY"}},
       "R0 := LD * D0 + /LD * S\r\nR1 := LD * D1 + /LD * R0\r\n"
       "X0 = D0 * /D1 + /D0 * D1\r\nX1 = D0 * D1\r\n"
       "T0 := S * /T0 + /S * T0\r\nANY = R0 + R1\r\n",
       {14, 15, 56},
       9,
       {1, 2, 3, 35},
       {14, 15, 22, 23, 56, 64}},
      {"84 pins: combinatorial outputs of both polarities, an enable clause",
       true,
       {{1, "A"}, {2, "/B"}, {36, "C"}, {77, "/E"}, {64, "/O1"}, {65, "O2"}, {66, "O3"}},
       "O1 = A * B + /C * E\r\n/O2 = A + B + C\r\nIF (E) O3 = /A * C\r\n",
       {},
       0,
       {1, 2, 36, 77},
       {64, 65, 66}},
  };
  return all;
}

const DeviceProfile& device_of(const SimCase& c) { return c.big ? zedrax84_profile() : zedrax40_profile(); }
const TypedDevice& typed_of(const SimCase& c) { return c.big ? typed84() : typed40(); }

std::string name_of(const SimCase& c, int pin) {
  auto named = c.names.find(pin);
  if (named != c.names.end()) return named->second;
  std::string name = std::to_string(pin);
  name.insert(name.begin(), 'P');
  return name;
}

struct Vectors {
  std::string text;               // the table file
  std::vector<std::string> rows;  // each vector's values, one character per column
  int first_line = 3;             // the file line of the first vector
};

// Random vectors, every input sometimes X, and their levels by the own model.
Vectors vectors_for(const SimCase& c, const OwnModel& model, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> columns;
  if (c.clock != 0) columns.push_back(c.clock);
  columns.insert(columns.end(), c.inputs.begin(), c.inputs.end());
  columns.insert(columns.end(), c.outputs.begin(), c.outputs.end());
  Vectors v;
  for (int pin : columns) {
    v.text += name_of(c, pin);
    v.text += ' ';
  }
  v.text += "\r\n----\r\n";
  std::map<int, char> state;  // registered outputs' levels; X until loaded
  for (int n = 0; n < count; ++n) {
    std::map<int, char> levels = state;
    std::string row;
    bool pulse = c.clock != 0 && random() % 4 != 0;
    if (c.clock != 0) row += pulse ? 'C' : '0';
    for (int pin : c.inputs) {
      auto r = random() % 10;
      char level = r == 0 ? 'X' : r < 5 ? 'L' : 'H';
      levels[pin] = level;
      row += level == 'X' ? 'X' : level == 'H' ? '1' : '0';
    }
    if (pulse) {
      std::map<int, char> loaded;
      for (int pin : c.outputs) {
        if (model.is_registered(pin)) loaded[pin] = model.output(pin, levels);
      }
      for (auto& [pin, level] : loaded) state[pin] = levels[pin] = level;
    }
    for (int pin : c.outputs) {
      if (model.is_registered(pin)) {
        auto held = state.find(pin);
        row += held == state.end() ? 'X' : held->second;
      } else {
        row += model.output(pin, levels);
      }
    }
    v.rows.push_back(row);
    for (char value : row) {
      v.text += value;
      v.text += ' ';
    }
    v.text += "\r\n";
  }
  return v;
}

// Writes the case's design into `dir` as D.PLD, builds it, and models the
// fuses of its JEDEC file.
OwnModel built_model(const SimCase& c, const TempDir& dir) {
  write_file(dir.file("D.PLD"),
             design_file(part_header(device_of(c)), design_body(device_of(c), c.equations, c.names)));
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path()).status, 0);
  StrictJedec jedec = read_jedec_strictly(read_file(dir.file("D.jed")));
  EXPECT_EQ(jedec.problem, "");
  return OwnModel(typed_of(c), jedec.fuses, c.registered);
}

class Simulation : public testing::TestWithParam<size_t> {};

TEST_P(Simulation, EveryLevelAsTheModelGivesIt) {
  const SimCase& c = cases()[GetParam()];
  SCOPED_TRACE(c.title);
  TempDir dir;
  OwnModel model = built_model(c, dir);
  Vectors v = vectors_for(c, model, 300, static_cast<unsigned>(GetParam()) + 1);
  write_file(dir.file("V.TXT"), v.text);
  CommandResult passed = run_command(ZEDRAX_BINARY, {"sim", "-q", "--vectors", "V.TXT", "D.PLD"}, dir.path());
  EXPECT_EQ(passed.status, 0) << passed.err;
  EXPECT_EQ(passed.out, "");

  // One checked level made wrong: that vector fails, at its line, and no other.
  size_t wrong = 0;
  size_t column = 0;
  for (size_t n = v.rows.size() / 2; n < v.rows.size() && wrong == 0; ++n) {
    size_t at = v.rows[n].find_first_of("HL", v.rows[n].size() - c.outputs.size());
    if (at != std::string::npos) wrong = n, column = at;
  }
  ASSERT_NE(wrong, 0u);
  char expected = v.rows[wrong][column];
  std::string lines = v.text;
  size_t line_start = 0;
  for (size_t n = 0; n < wrong + 2; ++n) line_start = lines.find("\r\n", line_start) + 2;
  lines[line_start + 2 * column] = inverted(expected);
  write_file(dir.file("V.TXT"), lines);
  CommandResult failed = run_command(ZEDRAX_BINARY, {"sim", "-q", "--vectors", "V.TXT", "D.PLD"}, dir.path());
  EXPECT_EQ(failed.status, 1);
  int pin = c.outputs[column - (v.rows[wrong].size() - c.outputs.size())];
  std::string message = "V.TXT:" + std::to_string(wrong + 3) + ": error: vector " + std::to_string(wrong + 1) + ": ";
  message += name_of(c, pin);
  message += " is ";
  message += expected;
  message += ", expected ";
  message += inverted(expected);
  message += '\n';
  EXPECT_EQ(failed.err.substr(0, failed.err.find('\n') + 1), message);
  EXPECT_EQ(failed.err.find("error:", message.size()), std::string::npos) << failed.err;
}

TEST_P(Simulation, FillWritesTheLevelsTaken) {
  const SimCase& c = cases()[GetParam()];
  SCOPED_TRACE(c.title);
  TempDir dir;
  OwnModel model = built_model(c, dir);
  Vectors v = vectors_for(c, model, 100, 77);
  // Every output value X: --fill writes back the table that the model gives.
  std::string blank = v.text;
  size_t outputs = c.outputs.size();
  size_t pos = blank.find("\r\n", blank.find("\r\n") + 2) + 2;
  for (const std::string& row : v.rows) {
    for (size_t i = row.size() - outputs; i < row.size(); ++i) blank[pos + 2 * i] = 'X';
    pos += 2 * row.size() + 2;
  }
  write_file(dir.file("V.TXT"), blank);
  CommandResult filled = run_command(ZEDRAX_BINARY, {"sim", "--fill", "--vectors", "V.TXT", "D.PLD"}, dir.path());
  EXPECT_EQ(filled.status, 0) << filled.err;
  EXPECT_EQ(filled.out, v.text);
}

INSTANTIATE_TEST_SUITE_P(Designs, Simulation, testing::Range<size_t>(0, 4));

}  // namespace
