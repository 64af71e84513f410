/*
 * Assigns the pins of a plan, or says why it cannot be done. read_constraints first turns the
 * wanted pins into fixed outputs, fixed inputs and demands on the kinds of the output sets;
 * fit_plan then walks the choices of kinds those demands allow. For each choice with enough pins,
 * one PairSearch places the registered outputs and another the combinatorial ones, by
 * backtracking. Pins are written into the plan only once both searches succeed. The searches and
 * maps point at the plan's own inputs and outputs, so these must not move meanwhile.
 */
#include "synth/fitter.h"

#include <algorithm>
#include <functional>
#include <map>

#include "fuses/output_pairs.h"

namespace {

// One output pair while outputs are placed.
struct PairSlot {
  int pins[2] = {0, 0};  // the first pin of the pair, then the second
  const PlannedOutput* held[2] = {nullptr, nullptr};
  // Rows of both outputs held, kept in step by hand while placing, as the test against max_terms
  // reads this sum. commit moves outputs between pairs without updating it, since nothing reads it
  // afterwards.
  int rows = 0;
  int free_pins() const { return (held[0] == nullptr) + (held[1] == nullptr); }
};

// Places outputs of one kind in the pairs of the sets given that kind: the
// constrained ones where they must go, then the rest most rows first, each
// into the fullest pair that still takes it, backing up when one finds no
// pair. Pairs alike in rows and free pins are tried once.
class PairSearch {
 public:
  PairSearch(std::vector<PairSlot> slots, std::vector<PlannedOutput*> outputs) : slots_(std::move(slots)) {
    // Outputs with many rows have the fewest pairs that can take them, so placing them first makes
    // a dead end show early. Equal ones stay in the order given.
    std::stable_sort(outputs.begin(), outputs.end(),
                     [](const PlannedOutput* a, const PlannedOutput* b) { return a->rows() > b->rows(); });
    outputs_ = std::move(outputs);
  }

  // Must run before search and commit: it sizes fixed_, seats the constrained outputs and takes
  // them off the list to search. The map holds outputs of both kinds, but one of the other kind
  // has its pin in a set outside these slots and matches none. False means the constraints alone
  // put more than max_terms rows on a pair.
  bool place_fixed(const std::map<const PlannedOutput*, int>& fixed) {
    fixed_.assign(slots_.size(), false);
    for (auto& [output, pin] : fixed) {
      for (size_t s = 0; s < slots_.size(); ++s) {
        for (int k = 0; k < 2; ++k) {
          if (slots_[s].pins[k] != pin) continue;
          slots_[s].held[k] = output;
          slots_[s].rows += output->rows();
          fixed_[s] = true;
        }
      }
    }
    std::vector<PlannedOutput*> free;
    for (PlannedOutput* output : outputs_) {
      if (!fixed.count(output)) free.push_back(output);
    }
    outputs_ = free;
    return std::all_of(slots_.begin(), slots_.end(), [](const PairSlot& s) { return s.rows <= max_terms; });
  }

  bool search() { return place(0); }

  // Where the outputs went: their pins set. The pairs that no constraint holds
  // are alike, so their contents go to them in the order the module declares
  // the outputs, the earlier one of a pair on its first pin: a bus comes out
  // on pins in order.
  void commit() {
    std::vector<size_t> free_slots;
    std::vector<std::vector<const PlannedOutput*>> contents;
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (fixed_[s]) continue;
      free_slots.push_back(s);
      std::vector<const PlannedOutput*> held;
      for (const PlannedOutput* output : slots_[s].held) {
        if (output != nullptr) held.push_back(output);
      }
      // The outputs are elements of the plan's own list, so address order is the order in which
      // the plan holds them.
      std::sort(held.begin(), held.end(), std::less<const PlannedOutput*>());
      contents.push_back(held);
    }
    std::stable_sort(contents.begin(), contents.end(), [](const auto& a, const auto& b) {
      // Empty pairs sort last, so the filled ones take the earliest free slots. With outputs a, b,
      // c in that order and pairs holding {c}, {} and {a, b}, the contents become {a, b}, {c}, {}.
      return !a.empty() && (b.empty() || std::less<const PlannedOutput*>()(a[0], b[0]));
    });
    for (size_t i = 0; i < free_slots.size(); ++i) {
      PairSlot& slot = slots_[free_slots[i]];
      slot.held[0] = !contents[i].empty() ? contents[i][0] : nullptr;
      slot.held[1] = contents[i].size() > 1 ? contents[i][1] : nullptr;
    }
    for (const PairSlot& slot : slots_) {
      for (int k = 0; k < 2; ++k) {
        if (slot.held[k] != nullptr) const_cast<PlannedOutput*>(slot.held[k])->pin = slot.pins[k];
      }
    }
  }

  // Each free output into the emptiest pair: the pairs it overfills show why no placement fits.
  std::vector<PairSlot> spread() const {
    // Works on a copy, for use after a failed placement: place undoes each seat it tried, so
    // slots_ then holds just the constrained outputs. The row limit is ignored here, while a pair
    // still takes at most two outputs.
    std::vector<PairSlot> slots = slots_;
    for (PlannedOutput* output : outputs_) {
      PairSlot* emptiest = nullptr;
      for (PairSlot& slot : slots) {
        if (slot.free_pins() > 0 && (emptiest == nullptr || slot.rows < emptiest->rows)) emptiest = &slot;
      }
      if (emptiest == nullptr) break;
      emptiest->held[emptiest->held[0] == nullptr ? 0 : 1] = output;
      emptiest->rows += output->rows();
    }
    return slots;
  }

 private:
  // Seats output i and then, by recursion, those after it. A true result leaves the whole
  // placement in slots_; a false one leaves slots_ as it was found.
  bool place(size_t i) {
    if (i == outputs_.size()) return true;
    // Bounds the time of a hopeless search. Once the count has passed the limit, a deeper call
    // that still has an output to seat fails at once and the recursion unwinds, so false means
    // that no placement was found within the limit.
    if (++steps_ > step_limit) return false;
    int rows = outputs_[i]->rows();
    std::vector<size_t> order;
    for (size_t s = 0; s < slots_.size(); ++s) {
      if (slots_[s].free_pins() > 0 && slots_[s].rows + rows <= max_terms) order.push_back(s);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return slots_[a].rows > slots_[b].rows; });
    std::vector<std::pair<int, int>> tried;
    for (size_t s : order) {
      PairSlot& slot = slots_[s];
      std::pair<int, int> shape{slot.rows, slot.free_pins()};
      // Two pairs with equal rows and equal free pins lead to the same outcome, so only the first
      // is tried: with shapes (5, 1), (0, 2), (0, 2) the third is skipped.
      if (std::find(tried.begin(), tried.end(), shape) != tried.end()) continue;
      tried.push_back(shape);
      int k = slot.held[0] == nullptr ? 0 : 1;
      slot.held[k] = outputs_[i];
      slot.rows += rows;
      if (place(i + 1)) return true;
      slot.held[k] = nullptr;
      slot.rows -= rows;
    }
    return false;
  }

  static constexpr long step_limit = 1000000;
  std::vector<PairSlot> slots_;
  std::vector<bool> fixed_;  // per slot: a constraint placed an output in it
  std::vector<PlannedOutput*> outputs_;
  long steps_ = 0;
};

std::vector<PairSlot> pairs_of_sets(const DeviceProfile& device, const std::vector<SetKind>& kinds, SetKind kind) {
  std::vector<PairSlot> slots;
  for (int s = 1; s <= device.output_set_count; ++s) {
    if (kinds[static_cast<size_t>(s)] != kind) continue;
    for (int pin : device.set_pins[s]) {
      if (is_pair_first_pin(device, pin)) slots.push_back(PairSlot{{pin, device.pins[pin].partner}, {}, 0});
    }
  }
  return slots;
}

// Gives for example "14/15: a 5 + b 6 = 11": the two pins, each output with its rows, and the sum.
std::string pair_text(const PairSlot& slot) {
  std::string text = std::to_string(slot.pins[0]) + "/" + std::to_string(slot.pins[1]) + ":";
  const char* joint = " ";
  for (const PlannedOutput* output : slot.held) {
    if (output == nullptr) continue;
    text += joint + output->source + " " + std::to_string(output->rows());
    joint = " + ";
  }
  return text + " = " + std::to_string(slot.rows);
}

struct Fixed {
  std::map<const PlannedOutput*, int> outputs;
  std::map<PlannedInput*, int> inputs;
  std::vector<SetKind> kinds;  // per set: what the constraints ask; unused when they ask nothing
  // Tells a set that an input needs unused from one that no constraint touches: both have the kind
  // unused, but only the first is true here.
  std::vector<bool> kind_fixed;
  std::map<int, std::string> by_pin;  // pin -> the port constrained to it
};

SynthError constraint_error(SynthErrorKind kind, const PinConstraints& constraints, const std::string& port,
                            std::vector<std::string> facts) {
  auto line = constraints.lines.find(port);
  return SynthError{kind, {constraints.file, line == constraints.lines.end() ? 0 : line->second}, std::move(facts)};
}

std::optional<SynthError> read_constraints(const DeviceProfile& device, const PinConstraints& constraints,
                                           PinPlan& plan, Fixed& fixed) {
  fixed.kinds.assign(static_cast<size_t>(device.output_set_count + 1), SetKind::unused);
  fixed.kind_fixed.assign(fixed.kinds.size(), false);
  std::map<int, std::string> set_owner;
  // The pins of a set share one kind, so the first constraint on a set decides it and a later one
  // that needs another kind is refused, naming the port last accepted there. An input on such a
  // set asks for unused, the kind under which input_pins offers its pins.
  auto fix_set = [&](int set, SetKind kind, const std::string& port, int pin) -> std::optional<SynthError> {
    size_t s = static_cast<size_t>(set);
    if (fixed.kind_fixed[s] && fixed.kinds[s] != kind) {
      const char* why = fixed.kinds[s] == SetKind::registered      ? "registered"
                        : fixed.kinds[s] == SetKind::combinatorial ? "combinatorial"
                                                                   : "input";
      return constraint_error(SynthErrorKind::constraint_wrong_pin, constraints, port,
                              {port, std::to_string(pin), std::string("set_") + why, set_owner[set]});
    }
    fixed.kinds[s] = kind;
    fixed.kind_fixed[s] = true;
    set_owner[set] = port;
    return std::nullopt;
  };
  for (const auto& [port, pin] : constraints.pins) {
    if (pin < 1 || pin > device.pin_count) {
      return constraint_error(SynthErrorKind::constraint_no_pin, constraints, port,
                              {port, std::to_string(pin), std::to_string(device.pin_count)});
    }
    if (auto other = fixed.by_pin.find(pin); other != fixed.by_pin.end()) {
      return constraint_error(SynthErrorKind::constraint_taken, constraints, port,
                              {std::to_string(pin), other->second, port});
    }
    // Recorded before the port is looked up, so the clock's pin too is held back when the free
    // inputs are handed out.
    fixed.by_pin[pin] = port;
    const PinGeometry& geometry = device.pins[pin];
    std::string pin_text = std::to_string(pin);
    if (port == plan.clock_source) {
      if (pin != device.clock_pin) {
        return constraint_error(SynthErrorKind::constraint_wrong_pin, constraints, port,
                                {port, pin_text, "not_clock", std::to_string(device.clock_pin)});
      }
      continue;
    }
    auto input = std::find_if(plan.inputs.begin(), plan.inputs.end(),
                              [&wanted = port](const PlannedInput& in) { return in.source == wanted; });
    if (input != plan.inputs.end()) {
      if (geometry.true_column == 0) {
        return constraint_error(SynthErrorKind::constraint_wrong_pin, constraints, port, {port, pin_text, "no_column"});
      }
      if (geometry.output_set != 0) {
        if (auto refused = fix_set(geometry.output_set, SetKind::unused, port, pin)) return refused;
      }
      fixed.inputs[&*input] = pin;
      continue;
    }
    auto output = std::find_if(plan.outputs.begin(), plan.outputs.end(),
                               [&wanted = port](const PlannedOutput& out) { return out.source == wanted; });
    if (output != plan.outputs.end()) {
      if (geometry.output_set == 0) {
        return constraint_error(SynthErrorKind::constraint_wrong_pin, constraints, port,
                                {port, pin_text, "not_output"});
      }
      SetKind kind = output->registered ? SetKind::registered : SetKind::combinatorial;
      if (auto refused = fix_set(geometry.output_set, kind, port, pin)) return refused;
      fixed.outputs[&*output] = pin;
      continue;
    }
    return constraint_error(SynthErrorKind::constraint_no_port, constraints, port, {port, plan.clock_source});
  }
  return std::nullopt;
}

// Every way to give the sets kinds that the constraints allow, fewest sets used first.
std::vector<std::vector<SetKind>> set_kind_choices(const DeviceProfile& device, const Fixed& fixed) {
  std::vector<std::vector<SetKind>> choices;
  int sets = device.output_set_count;
  int count = 1;
  for (int s = 0; s < sets; ++s) count *= 3;
  // Each code is a number in base 3 whose lowest digit is the kind of set 1, by the order of
  // SetKind: with two sets, code 5 = 2 + 1 * 3 makes set 1 combinatorial and set 2 registered.
  // Changing the order of the enum, or adding a kind, breaks this decoding.
  for (int code = 0; code < count; ++code) {
    std::vector<SetKind> kinds(static_cast<size_t>(sets + 1), SetKind::unused);
    bool allowed = true;
    for (int s = 1, rest = code; s <= sets; ++s, rest /= 3) {
      kinds[static_cast<size_t>(s)] = static_cast<SetKind>(rest % 3);
      if (fixed.kind_fixed[static_cast<size_t>(s)] &&
          kinds[static_cast<size_t>(s)] != fixed.kinds[static_cast<size_t>(s)]) {
        allowed = false;
      }
    }
    if (allowed) choices.push_back(kinds);
  }
  // Fewest sets used first; among those, registered sets before combinatorial
  // ones, in set order.
  auto used = [](const std::vector<SetKind>& kinds) {
    return std::count_if(kinds.begin() + 1, kinds.end(), [](SetKind k) { return k != SetKind::unused; });
  };
  auto rank = [](SetKind k) { return k == SetKind::registered ? 0 : k == SetKind::combinatorial ? 1 : 2; };
  std::stable_sort(choices.begin(), choices.end(), [&](const auto& a, const auto& b) {
    // With one of two sets in use, the order is registered in set 1, combinatorial in set 1,
    // registered in set 2, combinatorial in set 2.
    if (used(a) != used(b)) return used(a) < used(b);
    return std::lexicographical_compare(a.begin() + 1, a.end(), b.begin() + 1, b.end(),
                                        [&](SetKind x, SetKind y) { return rank(x) < rank(y); });
  });
  return choices;
}

// The pins that can take an input when the sets have these kinds, in pin order:
// the input pins, then the pins of unused output sets.
std::vector<int> input_pins(const DeviceProfile& device, const std::vector<SetKind>& kinds) {
  // The order matters: fit_plan gives each input the first free pin of this list, so pins of
  // unused output sets are taken only when the plain input pins have run out.
  std::vector<int> pins;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (owns_input_column(device, pin) && !is_output_pin(device, pin)) pins.push_back(pin);
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    int set = device.pins[pin].output_set;
    if (set != 0 && kinds[static_cast<size_t>(set)] == SetKind::unused) pins.push_back(pin);
  }
  return pins;
}

}  // namespace

std::optional<SynthError> fit_plan(const DeviceProfile& device, const PinConstraints& constraints, PinPlan& plan) {
  Fixed fixed;
  if (auto refused = read_constraints(device, constraints, plan, fixed)) return refused;
  std::vector<PlannedOutput*> registered, combinatorial;
  for (PlannedOutput& out : plan.outputs) (out.registered ? registered : combinatorial).push_back(&out);
  size_t read_inputs = static_cast<size_t>(
      std::count_if(plan.inputs.begin(), plan.inputs.end(), [](const PlannedInput& in) { return in.read; }));
  size_t per_set = pins_per_set;
  // The two divisions round up separately, because a set cannot mix kinds: if a set had 8 pins, 9
  // registered and 1 combinatorial outputs would need 2 + 1 = 3 sets. Tested first, as no choice
  // of kinds could help.
  size_t sets_needed = (registered.size() + per_set - 1) / per_set + (combinatorial.size() + per_set - 1) / per_set;
  if (sets_needed > static_cast<size_t>(device.output_set_count)) {
    return SynthError{SynthErrorKind::too_many_outputs,
                      {},
                      {std::to_string(registered.size()), std::to_string(combinatorial.size()),
                       std::to_string(device.output_set_count)}};
  }
  std::optional<SynthError> first_failure;
  size_t most_input_pins = 0;
  for (const std::vector<SetKind>& kinds : set_kind_choices(device, fixed)) {
    std::vector<PairSlot> registered_pairs = pairs_of_sets(device, kinds, SetKind::registered);
    std::vector<PairSlot> combinatorial_pairs = pairs_of_sets(device, kinds, SetKind::combinatorial);
    if (2 * registered_pairs.size() < registered.size() || 2 * combinatorial_pairs.size() < combinatorial.size())
      continue;
    std::vector<int> free_input_pins = input_pins(device, kinds);
    most_input_pins = std::max(most_input_pins, free_input_pins.size());
    if (free_input_pins.size() < read_inputs) continue;
    PairSearch registered_search(registered_pairs, registered);
    PairSearch combinatorial_search(combinatorial_pairs, combinatorial);
    bool fits = true;
    for (PairSearch* search : {&registered_search, &combinatorial_search}) {
      // place_fixed comes first, and its failure skips the search. Only the first failing choice
      // is kept for the message; no later choice uses fewer sets.
      if (search->place_fixed(fixed.outputs) && search->search()) continue;
      fits = false;
      if (!first_failure) {
        std::vector<std::string> facts;
        for (const PairSlot& slot : search->spread()) {
          if (slot.rows > max_terms) facts.push_back(pair_text(slot));
        }
        first_failure = SynthError{SynthErrorKind::pairs_overfull, {}, facts};
      }
      break;
    }
    if (!fits) continue;
    // Reached only when both kinds fit, so a choice that failed has written no pin into the plan.
    registered_search.commit();
    combinatorial_search.commit();
    // The inputs: constrained ones first, then those read, then the rest where pins are left.
    std::vector<bool> taken(static_cast<size_t>(device.pin_count + 1), false);
    for (const auto& [input, pin] : fixed.inputs) {
      input->pin = pin;
      taken[static_cast<size_t>(pin)] = true;
    }
    // Inputs that some term reads go first; an unread one gets a pin only if one is left after
    // them, and otherwise its pin is not touched.
    for (bool read : {true, false}) {
      for (PlannedInput& in : plan.inputs) {
        if (in.read != read || fixed.inputs.count(&in)) continue;
        for (int pin : free_input_pins) {
          if (taken[static_cast<size_t>(pin)] || fixed.by_pin.count(pin)) continue;
          in.pin = pin;
          taken[static_cast<size_t>(pin)] = true;
          break;
        }
      }
    }
    return std::nullopt;
  }
  // An overfull pair is reported in preference to a lack of input pins, since it shows that some
  // choice did have enough of those.
  if (first_failure) return first_failure;
  return SynthError{
      SynthErrorKind::too_many_inputs, {}, {std::to_string(read_inputs), std::to_string(most_input_pins)}};
}
