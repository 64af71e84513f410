/*
 * Simulates vectors in batches on the good map and on a copy with one fault flipped in at a time,
 * and compares the checked outputs. Registered levels carry from batch to batch, so batches run in
 * order unless the starting state is known. FaultRunner does this step by step for a sequence that
 * is still growing. GoodRun keeps a whole table's good results, which showing_vectors, good_states
 * and measure_table share.
 */
#include "sim/fault_simulation.h"

#include <algorithm>

namespace {

// The vectors of `vectors` from `first` as a batch.
void load_batch(const TestContext& c, const std::vector<TestVector>& vectors, size_t first, VectorBatch& batch) {
  batch.count = static_cast<int>(std::min<size_t>(lanes_per_batch, vectors.size() - first));
  batch.clock = 0;
  // The batch may be a reused one, and the loop below only sets bits.
  for (int pin = 1; pin <= c.device.pin_count; ++pin) batch.pins[pin] = {};
  for (int i = 0; i < batch.count; ++i) {
    const TestVector& v = vectors[first + static_cast<size_t>(i)];
    // Only input pins are loaded, so expected output levels stored in a vector have no influence.
    // A level other than 0 or 1 sets neither bit and reads as X.
    for (int pin : c.out.input_pins) {
      if (v.level[pin] == 1) batch.pins[pin].high |= uint64_t{1} << i;
      if (v.level[pin] == 0) batch.pins[pin].low |= uint64_t{1} << i;
    }
    if (v.pulse) batch.clock |= uint64_t{1} << i;
  }
}

// The copied map lets apply flip cells without touching c.map. `applied` is not reset, so the
// model must have no fault in it.
void prepare(const TestContext& c, FaultyModel& m) {
  m.map = c.map;
  build_sim_model(c.device, m.map, c.kinds, *m.model);
}

// Flipping the same cell again takes the old fault out; a null `fault` leaves the good map. The
// pointer is kept for that next flip, so the fault must stay where it is in memory.
void apply(const TestContext& c, FaultyModel& m, const FuseFault* fault) {
  int rows[2] = {0, 0};
  if (m.applied != nullptr) {
    flip_fault(c.device, m.map, *m.applied);
    // 0 in `rows` means nothing to reload, so a fault without a row reloads row 1 instead.
    rows[0] = m.applied->row != 0 ? m.applied->row : 1;
  }
  if (fault != nullptr) {
    flip_fault(c.device, m.map, *fault);
    rows[1] = fault->row != 0 ? fault->row : 1;
  }
  // Reloading waits until both flips are done, so a row shared by the old and new fault is
  // reloaded once, in its final form.
  if (rows[0] != 0) reload_sim_row(m.map, rows[0], *m.model);
  if (rows[1] != 0 && rows[1] != rows[0]) reload_sim_row(m.map, rows[1], *m.model);
  m.applied = fault;
}

uint64_t checked_outputs(const TestContext& c, const SimModel& model) {
  uint64_t checked = 0;
  // Bits follow the model's output index, not the pin number.
  for (int pin : c.out.output_pins) checked |= uint64_t{1} << model.output_index[pin];
  return checked;
}

// The first vector of the batch in which a checked output is known both ways
// and differs; -1 for none.
int first_difference(const BatchLevels& good, const BatchLevels& faulty, int count, uint64_t checked) {
  for (int i = 0; i < count; ++i) {
    const OutputLevels& g = good.taken[i];
    const OutputLevels& b = faulty.taken[i];
    if (((g.high & b.low) | (g.low & b.high)) & checked) return i;
  }
  return -1;
}

bool differs(const BatchLevels& good, const BatchLevels& faulty, int count, uint64_t checked) {
  return first_difference(good, faulty, count, checked) >= 0;
}

}  // namespace

// States are indexed by fault number, not by place in `faults`, so there is one per planned or
// unplanned fault and c.plans must be filled first. The sequence is held by reference: it must
// outlive the runner and not shrink below the vectors already run.
FaultRunner::FaultRunner(TestContext& c, const std::vector<TestVector>& sequence, const std::vector<size_t>& faults)
    : c_(c), sequence_(sequence), pending_(faults), states_(c.plans.size(), power_up_state()) {
  prepare(c, good_);
  prepare(c, faulty_);
  checked_ = checked_outputs(c, *good_.model);
}

void FaultRunner::catch_up(bool all) {
  // A partial batch waits for more vectors unless `all` is set; later batches then simply start
  // from wherever it ended.
  while (sequence_.size() - done_ >= lanes_per_batch || (all && sequence_.size() > done_)) {
    load_batch(c_, sequence_, done_, *batch_);
    evaluate_batch(*good_.model, *batch_, good_state_, *good_levels_);
    size_t kept = 0;
    for (size_t f : pending_) {
      apply(c_, faulty_, &c_.out.faults[f]);
      // Advances the fault's own state, from which its next batch continues.
      evaluate_batch(*faulty_.model, *batch_, states_[f], *faulty_levels_);
      if (differs(*good_levels_, *faulty_levels_, batch_->count, checked_)) {
        // A shown fault is dropped from later batches, so its state_of stays as this batch left
        // it.
        c_.out.verdicts[f] = FaultVerdict::detected;
      } else {
        // Compacts in place: with 4, 7, 9 pending and 7 shown, 9 moves to the second place and the
        // resize keeps two.
        pending_[kept++] = f;
      }
    }
    pending_.resize(kept);
    done_ += static_cast<size_t>(batch_->count);
  }
}

namespace {

// The last vector of the batch in which a checked output is known both ways
// and differs; -1 for none.
int last_difference(const BatchLevels& good, const BatchLevels& faulty, int count, uint64_t checked) {
  for (int i = count - 1; i >= 0; --i) {
    const OutputLevels& g = good.taken[i];
    const OutputLevels& b = faulty.taken[i];
    if (((g.high & b.low) | (g.low & b.high)) & checked) return i;
  }
  return -1;
}

// The table's vectors in batches, with the good map's levels in each and
// the registered outputs' levels at the start of each.
struct GoodRun {
  FaultyModel good;
  uint64_t checked = 0;
  std::vector<std::unique_ptr<VectorBatch>> loaded;
  std::vector<std::unique_ptr<BatchLevels>> levels;
  std::vector<OutputLevels> start;

  GoodRun(const TestContext& c, const std::vector<TestVector>& vectors) {
    prepare(c, good);
    checked = checked_outputs(c, *good.model);
    // Rounded up, so leftover vectors get a batch of their own.
    size_t batches = (vectors.size() + lanes_per_batch - 1) / lanes_per_batch;
    loaded.resize(batches);
    levels.resize(batches);
    start.resize(batches + 1);
    start[0] = power_up_state();
    for (size_t b = 0; b < batches; ++b) {
      loaded[b] = std::make_unique<VectorBatch>();
      levels[b] = std::make_unique<BatchLevels>();
      load_batch(c, vectors, b * lanes_per_batch, *loaded[b]);
      // evaluate_batch advances the state it is given, so this copy becomes the next batch's start
      // while start[b] is kept.
      start[b + 1] = start[b];
      evaluate_batch(*good.model, *loaded[b], start[b + 1], *levels[b]);
    }
  }
};

}  // namespace

// A fault of a combinatorial output leaves the registered outputs as they are,
// so each batch starts from the good states; the others run from power-up.
std::vector<size_t> showing_vectors(const TestContext& c, const std::vector<TestVector>& vectors,
                                    const std::vector<size_t>& faults, bool last) {
  GoodRun run(c, vectors);
  FaultyModel faulty;
  prepare(c, faulty);
  auto faulty_levels = std::make_unique<BatchLevels>();
  std::vector<size_t> at(faults.size(), not_shown);
  for (size_t k = 0; k < faults.size(); ++k) {
    size_t f = faults[k];
    apply(c, faulty, &c.out.faults[f]);
    // Each fault passed in needs at least one effect; those with a plan have one.
    bool from_good = !c.logic.registered[c.effects[f][0].pin];
    OutputLevels state = power_up_state();
    // With `last`, all batches run and a later showing overwrites an earlier one; otherwise the
    // first showing ends the loop.
    for (size_t b = 0; b < run.loaded.size() && (last || at[k] == not_shown); ++b) {
      if (from_good) state = run.start[b];
      evaluate_batch(*faulty.model, *run.loaded[b], state, *faulty_levels);
      int count = run.loaded[b]->count;
      int i = last ? last_difference(*run.levels[b], *faulty_levels, count, run.checked)
                   : first_difference(*run.levels[b], *faulty_levels, count, run.checked);
      if (i >= 0) at[k] = b * lanes_per_batch + static_cast<size_t>(i);
    }
  }
  return at;
}

std::vector<OutputLevels> good_states(const TestContext& c, const std::vector<TestVector>& vectors) {
  GoodRun run(c, vectors);
  // The result has one entry more than `vectors`: entry v is the state before vector v, the first
  // being power-up.
  std::vector<OutputLevels> states{power_up_state()};
  uint64_t registered = run.good.model->registered;
  for (size_t b = 0; b < run.loaded.size(); ++b) {
    for (int i = 0; i < run.loaded[b]->count; ++i) {
      const OutputLevels& taken = run.levels[b]->taken[i];
      states.push_back({taken.high & registered, taken.low & registered});
    }
  }
  return states;
}

void measure_table(TestContext& c) {
  std::vector<TestVector>& vectors = c.out.vectors;
  GoodRun run(c, vectors);
  for (size_t b = 0; b < run.loaded.size(); ++b) {
    for (int i = 0; i < run.loaded[b]->count; ++i) {
      TestVector& v = vectors[b * lanes_per_batch + static_cast<size_t>(i)];
      for (int pin : c.out.output_pins) {
        const OutputLevels& taken = run.levels[b]->taken[i];
        int o = run.good.model->output_index[pin];
        // A level unknown in the good map is stored as -1.
        v.level[pin] = (taken.high >> o & 1) ? 1 : (taken.low >> o & 1) ? 0 : -1;
      }
    }
  }
  std::vector<size_t> planned;
  for (size_t f = 0; f < c.plans.size(); ++f) {
    if (c.plans[f] != Plan::none) planned.push_back(f);
  }
  // Rerun from power-up over the finished table, whatever the search concluded before.
  std::vector<size_t> first = showing_vectors(c, vectors, planned, false);
  size_t needed = 0;  // the vectors up to the last that a fault is first shown in
  for (size_t k = 0; k < planned.size(); ++k) {
    size_t f = planned[k];
    if (first[k] != not_shown) {
      c.out.verdicts[f] = FaultVerdict::detected;
      // First showings at 3, 17 and 9 make this 18, so vectors 0 to 17 stay.
      needed = std::max(needed, first[k] + 1);
    } else if (c.out.verdicts[f] == FaultVerdict::detected) {
      // The search called it detected but the table does not show it, so the verdict is withdrawn
      // and the reason noted.
      c.out.verdicts[f] = FaultVerdict::undecided;
      c.out.details[f].limit = SearchLimit::model_disagrees;
    }
  }
  // Vectors after the last fault's first showing show nothing new.
  if (needed != 0) vectors.resize(needed);
}
