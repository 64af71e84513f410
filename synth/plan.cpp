/*
 * Turns two-level logic into the list of pins a device must carry. Outputs are first matched with
 * the registers they show, which may flip a register's stored polarity, so this has to come before
 * any cover is minimised. Then the clock, inputs, outputs and remaining registers get their pin
 * names, checked against one shared table, and each output gets the cheaper of its two polarities.
 * Row counts and the endings of names are checked last, when all outputs and names are known.
 */
#include "synth/plan.h"

#include <algorithm>
#include <bit>
#include <map>

// Needs `register_output` filled for the register asked about, since a register goes by the name
// of the output that holds it.
const std::string& PinPlan::variable_name(int v) const {
  size_t index = static_cast<size_t>(v);
  if (index < inputs.size()) return inputs[index].name;
  return outputs[static_cast<size_t>(register_output[index - inputs.size()])].name;
}

int rows_taken(const Cover& cover) {
  bool constant = std::any_of(cover.begin(), cover.end(), [](Cube c) { return c.care == 0; });
  return constant ? 2 : static_cast<int>(cover.size());
}

std::string pin_name_of(const std::string& source, char& bad) {
  std::string name;
  for (char c : source) {
    if (c == '[' || c == ']') continue;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool other = (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '.';
    if (!letter && !other) {
      bad = c;
      return "";
    }
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return name;
}

namespace {

// The register of variable `v` stored inverted in every cover.
void flip_variable(Cover& cover, int v) {
  uint64_t bit = uint64_t{1} << v;
  for (Cube& cube : cover) {
    // A cube that does not read the variable is left as it is, so its value gains no bit outside
    // its care mask.
    if (cube.care & bit) cube.value ^= bit;
  }
}

// Stores register r as its complement. Swapping on-set and off-set inverts what is stored, and
// flipping the variable in the covers makes their readers see the old value again. A toggling
// register shows both steps: its on-set r=0 becomes r=1 by the swap and r=0 again by the flip, so
// it still toggles.
void flip_register(Logic& logic, int r) {
  int v = logic.variable_of_register(r);
  std::swap(logic.registers[static_cast<size_t>(r)].next.on, logic.registers[static_cast<size_t>(r)].next.off);
  for (LogicRegister& reg : logic.registers) {
    flip_variable(reg.next.on, v);
    flip_variable(reg.next.off, v);
  }
  for (LogicOutput& out : logic.outputs) {
    flip_variable(out.value.on, v);
    flip_variable(out.value.off, v);
  }
}

// The register whose variable alone, in either polarity, is the function; -1 for none.
int lone_register(const Logic& logic, const Function& f, bool& inverted) {
  // Looks at the covers as they stand, without minimising them: a function written with more cubes
  // than one a side is not recognised.
  if (f.on.size() != 1 || f.off.size() != 1) return -1;
  Cube cube = f.on[0];
  if (literal_count(cube) != 1) return -1;
  // The one set bit of the care mask is the variable's number: with 3 inputs, a mask of binary
  // 10000 gives variable 4, register 1. A negative r below means that the literal is an input.
  int v = std::countr_zero(cube.care);
  int r = v - static_cast<int>(logic.inputs.size());
  if (r < 0) return -1;
  inverted = cube.value == 0;
  return r;
}

// Minimised in both polarities; the one that takes fewer rows, the output
// itself when they tie. A constant is the one polarity whose cover is a single
// cube without literals, never the empty one, which no equation can write.
void choose_polarity(const Function& f, PlannedOutput& out) {
  Cover plain = minimise(f.on, f.off);
  Cover inverse = minimise(f.off, f.on);
  out.true_terms = rows_taken(plain);
  out.inverted_terms = rows_taken(inverse);
  // An empty cover counts 0 rows and would win on numbers alone, hence the two tests for
  // emptiness. For constant true the plain cover takes 2 rows and the inverse 0, yet plain is
  // kept; for constant false plain is empty, so the inverse is taken. Otherwise 5 rows against 3
  // picks the inverse, and 3 against 3 the plain one.
  out.inverted = plain.empty() || (!inverse.empty() && out.inverted_terms < out.true_terms);
  out.terms = out.inverted ? inverse : plain;
}

// Does not enter the name in `taken`; the caller must, or the next call returns the same one.
std::string fresh_name(const std::map<std::string, std::string>& taken, const char* stem) {
  for (int k = 0;; ++k) {
    std::string name = stem + std::to_string(k);
    if (!taken.count(name)) return name;
  }
}

}  // namespace

// Takes the logic by value because flipping registers rewrites its covers. After an error `plan`
// may be partly filled.
std::optional<SynthError> plan_logic(Logic logic, PinPlan& plan) {
  // An output that is a register, or its complement, is that register's pin.
  std::vector<int> owner(logic.registers.size(), -1);
  for (size_t o = 0; o < logic.outputs.size(); ++o) {
    LogicOutput& out = logic.outputs[o];
    bool inverted = false;
    int r = out.register_index >= 0 ? out.register_index : lone_register(logic, out.value, inverted);
    // The first output to show a register owns it, and a register has at most one owner.
    if (r < 0 || owner[static_cast<size_t>(r)] >= 0) continue;
    if (inverted) flip_register(logic, r);
    owner[static_cast<size_t>(r)] = static_cast<int>(o);
  }
  std::map<std::string, std::string> taken;  // pin name -> source name
  auto name_of = [&](const std::string& source, const SourcePlace& place,
                     std::string& name) -> std::optional<SynthError> {
    char bad = 0;
    name = pin_name_of(source, bad);
    if (name.empty()) return SynthError{SynthErrorKind::unwritable_name, place, {source, std::string(1, bad)}};
    for (const char* heading : {"DESCRIPTION", "FUNCTION"}) {
      // Tests the beginning only, so a longer name such as DESCRIPTION_A is refused too.
      if (name.rfind(heading, 0) == 0) return SynthError{SynthErrorKind::reserved_name, place, {source, heading}};
    }
    // Different source names can give one pin name: "q[3]" and "q3" both become Q3.
    if (auto clash = taken.find(name); clash != taken.end()) {
      return SynthError{SynthErrorKind::name_clash, place, {name, clash->second, source}};
    }
    taken[name] = source;
    return std::nullopt;
  };
  if (!logic.clock.empty()) {
    plan.clock_source = logic.clock;
    if (auto refused = name_of(logic.clock, logic.clock_place, plan.clock_name)) return refused;
  }
  for (size_t i = 0; i < logic.inputs.size(); ++i) {
    PlannedInput in{logic.inputs[i].name, "", logic.input_read[i], logic.inputs[i].place, 0};
    if (auto refused = name_of(in.source, in.place, in.name)) return refused;
    plan.inputs.push_back(in);
  }
  plan.register_output.assign(logic.registers.size(), -1);
  for (size_t o = 0; o < logic.outputs.size(); ++o) {
    const LogicOutput& out = logic.outputs[o];
    PlannedOutput planned;
    planned.source = out.name;
    planned.place = out.place;
    if (auto refused = name_of(out.name, out.place, planned.name)) return refused;
    int r = -1;
    for (size_t k = 0; k < owner.size(); ++k) {
      if (owner[k] == static_cast<int>(o)) r = static_cast<int>(k);
    }
    if (r >= 0) {
      planned.registered = true;
      choose_polarity(logic.registers[static_cast<size_t>(r)].next, planned);
      // The size before the push below is the index that this output is about to get.
      plan.register_output[static_cast<size_t>(r)] = static_cast<int>(plan.outputs.size());
    } else if (out.register_index >= 0) {
      // A second output of one register: a copy of its pin.
      uint64_t bit = uint64_t{1} << logic.variable_of_register(out.register_index);
      choose_polarity({{Cube{bit, bit}}, {Cube{bit, 0}}}, planned);
    } else {
      choose_polarity(out.value, planned);
    }
    plan.outputs.push_back(planned);
  }
  // Registers that drive no output directly keep a pin of their own.
  for (size_t r = 0; r < logic.registers.size(); ++r) {
    if (plan.register_output[r] >= 0) continue;
    const LogicRegister& reg = logic.registers[r];
    PlannedOutput planned;
    planned.source = reg.name;
    planned.place = reg.place;
    planned.registered = true;
    if (reg.name.empty()) {
      planned.name = fresh_name(taken, "R");
      taken[planned.name] = planned.name;
    } else if (auto refused = name_of(reg.name, reg.place, planned.name)) {
      return refused;
    }
    choose_polarity(reg.next, planned);
    plan.register_output[r] = static_cast<int>(plan.outputs.size());
    plan.outputs.push_back(planned);
  }
  for (const PlannedOutput& out : plan.outputs) {
    // Both counts are reported, though only the chosen polarity's rows decide.
    if (out.rows() > max_terms) {
      return SynthError{SynthErrorKind::output_too_large,
                        out.place,
                        {out.source, std::to_string(out.true_terms), std::to_string(out.inverted_terms)}};
    }
  }
  // Only the last 8 characters of a pin name count.
  std::map<std::string, std::string> tails;
  for (const auto& [name, source] : taken) {
    // FIRST_DATA_OUT and SECOND_DATA_OUT both end in DATA_OUT and are refused here, though they
    // passed the clash test on whole names.
    std::string tail = name.size() > 8 ? name.substr(name.size() - 8) : name;
    if (auto alike = tails.find(tail); alike != tails.end()) {
      return SynthError{SynthErrorKind::names_alike, {}, {alike->second, name, tail}};
    }
    tails[tail] = name;
  }
  return std::nullopt;
}
