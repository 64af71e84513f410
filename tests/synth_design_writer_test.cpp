// The design file that synthesis writes: the layout that fits the stored
// text, and what the programs then compile from it.
#include <gtest/gtest.h>

#include <memory>

#include "cli/path_check.h"
#include "devices/device_profile.h"
#include "support/test_support.h"
#include "synth/design_writer.h"
#include "synth/fitter.h"

namespace {

// 32 combinatorial outputs of 8 terms each, every term `literals` inputs of
// names `width` characters long, on the 84-pin device: 256 rows in all.
PinPlan dense_plan(int literals, size_t width) {
  PinPlan plan;
  for (int i = 0; i < 24; ++i) {
    std::string digits = std::to_string(i);
    std::string name(width, 'N');
    name[0] = 'I';
    name.replace(width - digits.size(), digits.size(), digits);
    plan.inputs.push_back({name, name, true, {}, 0});
  }
  for (int o = 0; o < 32; ++o) {
    PlannedOutput out;
    out.name = std::string("Y").append(std::to_string(o));
    out.source = out.name;
    for (int t = 0; t < 8; ++t) {
      Cube cube;
      for (int l = 0; l < literals; ++l) {
        uint64_t bit = uint64_t{1} << ((o + t * 3 + l * 5) % 24);
        cube.care |= bit;
        if ((o + t + l) % 2 == 0) cube.value |= bit;
      }
      out.terms.push_back(cube);
    }
    out.true_terms = out.inverted_terms = 8;
    plan.outputs.push_back(out);
  }
  return plan;
}

// Compiles a design text as zedrax build does: no error, no warning.
void expect_clean_compile(const std::string& text) {
  TempDir dir;
  write_file(dir.file("D.PLD"), text);
  auto streams = std::make_unique<Streams>();
  auto run = std::make_unique<DesignState>();
  setup_discarding_streams(*streams);
  Strictness strict;
  strict.werror = true;
  CheckedCompile checked = compile_and_check(dir.file("D.PLD"), nullptr, strict, *streams, *run);
  EXPECT_EQ(checked.compile.status, PathCompileStatus::compiled) << checked.compile.reason;
  // The one warning allowed: an 84-pin file holds no bypass fuses for the combinatorial sets.
  for (const DesignWarning& warning : checked.warnings) {
    EXPECT_EQ(warning.kind, WarningKind::bypass_not_in_file) << "line " << warning.line;
  }
}

// Five literals of 3-character names store 9082 characters written one term a
// line, 8826 packed; three of 8 characters store 9458 even packed.
TEST(DesignWriter, PacksADesignThatFitsTheStoredTextOnlyPacked) {
  const DeviceProfile& device = zedrax84_profile();
  DesignOrigin origin{"dense", {"dense.v"}, "", false};
  PinPlan plan = dense_plan(5, 3);
  ASSERT_FALSE(fit_plan(device, {}, plan));
  EXPECT_GT(stored_size(design_text(device, plan, origin, DesignLayout::readable)).characters, stored_character_limit);
  StoredSize packed;
  std::optional<std::string> text = fitting_design_text(device, plan, origin, packed);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, design_text(device, plan, origin, DesignLayout::packed));
  EXPECT_LE(stored_size(*text).characters, stored_character_limit);
  expect_clean_compile(*text);

  PinPlan too_long = dense_plan(3, 8);
  ASSERT_FALSE(fit_plan(device, {}, too_long));
  EXPECT_FALSE(fitting_design_text(device, too_long, origin, packed));
  EXPECT_GT(packed.characters, stored_character_limit);
}

// The readable layout of a small design, compiled as written.
TEST(DesignWriter, WritesAReadableDesignThatCompilesCleanly) {
  const DeviceProfile& device = zedrax40_profile();
  PinPlan plan = dense_plan(2, 12);
  plan.outputs.resize(6);
  ASSERT_FALSE(fit_plan(device, {}, plan));
  DesignOrigin origin{"small", {"small.v"}, "", false};
  StoredSize packed;
  std::optional<std::string> text = fitting_design_text(device, plan, origin, packed);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, design_text(device, plan, origin, DesignLayout::readable));
  EXPECT_NE(text->find("\n    + "), std::string::npos);
  expect_clean_compile(*text);
}

}  // namespace
