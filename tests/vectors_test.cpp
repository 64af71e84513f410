// zedrax vectors, measured from outside: the function table it writes is run
// here, fault by fault, by a fault simulator of this test's own (the device
// model of tests/support/own_model.h on the raw fuses of the design's JEDEC
// file, each fault one fuse of that list programmed the other way); the fault
// list is drawn up here from the same fuses; for combinatorial designs every
// fault that the table leaves undetected is tried on every level of the pins
// that feed its outputs. Nothing here uses the generator's or the simulator's
// own code.

#include <gtest/gtest.h>

#include <cstdio>

#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/path_compile.h"
#include "reports/pin_names.h"
#include "sim/generated_table.h"
#include "sim/table_print.h"
#include "sim/test_generation.h"
#include "support/compile_session.h"
#include "support/jedec_reader.h"
#include "support/own_model.h"

namespace {

struct Design {
  const TypedDevice* t = nullptr;
  std::vector<std::string> names;  // by pin
  std::set<int> registered;        // the pins of the output sets that no "=" makes combinatorial
};

std::string without_comments(const std::string& text) {
  std::string out;
  bool comment = false;
  for (char c : text) {
    if (c == ';') comment = true;
    if (c == '\n') comment = false;
    if (!comment) out += c;
  }
  return out;
}

// The pin list (the first pin-count words after the four header lines) and,
// from the equations, which output sets are combinatorial.
Design read_design(const std::string& text) {
  Design d;
  d.t = text.compare(3, 5, "93K41") == 0 ? &typed84() : &typed40();
  std::string body = without_comments(text);
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) pos = body.find('\n', pos) + 1;
  std::istringstream words(body.substr(pos));
  d.names.push_back("");
  for (int pin = 1; pin <= d.t->pins; ++pin) {
    std::string w;
    words >> w;
    d.names.push_back(w);
  }
  std::string rest;
  std::getline(words, rest, '\0');
  size_t end = std::min(rest.find("FUNCTION TABLE"), rest.find("DESCRIPTION"));
  rest = rest.substr(0, end);
  std::set<int> combinatorial_sets;
  std::regex equation(R"((/?[A-Z0-9]+)\s*(:=|=))");
  for (auto m = std::sregex_iterator(rest.begin(), rest.end(), equation); m != std::sregex_iterator(); ++m) {
    if ((*m)[2] != "=") continue;
    std::string name = (*m)[1];
    if (name[0] == '/') name.erase(0, 1);
    for (size_t s = 0; s < d.t->sets.size(); ++s) {
      for (int pin : d.t->sets[s]) {
        std::string listed = d.names[static_cast<size_t>(pin)];
        if (listed == name || listed == "/" + name) combinatorial_sets.insert(static_cast<int>(s));
      }
    }
  }
  for (size_t s = 0; s < d.t->sets.size(); ++s) {
    if (!combinatorial_sets.count(static_cast<int>(s))) d.registered.insert(d.t->sets[s].begin(), d.t->sets[s].end());
  }
  return d;
}

struct Table {
  std::vector<int> pins;
  std::vector<std::string> vectors;  // one value per column
};

Table read_table(const Design& d, const std::string& text) {
  Table table;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "FUNCTION TABLE");
  std::getline(lines, line);
  std::istringstream names(line);
  for (std::string name; names >> name;) {
    int found = 0;
    for (int pin = 1; pin <= d.t->pins; ++pin) {
      if (d.names[static_cast<size_t>(pin)] == name) {
        EXPECT_EQ(found, 0) << name << " names two pins";
        found = pin;
      }
    }
    EXPECT_NE(found, 0) << name;
    table.pins.push_back(found);
  }
  std::getline(lines, line);
  EXPECT_EQ(line.find_first_not_of('-'), std::string::npos);
  while (std::getline(lines, line)) {
    std::istringstream values(line);
    std::string v;
    for (std::string value; values >> value;) v += value;
    EXPECT_EQ(v.size(), table.pins.size()) << line;
    table.vectors.push_back(v);
  }
  return table;
}

// The device model again, on rows compiled to their literals so that a fault
// costs one row: the same reading as OwnModel (a row with a false literal, or
// all cells intact, is L; else with an X literal X; else H), which the tests
// check it against on the good fuses.
class CompiledModel {
 public:
  CompiledModel(const TypedDevice& t, const std::vector<int>& fuses, const std::set<int>& registered)
      : t_(t), fuses_(fuses), registered_(registered), literals_(static_cast<size_t>(t.rows) + 1) {
    for (int row = 1; row <= t.rows; ++row) literals_[static_cast<size_t>(row)] = compile_row(row);
  }

  // The fuse `fuse` programmed the other way (-1: none).
  void set_fault(int fuse) {
    if (fault_row_ != 0) literals_[static_cast<size_t>(fault_row_)] = saved_;
    if (fault_ >= 0) fuses_[static_cast<size_t>(fault_)] ^= 1;
    fault_ = fuse;
    fault_row_ = 0;
    if (fuse < 0) return;
    fuses_[static_cast<size_t>(fuse)] ^= 1;
    if (fuse < t_.rows * t_.columns) {
      fault_row_ = fuse / t_.columns + 1;
      saved_ = literals_[static_cast<size_t>(fault_row_)];
      literals_[static_cast<size_t>(fault_row_)] = compile_row(fault_row_);
    }
  }

  char output(int pin, const char* levels) const {
    int first = t_.pair_low_row.count(pin) ? pin : t_.partner.at(pin);
    int low = t_.pair_low_row.at(first);
    bool any_true = false;
    bool any_x = false;
    for (int row = low; row < low + 16; ++row) {
      if (fuses_[static_cast<size_t>(t_.steering_fuse + 2 * (row - 1) + (pin % 2 == 1 ? 0 : 1))]) continue;
      const Row& r = literals_[static_cast<size_t>(row)];
      if (r.dead) continue;
      bool is_false = false;
      bool is_x = false;
      for (auto [p, complement] : r.literals) {
        char level = levels[p];
        if (complement) level = inverted(level);
        is_false |= level == 'L';
        is_x |= level == 'X';
      }
      any_true |= !is_false && !is_x;
      any_x |= !is_false && is_x;
    }
    char sum = any_true ? 'H' : any_x ? 'X' : 'L';
    return polarity_blown(pin) ? sum : inverted(sum);
  }

 private:
  struct Row {
    std::vector<std::pair<int, bool>> literals;  // pin, complement column
    bool dead = true;
  };

  Row compile_row(int row) const {
    Row r;
    for (auto& [pin, cols] : t_.columns_of) {
      for (int column : {cols.first, cols.second}) {
        if (fuses_[static_cast<size_t>(t_.columns * (row - 1) + column - 1)]) {
          r.dead = false;
        } else {
          r.literals.push_back({pin, column == cols.second});
        }
      }
    }
    return r;
  }

  bool polarity_blown(int pin) const {
    for (size_t i = 0; i < t_.polarity_order.size(); ++i) {
      if (t_.polarity_order[i] == pin) return fuses_[static_cast<size_t>(t_.polarity_fuse) + i];
    }
    return false;
  }

  const TypedDevice& t_;
  std::vector<int> fuses_;
  std::set<int> registered_;
  std::vector<Row> literals_;
  int fault_ = -1;
  int fault_row_ = 0;
  Row saved_;
};

// Every output level of every vector, in table order: inputs driven, the
// registered outputs loading on C from the levels before the pulse, then the
// combinatorial outputs. `output(pin, levels)` gives an output's level from
// the levels by pin.
template <typename Output>
std::vector<std::string> run_table(const Design& d, const Table& table, const Output& output,
                                   const std::vector<std::string>* good = nullptr) {
  char state[max_pins + 1];
  std::fill(std::begin(state), std::end(state), 'X');
  std::vector<std::string> taken;
  for (const std::string& v : table.vectors) {
    char levels[max_pins + 1];
    std::copy(std::begin(state), std::end(state), levels);
    bool pulse = false;
    for (size_t c = 0; c < table.pins.size(); ++c) {
      int pin = table.pins[c];
      if (v[c] == 'C') pulse = true;
      if (!is_output(*d.t, pin) && d.t->columns_of.count(pin)) levels[pin] = v[c];
    }
    if (pulse) {
      char next[max_pins + 1];
      for (int pin : d.registered) next[pin] = output(pin, levels);
      for (int pin : d.registered) levels[pin] = state[pin] = next[pin];
    }
    std::string out;
    for (int pin : table.pins) {
      if (is_output(*d.t, pin)) out += d.registered.count(pin) ? state[pin] : output(pin, levels);
    }
    taken.push_back(out);
    // A faulty run stops at its first vector that differs from `good`.
    if (good != nullptr) {
      const std::string& g = (*good)[taken.size() - 1];
      bool differs = false;
      for (size_t i = 0; i < g.size(); ++i) differs |= g[i] != 'X' && out[i] != 'X' && g[i] != out[i];
      if (differs) break;
    }
  }
  return taken;
}

bool shows(const std::string& good, const std::string& faulty) {
  for (size_t i = 0; i < good.size(); ++i) {
    if (good[i] != 'X' && faulty[i] != 'X' && good[i] != faulty[i]) return true;
  }
  return false;
}

// The faults: every AND fuse and both steering fuses of every used row (a row
// with a blown AND fuse), the polarity fuse of every output with a used row
// steered to it.
std::vector<int> fault_fuses(const TypedDevice& t, const std::vector<int>& fuses) {
  std::vector<int> faults;
  std::set<int> used_outputs;
  for (auto& [first, low] : t.pair_low_row) {
    for (int row = low; row < low + 16; ++row) {
      bool used = false;
      for (int c = 0; c < t.columns; ++c) used |= fuses[static_cast<size_t>(t.columns * (row - 1) + c)] != 0;
      if (!used) continue;
      for (int c = 0; c < t.columns; ++c) faults.push_back(t.columns * (row - 1) + c);
      for (int pin : {first, t.partner.at(first)}) {
        int steering = t.steering_fuse + 2 * (row - 1) + (pin % 2 == 1 ? 0 : 1);
        faults.push_back(steering);
        if (!fuses[static_cast<size_t>(steering)]) used_outputs.insert(pin);
      }
    }
  }
  for (size_t i = 0; i < t.polarity_order.size(); ++i) {
    if (used_outputs.count(t.polarity_order[i])) faults.push_back(t.polarity_fuse + static_cast<int>(i));
  }
  return faults;
}

// Whether a used row (one with a blown AND fuse) is steered to output `pin`.
bool loaded(const TypedDevice& t, const std::vector<int>& fuses, int pin) {
  int first = t.pair_low_row.count(pin) ? pin : t.partner.at(pin);
  int low = t.pair_low_row.at(first);
  for (int row = low; row < low + 16; ++row) {
    if (fuses[static_cast<size_t>(t.steering_fuse + 2 * (row - 1) + (pin % 2 == 1 ? 0 : 1))]) continue;
    for (int c = 0; c < t.columns; ++c) {
      if (fuses[static_cast<size_t>(t.columns * (row - 1) + c)]) return true;
    }
  }
  return false;
}

// The pair's outputs and the pins whose columns its rows read, with or without the fault.
void pair_of_fault(const TypedDevice& t, const std::vector<int>& good, const std::vector<int>& bad, int fuse,
                   std::vector<int>& outputs, std::set<int>& feeding) {
  int row = 0;
  if (fuse < t.rows * t.columns) row = fuse / t.columns + 1;
  if (fuse >= t.steering_fuse && fuse < t.steering_fuse + 2 * t.rows) row = (fuse - t.steering_fuse) / 2 + 1;
  bool polarity = fuse >= t.polarity_fuse && fuse < t.steering_fuse;
  int pin = polarity ? t.polarity_order[static_cast<size_t>(fuse - t.polarity_fuse)] : 0;
  for (auto& [first, low] : t.pair_low_row) {
    if ((row >= low && row < low + 16) || pin == first || pin == t.partner.at(first)) {
      outputs = {first, t.partner.at(first)};
      for (int r = low; r < low + 16; ++r) {
        for (const std::vector<int>* fuses : {&good, &bad}) {
          auto cell = [&](int column) { return (*fuses)[static_cast<size_t>(t.columns * (r - 1) + column - 1)]; };
          bool used = false;
          for (int column = 1; column <= t.columns; ++column) used |= cell(column) != 0;
          for (auto& [p, cols] : t.columns_of) {
            if (used && (!cell(cols.first) || !cell(cols.second))) feeding.insert(p);
          }
        }
      }
    }
  }
}

// Whether some levels of the pins show the fault at one of its pair's outputs:
// `definite`: the inputs the table drives take every level, the registered
// outputs (which these designs never load from a row) the level they hold
// after a clock, every other pin X, and a level must be known both ways and
// differ; otherwise every pin that feeds the pair takes every level.
bool some_levels_show(const Design& d, const Table& table, const CompiledModel& good, const CompiledModel& bad,
                      const std::vector<int>& outputs, const std::set<int>& feeding, bool definite) {
  std::vector<int> free;
  char base[max_pins + 1];
  std::fill(std::begin(base), std::end(base), 'X');
  char none[max_pins + 1];
  std::fill(std::begin(none), std::end(none), 'X');
  for (int pin : feeding) {
    bool driven = std::count(table.pins.begin(), table.pins.end(), pin) && !is_output(*d.t, pin);
    if (!definite || driven) {
      free.push_back(pin);
    } else if (d.registered.count(pin)) {
      base[pin] = good.output(pin, none);
    }
  }
  EXPECT_LE(free.size(), 16u);
  for (uint32_t bits = 0; bits < (1u << free.size()); ++bits) {
    char levels[max_pins + 1];
    std::copy(std::begin(base), std::end(base), levels);
    for (size_t i = 0; i < free.size(); ++i) levels[free[i]] = (bits >> i & 1) ? 'H' : 'L';
    for (int pin : outputs) {
      char g = good.output(pin, levels);
      char b = bad.output(pin, levels);
      if (g != 'X' && b != 'X' && g != b) return true;
    }
  }
  return false;
}

struct Report {
  int vectors = -1, detected = -1, faults = -1, unchanged = -1, unknown = 0, unreachable = 0, undecided = -1,
      undetected_listed = 0;
};

Report read_report(const std::string& err) {
  Report r;
  std::smatch m;
  std::regex counts(
      R"((\d+) vectors? detects? (\d+) of (\d+) fuse faults; (\d+) proven undetectable, (\d+) undecided\n)");
  if (std::regex_search(err, m, counts)) {
    r.vectors = std::stoi(m[1]);
    r.detected = std::stoi(m[2]);
    r.faults = std::stoi(m[3]);
    r.undecided = std::stoi(m[5]);
  }
  std::regex reasons(
      R"(undetectable: (\d+) change nothing that the pins show, (\d+) can only make an output unknown .*, (\d+) need states that no sequence from power-up reaches\n)");
  if (std::regex_search(err, m, reasons)) {
    r.unchanged = std::stoi(m[1]);
    r.unknown = std::stoi(m[2]);
    r.unreachable = std::stoi(m[3]);
  }
  for (const char* line : {"\nundetectable: row ", "\nundetectable: polarity ", "\nundecided: "}) {
    for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) ++r.undetected_listed;
  }
  return r;
}

struct Measured {
  Report report;
  int faults = 0;
  int detected = 0;
  int undetectable = 0;  // no levels of the table's inputs show them for sure
  int unchanged = 0;     // no levels of any pin show them
  int missed = 0;        // not detected, and some levels of the table's inputs would show them
};

// Builds the design, runs zedrax vectors on it, checks that zedrax sim passes
// the table, and measures the table with this test's fault simulator.
Measured measure(const std::string& text) {
  TempDir dir;
  write_file(dir.file("D.PLD"), text);
  Measured m;
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path()).status, 0);
  CommandResult made = run_command(ZEDRAX_BINARY, {"vectors", "D.PLD", "-o", "T.TXT"}, dir.path());
  EXPECT_EQ(made.status, 0) << made.err;
  m.report = read_report(made.err);
  CommandResult sim = run_command(ZEDRAX_BINARY, {"sim", "-q", "--vectors", "T.TXT", "D.PLD"}, dir.path());
  EXPECT_EQ(sim.status, 0) << sim.out << sim.err;

  Design d = read_design(text);
  Table table = read_table(d, read_file(dir.file("T.TXT")));
  StrictJedec jedec = read_jedec_strictly(read_file(dir.file("D.jed")));
  EXPECT_EQ(jedec.problem, "");
  OwnModel good(*d.t, jedec.fuses, d.registered);
  CompiledModel compiled(*d.t, jedec.fuses, d.registered);
  CompiledModel unfaulted(*d.t, jedec.fuses, d.registered);
  // The compiled model reads the good fuses as OwnModel does.
  std::vector<std::string> expected = run_table(d, table, [&](int pin, const char* levels) {
    std::map<int, char> known;
    for (int p = 1; p <= d.t->pins; ++p) {
      if (levels[p] != 'X' && d.t->columns_of.count(p)) known[p] = levels[p];
    }
    return good.output(pin, known);
  });
  EXPECT_EQ(run_table(d, table, [&](int pin, const char* levels) { return compiled.output(pin, levels); }), expected);
  for (int fuse : fault_fuses(*d.t, jedec.fuses)) {
    ++m.faults;
    compiled.set_fault(fuse);
    std::vector<std::string> taken = run_table(
        d, table, [&](int pin, const char* levels) { return compiled.output(pin, levels); }, &expected);
    bool detected = false;
    for (size_t v = 0; v < taken.size() && !detected; ++v) detected = shows(expected[v], taken[v]);
    if (detected) {
      ++m.detected;
      continue;
    }
    std::vector<int> fuses = jedec.fuses;
    fuses[static_cast<size_t>(fuse)] ^= 1;
    std::vector<int> outputs;
    std::set<int> feeding;
    pair_of_fault(*d.t, jedec.fuses, fuses, fuse, outputs, feeding);
    // Combinatorial outputs whose rows read only inputs (and registers that no
    // row loads) are tried on every level here, in every design.
    bool from_inputs = !d.registered.count(outputs[0]);
    for (int pin : feeding) from_inputs = from_inputs && !(d.registered.count(pin) && loaded(*d.t, jedec.fuses, pin));
    if (!from_inputs) continue;
    if (some_levels_show(d, table, unfaulted, compiled, outputs, feeding, true)) {
      ++m.missed;
      ADD_FAILURE() << "fuse " << fuse << " is detectable and not detected";
      continue;
    }
    ++m.undetectable;
    if (!some_levels_show(d, table, unfaulted, compiled, outputs, feeding, false)) ++m.unchanged;
  }
  return m;
}

// The examples: what the report counts is what this test's fault simulator
// measures; on every combinatorial output that reads only inputs, every fault
// it leaves is one that no levels show; on the combinatorial example, those it
// calls unchanged change nothing at any level.
class VectorsOnExample : public testing::TestWithParam<const char*> {};

TEST_P(VectorsOnExample, DetectWhatTheReportCounts) {
#ifdef ZEDRAX_SANITIZED_TESTS
  // 671 vectors against every fault of 98 rows: seven minutes under the
  // sanitizers, twelve seconds without them.
  if (std::string(GetParam()) == "INTCTL.PLD") GTEST_SKIP() << "INTCTL's fault simulation is run by the plain build";
#endif
  bool combinatorial = std::string(GetParam()) == "DECODE.PLD";
  Measured m = measure(example(GetParam()));
  EXPECT_EQ(m.report.faults, m.faults);
  EXPECT_EQ(m.report.detected, m.detected);
  EXPECT_EQ(m.report.faults - m.report.detected - m.report.unchanged - m.report.unknown, m.report.undetected_listed);
  EXPECT_EQ(m.report.undecided, 0);
  EXPECT_EQ(m.missed, 0);
  if (combinatorial) {
    EXPECT_EQ(m.report.undetected_listed, 0);
    EXPECT_EQ(m.report.unchanged, m.unchanged);
    EXPECT_EQ(m.report.unknown, m.undetectable - m.unchanged);
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, VectorsOnExample,
                         testing::Values("DECODE.PLD", "DEMO.PLD", "DEMO84.PLD", "REG16.PLD", "TRAFFIC.PLD",
                                         "INTCTL.PLD", "COUNT8.PLD"),
                         [](const testing::TestParamInfo<const char*>& tested) {
                           std::string name = tested.param;
                           return name.substr(0, name.find('.'));
                         });

// Small combinatorial designs with faults that no levels show. Y = A*B +
// A*B*C on the 40-pin device: the second term changes nothing while the first
// is there, so every cell of its row changes nothing (a literal more, C less,
// its steering cell to Y) except A or B taken out, and its steering cell to
// pin 18, which shows; in the first row /C made intact changes nothing
// (A*B*/C + A*B*C is A*B). Of the 2 x 66 + 1 faults, 64 change nothing; the
// 16 cells of the combinatorial outputs' columns in the first row and its 8
// cells that the held levels of the registered set make true only make Y
// unknown; the other 45 show.
TEST(Vectors, RedundantTermsChangeNothing) {
  const DeviceProfile& d40 = zedrax40_profile();
  std::string redundant = design_file(
      part_header(d40), design_body(d40, "Y = A * B + A * B * C\r\n", {{11, "A"}, {12, "B"}, {13, "C"}, {17, "Y"}}));
  Measured m = measure(redundant);
  EXPECT_EQ(m.report.faults, 133);
  EXPECT_EQ(m.report.unchanged, 64);
  EXPECT_EQ(m.report.unknown, 24);
  EXPECT_EQ(m.report.detected, 45);
  EXPECT_EQ(m.detected, 45);
  EXPECT_EQ(m.unchanged, 64);
  EXPECT_EQ(m.missed, 0);

  // The consensus term B*C of A*B + /A*C, an active-low output and an enable
  // clause on the 84-pin device: what stays undetected is what no levels show.
  const DeviceProfile& d84 = zedrax84_profile();
  std::string consensus =
      design_file(part_header(d84), design_body(d84,
                                                "Y = A * B + /A * C + B * C\r\n"
                                                "IF (E) /Z = A * /B\r\n",
                                                {{1, "A"}, {2, "B"}, {3, "C"}, {4, "E"}, {22, "Y"}, {23, "/Z"}}));
  Measured c = measure(consensus);
  EXPECT_EQ(c.report.faults, c.faults);
  EXPECT_EQ(c.report.detected, c.detected);
  EXPECT_GT(c.unchanged, 0);
  EXPECT_EQ(c.report.unchanged, c.unchanged);
  EXPECT_EQ(c.report.unknown, c.undetectable - c.unchanged);
  EXPECT_EQ(c.missed, 0);
}

// A term that holds both columns of a pin is never true, so its output holds
// one level in every lane of a batch, also in the lanes past the last vector,
// which hold none: what the table shows is counted on its vectors alone.
TEST(Vectors, NeverTrueTermMakesAConstantOutput) {
  const DeviceProfile& d40 = zedrax40_profile();
  std::string text = design_file(
      part_header(d40), design_body(d40, "Y = A * /A\r\nZ = B\r\n", {{11, "A"}, {12, "B"}, {17, "Y"}, {19, "Z"}}));
  Measured m = measure(text);
  EXPECT_EQ(m.report.faults, m.faults);
  EXPECT_EQ(m.report.detected, m.detected);
  EXPECT_GT(m.detected, 0);
  EXPECT_EQ(m.missed, 0);
}

}  // namespace

namespace {

// The command's files: the table goes to standard output or to -o, never over
// the design; a design that does not compile writes nothing.
TEST(Vectors, OutputsAndFileErrors) {
  TempDir dir;
  std::string decode = example("DECODE.PLD");
  write_file(dir.file("D.PLD"), decode);
  CommandResult to_stdout = run_command(ZEDRAX_BINARY, {"vectors", "D.PLD"}, dir.path());
  EXPECT_EQ(to_stdout.status, 0);
  ASSERT_EQ(run_command(ZEDRAX_BINARY, {"vectors", "-o", "T.TXT", "D.PLD"}, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("T.TXT")), to_stdout.out);
  EXPECT_EQ(to_stdout.out.rfind("FUNCTION TABLE\n", 0), 0u);

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"vectors", "-o", "./D.PLD", "D.PLD"},
       2,
       "zedrax vectors: error: refusing to overwrite D.PLD with the function table\n"},
      {{"vectors", "NONE.PLD"}, 2, "zedrax vectors: error: cannot read NONE.PLD: "},
      {{"vectors", "-o", "NO/T.TXT", "D.PLD"}, 2, "zedrax vectors: error: cannot write NO/T.TXT: "},
      {{"vectors", "-o", "BAD.TXT", "BAD.PLD"}, 1, "BAD.PLD:"},
      {{"vectors", "--faults", "./D.PLD", "D.PLD"},
       2,
       "zedrax vectors: error: refusing to overwrite D.PLD with the fault list\n"},
  };
  std::string bad = decode;
  bad.replace(bad.find("VIDCS = MREQ"), 12, "VIDCS = MREQQ");
  write_file(dir.file("BAD.PLD"), bad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    CommandResult r = run_command(ZEDRAX_BINARY, c.args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(read_file(dir.file("D.PLD")), decode);
  EXPECT_FALSE(file_exists(dir.file("BAD.TXT")));
}

}  // namespace

namespace {

// Registered designs, decided exactly: the joint machine of the good and each
// faulty fuse map is searched here, every pair of register levels reachable
// from power-up (all X) under every level of the inputs that the design or
// the fault reads, with this test's own model; a fault that some sequence
// shows must be detected by the written table, and zedrax's fault list must
// class every fault as this search does.

const char* const pins40 =
    "SIN    NC2    NC3    NC4    CLK    D0     D1     D2     D3     GND\n"
    "D4     D5     D6     D7     NC15   NC16   Q0     Q7     Q1     Q6\n"
    "Q2     Q5     Q3     Q4     NC25   LOAD   EN     CLR    NC29   VCC\n"
    "NC31   NC32   NC33   NC34   NC35   NC36   CO     NC38   NC39   NC40\n\n";

// An n-bit up counter with a clear and an enable: bit i holds while EN is
// low or a lower bit is 0, and toggles when EN is high and every lower bit is 1.
std::string design_of(const char* equations) {
  std::string text = "VQL57K09 TEST DESIGN\nTEST\nTEST\nTEST\n";
  text += pins40;
  text += equations;
  return text;
}

std::string counter(int n) {
  std::string text = design_of("");
  for (int i = 0; i < n; ++i) {
    std::string q = std::to_string(i);
    text.append("Q").append(q).append(" := /CLR * /EN * Q").append(q);
    for (int j = 0; j < i; ++j) text.append("\n    + /CLR * Q").append(q).append(" * /Q").append(std::to_string(j));
    text.append("\n    + /CLR * EN * /Q").append(q);
    for (int j = 0; j < i; ++j) text.append(" * Q").append(std::to_string(j));
    text.append("\n\n");
  }
  return text;
}

// Four bits, so that this test's search of every input level stays short.
const char* const shift_register =
    "Q0 := LOAD * D0 + /LOAD * SIN\nQ1 := LOAD * D1 + /LOAD * Q0\nQ2 := LOAD * D2 + /LOAD * Q1\n"
    "Q3 := LOAD * D3 + /LOAD * Q2\n";

// No reset: Q0 follows EN, Q1 becomes known once Q0 is, Q2 once Q1 is, and
// Q3 only through SIN; CO reads the state.
const char* const state_machine =
    "Q0 := EN\nQ1 := Q0 * /Q1 + /Q0 * Q1 * LOAD\nQ2 := Q1 * Q2 + Q1 * /Q2 * EN\n"
    "Q3 := Q2 * /Q3 * D0 + Q3 * /Q2 + Q3 * /D0\nCO = Q3 * /Q1 + Q2 * Q0\n";

struct JointSearch {
  const Design& d;
  const Table& table;
  std::vector<int> registers;  // the registered pins that own input columns
  std::vector<int> outputs;    // the outputs the table checks

  JointSearch(const Design& design, const Table& t) : d(design), table(t) {
    for (int pin : d.registered) {
      if (d.t->columns_of.count(pin)) registers.push_back(pin);
    }
    for (int pin : table.pins) {
      if (is_output(*d.t, pin)) outputs.push_back(pin);
    }
  }

  // Whether some sequence of clock pulses from power-up, then one vector,
  // shows the fault: inputs take every level of `inputs`, the others L.
  bool shows(const CompiledModel& good, const CompiledModel& bad, const std::vector<int>& inputs) const {
    using State = std::pair<std::string, std::string>;
    std::set<State> seen;
    std::vector<State> queue{{std::string(registers.size(), 'X'), std::string(registers.size(), 'X')}};
    seen.insert(queue[0]);
    for (size_t n = 0; n < queue.size(); ++n) {
      State s = queue[n];
      for (uint32_t bits = 0; bits < (1u << inputs.size()); ++bits) {
        char g[max_pins + 1];
        char b[max_pins + 1];
        std::fill(std::begin(g), std::end(g), 'X');
        std::fill(std::begin(b), std::end(b), 'X');
        for (auto& [pin, cols] : d.t->columns_of) {
          if (!is_output(*d.t, pin)) g[pin] = b[pin] = 'L';
        }
        for (size_t i = 0; i < inputs.size(); ++i) g[inputs[i]] = b[inputs[i]] = (bits >> i & 1) ? 'H' : 'L';
        for (size_t r = 0; r < registers.size(); ++r) g[registers[r]] = s.first[r], b[registers[r]] = s.second[r];
        for (int pin : outputs) {
          bool held = d.registered.count(pin) != 0;
          char gl = held ? g[pin] : good.output(pin, g);
          char bl = held ? b[pin] : bad.output(pin, b);
          if (gl != 'X' && bl != 'X' && gl != bl) return true;
        }
        State next;
        for (int pin : registers) next.first += good.output(pin, g), next.second += bad.output(pin, b);
        if (seen.insert(next).second) queue.push_back(next);
      }
    }
    return false;
  }
};

// The fault list's line for fuse `fuse`: "CLASS REASON KIND ROW COLUMN PIN", rows and columns from 0.
std::string fault_key(const TypedDevice& t, int fuse) {
  if (fuse < t.rows * t.columns)
    return "and-cell " + std::to_string(fuse / t.columns) + " " + std::to_string(fuse % t.columns) + " 0";
  if (fuse >= t.steering_fuse) {
    int row = (fuse - t.steering_fuse) / 2;
    int first = 0;
    for (auto& [p, low] : t.pair_low_row) {
      if (row + 1 >= low && row + 1 < low + 16) first = p;
    }
    int pin = (fuse - t.steering_fuse) % 2 == 0 ? (first % 2 == 1 ? first : t.partner.at(first))
                                                : (first % 2 == 0 ? first : t.partner.at(first));
    return "steering " + std::to_string(row) + " 0 " + std::to_string(pin);
  }
  return "polarity 0 0 " + std::to_string(t.polarity_order[static_cast<size_t>(fuse - t.polarity_fuse)]);
}

class ExactVectors : public testing::TestWithParam<std::pair<const char*, std::string>> {};

TEST_P(ExactVectors, DetectEveryFaultSomeSequenceShows) {
#ifdef ZEDRAX_SANITIZED_TESTS
  if (std::string(GetParam().first) == "Counter8")
    GTEST_SKIP() << "the 8-bit counter's search is run by the plain build";
#endif
  std::string text = GetParam().second;
  TempDir dir;
  write_file(dir.file("D.PLD"), text);
  ASSERT_EQ(run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path()).status, 0);
  CommandResult made = run_command(ZEDRAX_BINARY, {"vectors", "D.PLD", "-o", "T.TXT", "--faults", "F.TXT"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  Report report = read_report(made.err);
  EXPECT_EQ(report.undecided, 0) << made.err;

  Design d = read_design(text);
  Table table = read_table(d, read_file(dir.file("T.TXT")));
  StrictJedec jedec = read_jedec_strictly(read_file(dir.file("D.jed")));
  CompiledModel good(*d.t, jedec.fuses, d.registered);
  CompiledModel bad(*d.t, jedec.fuses, d.registered);
  std::vector<std::string> expected =
      run_table(d, table, [&](int pin, const char* levels) { return good.output(pin, levels); });
  std::set<int> read;  // the input pins the design's rows read
  for (int row = 1; row <= d.t->rows; ++row) {
    bool used = false;
    for (int c = 0; c < d.t->columns; ++c) used |= jedec.fuses[static_cast<size_t>(d.t->columns * (row - 1) + c)] != 0;
    for (auto& [pin, cols] : d.t->columns_of) {
      bool intact = !jedec.fuses[static_cast<size_t>(d.t->columns * (row - 1) + cols.first - 1)] ||
                    !jedec.fuses[static_cast<size_t>(d.t->columns * (row - 1) + cols.second - 1)];
      if (used && intact && !is_output(*d.t, pin)) read.insert(pin);
    }
  }
  std::map<std::string, std::string> classes;  // fault -> class, from the fault list
  std::istringstream list(read_file(dir.file("F.TXT")));
  for (std::string klass, reason, kind, row, column, pin; list >> klass >> reason >> kind >> row >> column >> pin;) {
    classes[kind + " " + row + " " + column + " " + pin] = klass;
  }
  JointSearch search(d, table);
  int faults = 0, shown = 0, detected = 0;
  for (int fuse : fault_fuses(*d.t, jedec.fuses)) {
    ++faults;
    bad.set_fault(fuse);
    std::vector<std::string> taken = run_table(
        d, table, [&](int pin, const char* levels) { return bad.output(pin, levels); }, &expected);
    bool by_table = false;
    for (size_t v = 0; v < taken.size() && !by_table; ++v) by_table = shows(expected[v], taken[v]);
    std::vector<int> inputs(read.begin(), read.end());
    if (fuse < d.t->rows * d.t->columns) {
      for (auto& [pin, cols] : d.t->columns_of) {
        int column = fuse % d.t->columns + 1;
        bool own = column == cols.first || column == cols.second;
        if (own && !is_output(*d.t, pin) && !read.count(pin) && std::count(table.pins.begin(), table.pins.end(), pin))
          inputs.push_back(pin);
      }
    }
    bool some_sequence = by_table || search.shows(good, bad, inputs);
    shown += some_sequence;
    detected += by_table;
    std::string key = fault_key(*d.t, fuse);
    EXPECT_EQ(by_table, some_sequence) << "fuse " << fuse << " (" << key
                                       << "): a sequence shows it, the table does not";
    EXPECT_EQ(classes[key], some_sequence ? "detected" : "undetectable") << key;
  }
  bad.set_fault(-1);
  EXPECT_EQ(report.faults, faults);
  EXPECT_EQ(report.detected, detected);
  EXPECT_GT(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Designs, ExactVectors,
                         testing::Values(std::make_pair("Counter6", counter(6)), std::make_pair("Counter8", counter(8)),
                                         std::make_pair("ShiftRegister", design_of(shift_register)),
                                         std::make_pair("StateMachine", design_of(state_machine))),
                         [](const testing::TestParamInfo<std::pair<const char*, std::string>>& tested) {
                           return std::string(tested.param.first);
                         });

}  // namespace

namespace {

// The report numbers rows and columns from 0, as the plot, view and the fault
// list do; -q leaves the report out.
TEST(VectorsReport, RowsAndColumnsFromZeroAndQuiet) {
  TempDir dir;
  write_file(dir.file("TRAFFIC.PLD"), example("TRAFFIC.PLD"));
  CommandResult r = zedrax({"vectors", "TRAFFIC.PLD", "-o", "T.TXT", "--faults", "F.TXT"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string list = read_file(dir.file("F.TXT"));
  int cells = 0;
  for (size_t at = r.err.find("undetectable: row "); at != std::string::npos;
       at = r.err.find("undetectable: row ", at + 1)) {
    int row = 0;
    int column = 0;
    if (std::sscanf(r.err.c_str() + at, "undetectable: row %d, column %d", &row, &column) != 2) continue;
    ++cells;
    EXPECT_NE(list.find(" and-cell " + std::to_string(row) + " " + std::to_string(column) + " "), std::string::npos)
        << row << ", " << column;
  }
  EXPECT_GT(cells, 0) << r.err;
  CommandResult quiet = zedrax({"vectors", "-q", "TRAFFIC.PLD", "-o", "Q.TXT"}, dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(read_file(dir.file("Q.TXT")), read_file(dir.file("T.TXT")));
}

// Compaction: the table written is no longer than the one it was cut from
// and shows every fault that one shows, as this test's own simulator runs
// both; on the counter, whose search leaves runs that later ones repeat, it
// is shorter.
TEST(CompactedVectors, ShowEveryFaultTheWholeTableShows) {
  for (auto [title, text] :
       {std::make_pair("Counter6", counter(6)), std::make_pair("ShiftRegister", design_of(shift_register)),
        std::make_pair("StateMachine", design_of(state_machine))}) {
    SCOPED_TRACE(title);
    TempDir dir;
    write_file(dir.file("D.PLD"), text);
    ASSERT_EQ(run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path()).status, 0);
    const DeviceProfile& device = zedrax40_profile();
    auto run = std::make_unique<DesignState>();
    auto streams = std::make_unique<Streams>();
    setup_discarding_streams(*streams);
    ASSERT_EQ(compile_design_path(dir.file("D.PLD"), &device, *streams, *run).status, PathCompileStatus::compiled);
    GeneratedTests tests = generate_tests(device, run->fuses, bypass_set_kinds(device, run->fuses), run->pins);
    std::vector<std::string> names = listed_names(device, &run->pins);
    std::string compacted = table_text(generated_table(tests, names));
    tests.vectors = tests.uncompacted;
    std::string whole = table_text(generated_table(tests, names));

    Design d = read_design(text);
    StrictJedec jedec = read_jedec_strictly(read_file(dir.file("D.jed")));
    CompiledModel good(*d.t, jedec.fuses, d.registered);
    CompiledModel bad(*d.t, jedec.fuses, d.registered);
    auto detected_by = [&](const Table& table) {
      std::vector<std::string> expected =
          run_table(d, table, [&](int pin, const char* levels) { return good.output(pin, levels); });
      std::set<int> shown;
      for (int fuse : fault_fuses(*d.t, jedec.fuses)) {
        bad.set_fault(fuse);
        std::vector<std::string> taken = run_table(
            d, table, [&](int pin, const char* levels) { return bad.output(pin, levels); }, &expected);
        for (size_t v = 0; v < taken.size(); ++v) {
          if (shows(expected[v], taken[v])) shown.insert(fuse);
        }
      }
      bad.set_fault(-1);
      return shown;
    };
    Table short_table = read_table(d, compacted);
    Table whole_table = read_table(d, whole);
    std::set<int> by_short = detected_by(short_table);
    std::set<int> by_whole = detected_by(whole_table);
    EXPECT_LE(short_table.vectors.size(), whole_table.vectors.size());
    EXPECT_FALSE(by_whole.empty());
    for (int fuse : by_whole) EXPECT_TRUE(by_short.count(fuse)) << "fuse " << fuse << " is no longer shown";
    if (std::string(title) == "Counter6") {
      EXPECT_LT(short_table.vectors.size(), whole_table.vectors.size());
    }
  }
}

}  // namespace
