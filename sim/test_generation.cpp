#include "sim/test_generation.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <string>

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "sim/device_model.h"
#include "sim/fault_goals.h"

namespace {

// The bounds of the search for states: how many states it keeps, how many
// clock pulses it goes from power-up, how many further faults one vector tries
// to take in.
constexpr int max_states = 256;
constexpr int max_clocks = 16;
constexpr int merge_tries = 256;
// How many states before the one a fault needs the search goes back.
constexpr int max_back = 3;
// The inputs that registered outputs read, all of whose levels each state tries
// when there are no more of them than this; beyond, a sample.
constexpr int all_levels_inputs = 5;
constexpr int sampled_steps = 16;

// Levels for the inputs that no goal fixed: a fixed sequence, so that a design
// always gets the same table.
struct LevelSource {
  uint64_t s = 0x9E3779B97F4A7C15ULL;
  bool next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s >> 63;
  }
};

enum class Plan : uint8_t { none, one_vector, from_state };

struct StateNode {
  PinLevels levels;  // the registered outputs' levels
  int parent;        // -1 for power-up
  TestVector step;   // the vector (a pulse) that leads here from the parent
  int clocks;        // the pulses from power-up
};

class Generator {
 public:
  Generator(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, const PinTable& pins)
      : device_(device), map_(map), kinds_(kinds), pins_(pins) {}

  GeneratedTests run() {
    choose_pins();
    classify();
    std::vector<TestVector> sequence;
    bool aims = std::find_if(plans_.begin(), plans_.end(), [](Plan p) { return p != Plan::none; }) != plans_.end();
    if (out_.clock_pin != 0 && aims) sequence.push_back(filled(PinLevels(), true));
    build_states();
    add_state_units(sequence);
    std::vector<TestVector> single = one_vector_tests();
    out_.vectors = sequence;
    out_.vectors.insert(out_.vectors.end(), single.begin(), single.end());
    measure();
    return std::move(out_);
  }

 private:
  // ---- Pins, logic and the faults' plans ----

  void choose_pins() {
    bool drivable[max_pins + 1] = {};
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (is_output_pin(device_, pin) || !pin_has_own_name(device_, pins_, pin)) continue;
      if (owns_input_column(device_, pin)) {
        drivable[pin] = true;
        out_.input_pins.push_back(pin);
      }
    }
    out_.clock_pin = clock_pin(device_, pins_, kinds_);
    build_term_logic(device_, map_, kinds_, drivable, out_.clock_pin != 0, logic_);
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      PinRole role = logic_.role[pin];
      may_drive_[pin] = role == PinRole::input;
      may_drive_or_hold_[pin] = role == PinRole::input || role == PinRole::state;
      any_level_[pin] = role != PinRole::none;
      if (role == PinRole::fixed) after_clock_.level[pin] = logic_.fixed_level[pin];
    }
    for (int row = 1; row <= device_.rows; ++row) {
      if (row_in_use(device_, map_, row)) ++out_.used_rows;
    }
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (!is_output_pin(device_, pin)) continue;
      bool used = false;
      for (int row : pair_rows(device_, pin)) used = used || row_in_use(device_, map_, row);
      if (used && pin_has_own_name(device_, pins_, pin)) out_.output_pins.push_back(pin);
    }
  }

  // Solves one of the fault's goals on top of `levels`.
  bool solve_fault(size_t f, const bool (&assignable)[max_pins + 1], PinLevels& levels) const {
    for (const FaultEffect& effect : effects_[f]) {
      for (const TermGoal& goal : effect_goals(logic_, effect)) {
        if (solve_goal(goal, assignable, levels)) return true;
      }
    }
    return false;
  }

  void classify() {
    out_.faults = fuse_faults(device_, map_);
    size_t n = out_.faults.size();
    out_.verdicts.assign(n, FaultVerdict::undetected);
    plans_.assign(n, Plan::none);
    effects_.resize(n);
    for (size_t f = 0; f < n; ++f) {
      effects_[f] = fault_effects(logic_, map_, out_.faults[f]);
      if (effects_[f].empty()) {
        out_.verdicts[f] = FaultVerdict::unchanged;
        continue;
      }
      bool registered = logic_.registered[effects_[f][0].pin];
      PinLevels levels = after_clock_;
      if (!registered && solve_fault(f, may_drive_, levels)) {
        plans_[f] = Plan::one_vector;
        continue;
      }
      levels = after_clock_;
      if (solve_fault(f, may_drive_or_hold_, levels)) {
        plans_[f] = Plan::from_state;
        continue;
      }
      PinLevels free;
      out_.verdicts[f] = solve_fault(f, any_level_, free) ? FaultVerdict::unknown_only : FaultVerdict::unchanged;
    }
  }

  // A vector with `levels` on the inputs they give and the others filled in.
  TestVector filled(const PinLevels& levels, bool pulse) {
    TestVector v;
    for (int8_t& l : v.level) l = -1;
    for (int pin : out_.input_pins) v.level[pin] = levels.level[pin] >= 0 ? levels.level[pin] : fill_.next();
    v.pulse = pulse;
    return v;
  }

  // The lanes of up to 64 vectors' inputs, with `held` giving every other pin's level.
  PinLanes lanes_of(const TestVector* vectors, size_t count, const PinLevels& held) const {
    PinLanes lanes;
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      for (size_t i = 0; i < count; ++i) {
        int8_t level = logic_.role[pin] == PinRole::input ? vectors[i].level[pin] : held.level[pin];
        if (level == 1) lanes.high[pin] |= uint64_t{1} << i;
        if (level == 0) lanes.low[pin] |= uint64_t{1} << i;
      }
    }
    return lanes;
  }

  // ---- Faults that one vector shows ----

  // The lanes of `count` vectors that show fault f, registered outputs at the
  // level they hold and the others unknown.
  uint64_t shown_in(size_t f, const std::vector<TermLanes>& rows, const PinLanes& lanes) const {
    uint64_t shown = 0;
    for (const FaultEffect& effect : effects_[f]) shown |= effect_lanes(logic_, rows, effect, lanes);
    return shown;
  }

  std::vector<TestVector> one_vector_tests() {
    // The faults of the outputs in turn, so that the faults a vector tries to
    // take in are those of other outputs as much as of its own; for each
    // output first the literals taken out of a term, which need a vector of
    // their own each, then the rest, which those vectors mostly show already.
    std::vector<size_t> targets;
    std::vector<std::pair<int, size_t>> turns;
    int rank[max_pins + 1] = {};
    for (int pass : {0, 1}) {
      for (size_t f = 0; f < plans_.size(); ++f) {
        bool narrow = out_.faults[f].kind == FaultKind::and_cell && !fault_cell_blown(device_, map_, out_.faults[f]);
        if (plans_[f] == Plan::one_vector && narrow == (pass == 0)) turns.push_back({rank[effects_[f][0].pin]++, f});
      }
    }
    std::stable_sort(turns.begin(), turns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& turn : turns) targets.push_back(turn.second);
    std::vector<bool> shown(targets.size(), false);
    std::vector<bool> tried(targets.size(), false);
    std::vector<TestVector> vectors;
    size_t next = 0;
    for (;;) {
      size_t first = vectors.size();
      while (vectors.size() - first < lanes_per_batch) {
        while (next < targets.size() && (shown[next] || tried[next])) ++next;
        if (next == targets.size()) break;
        PinLevels levels = after_clock_;
        tried[next] = solve_fault(targets[next], may_drive_, levels);
        int tries = 0;
        for (size_t t = next + 1; t < targets.size() && tries < merge_tries; ++t) {
          if (shown[t] || tried[t]) continue;
          ++tries;
          tried[t] = solve_fault(targets[t], may_drive_, levels);
        }
        vectors.push_back(filled(levels, false));
      }
      if (vectors.size() == first) break;
      PinLanes lanes = lanes_of(vectors.data() + first, vectors.size() - first, after_clock_);
      std::vector<TermLanes> rows = row_lanes(logic_, lanes);
      for (size_t t = 0; t < targets.size(); ++t) {
        if (!shown[t] && shown_in(targets[t], rows, lanes) != 0) shown[t] = true;
      }
    }
    return fewest_vectors(vectors, targets);
  }

  // A greedy cover: the vector that shows the most faults not yet shown, until
  // every fault that some vector shows is shown; the vectors kept in their order.
  std::vector<TestVector> fewest_vectors(const std::vector<TestVector>& vectors, const std::vector<size_t>& targets) {
    std::vector<std::vector<uint32_t>> shows(vectors.size());
    for (size_t first = 0; first < vectors.size(); first += lanes_per_batch) {
      size_t count = std::min<size_t>(lanes_per_batch, vectors.size() - first);
      PinLanes lanes = lanes_of(vectors.data() + first, count, after_clock_);
      std::vector<TermLanes> rows = row_lanes(logic_, lanes);
      for (size_t t = 0; t < targets.size(); ++t) {
        for (uint64_t m = shown_in(targets[t], rows, lanes); m != 0; m &= m - 1) {
          shows[first + static_cast<size_t>(std::countr_zero(m))].push_back(static_cast<uint32_t>(t));
        }
      }
    }
    std::vector<bool> covered(targets.size(), false);
    std::vector<bool> kept(vectors.size(), false);
    std::priority_queue<std::pair<size_t, size_t>> best;  // (faults not yet covered, vector), counts possibly stale
    for (size_t v = 0; v < vectors.size(); ++v) best.push({shows[v].size(), v});
    while (!best.empty()) {
      auto [count, v] = best.top();
      best.pop();
      size_t now = 0;
      for (uint32_t t : shows[v]) now += !covered[t];
      if (now == 0) continue;
      if (now < count && !best.empty() && now < best.top().first) {
        best.push({now, v});
        continue;
      }
      kept[v] = true;
      for (uint32_t t : shows[v]) covered[t] = true;
    }
    std::vector<TestVector> result;
    for (size_t v = 0; v < vectors.size(); ++v) {
      if (kept[v]) result.push_back(vectors[v]);
    }
    return result;
  }

  // ---- Faults that need a state ----

  bool has_state_faults() const {
    return std::find(plans_.begin(), plans_.end(), Plan::from_state) != plans_.end();
  }

  std::string state_key(const PinLevels& levels) const {
    std::string key;
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (logic_.registered[pin]) key += static_cast<char>('1' + levels.level[pin]);
    }
    return key;
  }

  // The registered outputs' levels after a pulse in each of `count` vectors from `state`.
  std::vector<PinLevels> next_states(const PinLevels& state, const TestVector* vectors, size_t count) const {
    PinLanes lanes = lanes_of(vectors, count, state);
    std::vector<TermLanes> rows = row_lanes(logic_, lanes);
    std::vector<PinLevels> next(count);
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (!logic_.registered[pin]) continue;
      TermLanes level = output_lanes(logic_, rows, pin);
      for (size_t i = 0; i < count; ++i) {
        next[i].level[pin] = (level.is_true >> i & 1) ? 1 : (level.is_false >> i & 1) ? 0 : -1;
      }
    }
    return next;
  }

  // The states within reach from power-up, nearest first.
  void build_states() {
    if (out_.clock_pin == 0 || !has_state_faults()) return;
    std::vector<int> read;  // the inputs that registered outputs' rows read
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (!logic_.registered[pin]) continue;
      for (int row : logic_.output_rows[pin]) {
        for (const FuseLiteral& l : logic_.rows[static_cast<size_t>(row)].literals) {
          if (logic_.role[l.pin] == PinRole::input && std::find(read.begin(), read.end(), l.pin) == read.end()) {
            read.push_back(l.pin);
          }
        }
      }
    }
    std::map<std::string, int> seen;
    states_.push_back({PinLevels(), -1, {}, 0});
    seen[state_key(states_[0].levels)] = 0;
    for (size_t s = 0; s < states_.size() && states_.size() < max_states; ++s) {
      if (states_[s].clocks >= max_clocks) continue;
      std::vector<TestVector> steps;
      if (read.size() <= all_levels_inputs) {
        for (uint32_t bits = 0; bits < (1u << read.size()); ++bits) {
          PinLevels levels;
          for (size_t i = 0; i < read.size(); ++i) levels.level[read[i]] = static_cast<int8_t>(bits >> i & 1);
          steps.push_back(filled(levels, true));
        }
      }
      while (steps.size() < lanes_per_batch && steps.size() < read.size() + sampled_steps) {
        steps.push_back(filled(PinLevels(), true));
      }
      std::vector<PinLevels> next = next_states(states_[s].levels, steps.data(), steps.size());
      for (size_t i = 0; i < steps.size() && states_.size() < max_states; ++i) {
        auto [at, added] = seen.emplace(state_key(next[i]), static_cast<int>(states_.size()));
        if (!added) continue;
        states_.push_back({next[i], static_cast<int>(s), steps[i], states_[s].clocks + 1});
      }
    }
  }

  void append_path(int state, std::vector<TestVector>& vectors) const {
    std::vector<const TestVector*> steps;
    for (int s = state; states_[static_cast<size_t>(s)].parent >= 0; s = states_[static_cast<size_t>(s)].parent) {
      steps.push_back(&states_[static_cast<size_t>(s)].step);
    }
    for (auto i = steps.rbegin(); i != steps.rend(); ++i) vectors.push_back(**i);
  }

  // The vector that shows fault f from `state`, if any: with a pulse when the
  // fault changes what registered outputs load. It takes in every further
  // fault not yet aimed at whose goal fits, as far as `merge` tries.
  bool vector_at(size_t f, const PinLevels& state, int merge, TestVector& vector) {
    PinLevels levels = state;
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (!logic_.registered[pin]) levels.level[pin] = -1;
    }
    if (!solve_fault(f, may_drive_, levels)) return false;
    bool pulse = logic_.registered[effects_[f][0].pin];
    aimed_[f] = true;
    for (size_t g = f + 1; g < plans_.size() && merge > 0; ++g) {
      if (plans_[g] != Plan::from_state || aimed_[g] || out_.verdicts[g] == FaultVerdict::detected ||
          logic_.registered[effects_[g][0].pin] != pulse) {
        continue;
      }
      --merge;
      aimed_[g] = solve_fault(g, may_drive_, levels);
    }
    vector = filled(levels, pulse);
    return true;
  }

  // Levels that make a pulse load the registered outputs' levels of `wanted`
  // (those it gives), on top of `levels`, assigning what `assignable` marks.
  bool step_levels(const PinLevels& wanted, const bool (&assignable)[max_pins + 1], PinLevels& levels) const {
    for (int pin = 1; pin <= device_.pin_count; ++pin) {
      if (logic_.role[pin] != PinRole::state || wanted.level[pin] < 0) continue;
      bool sum = (wanted.level[pin] == 1) == logic_.polarity_blown[pin];
      std::vector<const FuseTerm*> rows;
      for (int row : logic_.output_rows[pin]) rows.push_back(&logic_.rows[static_cast<size_t>(row)]);
      bool ok = false;
      if (!sum) {
        ok = solve_goal({nullptr, rows}, assignable, levels);
      } else {
        for (const FuseTerm* row : rows) {
          if (solve_goal({row, {}}, assignable, levels)) {
            ok = true;
            break;
          }
        }
      }
      if (!ok) return false;
    }
    return true;
  }

  // A vector that leads from `state` to the registered outputs' levels of `wanted` (those it gives).
  bool step_towards(const PinLevels& state, const PinLevels& wanted, TestVector& step) {
    PinLevels levels = state;
    if (!step_levels(wanted, may_drive_, levels)) return false;
    step = filled(levels, true);
    return true;
  }

  // Pulses that lead from `state` to `wanted` through the states that the
  // pulses before need (found backwards, up to `max_back` of them); false when
  // one of them cannot be reached from where the pulses before lead.
  bool steps_towards(const PinLevels& state, const PinLevels& wanted, std::vector<TestVector>& steps,
                     PinLevels& reached) {
    std::vector<PinLevels> chain{wanted};
    PinLevels current = state;
    for (int back = 0;; ++back) {
      steps.clear();
      current = state;
      bool ok = true;
      for (auto w = chain.rbegin(); w != chain.rend() && ok; ++w) {
        TestVector step;
        ok = step_towards(current, *w, step);
        if (ok) {
          steps.push_back(step);
          current = next_states(current, &step, 1)[0];
        }
      }
      if (ok) {
        reached = current;
        return true;
      }
      if (back == max_back) return false;
      PinLevels before = after_clock_;
      if (!step_levels(chain.back(), may_drive_or_hold_, before)) return false;
      for (int pin = 1; pin <= device_.pin_count; ++pin) {
        if (logic_.role[pin] != PinRole::state) before.level[pin] = -1;
      }
      chain.push_back(before);
    }
  }

  // One vector that shows fault f from `state`, or one that leads from there
  // to a state from which another vector shows it.
  bool unit_from(size_t f, const PinLevels& state, int merge, std::vector<TestVector>& unit) {
    TestVector vector;
    if (vector_at(f, state, merge, vector)) {
      unit.push_back(vector);
      return true;
    }
    PinLevels wanted = after_clock_;
    std::vector<TestVector> steps;
    PinLevels reached;
    if (!solve_fault(f, may_drive_or_hold_, wanted) || !steps_towards(state, wanted, steps, reached)) return false;
    if (!vector_at(f, reached, merge, vector)) return false;
    unit.insert(unit.end(), steps.begin(), steps.end());
    unit.push_back(vector);
    return true;
  }

  // The vectors that show fault f after `current`: from there if it can, else
  // from the nearest state within reach of power-up (from which every state
  // leads there too).
  bool unit_for(size_t f, const PinLevels& current, int merge, std::vector<TestVector>& unit) {
    if (unit_from(f, current, merge, unit)) return true;
    for (size_t s = 0; s < states_.size(); ++s) {
      append_path(static_cast<int>(s), unit);
      if (unit_from(f, states_[s].levels, merge, unit)) return true;
      unit.clear();
    }
    return false;
  }

  // Two passes over the faults that need a state: the first aims each vector
  // at as many faults as fit, the second at each fault still not shown alone.
  void add_state_units(std::vector<TestVector>& sequence) {
    if (states_.empty()) return;
    FaultRunner runner(*this, sequence);
    PinLevels current;
    for (const TestVector& v : sequence) {
      if (v.pulse) current = next_states(current, &v, 1)[0];
    }
    for (int merge : {merge_tries, 0}) {
      aimed_.assign(plans_.size(), false);
      for (size_t f = 0; f < plans_.size(); ++f) {
        if (plans_[f] != Plan::from_state || aimed_[f] || runner.shown(f)) continue;
        std::vector<TestVector> unit;
        if (!unit_for(f, current, merge, unit)) continue;
        for (const TestVector& v : unit) {
          if (v.pulse) current = next_states(current, &v, 1)[0];
        }
        sequence.insert(sequence.end(), unit.begin(), unit.end());
        runner.catch_up();
      }
      runner.catch_up(true);
    }
  }

  // ---- Running vectors on the device model with a fault programmed in ----

  // The vectors of `vectors` from `first` as a batch.
  void load_batch(const std::vector<TestVector>& vectors, size_t first, VectorBatch& batch) const {
    batch.count = static_cast<int>(std::min<size_t>(lanes_per_batch, vectors.size() - first));
    batch.clock = 0;
    for (int pin = 1; pin <= device_.pin_count; ++pin) batch.pins[pin] = {};
    for (int i = 0; i < batch.count; ++i) {
      const TestVector& v = vectors[first + static_cast<size_t>(i)];
      for (int pin : out_.input_pins) {
        if (v.level[pin] == 1) batch.pins[pin].high |= uint64_t{1} << i;
        if (v.level[pin] == 0) batch.pins[pin].low |= uint64_t{1} << i;
      }
      if (v.pulse) batch.clock |= uint64_t{1} << i;
    }
  }

  // The model of the map with one fault at a time programmed in; switching
  // faults reloads only the rows concerned.
  struct FaultyModel {
    FuseMap map;
    std::unique_ptr<SimModel> model = std::make_unique<SimModel>();
    const FuseFault* applied = nullptr;
  };

  void prepare(FaultyModel& m) const {
    m.map = map_;
    build_sim_model(device_, m.map, kinds_, *m.model);
  }

  void apply(FaultyModel& m, const FuseFault* fault) const {
    int rows[2] = {0, 0};
    if (m.applied != nullptr) {
      flip_fault(device_, m.map, *m.applied);
      rows[0] = m.applied->row != 0 ? m.applied->row : 1;
    }
    if (fault != nullptr) {
      flip_fault(device_, m.map, *fault);
      rows[1] = fault->row != 0 ? fault->row : 1;
    }
    if (rows[0] != 0) reload_sim_row(m.map, rows[0], *m.model);
    if (rows[1] != 0 && rows[1] != rows[0]) reload_sim_row(m.map, rows[1], *m.model);
    m.applied = fault;
  }

  uint64_t checked_outputs(const SimModel& model) const {
    uint64_t checked = 0;
    for (int pin : out_.output_pins) checked |= uint64_t{1} << model.output_index[pin];
    return checked;
  }

  // Whether, in some vector of the batch, a checked output is known both ways and differs.
  static bool differs(const BatchLevels& good, const BatchLevels& faulty, int count, uint64_t checked) {
    for (int i = 0; i < count; ++i) {
      const OutputLevels& g = good.taken[i];
      const OutputLevels& b = faulty.taken[i];
      if (((g.high & b.low) | (g.low & b.high)) & checked) return true;
    }
    return false;
  }

  // Runs the growing sequence on the model for every fault that needs a state,
  // batch by batch, each fault from its own state, and drops those shown.
  class FaultRunner {
   public:
    FaultRunner(Generator& g, const std::vector<TestVector>& sequence) : g_(g), sequence_(sequence) {
      for (size_t f = 0; f < g.plans_.size(); ++f) {
        if (g.plans_[f] == Plan::from_state) pending_.push_back({f, power_up_state()});
      }
      g.prepare(good_);
      g.prepare(faulty_);
      checked_ = g.checked_outputs(*good_.model);
    }
    bool shown(size_t f) const { return g_.out_.verdicts[f] == FaultVerdict::detected; }
    // Runs every whole batch not yet run (and with `all`, the rest too).
    void catch_up(bool all = false) {
      while (sequence_.size() - done_ >= lanes_per_batch || (all && sequence_.size() > done_)) {
        g_.load_batch(sequence_, done_, *batch_);
        evaluate_batch(*good_.model, *batch_, good_state_, *good_levels_);
        std::vector<Pending> left;
        for (Pending& p : pending_) {
          g_.apply(faulty_, &g_.out_.faults[p.fault]);
          evaluate_batch(*faulty_.model, *batch_, p.state, *faulty_levels_);
          if (differs(*good_levels_, *faulty_levels_, batch_->count, checked_)) {
            g_.out_.verdicts[p.fault] = FaultVerdict::detected;
          } else {
            left.push_back(p);
          }
        }
        pending_.swap(left);
        done_ += static_cast<size_t>(batch_->count);
      }
    }

   private:
    struct Pending {
      size_t fault;
      OutputLevels state;
    };
    Generator& g_;
    const std::vector<TestVector>& sequence_;
    std::vector<Pending> pending_;
    FaultyModel good_;
    FaultyModel faulty_;
    uint64_t checked_ = 0;
    OutputLevels good_state_ = power_up_state();
    size_t done_ = 0;
    std::unique_ptr<VectorBatch> batch_ = std::make_unique<VectorBatch>();
    std::unique_ptr<BatchLevels> good_levels_ = std::make_unique<BatchLevels>();
    std::unique_ptr<BatchLevels> faulty_levels_ = std::make_unique<BatchLevels>();
  };

  // ---- What the final table shows ----

  // Every fault with a plan, run on the model over the whole table: shown or
  // not. A fault of a combinatorial output leaves the registered outputs as
  // they are, so each batch starts from the good states; the others run from
  // power-up.
  void measure() {
    const std::vector<TestVector>& vectors = out_.vectors;
    FaultyModel good;
    FaultyModel faulty;
    prepare(good);
    prepare(faulty);
    uint64_t checked = checked_outputs(*good.model);
    size_t batches = (vectors.size() + lanes_per_batch - 1) / lanes_per_batch;
    std::vector<std::unique_ptr<VectorBatch>> loaded(batches);
    std::vector<std::unique_ptr<BatchLevels>> good_levels(batches);
    std::vector<OutputLevels> start(batches + 1);
    start[0] = power_up_state();
    for (size_t b = 0; b < batches; ++b) {
      loaded[b] = std::make_unique<VectorBatch>();
      good_levels[b] = std::make_unique<BatchLevels>();
      load_batch(vectors, b * lanes_per_batch, *loaded[b]);
      start[b + 1] = start[b];
      evaluate_batch(*good.model, *loaded[b], start[b + 1], *good_levels[b]);
      for (int i = 0; i < loaded[b]->count; ++i) {
        TestVector& v = out_.vectors[b * lanes_per_batch + static_cast<size_t>(i)];
        for (int pin : out_.output_pins) {
          const OutputLevels& taken = good_levels[b]->taken[i];
          int o = good.model->output_index[pin];
          v.level[pin] = (taken.high >> o & 1) ? 1 : (taken.low >> o & 1) ? 0 : -1;
        }
      }
    }
    auto faulty_levels = std::make_unique<BatchLevels>();
    for (size_t f = 0; f < plans_.size(); ++f) {
      if (plans_[f] == Plan::none) continue;
      apply(faulty, &out_.faults[f]);
      bool from_good = !logic_.registered[effects_[f][0].pin];
      OutputLevels state = power_up_state();
      bool seen = false;
      for (size_t b = 0; b < batches && !seen; ++b) {
        if (from_good) state = start[b];
        evaluate_batch(*faulty.model, *loaded[b], state, *faulty_levels);
        seen = differs(*good_levels[b], *faulty_levels, loaded[b]->count, checked);
      }
      out_.verdicts[f] = seen ? FaultVerdict::detected : FaultVerdict::undetected;
    }
  }

  const DeviceProfile& device_;
  const FuseMap& map_;
  SetKinds kinds_;
  const PinTable& pins_;
  GeneratedTests out_;
  TermLogic logic_;
  bool may_drive_[max_pins + 1] = {};
  bool may_drive_or_hold_[max_pins + 1] = {};
  bool any_level_[max_pins + 1] = {};
  PinLevels after_clock_;
  std::vector<Plan> plans_;
  std::vector<std::vector<FaultEffect>> effects_;
  std::vector<StateNode> states_;
  std::vector<bool> aimed_;  // faults that a vector of this pass aims at
  LevelSource fill_;
};

}  // namespace

bool pin_has_own_name(const DeviceProfile& device, const PinTable& pins, int pin) {
  for (int other = 1; other <= device.pin_count; ++other) {
    if (other != pin && std::memcmp(pins.pins[other].name, pins.pins[pin].name, sizeof pins.pins[pin].name) == 0) {
      return false;
    }
  }
  return true;
}

namespace {

std::string name_of(const PinTable& pins, int pin) {
  std::string name(pins.pins[pin].name, 8);
  return name.substr(name.find_first_not_of(' ') == std::string::npos ? 8 : name.find_first_not_of(' '));
}

bool looks_like_clock(const PinTable& pins, int pin) {
  std::string name = name_of(pins, pin);
  return name.find("CLK") != std::string::npos || name.find("CLOCK") != std::string::npos;
}

bool is_supply(const PinTable& pins, int pin) {
  std::string name = name_of(pins, pin);
  return name == "GND" || name == "VCC";
}

}  // namespace

int clock_pin(const DeviceProfile& device, const PinTable& pins, SetKinds kinds) {
  bool registered = false;
  for (int set = 1; set <= device.output_set_count; ++set) registered = registered || kinds.registered(set);
  if (!registered) return 0;
  int clock = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (is_output_pin(device, pin) || owns_input_column(device, pin) || !pin_has_own_name(device, pins, pin)) continue;
    if (clock == 0 || (looks_like_clock(pins, pin) && !looks_like_clock(pins, clock))) {
      if (!is_supply(pins, pin)) clock = pin;
    }
  }
  return clock;
}

GeneratedTests generate_tests(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, const PinTable& pins) {
  return Generator(device, map, kinds, pins).run();
}
