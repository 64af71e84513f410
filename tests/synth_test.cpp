// zedrax synth end to end, through the real yosys: every example design
// synthesised for both devices behaves as its Verilog (Icarus Verilog runs the
// source, the device model the compiled fuses, on the same random vectors), the
// interactive programs compile what it writes to the same fuses, and each
// cause that the devices cannot build ends with status 1 and its message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>

#include "devices/device_profile.h"
#include "support/test_support.h"
#include "synth/proof.h"

namespace {

// The program's path on the PATH, or "" when it is not there.
std::string on_path(const std::string& program) {
  // getenv returns null when PATH is unset, and a stream cannot be built from a null pointer. The
  // empty string makes the loop below end at once, so the result is "".
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + program;
    if (file_exists(candidate)) return candidate;
  }
  return "";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper, and the test would run on without the tool.
#define REQUIRE_TOOL(program, package)                                                                       \
  if (on_path(program).empty()) {                                                                            \
    GTEST_SKIP() << (program) << " is not installed: install Debian's " << (package) << " to run this test"; \
  }

// The defaults let a list such as {"rd_n"} stand for a one-bit port that is high half the time.
struct Port {
  std::string name;
  int width = 1;
  // The chance applies to each bit on its own: a 16-bit port at 0.2 has about three bits high in a
  // vector.
  double high = 0.5;  // how often an input is driven high
};

// Port names must be spelled as in the Verilog source, since the testbench connects by name. The
// order of inputs is also the order of the values within each vector. The clock is kept out of
// inputs, because it is pulsed and not drawn at random.
struct Example {
  std::string file;
  std::string top;
  std::string clock;  // "" for a design without registers
  std::string reset;  // an input driven high by the first vectors
  std::vector<Port> inputs;
  std::vector<Port> outputs;
  // Pin counts, passed as they are to -d.
  std::vector<int> devices;
};

// The counter's clear at 0.02 comes about once in 50 vectors, which leaves it room to count in
// between. The busport design has 16 + 8 + 1 + 1 = 26 output bits, more than the 16 output pins of
// the 40-pin device, so it lists only 84.
std::vector<Example> examples() {
  return {
      {"decoder.v",
       "decoder",
       "",
       "",
       {{"addr", 3}, {"cs_n", 1, 0.3}, {"rd_n"}, {"wr_n"}},
       {{"sel_n", 8}, {"busy"}},
       {40, 84}},
      {"counter.v",
       "counter",
       "clk",
       "clear",
       {{"clear", 1, 0.02}, {"enable", 1, 0.9}},
       {{"count", 8}, {"carry"}},
       {40, 84}},
      {"traffic.v",
       "traffic",
       "clk",
       "reset",
       {{"reset", 1, 0.05}, {"car"}, {"long_done"}, {"short_done"}},
       {{"hwy_green"}, {"hwy_yellow"}, {"hwy_red"}, {"farm_green"}, {"farm_yellow"}, {"farm_red"}, {"start_timer"}},
       {40, 84}},
      {"busport.v",
       "busport",
       "clk",
       "reset",
       {{"reset", 1, 0.05}, {"we_lo", 1, 0.3}, {"we_hi", 1, 0.3}, {"d", 16, 0.2}, {"cs"}, {"addr", 3}},
       {{"q", 16}, {"sel", 8}, {"zero"}, {"any_hi"}},
       {84}},
  };
}

// A port bit's pin name: capitals, a bus bit's brackets dropped.
std::string pin_name(const Port& port, int bit) {
  // Must give the names that synth writes into the design, because the function table's columns
  // are matched to them: bit 3 of count is COUNT3, while the one-bit carry is CARRY without a
  // number.
  std::string name;
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char c : port.name) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return port.width == 1 ? name : name + std::to_string(bit);
}

using Vectors = std::vector<std::vector<std::string>>;  // per vector, per input port: its bits, MSB first

Vectors random_vectors(const Example& example, int count) {
  // The fixed seed makes a failure repeat from run to run with the same standard library.
  std::mt19937 random(2027);
  std::uniform_real_distribution<double> level(0, 1);
  Vectors vectors;
  for (int v = 0; v < count; ++v) {
    std::vector<std::string> values;
    for (const Port& port : example.inputs) {
      // Two vectors of reset bring the registers to known levels. An empty reset name equals no
      // port, so designs without one get random values from the start.
      bool resetting = port.name == example.reset && v < 2;
      std::string bits;
      // This groups as (draw < high || resetting) ? '1' : '0'. The draw stands first, so resetting
      // does not skip it and the random sequence stays the same either way. The first bit appended
      // is the most significant.
      for (int b = 0; b < port.width; ++b) bits += level(random) < port.high || resetting ? '1' : '0';
      values.push_back(bits);
    }
    vectors.push_back(values);
  }
  return vectors;
}

// A testbench that drives each vector, pulses the clock, and prints the outputs.
std::string testbench(const Example& example, const Vectors& vectors) {
  std::string text = "`timescale 1ns/1ns\nmodule tb;\n";
  if (!example.clock.empty()) text += "  reg " + example.clock + " = 0;\n";
  // A width of 16 gives " [15:0] " and a width of 1 a single space, so a declaration reads right
  // in both cases.
  auto range = [](const Port& p) {
    return p.width == 1 ? std::string(" ") : " [" + std::to_string(p.width - 1) + ":0] ";
  };
  for (const Port& p : example.inputs) text += "  reg" + range(p) + p.name + ";\n";
  for (const Port& p : example.outputs) text += "  wire" + range(p) + p.name + ";\n";
  text += "  " + example.top + " dut(";
  std::vector<std::string> connections;
  if (!example.clock.empty()) connections.push_back(example.clock);
  for (const Port& p : example.inputs) connections.push_back(p.name);
  for (const Port& p : example.outputs) connections.push_back(p.name);
  for (size_t i = 0; i < connections.size(); ++i)
    text += (i ? ", ." : ".") + connections[i] + "(" + connections[i] + ")";
  text += ");\n  initial begin\n";
  // Builds one statement, for the counter $display("V %b %b", count, carry). The leading V is how
  // function_table finds these lines among whatever else the simulator prints.
  std::string shown = "    $display(\"V";
  std::string values;
  for (const Port& p : example.outputs) {
    shown += " %b";
    values += ", " + p.name;
  }
  shown += "\"" + values + ");\n";
  // The inputs change while the clock is low and settle for one time unit before the edge, so no
  // register races with its data. The outputs are printed after the pulse with the inputs still
  // held, which is the moment that a table row with C describes.
  for (const auto& vector : vectors) {
    for (size_t i = 0; i < example.inputs.size(); ++i) {
      text +=
          "    " + example.inputs[i].name + " = " + std::to_string(example.inputs[i].width) + "'b" + vector[i] + ";\n";
    }
    text += "    #1;\n";
    if (!example.clock.empty()) text += "    " + example.clock + " = 1; #1; " + example.clock + " = 0; #1;\n";
    text += shown;
  }
  return text + "    $finish;\n  end\nendmodule\n";
}

// The function table of the same vectors, the levels Icarus Verilog printed expected.
std::string function_table(const Example& example, const Vectors& vectors, const std::string& printed, int& known) {
  // Inputs are written as 0 and 1 and expected outputs as H, L or X. The heading loops and the
  // value loops must go through ports and bits in the same order, or levels would land under the
  // wrong pins.
  std::string text = "FUNCTION TABLE\n";
  // The braces make a one-bit Port of the clock's name, so it is capitalised without a number.
  if (!example.clock.empty()) text += pin_name({example.clock}, 0) + " ";
  for (const Port& p : example.inputs) {
    // Columns run from bit 0 upwards, whereas the vectors and the %b fields have the most
    // significant bit first. The value loops below therefore index from the end of each string.
    for (int b = 0; b < p.width; ++b) text += pin_name(p, b) + " ";
  }
  for (const Port& p : example.outputs) {
    for (int b = 0; b < p.width; ++b) text += pin_name(p, b) + " ";
  }
  text += "\n";
  std::istringstream lines(printed);
  std::string line;
  known = 0;
  for (const auto& vector : vectors) {
    // Moves on to the next printed line of outputs. The testbench prints one for each vector, in
    // order, so the lines and the vectors advance together.
    while (std::getline(lines, line) && line.rfind("V ", 0) != 0) {
    }
    std::istringstream words(line.substr(2));
    text += example.clock.empty() ? "" : "C ";
    for (size_t i = 0; i < example.inputs.size(); ++i) {
      for (int b = 0; b < example.inputs[i].width; ++b) {
        // For a 3-bit value "110", bit 0 is at index 2 and is '0', and bit 2 is at index 0 and is
        // '1'.
        text += vector[i][static_cast<size_t>(example.inputs[i].width - 1 - b)];
        text += " ";
      }
    }
    for (const Port& p : example.outputs) {
      std::string bits;
      words >> bits;
      // A failed EXPECT lets the function go on, so the loop below also checks the length of bits
      // before it indexes.
      EXPECT_EQ(bits.size(), static_cast<size_t>(p.width)) << line;
      for (int b = 0; b < p.width && static_cast<size_t>(b) < bits.size(); ++b) {
        char level = bits[bits.size() - 1 - static_cast<size_t>(b)];
        // Counts only definite levels. An x or z from the simulator becomes X in the table and
        // stays uncounted, which lets the caller notice a run that compared too little.
        known += level == '0' || level == '1';
        text += level == '1' ? "H " : level == '0' ? "L " : "X ";
      }
    }
    text += "\n";
  }
  return text;
}

std::string verilog_example(const std::string& file) {
  return std::string(ZEDRAX_SOURCE_DIR) + "/examples/verilog/" + file;
}

TEST(Synth, EveryExampleBehavesAsItsVerilogOnBothDevices) {
  REQUIRE_TOOL("yosys", "yosys");
  REQUIRE_TOOL("iverilog", "iverilog");
  for (const Example& example : examples()) {
    for (int device : example.devices) {
      SCOPED_TRACE(example.file + " on the " + std::to_string(device) + "-pin device");
      // A fresh directory for each pair of example and device, so that no file from an earlier
      // round can stand in for one that was not written.
      TempDir dir;
      // --verify: yosys proves the fuses' model equal to the source.
      CommandResult synth =
          zedrax({"synth", "-q", "--verify", "-d", std::to_string(device), verilog_example(example.file), "-o",
                  dir.file("D.PLD"), "--jedec", dir.file("D.jed")},
                 dir.path());
      // A failed ASSERT leaves the whole test, so the remaining examples and devices are not run
      // after it.
      ASSERT_EQ(synth.status, 0) << synth.err;
      EXPECT_EQ(synth.err, "");
      // zedrax build compiles it without a word, to the file synth wrote (but for
      // the 84-pin warning that no programmer receives the combinatorial sets).
      CommandResult build = zedrax({"build", "D.PLD", "-o", "B.jed"}, dir.path());
      ASSERT_EQ(build.status, 0) << build.err;
      // Cuts the text at the permitted warning, or keeps it whole when there is none. The next
      // line then drops the unfinished last line, which is that warning's own file and line
      // prefix: "D.PLD:7" holds no newline, rfind gives npos, npos + 1 is 0, and nothing is left.
      // An earlier message ends in a newline and would remain.
      std::string others = build.err.substr(0, build.err.find(": warning: set "));
      EXPECT_EQ(others.substr(0, others.rfind('\n') + 1), "") << build.err;
      EXPECT_EQ(read_file(dir.file("B.jed")), read_file(dir.file("D.jed")));
      // So does the interactive program: its J file holds the same fuses.
      run_binary(device == 40 ? ZEDRAX40_BINARY : ZEDRAX84_BINARY, dir.path(), "D.PLD\nD.LST\nJ\nQ\nN\n");
      CommandResult convert = zedrax({"convert", "D.LST", "-o", "S.jed", "--design", "D.PLD"}, dir.path());
      ASSERT_EQ(convert.status, 0) << convert.err;
      EXPECT_EQ(read_file(dir.file("S.jed")), read_file(dir.file("D.jed")));

      // The testbench and the function table must both be made from this one list, since the n-th
      // printed line is taken as the answer to the n-th vector.
      Vectors vectors = random_vectors(example, 300);
      write_file(dir.file("tb.v"), testbench(example, vectors));
      CommandResult compile = run_command(
          on_path("iverilog"), {"-g2012", "-o", "tb.vvp", "tb.v", verilog_example(example.file)}, dir.path());
      ASSERT_EQ(compile.status, 0) << compile.err << compile.out;
      // With -n, vvp ends where it would otherwise wait for commands at its prompt.
      CommandResult simulate = run_command(on_path("vvp"), {"-n", "tb.vvp"}, dir.path());
      ASSERT_EQ(simulate.status, 0) << simulate.err;
      int known = 0;
      write_file(dir.file("T.VEC"), function_table(example, vectors, simulate.out, known));
      // Counts output bits, not ports. The decoder has 8 + 1 = 9, so 300 vectors give 2700 levels,
      // of which more than 2610 must be known: fewer than ten vectors' worth may be X.
      int outputs = 0;
      for (const Port& p : example.outputs) outputs += p.width;
      // Nearly every level is known once the first vectors have reset the registers.
      EXPECT_GT(known, outputs * 290);
      CommandResult sim = zedrax({"sim", "-q", "--vectors", "T.VEC", "D.PLD"}, dir.path());
      // Only the start of the messages is shown, as one wrong fuse can fail in many vectors.
      EXPECT_EQ(sim.status, 0) << sim.err.substr(0, 2000);
    }
  }
}

}  // namespace

namespace {

struct Refusal {
  std::string name;
  std::string verilog;
  std::string message;  // what standard error must hold
  int status;
};

// Each cause that the devices cannot build, or yosys refuses, with the Verilog
// file and line it is about.
TEST(Synth, RefusesWhatTheDeviceCannotBuild) {
  REQUIRE_TOOL("yosys", "yosys");
  // With y in one output set, the 40-pin device has its 16 input pins and the 8 pins of the other
  // set left, which is the 24 in the expected message.
  std::string wide_and = "module w(input [39:0] a, output y);\n  assign y = &a;\nendmodule\n";
  // The parity of six inputs is true for 32 of the 64 input patterns, and no two of these differ
  // in one bit only, so no terms merge; the same holds for the 32 false ones, and inverting does
  // not help. ADDRESS15 and BDDRESS15 have nine characters and share the last eight.
  std::vector<Refusal> cases = {
      {"asynchronous reset",
       "module m(input clk, input rst, input d, output reg q);\n  always @(posedge clk or posedge rst)\n"
       "    if (rst) q <= 0; else q <= d;\nendmodule\n",
       "m.v:2: error: the register q has an asynchronous set or reset", 1},
      {"initial value",
       "module m(input clk, input d, output reg q = 1'b1);\n  always @(posedge clk) q <= d;\nendmodule\n",
       "m.v:1: error: the register q has an initial value", 1},
      {"latch", "module m(input en, input d, output reg q);\n  always @*\n    if (en) q = d;\nendmodule\n",
       "m.v:2: error: q is a latch", 1},
      {"tri-state", "module m(input en, input d, output y);\n  assign y = en ? d : 1'bz;\nendmodule\n",
       "m.v:2: error: y is high-impedance", 1},
      {"inout", "module m(inout b, input d);\n  assign b = d;\nendmodule\n", "m.v:1: error: b is high-impedance", 1},
      {"two clocks",
       "module m(input c1, input c2, input d, output reg q, output reg r);\n  always @(posedge c1) q <= d;\n"
       "  always @(posedge c2) r <= d;\nendmodule\n",
       "error: more than one clock: ", 1},
      {"falling edge", "module m(input clk, input d, output reg q);\n  always @(negedge clk) q <= d;\nendmodule\n",
       "m.v:2: error: the register q is clocked on the falling edge", 1},
      {"gated clock",
       "module m(input clk, input en, input d, output reg q);\n  wire g = clk & en;\n  always @(posedge g) q <= "
       "d;\nendmodule\n",
       "m.v:3: error: the register q is clocked by g, not by an input of the module", 1},
      {"clock read as data",
       "module m(input clk, input d, output reg q, output y);\n  always @(posedge clk) q <= d;\n  assign y = clk & "
       "d;\nendmodule\n",
       "error: the clock clk is read as a signal", 1},
      {"too many inputs", wide_and, "error: the design reads 40 inputs, and the device has 24 pins left to take them",
       1},
      {"too many terms both ways", "module m(input [5:0] a, output y);\n  assign y = ^a;\nendmodule\n",
       "m.v:1: error: y needs 32 product terms, and 32 written inverted: an output pair holds 16", 1},
      {"names that clash", "module m(input a, input A, output y);\n  assign y = a & A;\nendmodule\n",
       "error: a and A would both be the pin name A: rename one", 1},
      {"names alike in 8 characters",
       "module m(input address15, input bddress15, output y);\n  assign y = address15 & bddress15;\nendmodule\n",
       "the pin names ADDRESS15 and BDDRESS15 cannot be told apart", 1},
      {"syntax error", "module m(input a, output y);\n  assign y = a &;\nendmodule\n", "m.v:2: error: syntax error", 1},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("m.v"), c.verilog);
    CommandResult r = zedrax({"synth", "-d", "40", "m.v"}, dir.path());
    EXPECT_EQ(r.status, c.status);
    // Searches for the message and does not compare the whole text, because source excerpts or
    // output of yosys may stand around it.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Without -o the design would go to m.PLD; a refusal must leave no such file.
    EXPECT_FALSE(file_exists(dir.file("m.PLD")));
  }
}

// Needs no installed yosys, so it does not skip. Status 2 tells a tool that cannot be run from a
// design that is refused, which gives 1.
TEST(Synth, WithoutYosysSaysWhichPackage) {
  TempDir dir;
  write_file(dir.file("m.v"), "module m(input a, output y);\n  assign y = a;\nendmodule\n");
  // The environment belongs to the whole test process, so the variable is removed right after the
  // call, before any check, and later tests find the real yosys again.
  setenv("ZEDRAX_YOSYS", "/nonexistent/yosys", 1);
  CommandResult r = zedrax({"synth", "m.v"}, dir.path());
  unsetenv("ZEDRAX_YOSYS");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Debian package yosys"), std::string::npos) << r.err;
}

// The pin names of a design file's pin list, pin 1 first.
std::vector<std::string> pin_list(const std::string& design, int pins) {
  std::istringstream lines(design);
  std::string line;
  // Passes over the four header lines. The names after them are read as words, so the layout of
  // the list does not matter. A short list gives fewer names than pins, which the caller has to
  // check.
  for (int i = 0; i < 4; ++i) std::getline(lines, line);
  std::vector<std::string> names;
  for (std::string name; static_cast<int>(names.size()) < pins && lines >> name;) names.push_back(name);
  return names;
}

TEST(Synth, KeepsPinConstraintsAndNamesTheBadOnes) {
  REQUIRE_TOOL("yosys", "yosys");
  TempDir dir;
  write_file(dir.file("p.pcf"), "# the board\nset_io count[0] 40\nset_io enable 34\nset_io carry 24\n");
  CommandResult r = zedrax({"synth", "-q", verilog_example("counter.v"), "--pins", "p.pcf", "-o", "C.PLD"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> names = pin_list(read_file(dir.file("C.PLD")), 40);
  // Stops here on a short list, since the lines below index it directly. Pin n is at index n - 1,
  // so names[39] is pin 40.
  ASSERT_EQ(names.size(), 40u);
  EXPECT_EQ(names[39], "COUNT0");
  EXPECT_EQ(names[33], "ENABLE");
  EXPECT_EQ(names[23], "CARRY");
  // The clock has no constraint in p.pcf and still has to land on pin 5, the device's clock pin.
  EXPECT_EQ(names[4], "CLK");
  write_file(dir.file("bad.pcf"), "set_io count[0] 40\nset_io carry 6\n");
  r = zedrax({"synth", verilog_example("counter.v"), "--pins", "bad.pcf", "-o", "C2.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  // The constraint's line as written under the message, marked whole.
  EXPECT_EQ(r.err, "bad.pcf:2: error: carry cannot go on pin 6: the pin is no output\nset_io carry 6\n^" +
                       std::string(13, '~') + "\n");
}

// A module named SECURE asks for no security fuse; --secure does.
TEST(Synth, AsksForTheSecurityFuseOnlyWhenTold) {
  REQUIRE_TOOL("yosys", "yosys");
  TempDir dir;
  // Beside: constant outputs, and a port named like a pin left unused (NC3).
  write_file(dir.file("s.v"),
             "module SECURE(input a, input b, output y, output one, output zero, output nc3);\n"
             "  assign y = a ^ b;\n  assign one = 1'b1;\n  assign zero = 1'b0;\n  assign nc3 = a;\nendmodule\n");
  for (bool secure : {false, true}) {
    std::vector<std::string> args{"synth", "-q", "--verify", "s.v", "--jedec", "S.jed"};
    if (secure) args.push_back("--secure");
    CommandResult r = zedrax(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string jedec = read_file(dir.file("S.jed"));
    // G is the JEDEC field for the security fuse. The newline in the pattern ties the match to the
    // start of a line.
    EXPECT_NE(jedec.find(secure ? "\nG1*" : "\nG0*"), std::string::npos) << jedec;
  }
}

}  // namespace

namespace {

// The proof on a model written by hand: an AND gate's source against a model
// that ANDs (proven) and one that ORs (a difference).
TEST(SynthProof, TellsAProofFromADifference) {
  REQUIRE_TOOL("yosys", "yosys");
  const DeviceProfile& device = zedrax40_profile();
  std::vector<NetPort> ports(3);
  ports[0].name = "a";
  ports[0].input = true;
  ports[1].name = "b";
  ports[1].input = true;
  ports[2].name = "y";
  ports[2].output = true;
  for (NetPort& port : ports) {
    // One entry in bits and one in bit_names make each of these a one-bit port.
    port.bits = {2};
    port.bit_names = {port.name};
  }
  // The pins are set by hand, as fit_plan is not called. Pins 6, 7 and 17 must agree with the
  // names given to pin_ports below.
  PinPlan plan;
  plan.inputs = {{"a", "A", true, {}, 6}, {"b", "B", true, {}, 7}};
  PlannedOutput y;
  y.source = "y";
  y.name = "Y";
  y.pin = 17;
  plan.outputs = {y};
  // 41 entries, so that a pin's number is its index; entry 0 stays empty.
  std::vector<std::string> pin_ports(41);
  std::string declared;
  for (int pin = 1; pin <= 40; ++pin) {
    // The same names go into the wrapper and into the model's port list, where pin 8 is "input P8"
    // and pin 17 "output Y", so the wrapper's connections find their ports.
    pin_ports[static_cast<size_t>(pin)] = pin == 6 ? "A" : pin == 7 ? "B" : pin == 17 ? "Y" : "P" + std::to_string(pin);
    declared +=
        std::string(pin == 17 ? "output " : "input ") + pin_ports[static_cast<size_t>(pin)] + (pin < 40 ? ", " : "");
  }
  std::string wrapper = fitted_wrapper(ports, plan, device, pin_ports, "zedrax_model", "zedrax_fitted");
  TempDir dir;
  write_file(dir.file("and2.v"), "module and2(input a, input b, output y);\n  assign y = a & b;\nendmodule\n");
  // Both outcomes are needed: a proof that gave one answer for everything would fail on one of the
  // two models. With A = 1 and B = 0 the source gives 0, the & model 0 and the | model 1.
  for (const char* op : {"&", "|"}) {
    std::string model = "module zedrax_model(" + declared + ");\n  assign Y = A " + op + " B;\nendmodule\n";
    Proof proof =
        run_proof(on_path("yosys"), {dir.file("and2.v")}, "and2", model, wrapper, "zedrax_fitted", dir.path());
    EXPECT_EQ(proof.outcome, std::string(op) == "&" ? ProofOutcome::proven : ProofOutcome::differs) << proof.log;
  }
}

}  // namespace
