// The Verilog model of a fuse map: run under Icarus Verilog, every output of
// every vector must take the level that the device model gives the same fuse
// map (x included), for the examples, random designs and random fuse maps of
// both devices; Verilator's lint finds nothing in it; ports are named as the
// guide says.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "base/platform.h"
#include "cli/path_compile.h"
#include "reports/verilog_model.h"
#include "sim/device_model.h"
#include "support/compile_session.h"
#include "support/random_design.h"

namespace {

const std::string iverilog = "/usr/bin/iverilog";
const std::string vvp = "/usr/bin/vvp";
const std::string verilator = "/usr/bin/verilator";

struct Subject {
  std::string title;
  const DeviceProfile* device = nullptr;
  std::unique_ptr<FuseMap> map = std::make_unique<FuseMap>();
  SetKinds kinds;
  std::unique_ptr<PinTable> pins;  // null: the model names pins P1, P2, ...
};

// A design compiled as zedrax build compiles it.
Subject compiled(const DeviceProfile& device, const std::string& title, const std::string& file) {
  TempDir dir;
  write_file(dir.file("D.PLD"), file);
  auto run = std::make_unique<DesignState>();
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  PathCompile compile = compile_design_path(dir.file("D.PLD"), &device, *streams, *run);
  EXPECT_EQ(compile.status, PathCompileStatus::compiled) << title << ": " << compile.reason;
  Subject s;
  s.title = title;
  s.device = &device;
  *s.map = run->fuses;
  s.kinds = bypass_set_kinds(device, run->fuses);
  s.pins = std::make_unique<PinTable>(run->pins);
  return s;
}

// A fuse map no compiler would write: rows of any cells and steering, rows
// that hold both columns of a pin or read a combinatorial output, rows that
// connect nothing, sets of either kind.
Subject random_map(const DeviceProfile& device, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  Subject s;
  s.title = "random fuse map " + std::to_string(seed) + " of the " + std::to_string(device.pin_count) + "-pin device";
  s.device = &device;
  clear_fuse_map(*s.map);
  for (int set = 1; set <= device.output_set_count; ++set) {
    if (pick(0, 1) == 1) s.kinds.make_combinatorial(set);
  }
  std::vector<int> pins_with_columns;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin)) pins_with_columns.push_back(pin);
    if (is_output_pin(device, pin)) set_output_polarity(*s.map, pin, pick(0, 1) == 1);
  }
  for (int row = 1; row <= device.rows; ++row) {
    if (pick(0, 3) == 0) continue;  // left intact: unused
    for (int column = 1; column <= device.columns; ++column) set_and_cell(device, *s.map, column, row, true);
    int literals = pick(0, 4);
    for (int i = 0; i < literals; ++i) {
      const PinGeometry& g =
          device.pins[pins_with_columns[static_cast<size_t>(pick(0, static_cast<int>(pins_with_columns.size()) - 1))]];
      int choice = pick(0, 9);  // now and then both columns of the pin
      if (choice != 0) set_and_cell(device, *s.map, choice % 2 ? g.true_column : g.complement_column, row, false);
      if (choice == 0)
        set_and_cell(device, *s.map, g.true_column, row, false),
            set_and_cell(device, *s.map, g.complement_column, row, false);
    }
    set_steering_cell(*s.map, row, 1, pick(0, 3) == 0);
    set_steering_cell(*s.map, row, 2, pick(0, 3) == 0);
  }
  return s;
}

struct Vector {
  std::vector<char> level;  // by pin: H, L or X driven (output pins' entries unused)
  bool pulse = false;
};

std::vector<Vector> random_vectors(const DeviceProfile& device, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Vector> vectors(static_cast<size_t>(count));
  for (Vector& v : vectors) {
    v.level.assign(static_cast<size_t>(device.pin_count) + 1, 'X');
    for (int pin = 1; pin <= device.pin_count; ++pin) {
      int r = std::uniform_int_distribution<int>(0, 9)(random);
      v.level[static_cast<size_t>(pin)] = r < 1 ? 'X' : r < 5 ? 'L' : 'H';  // X seldom: it spreads
    }
    v.pulse = std::uniform_int_distribution<int>(0, 2)(random) != 0;
  }
  return vectors;
}

// Per vector, every output pin's level as the device model takes it: "1", "0"
// or "x" by pin, "-" for pins that are no output.
std::vector<std::string> model_levels(const Subject& s, const std::vector<Vector>& vectors) {
  const DeviceProfile& device = *s.device;
  auto model = std::make_unique<SimModel>();
  build_sim_model(device, *s.map, s.kinds, *model);
  OutputLevels state = power_up_state();
  auto levels = std::make_unique<BatchLevels>();
  std::vector<std::string> out;
  for (size_t first = 0; first < vectors.size(); first += lanes_per_batch) {
    VectorBatch batch;
    batch.count = static_cast<int>(std::min<size_t>(lanes_per_batch, vectors.size() - first));
    for (int i = 0; i < batch.count; ++i) {
      const Vector& v = vectors[first + static_cast<size_t>(i)];
      for (int pin = 1; pin <= device.pin_count; ++pin) {
        char level = v.level[static_cast<size_t>(pin)];
        if (level == 'H') batch.pins[pin].high |= uint64_t{1} << i;
        if (level == 'L') batch.pins[pin].low |= uint64_t{1} << i;
      }
      if (v.pulse) batch.clock |= uint64_t{1} << i;
    }
    evaluate_batch(*model, batch, state, *levels);
    for (int i = 0; i < batch.count; ++i) {
      std::string line(static_cast<size_t>(device.pin_count), '-');
      for (int pin = 1; pin <= device.pin_count; ++pin) {
        int o = model->output_index[pin];
        if (o < 0) continue;
        const OutputLevels& taken = levels->taken[i];
        line[static_cast<size_t>(pin - 1)] = (taken.high >> o & 1) ? '1' : (taken.low >> o & 1) ? '0' : 'x';
      }
      out.push_back(line);
    }
  }
  return out;
}

// A test bench for module `module`: vector n drives the inputs at 10n, pulses
// the clock at 10n + 5 and shows the outputs at 10n + 9, as "TAG n LEVELS"
// with LEVELS pin 1 first.
std::string bench(const Subject& s, const std::string& module, const std::string& tag,
                  const std::vector<Vector>& vectors) {
  const DeviceProfile& device = *s.device;
  std::vector<std::string> ports = verilog_port_names(device, s.pins.get());
  int clock = model_clock_pin(device, s.pins.get(), s.kinds);
  int n = device.pin_count;
  std::string text = "module bench_" + tag + ";\n  reg [1:" + std::to_string(n) +
                     "] drive;\n  wire [1:" + std::to_string(n) + "] level;\n  " + module + " model(";
  for (int pin = 1; pin <= n; ++pin) {
    text += (pin > 1 ? ", ." : ".") + ports[static_cast<size_t>(pin)] + "(" +
            (is_output_pin(device, pin) ? "level[" : "drive[") + std::to_string(pin) + "])";
  }
  text += ");\n  initial begin\n";
  for (size_t v = 0; v < vectors.size(); ++v) {
    std::string bits;
    for (int pin = 1; pin <= n; ++pin) {
      char level = vectors[v].level[static_cast<size_t>(pin)];
      bits += pin == clock ? '0' : level == 'H' ? '1' : level == 'L' ? '0' : 'x';
    }
    text += "    drive = " + std::to_string(n) + "'b" + bits + ";\n";
    if (clock != 0 && vectors[v].pulse)
      text += "    #5 drive[" + std::to_string(clock) + "] = 1'b1;\n    #4";
    else
      text += "    #9";
    text += " $display(\"" + tag + " " + std::to_string(v) + " %b\", level);\n    #1;\n";
  }
  return text + "  end\nendmodule\n";
}

bool have(const std::string& tool) { return file_exists(tool); }

// Runs every subject's model on its vectors in one Icarus Verilog simulation
// and compares each output with the device model's level.
void expect_models_run_as_the_device_model(const std::vector<Subject>& subjects, int vectors_each) {
  TempDir dir;
  std::string source;
  std::vector<std::vector<std::string>> expected;
  for (size_t k = 0; k < subjects.size(); ++k) {
    const Subject& s = subjects[k];
    std::vector<Vector> vectors = random_vectors(*s.device, vectors_each, static_cast<unsigned>(k) + 11);
    // Power-up must show x on the registered outputs: no pulse in the first vector.
    vectors[0].pulse = false;
    std::string module = "m";
    module += std::to_string(k);
    VerilogModelSource model{s.device, s.map.get(), s.kinds, s.pins.get(), module, "of " + s.title};
    source += verilog_model(model) + bench(s, module, std::to_string(k), vectors);
    expected.push_back(model_levels(s, vectors));
  }
  write_file(dir.file("models.v"), source);
  CommandResult compiled = run_command(iverilog, {"-g2005", "-o", "models.vvp", "models.v"}, dir.path());
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  CommandResult ran = run_command(vvp, {"-n", "models.vvp"}, dir.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  std::istringstream lines(ran.out);
  size_t k, v;
  std::string levels;
  size_t seen = 0;
  size_t mismatches = 0;
  while (lines >> k >> v >> levels) {
    ASSERT_LT(k, subjects.size());
    ASSERT_LT(v, expected[k].size());
    ++seen;
    const std::string& want = expected[k][v];
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '-' || want[i] == levels[i]) continue;
      if (++mismatches <= 10) {
        ADD_FAILURE() << subjects[k].title << ", vector " << v << ": pin " << i + 1 << " is " << levels[i]
                      << " in the Verilog model, " << want[i] << " in the device model";
      }
    }
  }
  EXPECT_EQ(seen, subjects.size() * static_cast<size_t>(vectors_each)) << ran.out.substr(0, 2000);
  EXPECT_EQ(mismatches, 0u);
}

std::vector<Subject> example_subjects() {
  std::vector<Subject> subjects;
  for (const std::string& name : example_designs()) {
    std::string file = example(name);
    const DeviceProfile& device = file.find("93K41") == 3 ? zedrax84_profile() : zedrax40_profile();
    subjects.push_back(compiled(device, name, file));
  }
  return subjects;
}

// Pin names that no identifier holds as written, and names that clash.
const std::map<int, std::string> odd_names = {{5, "CLK"},    {6, "/CLR"}, {7, "CLR_n"}, {8, "D.0"}, {9, "1ST"},
                                              {11, "input"}, {12, "A$B"}, {13, "NC"},   {14, "NC"}, {17, "Q"},
                                              {18, "/Q"},    {37, "Y"},   {26, "wire"}, {27, "a-b"}};

Subject odd_names_design() {
  const DeviceProfile& device = zedrax40_profile();
  return compiled(device, "odd names",
                  design_file(part_header(device), design_body(device,
                                                               "Q := CLR * /CLR_n + D.0 * 1ST + input * /A$B + Q\r\n"
                                                               "/Q := 1ST + a-b\r\n"
                                                               "Y = D.0 * /Q + wire\r\n"
                                                               "DESCRIPTION\r\n",
                                                               odd_names)));
}

TEST(VerilogModelPorts, NamedAfterThePinList) {
  Subject s = odd_names_design();
  std::vector<std::string> ports = verilog_port_names(*s.device, s.pins.get());
  const std::map<int, std::string> expected = {{5, "CLK"},      {6, "CLR_n_6"},   {7, "CLR_n_7"}, {8, "D_0"},
                                               {9, "_1ST"},     {11, "input_11"}, {12, "A$B"},    {13, "NC_13"},
                                               {14, "NC_14"},   {17, "Q"},        {18, "Q_n"},    {37, "Y"},
                                               {26, "wire_26"}, {27, "a_b"},      {1, "P1"},      {40, "P40"}};
  for (const auto& [pin, name] : expected) EXPECT_EQ(ports[static_cast<size_t>(pin)], name) << "pin " << pin;
  // Unnamed pins are P<pin>; every port name is unique and an identifier.
  std::set<std::string> unique(ports.begin() + 1, ports.end());
  EXPECT_EQ(unique.size(), ports.size() - 1);
  for (size_t pin = 1; pin < ports.size(); ++pin) EXPECT_TRUE(is_verilog_identifier(ports[pin])) << ports[pin];
  EXPECT_EQ(verilog_port_names(*s.device, nullptr)[17], "P17");
  EXPECT_EQ(module_name_for("dir.x/COUNT8.PLD"), "COUNT8");
  EXPECT_EQ(module_name_for("my-design"), "my_design");
  EXPECT_EQ(module_name_for("2x.pld"), "_2x");
  EXPECT_EQ(module_name_for("module.pld"), "module_");
}

std::string after_first_line(const std::string& text) { return text.substr(text.find('\n') + 1); }

// build --verilog and view --verilog of the file it wrote give one model; the
// 84-pin file needs the design for its output sets' kinds.
TEST(VerilogModelCommands, BuildAndViewWriteOneModel) {
  TempDir dir;
  for (const char* name : {"COUNT8.PLD", "INTCTL.PLD"}) {
    SCOPED_TRACE(name);
    std::string stem = std::string(name).substr(0, std::string(name).find('.'));
    write_file(dir.file(name), example(name));
    CommandResult built = zedrax({"build", "-q", name, "--verilog", "built.v"}, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    std::string model = read_file(dir.file("built.v"));
    EXPECT_NE(model.find("\nmodule " + stem + " (\n"), std::string::npos);
    CommandResult viewed = zedrax({"view", stem + ".jed", "--design", name, "--verilog", "-"}, dir.path());
    ASSERT_EQ(viewed.status, 0) << viewed.err;
    EXPECT_EQ(after_first_line(viewed.out), after_first_line(model));
    CommandResult renamed =
        zedrax({"build", "-q", name, "-o", "x.jed", "--verilog", "-", "--module", "part_u7"}, dir.path());
    EXPECT_NE(renamed.out.find("\nmodule part_u7 (\n"), std::string::npos);
  }
  // Without the design: pins named P1, P2, ...; the 40-pin file holds the sets' kinds in its bypass cells, the
  // 84-pin one in a note, and an 84-pin file without that note does not say them.
  CommandResult unnamed = zedrax({"view", "COUNT8.jed", "--verilog", "-"}, dir.path());
  EXPECT_EQ(unnamed.status, 0) << unnamed.err;
  EXPECT_NE(unnamed.out.find("\nmodule COUNT8 (\n"), std::string::npos);
  EXPECT_NE(unnamed.out.find("always @(posedge P5)"), std::string::npos);
  CommandResult noted = zedrax({"view", "INTCTL.jed", "--verilog", "-"}, dir.path());
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_NE(noted.out.find("always @(posedge P9)"), std::string::npos);
  write_file(dir.file("BARE.jed"), without_kinds_note(read_file(dir.file("INTCTL.jed"))));
  CommandResult no_kinds = zedrax({"view", "BARE.jed", "--verilog", "m.v"}, dir.path());
  EXPECT_EQ(no_kinds.status, 2);
  EXPECT_NE(no_kinds.err.find("give the design with --design"), std::string::npos) << no_kinds.err;
  EXPECT_FALSE(file_exists(dir.file("m.v")));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"build", "COUNT8.PLD", "--verilog", "m.v", "--module", "9lives"},
        {"build", "COUNT8.PLD", "--verilog", "m.v", "--module", "reg"},
        {"view", "COUNT8.jed", "--verilog", "m.v", "--module", "a-b"},
        {"build", "COUNT8.PLD", "--verilog", "COUNT8.jed"},
        {"build", "COUNT8.PLD", "--verilog", "-", "-o", "-"}}) {
    CommandResult refused = zedrax(args, dir.path());
    EXPECT_EQ(refused.status, 2) << args.back();
    EXPECT_NE(refused.err.find("error:"), std::string::npos);
  }
  EXPECT_FALSE(file_exists(dir.file("m.v")));
}

class VerilogModel : public testing::TestWithParam<const DeviceProfile*> {};

TEST(VerilogModelExamples, RunAsTheDeviceModel) {
  if (!have(iverilog) || !have(vvp)) GTEST_SKIP() << "iverilog (Debian package iverilog) is not installed";
  std::vector<Subject> subjects = example_subjects();
  subjects.push_back(odd_names_design());
  expect_models_run_as_the_device_model(subjects, 200);
}

// Verilator's every warning, on the examples, the odd names and random fuse
// maps of both devices (each file named as its module, as Verilator wants).
TEST(VerilogModelLint, VerilatorFindsNothing) {
  if (!have(verilator)) GTEST_SKIP() << "verilator (Debian package verilator) is not installed";
  std::vector<Subject> subjects = example_subjects();
  subjects.push_back(odd_names_design());
  for (unsigned seed = 1; seed <= 3; ++seed) {
    subjects.push_back(random_map(zedrax40_profile(), seed));
    subjects.push_back(random_map(zedrax84_profile(), seed));
  }
  TempDir dir;
  for (size_t k = 0; k < subjects.size(); ++k) {
    const Subject& s = subjects[k];
    VerilogModelSource model{s.device, s.map.get(), s.kinds, s.pins.get(), "lint" + std::to_string(k), "of " + s.title};
    std::string file = model.module + ".v";
    write_file(dir.file(file), verilog_model(model));
    CommandResult lint = run_command(verilator, {"--lint-only", "-Wall", file}, dir.path());
    EXPECT_EQ(lint.status, 0) << s.title << "\n" << lint.out << lint.err;
    EXPECT_EQ(lint.err, "") << s.title;
  }
}

TEST_P(VerilogModel, RandomDesignsRunAsTheDeviceModel) {
  if (!have(iverilog) || !have(vvp)) GTEST_SKIP() << "iverilog (Debian package iverilog) is not installed";
  const DeviceProfile& device = *GetParam();
  std::vector<Subject> subjects;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    DesignMaker maker(device, seed);
    Model unused;
    subjects.push_back(compiled(device, "random design " + std::to_string(seed),
                                design_file(part_header(device), maker.make(unused))));
  }
  expect_models_run_as_the_device_model(subjects, 100);
}

TEST_P(VerilogModel, RandomFuseMapsRunAsTheDeviceModel) {
  if (!have(iverilog) || !have(vvp)) GTEST_SKIP() << "iverilog (Debian package iverilog) is not installed";
  std::vector<Subject> subjects;
  for (unsigned seed = 1; seed <= 40; ++seed) subjects.push_back(random_map(*GetParam(), seed));
  expect_models_run_as_the_device_model(subjects, 100);
}

INSTANTIATE_TEST_SUITE_P(Devices, VerilogModel, testing::Values(&zedrax40_profile(), &zedrax84_profile()),
                         [](const testing::TestParamInfo<const DeviceProfile*>& tested) {
                           return "Pins" + std::to_string(tested.param->pin_count);
                         });

}  // namespace
