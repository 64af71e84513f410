// The device model on small compiled designs: the levels the evaluator gives,
// checked against levels worked out by hand from the equations.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "base/platform.h"
#include "cli/path_compile.h"
#include "sim/bit_matrix.h"
#include "sim/device_model.h"
#include "sim/table_run.h"
#include "support/compile_session.h"

namespace {

struct Simulated {
  std::unique_ptr<DesignState> run = std::make_unique<DesignState>();
  std::unique_ptr<SimModel> model = std::make_unique<SimModel>();
  FunctionTable table;
  TableRun result;
};

// Compiles a design of the 40-pin device whose body is `body`, then runs its table.
Simulated simulate(const DeviceProfile& device, const std::string& body) {
  TempDir dir;
  std::string file = design_file(part_header(device), body);
  write_file(dir.file("D.PLD"), file);
  Simulated s;
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  PathCompile compile = compile_design_path(dir.file("D.PLD"), &device, *streams, *s.run);
  EXPECT_EQ(compile.status, PathCompileStatus::compiled) << compile.reason;
  build_sim_model(device, s.run->fuses, bypass_set_kinds(device, s.run->fuses), *s.model);
  s.table = read_design_table(file, device, s.run->pins);
  EXPECT_TRUE(s.table.faults.empty());
  s.result = run_table(*s.model, s.table);
  return s;
}

std::string levels_of(const Simulated& s, int pin) {
  std::string levels;
  for (const OutputLevels& taken : s.result.taken) levels += level_char(taken_level(taken, s.model->output_index[pin]));
  return levels;
}

TEST(DeviceModel, CombinatorialAndRegisteredOutputs) {
  const DeviceProfile& device = zedrax40_profile();
  // Pins: A on 11, B on 12, CK on 5 (no input column); Y on 17 combinatorial
  // (set 1), R on 37 registered (set 2) toggling when A.
  Simulated s = simulate(device, design_body(device,
                                             "Y = A * /B + /A * B\r\n"
                                             "R := A * /R + /A * R\r\n"
                                             "FUNCTION TABLE\r\n"
                                             "CK A B Y R\r\n"
                                             "-----------\r\n"
                                             "0  0 0 L X\r\n"
                                             "0  1 0 H X\r\n"
                                             "C  1 1 L X ; R was X, so X\r\n",
                                             {{11, "A"}, {12, "B"}, {5, "CK"}, {17, "Y"}, {37, "R"}}));
  EXPECT_EQ(levels_of(s, 17), "LHL");
  EXPECT_EQ(levels_of(s, 37), "XXX");
  EXPECT_TRUE(s.result.mismatches.empty());
}

// A row that holds both columns of a pin is false whatever that pin's level:
// an unknown input, or a register before its first pulse, makes it no X.
TEST(DeviceModel, BothColumnsOfAPinMakeARowFalse) {
  const DeviceProfile& device = zedrax40_profile();
  Simulated s = simulate(device, design_body(device,
                                             "Y = A * /A + B\r\n"
                                             "R := R * /R + A\r\n"
                                             "Z = R * /R * B + /B\r\n"
                                             "FUNCTION TABLE\r\n"
                                             "CK A B Y R Z\r\n"
                                             "0  X 0 L X H\r\n"
                                             "0  X 1 H X L\r\n"
                                             "C  0 1 H L L\r\n",
                                             {{11, "A"}, {12, "B"}, {5, "CK"}, {1, "Y"}, {17, "R"}, {2, "Z"}}));
  EXPECT_EQ(levels_of(s, 1), "LHH");
  EXPECT_EQ(levels_of(s, 17), "XXL");
  EXPECT_EQ(levels_of(s, 2), "HLL");
  EXPECT_TRUE(s.result.mismatches.empty());
}

// Every bit checked against the definition, on words of mixed bits (a
// fault in one step of the transpose moves bits of some blocks only), on every
// path the machine has.
TEST(BitMatrix, TransposeMovesBitJOfWordIToBitIOfWordJ) {
  uint64_t a[64];
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  for (uint64_t& word : a) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    word = seed;
  }
  TransposePath paths[2];
  int n = transpose64_paths(paths);
  for (int p = 0; p < n; ++p) {
    uint64_t turned[64];
    std::copy(std::begin(a), std::end(a), turned);
    paths[p].transpose(turned);
    for (int i = 0; i < 64; ++i) {
      for (int j = 0; j < 64; ++j) {
        ASSERT_EQ(turned[j] >> i & 1, a[i] >> j & 1) << paths[p].name << ": bit " << j << " of word " << i;
      }
    }
  }
}

}  // namespace
