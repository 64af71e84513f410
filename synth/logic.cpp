/*
 * Works out a sum of products over the module's inputs and registers for each register's next
 * value and each output that is not itself a register. Collapser::run first refuses cells that
 * cannot be built, then finds the clock and numbers inputs and registers as variables, and only
 * then asks function_of for the bits it needs. function_of and gate call each other back through
 * the netlist until they reach a variable or a constant. Each function carries both its on-set and
 * its off-set, so inverting is a swap.
 */
#include "synth/logic.h"

#include <functional>
#include <map>
#include <set>

namespace {

bool starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The name of the net a bit belongs to, for messages.
std::string signal_name(const Netlist& netlist, Bit bit) {
  auto named = netlist.bit_names.find(bit);
  return named != netlist.bit_names.end() ? named->second : "";
}

SynthError error_at(SynthErrorKind kind, SourcePlace place, std::vector<std::string> facts) {
  return SynthError{kind, std::move(place), std::move(facts)};
}

// What the devices cannot build, found from the cell's type: every register is a
// plain D flip-flop on the rising edge of one clock.
std::optional<SynthError> refused_cell(const Netlist& netlist, const NetCell& cell) {
  auto output_name = [&](const char* pin) {
    auto bits = cell.connections.find(pin);
    return bits == cell.connections.end() || bits->second.empty() ? std::string()
                                                                  : signal_name(netlist, bits->second[0]);
  };
  if (starts(cell.type, "$_DLATCH") || starts(cell.type, "$_SR_")) {
    return error_at(SynthErrorKind::latch, cell.place, {output_name("Q")});
  }
  // "$_DFF_P_" and "$_DFF_N_" have 8 characters; a longer name with that prefix, such as
  // "$_DFF_PN0_", carries a reset or set as well.
  if (starts(cell.type, "$_DFFSR") || starts(cell.type, "$_ALDFF") ||
      (starts(cell.type, "$_DFF_") && cell.type.size() > 8)) {
    return error_at(SynthErrorKind::asynchronous, cell.place, {output_name("Q")});
  }
  if (cell.type == "$_DFF_N_") return error_at(SynthErrorKind::negative_edge, cell.place, {output_name("Q")});
  if (cell.type == "$_TBUF_") return error_at(SynthErrorKind::high_impedance, cell.place, {output_name("Y")});
  for (const auto& [pin, bits] : cell.connections) {
    for (Bit bit : bits) {
      if (bit == bit_floating) return error_at(SynthErrorKind::high_impedance, cell.place, {output_name("Y")});
    }
  }
  return std::nullopt;
}

// Applies a gate's rule to the functions of its inputs, both rails at once.
struct Rails {
  size_t limit;
  // Set once a product passes `limit` and never cleared, so run can test it after a whole function
  // is built instead of after each gate.
  bool overflow = false;

  Cover times(const Cover& a, const Cover& b) {
    Cover out;
    if (!product(a, b, limit, out)) overflow = true;
    return out;
  }
  Function invert(const Function& f) { return {f.off, f.on}; }
  // De Morgan's rule gives the off-set: a AND b is false where either is false. Only the product
  // rail can overflow, as the other just joins two covers.
  Function both(const Function& a, const Function& b) { return {times(a.on, b.on), unite(a.off, b.off)}; }
  Function either(const Function& a, const Function& b) { return {unite(a.on, b.on), times(a.off, b.off)}; }
  Function differ(const Function& a, const Function& b) {
    // On where exactly one input is on, off where both agree. Each rail needs two products, so an
    // exclusive-or with one more variable can turn n cubes on each rail into 2n.
    return {unite(times(a.on, b.off), times(a.off, b.on)), unite(times(a.on, b.on), times(a.off, b.off))};
  }
  Function choose(const Function& s, const Function& when_low, const Function& when_high) {
    return either(both(invert(s), when_low), both(s, when_high));
  }
};

// Keeps intermediate covers small: a cover past this many cubes is minimised
// against its complement before it is used again.
constexpr size_t tidy_size = 24;

// Changes the covers, not the function. The off-set is minimised against the on-set as just
// shortened, which is still its complement.
void tidy(Function& f) {
  if (f.on.size() > tidy_size) f.on = minimise(f.on, f.off);
  if (f.off.size() > tidy_size) f.off = minimise(f.off, f.on);
}

class Collapser {
 public:
  Collapser(const Netlist& netlist, Logic& logic) : netlist_(netlist), logic_(logic) {}

  std::optional<SynthError> run();

 private:
  std::optional<SynthError> function_of(Bit bit, Function& f);
  std::optional<SynthError> gate(const NetCell& cell, Function& f);
  Function variable(int v) {
    // Variable 3 gives bit 8: the on-set is the cube with care 8 and value 8, the off-set the one
    // with care 8 and value 0. The shift needs v below 64, so run checks the number of variables
    // before it asks for a function.
    uint64_t bit = uint64_t{1} << v;
    return {{Cube{bit, bit}}, {Cube{bit, 0}}};
  }

  const Netlist& netlist_;
  Logic& logic_;
  // From each bit to the cell whose Y drives it. Registers are kept apart in register_of_, where
  // the walk back through the logic stops.
  std::map<Bit, const NetCell*> driver_;
  std::map<Bit, int> register_of_;
  std::map<Bit, int> input_of_;
  std::map<Bit, Function> known_;
  // Bits whose gate is being expanded right now; meeting one again means that the logic feeds
  // itself without a register between.
  std::set<Bit> open_;
  Rails rails_{max_cover};
};

std::optional<SynthError> Collapser::run() {
  std::vector<Bit> clock_bits;
  std::vector<const NetCell*> flops;
  for (const NetCell& cell : netlist_.cells) {
    if (auto refused = refused_cell(netlist_, cell)) return refused;
    if (cell.type == "$_DFF_P_") {
      flops.push_back(&cell);
      continue;
    }
    // A "$_" cell with a Y passes here; one that gate has no rule for is refused only when some
    // needed bit reaches it.
    if (auto y = cell.connections.find("Y"); y != cell.connections.end() && starts(cell.type, "$_")) {
      for (Bit bit : y->second) driver_[bit] = &cell;
      continue;
    }
    return error_at(SynthErrorKind::unmapped_cell, cell.place, {cell.type});
  }
  std::map<Bit, const NetPort*> port_of_input;
  for (const NetPort& port : netlist_.ports) {
    if (port.input && port.output) return error_at(SynthErrorKind::high_impedance, port.place, {port.name});
    if (port.input) {
      for (Bit bit : port.bits) port_of_input[bit] = &port;
    }
  }
  // One clock, an input of the module; no net bears this number when nothing is clocked.
  constexpr Bit no_clock = bit_floating - 1;
  Bit clock = no_clock;
  for (const NetCell* flop : flops) {
    // The clock has to come straight from an input port, so a clock made by a gate or by another
    // register is refused.
    Bit c = flop->connections.at("C").at(0);
    std::string name = signal_name(netlist_, flop->connections.at("Q").at(0));
    if (!port_of_input.count(c)) {
      return error_at(SynthErrorKind::off_clock, flop->place, {name, c >= 2 ? signal_name(netlist_, c) : "a constant"});
    }
    if (clock != no_clock && c != clock) {
      return error_at(SynthErrorKind::several_clocks, flop->place,
                      {signal_name(netlist_, clock), signal_name(netlist_, c)});
    }
    clock = c;
  }
  if (clock != no_clock) {
    logic_.clock = signal_name(netlist_, clock);
    const NetPort* port = port_of_input[clock];
    logic_.clock_place = port->place;
    for (size_t i = 0; i < port->bits.size(); ++i) {
      if (port->bits[i] == clock) logic_.clock = port->bit_names[i];
    }
  }
  // The inputs in the order the module declares them; the clock is none.
  for (const NetPort& port : netlist_.ports) {
    if (!port.input) continue;
    for (size_t i = 0; i < port.bits.size(); ++i) {
      // The clock gets no variable, which is how function_of later notices logic that reads it. A
      // bit that appears twice keeps its first number.
      if (port.bits[i] == clock || input_of_.count(port.bits[i])) continue;
      input_of_[port.bits[i]] = static_cast<int>(logic_.inputs.size());
      logic_.inputs.push_back({port.bit_names[i], port.place});
    }
  }
  for (const NetCell* flop : flops) {
    Bit q = flop->connections.at("Q").at(0);
    if (auto init = netlist_.initialised.find(q); init != netlist_.initialised.end()) {
      return error_at(SynthErrorKind::initial_value, init->second, {signal_name(netlist_, q)});
    }
    // All registers are numbered before the first function is built, because the next value of one
    // may read any other, itself included.
    register_of_[q] = static_cast<int>(logic_.registers.size());
    logic_.registers.push_back({signal_name(netlist_, q), {}, flop->place});
  }
  size_t variables = logic_.inputs.size() + logic_.registers.size();
  if (variables > static_cast<size_t>(max_variables)) {
    return error_at(
        SynthErrorKind::too_many_variables, {},
        {std::to_string(logic_.inputs.size()), std::to_string(logic_.registers.size()), std::to_string(max_variables)});
  }
  for (const NetCell* flop : flops) {
    Bit q = flop->connections.at("Q").at(0);
    LogicRegister& reg = logic_.registers[static_cast<size_t>(register_of_[q])];
    if (auto refused = function_of(flop->connections.at("D").at(0), reg.next)) return refused;
    if (rails_.overflow)
      return error_at(SynthErrorKind::too_complex, flop->place, {reg.name, std::to_string(max_cover)});
  }
  for (const NetPort& port : netlist_.ports) {
    if (!port.output) continue;
    for (size_t i = 0; i < port.bits.size(); ++i) {
      LogicOutput out{port.bit_names[i], -1, {}, port.place};
      Bit bit = port.bits[i];
      if (bit == clock) return error_at(SynthErrorKind::clock_read, port.place, {logic_.clock});
      // An output wired straight to a register refers to it by index and leaves its value empty,
      // since the logic is already in that register's next.
      if (auto reg = register_of_.find(bit); reg != register_of_.end()) {
        out.register_index = reg->second;
      } else if (auto refused = function_of(bit, out.value)) {
        return refused;
      }
      if (rails_.overflow)
        return error_at(SynthErrorKind::too_complex, port.place, {out.name, std::to_string(max_cover)});
      logic_.outputs.push_back(out);
    }
  }
  logic_.input_read.assign(logic_.inputs.size(), false);
  auto note_reads = [&](const Function& f) {
    // An input counts as read when it is still in a cube of either rail. Inputs are variables 0 up
    // to inputs.size() - 1, so the loop leaves the registers out.
    for (const Cover* cover : {&f.on, &f.off}) {
      for (Cube cube : *cover) {
        for (size_t v = 0; v < logic_.inputs.size(); ++v) {
          if ((cube.care >> v) & 1) logic_.input_read[v] = true;
        }
      }
    }
  };
  for (const LogicRegister& reg : logic_.registers) note_reads(reg.next);
  for (const LogicOutput& out : logic_.outputs) note_reads(out.value);
  return std::nullopt;
}

std::optional<SynthError> Collapser::function_of(Bit bit, Function& f) {
  if (bit == bit_one) {
    // The cube with no care bits holds every point, so constant 1 is that cube in the on-set and
    // nothing in the off-set; constant 0 is the reverse.
    f = {{Cube{}}, {}};
    return std::nullopt;
  }
  // An undefined bit may be either: take it as 0.
  if (bit == bit_zero || bit == bit_undefined) {
    f = {{}, {Cube{}}};
    return std::nullopt;
  }
  if (bit == bit_floating) return error_at(SynthErrorKind::high_impedance, {}, {""});
  if (auto known = known_.find(bit); known != known_.end()) {
    f = known->second;
    return std::nullopt;
  }
  if (auto input = input_of_.find(bit); input != input_of_.end()) {
    f = variable(input->second);
  } else if (auto reg = register_of_.find(bit); reg != register_of_.end()) {
    f = variable(logic_.variable_of_register(reg->second));
  } else if (auto cell = driver_.find(bit); cell != driver_.end()) {
    if (open_.count(bit)) {
      return error_at(SynthErrorKind::logic_loop, cell->second->place, {signal_name(netlist_, bit)});
    }
    // Erased again once the gate is done, since a second reader of the same bit is no loop. A
    // refusal leaves it in, which does not matter, as it ends the whole run.
    open_.insert(bit);
    if (auto refused = gate(*cell->second, f)) return refused;
    open_.erase(bit);
    tidy(f);
  } else {
    // Read as a clock only, or driven by nothing at all.
    f = {{}, {Cube{}}};
    // An input bit that reaches this branch can only be the clock. A bit that no input port holds
    // has no driver and stays constant 0.
    for (const NetPort& port : netlist_.ports) {
      for (Bit b : port.bits) {
        if (b == bit && port.input) return error_at(SynthErrorKind::clock_read, port.place, {logic_.clock});
      }
    }
  }
  known_[bit] = f;
  return std::nullopt;
}

std::optional<SynthError> Collapser::gate(const NetCell& cell, Function& f) {
  std::map<char, Function> in;
  for (const char* pin : {"A", "B", "C", "D", "S"}) {
    auto bits = cell.connections.find(pin);
    if (bits == cell.connections.end()) continue;
    if (auto refused = function_of(bits->second.at(0), in[pin[0]])) return refused;
  }
  Rails& r = rails_;
  const std::string& t = cell.type;
  // The inverting gates reuse the plain rule and swap its rails, which costs no product. $_AOI3_
  // is the inverse of (A AND B) OR C: A = 1, B = 1, C = 0 gives 0. In $_MUX_, S = 0 picks A and S
  // = 1 picks B.
  if (t == "$_BUF_")
    f = in['A'];
  else if (t == "$_NOT_")
    f = r.invert(in['A']);
  else if (t == "$_AND_")
    f = r.both(in['A'], in['B']);
  else if (t == "$_NAND_")
    f = r.invert(r.both(in['A'], in['B']));
  else if (t == "$_OR_")
    f = r.either(in['A'], in['B']);
  else if (t == "$_NOR_")
    f = r.invert(r.either(in['A'], in['B']));
  else if (t == "$_XOR_")
    f = r.differ(in['A'], in['B']);
  else if (t == "$_XNOR_")
    f = r.invert(r.differ(in['A'], in['B']));
  else if (t == "$_ANDNOT_")
    f = r.both(in['A'], r.invert(in['B']));
  else if (t == "$_ORNOT_")
    f = r.either(in['A'], r.invert(in['B']));
  else if (t == "$_MUX_")
    f = r.choose(in['S'], in['A'], in['B']);
  else if (t == "$_NMUX_")
    f = r.invert(r.choose(in['S'], in['A'], in['B']));
  else if (t == "$_AOI3_")
    f = r.invert(r.either(r.both(in['A'], in['B']), in['C']));
  else if (t == "$_OAI3_")
    f = r.invert(r.both(r.either(in['A'], in['B']), in['C']));
  else if (t == "$_AOI4_")
    f = r.invert(r.either(r.both(in['A'], in['B']), r.both(in['C'], in['D'])));
  else if (t == "$_OAI4_")
    f = r.invert(r.both(r.either(in['A'], in['B']), r.either(in['C'], in['D'])));
  else
    return error_at(SynthErrorKind::unmapped_cell, cell.place, {t});
  return std::nullopt;
}

}  // namespace

// After an error `logic` may be partly filled, so its contents count only when nothing is
// returned.
std::optional<SynthError> collapse_netlist(const Netlist& netlist, Logic& logic) {
  return Collapser(netlist, logic).run();
}
