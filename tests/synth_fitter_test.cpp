// The fitter on plans made by hand: outputs paired within their rows, set
// kinds, inputs, and pin constraints kept or refused with their reason.
#include <gtest/gtest.h>

#include <map>

#include "cli/synth_diagnostics.h"
#include "cli/wording.h"
#include "devices/device_profile.h"
#include "synth/fitter.h"

namespace {

PlannedOutput output(const std::string& name, int rows, bool registered) {
  PlannedOutput out;
  out.source = name;
  out.name = name;
  out.registered = registered;
  out.true_terms = rows;
  out.inverted_terms = rows + 3;
  return out;
}

PinPlan plan_of(const std::vector<std::pair<int, bool>>& outputs, int inputs) {
  PinPlan plan;
  plan.clock_source = "clk";
  plan.clock_name = "CLK";
  for (size_t i = 0; i < outputs.size(); ++i) {
    plan.outputs.push_back(output("o" + std::to_string(i), outputs[i].first, outputs[i].second));
  }
  for (int i = 0; i < inputs; ++i)
    plan.inputs.push_back({"i" + std::to_string(i), "I" + std::to_string(i), true, {}, 0});
  return plan;
}

// Every output on an output pin of a set of its kind, each pair within 16 rows,
// no two signals on one pin, every input on a pin that owns columns.
void expect_sound(const DeviceProfile& device, const PinPlan& plan) {
  std::map<int, int> rows;
  std::map<int, bool> set_registered;
  std::map<int, int> pins_taken;
  for (const PlannedOutput& out : plan.outputs) {
    ASSERT_TRUE(is_output_pin(device, out.pin)) << out.name << " on pin " << out.pin;
    int set = device.pins[out.pin].output_set;
    if (set_registered.count(set)) {
      EXPECT_EQ(set_registered[set], out.registered) << "set " << set << " mixes kinds";
    }
    set_registered[set] = out.registered;
    int first = device.pins[out.pin].row_step > 0 ? out.pin : device.pins[out.pin].partner;
    rows[first] += out.rows();
    EXPECT_EQ(++pins_taken[out.pin], 1) << "pin " << out.pin;
  }
  for (const auto& [first, used] : rows) EXPECT_LE(used, 16) << "pair of pin " << first;
  for (const PlannedInput& in : plan.inputs) {
    if (!in.read) continue;
    ASSERT_NE(in.pin, 0) << in.name;
    EXPECT_TRUE(owns_input_column(device, in.pin)) << in.name;
    EXPECT_EQ(++pins_taken[in.pin], 1) << "pin " << in.pin;
    if (is_output_pin(device, in.pin)) {
      EXPECT_FALSE(set_registered.count(device.pins[in.pin].output_set)) << in.name << " in a set in use";
    }
  }
}

// Eight outputs of 12, 12, 12, 12, 4, 4, 4, 4 rows fit the four pairs of one set
// only when each 12 goes with a 4; in the order given, two 12s would share a pair.
TEST(Fitter, BalancesPairsThatFitOnlyBalanced) {
  const DeviceProfile& device = zedrax40_profile();
  PinPlan plan =
      plan_of({{12, true}, {12, true}, {12, true}, {12, true}, {4, true}, {4, true}, {4, true}, {4, true}}, 4);
  ASSERT_FALSE(fit_plan(device, {}, plan));
  expect_sound(device, plan);
}

// Registered and combinatorial outputs of many kinds on both devices.
TEST(Fitter, PlacesEveryKindInSetsOfItsKind) {
  for (const DeviceProfile* device : {&zedrax40_profile(), &zedrax84_profile()}) {
    int sets = device->output_set_count;
    std::vector<std::pair<int, bool>> outputs;
    for (int i = 0; i < 4 * sets; ++i) outputs.push_back({1 + (i * 5) % 15, i % 2 == 0});
    PinPlan plan = plan_of(outputs, 10);
    ASSERT_FALSE(fit_plan(*device, {}, plan)) << device->pin_count;
    expect_sound(*device, plan);
  }
}

// An unused output set's pins take inputs once the input pins run out.
TEST(Fitter, PutsInputsOnAnUnusedSetWhenInputPinsRunOut) {
  const DeviceProfile& device = zedrax40_profile();
  PinPlan plan = plan_of({{3, true}, {2, true}}, 20);
  ASSERT_FALSE(fit_plan(device, {}, plan));
  expect_sound(device, plan);
  PinPlan too_many = plan_of({{3, true}, {2, false}}, 17);
  std::optional<SynthError> refused = fit_plan(device, {}, too_many);
  ASSERT_TRUE(refused);
  EXPECT_EQ(synth_error_message(*refused), "the design reads 17 inputs, and the device has 16 pins left to take them");
}

TEST(Fitter, RefusesPairsThatNoPairingFills) {
  const DeviceProfile& device = zedrax40_profile();
  PinPlan plan =
      plan_of({{9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}, {9, true}}, 2);
  std::optional<SynthError> refused = fit_plan(device, {}, plan);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->kind, SynthErrorKind::pairs_overfull);
  // Spread evenly, four pairs hold two 9s; the ninth output has no pair left,
  // so the report names the pairs that overflow.
  std::string text = synth_error_message(*refused);
  EXPECT_NE(text.find("o0 9 + "), std::string::npos) << text;
  EXPECT_NE(text.find("= 18"), std::string::npos) << text;
}

// Nine registered and one combinatorial output need three sets of the 40-pin device's two.
TEST(Fitter, RefusesMoreOutputsThanTheSetsHold) {
  std::vector<std::pair<int, bool>> outputs(9, {1, true});
  outputs.push_back({1, false});
  PinPlan plan = plan_of(outputs, 2);
  std::optional<SynthError> refused = fit_plan(zedrax40_profile(), {}, plan);
  ASSERT_TRUE(refused);
  EXPECT_EQ(synth_error_message(*refused),
            "the design needs 9 registered and 1 combinatorial outputs, which take more than the device's 2 output "
            "sets of 8 pins (every set is all registered or all combinatorial)");
}

TEST(Fitter, KeepsPinConstraints) {
  const DeviceProfile& device = zedrax40_profile();
  PinPlan plan = plan_of({{12, true}, {4, true}, {4, false}}, 3);
  PinConstraints constraints;
  constraints.pins = {{"o0", 40}, {"o2", 18}, {"i1", 34}, {"clk", 5}};
  ASSERT_FALSE(fit_plan(device, constraints, plan));
  expect_sound(device, plan);
  EXPECT_EQ(plan.outputs[0].pin, 40);
  EXPECT_EQ(plan.outputs[2].pin, 18);
  EXPECT_EQ(plan.inputs[1].pin, 34);
}

TEST(Fitter, RefusesConstraintsTheDeviceCannotKeep) {
  const DeviceProfile& device = zedrax40_profile();
  struct Case {
    std::map<std::string, int> pins;
    std::string message;
  };
  std::vector<Case> cases = {
      {{{"o0", 41}}, "o0 cannot go on pin 41: the device has pins 1 to 40"},
      {{{"o0", 6}}, "o0 cannot go on pin 6: the pin is no output"},
      {{{"i0", 10}}, "i0 cannot go on pin 10: the pin owns no input column, so it cannot take an input"},
      {{{"clk", 6}}, "clk cannot go on pin 6: the clock goes on pin 5, the device's clock pin"},
      {{{"i0", 6}, {"i1", 6}}, "pin 6 is given to both i0 and i1"},
      {{{"nosuch", 6}}, "nosuch is no port of the module"},
      // A registered and a combinatorial output in one set.
      {{{"o0", 17}, {"o2", 24}}, "o2 cannot go on pin 24: its output set is registered by the constraint of o0"},
      // An input on a pin of a set that an output needs.
      {{{"i0", 17}, {"o0", 18}},
       "o0 cannot go on pin 18: its output set must stay unused, for the input i0 constrained to a pin of it"},
  };
  for (const Case& c : cases) {
    PinPlan plan = plan_of({{12, true}, {4, true}, {4, false}}, 3);
    PinConstraints constraints;
    constraints.pins = c.pins;
    std::optional<SynthError> refused = fit_plan(device, constraints, plan);
    ASSERT_TRUE(refused) << c.message;
    EXPECT_EQ(synth_error_message(*refused), c.message);
  }
}

TEST(PinConstraints, ReadsSetIoLinesAndRefusesOthers) {
  PinConstraints read;
  ASSERT_FALSE(read_pin_constraints(
      "# pins\nset_io q[0] 17\n  set_io -nowarn clk 5 # the clock\r\n\nset_io -pullup yes a 6\n", "p.pcf", read));
  EXPECT_EQ(read.pins, (std::map<std::string, int>{{"q[0]", 17}, {"clk", 5}, {"a", 6}}));
  struct Case {
    std::string text;
    std::string message;
    int line;
  };
  std::vector<Case> cases = {
      {"set_io q 17\nset_io q 18\n", "q is constrained twice", 2},
      {"set_io q\n", "\"set_io q\" is no pin constraint: write set_io NAME PIN", 1},
      {"\nset_location q 17\n", "\"set_location q 17\" is no pin constraint: write set_io NAME PIN", 2},
      {"set_io q x17\n", "\"set_io q x17\" is no pin constraint: write set_io NAME PIN", 1}};
  for (const Case& c : cases) {
    PinConstraints constraints;
    std::optional<SynthError> refused = read_pin_constraints(c.text, "p.pcf", constraints);
    ASSERT_TRUE(refused) << c.text;
    EXPECT_EQ(diagnostic_text(synth_diagnostic(*refused), "zedrax synth"),
              "p.pcf:" + std::to_string(c.line) + ": error: " + c.message + "\n");
  }
}

}  // namespace
