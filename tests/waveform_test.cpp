// zedrax sim --vcd: the dump read back by a reader of the format written
// here, checked against the table and the levels of --fill, vector by vector,
// and the timing of inputs, pulses and outputs within a vector.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "support/compile_session.h"

namespace {

// A value change dump as its variables' values over time.
struct Waveform {
  std::string timescale;
  std::string scope;
  std::vector<std::string> names;                           // by variable, in declaration order
  std::map<std::string, size_t> variable;                   // identifier code -> variable
  std::vector<std::vector<std::pair<long, char>>> changes;  // by variable: (time, value), in time order
  long end = -1;                                            // the last time stamp
  std::string problem;                                      // empty when the dump is well formed

  // The variable's value at `time` ('?' before its first).
  char at(const std::string& name, long time) const {
    for (size_t v = 0; v < names.size(); ++v) {
      if (names[v] != name) continue;
      char value = '?';
      for (const auto& [t, c] : changes[v]) {
        if (t > time) break;
        value = c;
      }
      return value;
    }
    return '!';
  }
};

// Reads the declarations ($timescale, $scope, $var ... $end, $enddefinitions)
// and then time stamps (#N, increasing) and scalar changes (0, 1, x, z and a
// declared code), inside $dumpvars ... $end or not.
void read_vcd(const std::string& text, Waveform& w) {
  std::istringstream in(text);
  std::string word;
  auto until_end = [&](std::vector<std::string>& words) {
    std::string next;
    while (in >> next && next != "$end") words.push_back(next);
    return next == "$end";
  };
  bool defined = false;
  while (!defined && in >> word) {
    std::vector<std::string> words;
    if (!until_end(words)) return void(w.problem = "a declaration without $end");
    if (word == "$timescale") {
      for (const std::string& part : words) w.timescale += part;
    } else if (word == "$scope") {
      if (words.size() != 2 || words[0] != "module") return void(w.problem = "a scope that is no module");
      w.scope = words[1];
    } else if (word == "$var") {
      if (words.size() != 4 || words[0] != "wire" || words[1] != "1")
        return void(w.problem = "a variable that is no 1-bit wire");
      if (w.variable.count(words[2])) return void(w.problem = "code " + words[2] + " declared twice");
      w.variable[words[2]] = w.names.size();
      w.names.push_back(words[3]);
      w.changes.emplace_back();
    } else if (word == "$enddefinitions") {
      defined = true;
    } else if (word != "$version" && word != "$upscope" && word != "$date" && word != "$comment") {
      return void(w.problem = "unknown declaration " + word);
    }
  }
  if (!defined) return void(w.problem = "no $enddefinitions");
  long time = -1;
  bool in_dumpvars = false;
  while (in >> word) {
    if (word[0] == '#') {
      long next = std::stol(word.substr(1));
      if (next <= time) return void(w.problem = "time " + word + " does not follow " + std::to_string(time));
      time = next;
    } else if (word == "$dumpvars") {
      in_dumpvars = true;
    } else if (word == "$end" && in_dumpvars) {
      in_dumpvars = false;
    } else if (std::string("01xz").find(word[0]) != std::string::npos && time >= 0) {
      auto found = w.variable.find(word.substr(1));
      if (found == w.variable.end()) return void(w.problem = "change of an undeclared code: " + word);
      w.changes[found->second].emplace_back(time, word[0]);
    } else {
      return void(w.problem = "unexpected " + word);
    }
  }
  if (in_dumpvars) return void(w.problem = "$dumpvars without $end");
  w.end = time;
}

// A table's names and vectors as written: the lines after the FUNCTION TABLE
// heading (or all of them) up to DESCRIPTION, comments cut, dashes passed over.
std::vector<std::vector<std::string>> table_words(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  bool in_table = text.find("FUNCTION TABLE") == std::string::npos;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("FUNCTION TABLE", 0) == 0) {
      in_table = true;
      continue;
    }
    if (line.rfind("DESCRIPTION", 0) == 0) break;
    if (!in_table) continue;
    line = line.substr(0, line.find(';'));
    if (line.find_first_not_of("- \t") == std::string::npos) continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string w; words >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

char vcd_value(const std::string& level) {
  if (level == "H" || level == "1" || level == "C") return '1';
  if (level == "L" || level == "0") return '0';
  return 'x';
}

// Every example's dump holds, at each vector's end, the levels --fill gives
// (the inputs as driven, C high since the pulse), and the clock of a vector
// with C is low until its middle.
TEST(Waveform, EveryExampleHoldsTheLevelsOfFill) {
  TempDir dir;
  for (const std::string& name : example_designs()) {
    SCOPED_TRACE(name);
    write_file(dir.file(name), example(name));
    CommandResult filled = zedrax({"sim", "-q", "--fill", name}, dir.path());
    ASSERT_EQ(filled.status, 0) << filled.err;
    CommandResult dumped = zedrax({"sim", "-q", name, "--vcd", "out.vcd"}, dir.path());
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    Waveform w;
    read_vcd(read_file(dir.file("out.vcd")), w);
    ASSERT_EQ(w.problem, "");
    EXPECT_EQ(w.timescale, "1ns");
    EXPECT_EQ(w.scope, name.substr(0, name.find('.')));
    std::vector<std::vector<std::string>> rows = table_words(filled.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(w.names, rows[0]);
    long vectors = static_cast<long>(rows.size()) - 1;
    EXPECT_EQ(w.end, 10 * vectors);
    for (long n = 0; n < vectors; ++n) {
      const std::vector<std::string>& row = rows[static_cast<size_t>(n) + 1];
      ASSERT_EQ(row.size(), rows[0].size());
      for (size_t c = 0; c < row.size(); ++c) {
        EXPECT_EQ(w.at(rows[0][c], 10 * n + 9), vcd_value(row[c])) << "vector " << n + 1 << ", " << rows[0][c];
        if (row[c] == "C") {
          EXPECT_EQ(w.at(rows[0][c], 10 * n + 4), '0') << "vector " << n + 1;
        }
      }
    }
  }
}

// Within a vector: inputs and the outputs they drive at 10n, the pulse and the
// registered outputs at 10n + 5, the clock low again at 10n + 10. Worked out
// by hand: Y = A; R := A, so R takes A at each pulse; Z = R * A.
TEST(Waveform, InputsAtTheStartRegistersAtThePulse) {
  const DeviceProfile& device = zedrax40_profile();
  TempDir dir;
  write_file(dir.file("T.PLD"),
             design_file(part_header(device), design_body(device,
                                                          "Y = A\r\n"
                                                          "Z = R * A\r\n"
                                                          "R := A\r\n"
                                                          "FUNCTION TABLE\r\n"
                                                          "CK A Y R Z\r\n"
                                                          "0  1 X X X\r\n"
                                                          "C  1 X X X\r\n"
                                                          "C  0 X X X\r\n"
                                                          "0  1 H H L\r\n",  // a mismatch: R is L
                                                          {{5, "CK"}, {11, "A"}, {1, "Y"}, {2, "Z"}, {17, "R"}})));
  CommandResult r = zedrax({"sim", "-q", "T.PLD", "--vcd", "T.vcd"}, dir.path());
  EXPECT_EQ(r.status, 1);  // the mismatch still counts, and the dump is written
  Waveform w;
  read_vcd(read_file(dir.file("T.vcd")), w);
  ASSERT_EQ(w.problem, "");
  struct At {
    long time;
    const char* ck_a_y_r_z;
  };
  const At expected[] = {
      {0, "011xx"},  {4, "011xx"},                                 // power-up: R unknown, so Z too (x * 1)
      {10, "011xx"}, {14, "011xx"}, {15, "11111"}, {19, "11111"},  // R loads 1 at the pulse, and Z follows
      {20, "00010"}, {24, "00010"}, {25, "10000"}, {29, "10000"},  // A falls at 20: Y and Z at once, R at 25
      {30, "01100"}, {39, "01100"}, {40, "01100"}};
  for (const At& at : expected) {
    std::string got;
    for (const char* name : {"CK", "A", "Y", "R", "Z"}) got += w.at(name, at.time);
    EXPECT_EQ(got, at.ck_a_y_r_z) << "at " << at.time;
  }
  EXPECT_EQ(w.end, 40);
}

}  // namespace
