#include "sim/device_model.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t all_lanes = ~uint64_t{0};

int row_word(int row) { return (row - 1) / 64; }
uint64_t row_bit(int row) { return uint64_t{1} << ((row - 1) % 64); }

// The lowest row of the output pair that `pin` belongs to.
int pair_low_row(const DeviceProfile& device, int pin) {
  const PinGeometry& g = device.pins[pin];
  return g.row_step > 0 ? g.first_row : g.first_row - (rows_per_pair - 1);
}

// The steering cell that connects a row to `pin`: 1 for an odd pin, 2 for an even one.
int steering_cell(int pin) { return pin % 2 == 1 ? 1 : 2; }

// Transposes a 64 x 64 bit matrix in place: bit j of word i goes to bit i of word j.
void transpose64(uint64_t (&a)[64]) {
  uint64_t mask = 0x00000000FFFFFFFFULL;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
  }
}

void build_state_tables(SimModel& model) {
  for (int g = 0; g < model.group_count; ++g) {
    for (int b = 1; b < 256; ++b) {
      int o = 8 * g + std::countr_zero(static_cast<unsigned>(b));
      int rest = b & (b - 1);
      for (int w = 0; w < model.row_words; ++w) {
        bool used = o < model.output_count;
        model.false_if_high[g][b][w] =
            model.false_if_high[g][rest][w] | (used ? model.complement_column_rows[o][w] : 0);
        model.false_if_low[g][b][w] = model.false_if_low[g][rest][w] | (used ? model.true_column_rows[o][w] : 0);
      }
    }
  }
}

void load_row(const FuseMap& map, int row, SimModel& model) {
  const DeviceProfile& device = *model.device;
  std::vector<uint16_t>& columns = model.batch_columns[row - 1];
  columns.clear();
  int w = row_word(row);
  uint64_t bit = row_bit(row);
  bool all_intact = true;
  for (int o = 0; o < model.output_count; ++o) {
    model.true_column_rows[o][w] &= ~bit;
    model.complement_column_rows[o][w] &= ~bit;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    const PinGeometry& g = device.pins[pin];
    if (g.true_column == 0) continue;
    for (bool complement : {false, true}) {
      if (and_cell(device, map, complement ? g.complement_column : g.true_column, row)) {
        all_intact = false;
        continue;
      }
      int o = model.output_index[pin];
      if (o >= 0 && (model.registered >> o & 1)) {
        (complement ? model.complement_column_rows : model.true_column_rows)[o][w] |= bit;
      } else {
        columns.push_back(static_cast<uint16_t>(2 * pin + complement));
      }
    }
  }
  model.dead_rows[w] = all_intact ? model.dead_rows[w] | bit : model.dead_rows[w] & ~bit;
}

void load_sums(const FuseMap& map, SimModel& model) {
  const DeviceProfile& device = *model.device;
  model.comb_reads_state = false;
  for (int o = 0; o < model.output_count; ++o) {
    int pin = model.output_pins[o];
    int low = pair_low_row(device, pin);
    SimModel::Sum& sum = model.sums[o];
    sum.word = row_word(low);
    sum.shift = (low - 1) % 64;
    sum.rows = 0;
    for (int k = 0; k < rows_per_pair; ++k) {
      if (!map.steering[low + k][steering_cell(pin)]) sum.rows |= uint64_t{1} << k;
    }
    sum.polarity_blown = map.output_polarity[pin];
    if (model.registered >> o & 1) continue;
    for (int r = 0; r < model.output_count; ++r) {
      if (!(model.registered >> r & 1)) continue;
      uint64_t reads = model.true_column_rows[r][sum.word] | model.complement_column_rows[r][sum.word];
      if ((reads >> sum.shift) & sum.rows) model.comb_reads_state = true;
    }
  }
}

// The levels of every output in one vector, from the input part of its rows
// (true rows and false rows as far as the batch's levels decide them) and the
// registered outputs' levels.
OutputLevels output_levels(const SimModel& model, const uint64_t* input_true, const uint64_t* input_false,
                           const OutputLevels& state) {
  uint64_t state_false[SimModel::words] = {};
  uint64_t state_x[SimModel::words] = {};
  uint64_t unknown = model.registered & ~(state.high | state.low);
  for (int g = 0; g < model.group_count; ++g) {
    unsigned high = (state.high >> (8 * g)) & 0xFF;
    unsigned low = (state.low >> (8 * g)) & 0xFF;
    unsigned x = (unknown >> (8 * g)) & 0xFF;
    for (int w = 0; w < model.row_words; ++w) {
      state_false[w] |= model.false_if_high[g][high][w] | model.false_if_low[g][low][w];
    }
    if (x != 0) {
      for (int w = 0; w < model.row_words; ++w) {
        state_x[w] |= model.false_if_high[g][x][w] | model.false_if_low[g][x][w];
      }
    }
  }
  uint64_t true_rows[SimModel::words];
  uint64_t x_rows[SimModel::words];
  for (int w = 0; w < model.row_words; ++w) {
    uint64_t false_rows = input_false[w] | state_false[w] | model.dead_rows[w];
    true_rows[w] = input_true[w] & ~state_false[w] & ~state_x[w] & ~false_rows;
    x_rows[w] = ~true_rows[w] & ~false_rows;
  }
  OutputLevels levels;
  for (int o = 0; o < model.output_count; ++o) {
    const SimModel::Sum& sum = model.sums[o];
    bool sum_true = (true_rows[sum.word] >> sum.shift) & sum.rows;
    bool sum_x = !sum_true && ((x_rows[sum.word] >> sum.shift) & sum.rows);
    if (sum_x) continue;
    bool high = sum_true == sum.polarity_blown;
    (high ? levels.high : levels.low) |= uint64_t{1} << o;
  }
  return levels;
}

}  // namespace

void build_sim_model(const DeviceProfile& device, const FuseMap& map, const bool (&combinatorial_set)[max_output_sets + 1],
                     SimModel& model) {
  model.device = &device;
  model.row_words = device.rows / 64;
  model.output_count = 0;
  model.registered = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    model.output_index[pin] = -1;
    int set = device.pins[pin].output_set;
    if (set == 0) continue;
    int o = model.output_count++;
    model.output_pins[o] = pin;
    model.output_index[pin] = o;
    if (!combinatorial_set[set]) model.registered |= uint64_t{1} << o;
  }
  model.group_count = (model.output_count + 7) / 8;
  std::memset(model.true_column_rows, 0, sizeof model.true_column_rows);
  std::memset(model.complement_column_rows, 0, sizeof model.complement_column_rows);
  for (int row = 1; row <= device.rows; ++row) load_row(map, row, model);
  load_sums(map, model);
  build_state_tables(model);
}

void reload_sim_row(const FuseMap& map, int row, SimModel& model) {
  load_row(map, row, model);
  load_sums(map, model);
  build_state_tables(model);
}

void evaluate_batch(const SimModel& model, const VectorBatch& batch, OutputLevels& state, BatchLevels& levels) {
  const DeviceProfile& device = *model.device;
  // The levels of every column that the batch decides; a combinatorial
  // output's columns read X.
  Lanes columns[2 * (max_pins + 1)];
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    Lanes level = model.output_index[pin] < 0 ? batch.pins[pin] : Lanes{};
    columns[2 * pin] = level;
    columns[2 * pin + 1] = {level.low, level.high};
  }
  // The input part of every row for all vectors at once, then turned so that
  // each vector has its rows side by side.
  uint64_t input_true[SimModel::words][64];
  uint64_t input_false[SimModel::words][64];
  for (int row = 1; row <= device.rows; ++row) {
    uint64_t t = all_lanes;
    uint64_t f = 0;
    for (uint16_t c : model.batch_columns[row - 1]) {
      t &= columns[c].high;
      f |= columns[c].low;
    }
    input_true[row_word(row)][(row - 1) % 64] = t;
    input_false[row_word(row)][(row - 1) % 64] = f;
  }
  uint64_t lane_true[64][SimModel::words];
  uint64_t lane_false[64][SimModel::words];
  for (int w = 0; w < model.row_words; ++w) {
    transpose64(input_true[w]);
    transpose64(input_false[w]);
    for (int i = 0; i < batch.count; ++i) {
      lane_true[i][w] = input_true[w][i];
      lane_false[i][w] = input_false[w][i];
    }
  }
  for (int i = 0; i < batch.count; ++i) {
    OutputLevels now = output_levels(model, lane_true[i], lane_false[i], state);
    OutputLevels& next = levels.next[i];
    next = {now.high & model.registered, now.low & model.registered};
    if (batch.clock >> i & 1) {
      bool changed = next.high != state.high || next.low != state.low;
      state = next;
      if (changed && model.comb_reads_state) now = output_levels(model, lane_true[i], lane_false[i], state);
    }
    levels.taken[i] = {(now.high & ~model.registered) | state.high, (now.low & ~model.registered) | state.low};
  }
}
