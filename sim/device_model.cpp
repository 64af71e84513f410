#include "sim/device_model.h"

#include <bit>
#include <cassert>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fuses/fuse_terms.h"
#include "fuses/output_pairs.h"
#include "sim/bit_matrix.h"

namespace {

constexpr uint64_t all_lanes = ~uint64_t{0};

int row_word(int row) { return (row - 1) / 64; }
uint64_t row_bit(int row) { return uint64_t{1} << ((row - 1) % 64); }

// For the 4 pairs of a word of rows: bit 15 of each pair's 16 rows set when
// one of them is (the low 15 bits, added to 0x7FFF, carry into bit 15).
uint64_t pairs_holding(uint64_t rows) {
  constexpr uint64_t low_bits = 0x7FFF7FFF7FFF7FFFULL;
  return (((rows & low_bits) + low_bits) | rows) & ~low_bits;
}

// The outputs whose sums hold a row of `rows`: bit 2k the first pin of pair k, 2k + 1 the second.
// The rule, one word of rows at a time.
[[maybe_unused]] uint64_t plain_sums_holding(const SimModel& model, const uint64_t* rows) {
  // Bits 0, 16, 32 and 48 (the first pins') and the bits above them (the second
  // pins') moved to 48-55 by one product whose other partial products all fall
  // below bit 48 or beyond bit 63.
  constexpr uint64_t spread = (uint64_t{1} << 48) | (uint64_t{1} << 34) | (uint64_t{1} << 20) | (uint64_t{1} << 6);
  uint64_t sums = 0;
  for (int w = 0; w < SimModel::words; ++w) {  // words beyond the device's rows hold none
    if (rows[w] == 0) continue;
    uint64_t both =
        pairs_holding(rows[w] & model.first_rows[w]) >> 15 | pairs_holding(rows[w] & model.second_rows[w]) >> 14;
    sums |= ((both * spread) >> 48 & 0xFF) << (8 * w);
  }
  return sums;
}

#if defined(__SSE2__)
// The same, two words at a time: a pair's 16 rows are one 16-bit lane, so a
// lane equal to zero is a pair whose pin no row reaches. Each lane keeps the
// first pin's answer in its low byte and the second's in its high byte, and
// the bytes' top bits, gathered in order, are bit 2k and 2k + 1 of the pair k.
[[gnu::always_inline]] inline uint64_t sums_holding(const SimModel& model, const uint64_t* rows) {
  static_assert(SimModel::words == 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_bytes = _mm_set1_epi16(0x00FF);
  auto half = [&](int w) {
    __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + w));
    __m128i first = _mm_cmpeq_epi16(
        _mm_and_si128(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(model.first_rows + w))), zero);
    __m128i second = _mm_cmpeq_epi16(
        _mm_and_si128(r, _mm_loadu_si128(reinterpret_cast<const __m128i*>(model.second_rows + w))), zero);
    __m128i none = _mm_or_si128(_mm_and_si128(first, low_bytes), _mm_andnot_si128(low_bytes, second));
    return static_cast<uint64_t>(~_mm_movemask_epi8(none) & 0xFFFF);
  };
  uint64_t sums = half(0) | half(2) << 16;
  assert(sums == plain_sums_holding(model, rows));
  return sums;
}
#else
uint64_t sums_holding(const SimModel& model, const uint64_t* rows) { return plain_sums_holding(model, rows); }
#endif

void build_state_tables(SimModel& model) {
  for (int g = 0; g < model.group_count; ++g) {
    unsigned registered = (model.registered >> (8 * g)) & 0xFF;
    for (int b = 1; b < 256; ++b) {
      int o = 8 * g + std::countr_zero(static_cast<unsigned>(b));
      int rest = b & (b - 1);
      bool used = o < model.output_count;
      for (int w = 0; w < model.row_words; ++w) {
        model.false_if_high[g][b][w] =
            model.false_if_high[g][rest][w] | (used ? model.complement_column_rows[o][w] : 0);
        model.false_if_low[g][b][w] = model.false_if_low[g][rest][w] | (used ? model.true_column_rows[o][w] : 0);
      }
    }
    for (int b = 0; b < 256; ++b) {
      for (int w = 0; w < model.row_words; ++w) {
        model.false_if_known[g][b][w] = model.false_if_high[g][b][w] | model.false_if_low[g][~b & registered][w];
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
  bool both_columns = false;  // of some pin: the row is false whatever that pin's level, x included
  for (int o = 0; o < model.output_count; ++o) {
    model.true_column_rows[o][w] &= ~bit;
    model.complement_column_rows[o][w] &= ~bit;
  }
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (!owns_input_column(device, pin)) continue;
    both_columns = both_columns || (!and_cell(device, map, literal_column(device, pin, true), row) &&
                                    !and_cell(device, map, literal_column(device, pin, false), row));
    for (bool complement : {false, true}) {
      if (and_cell(device, map, literal_column(device, pin, !complement), row)) continue;
      int o = model.output_index[pin];
      if (o >= 0 && (model.registered >> o & 1)) {
        (complement ? model.complement_column_rows : model.true_column_rows)[o][w] |= bit;
      } else {
        columns.push_back(static_cast<uint16_t>(2 * pin + complement));
      }
    }
  }
  assert(both_columns == never_true(read_term(device, map, row)));  // the rule, as the fuses read it
  model.dead_rows[w] = both_columns ? model.dead_rows[w] | bit : model.dead_rows[w] & ~bit;
  if (both_columns) {
    // False whatever the levels (rows left unused hold every cell intact): it
    // reads nothing, so that it costs the batch nothing and its columns of
    // combinatorial outputs (X) do not send the batch down the unknown path.
    columns.clear();
    for (int o = 0; o < model.output_count; ++o) {
      model.true_column_rows[o][w] &= ~bit;
      model.complement_column_rows[o][w] &= ~bit;
    }
  }
  model.no_batch_rows[w] =
      columns.empty() && !both_columns ? model.no_batch_rows[w] | bit : model.no_batch_rows[w] & ~bit;
  for (int o = 0; o < model.output_count; ++o) {
    int pin = model.output_pins[o];
    if (!pair_holds_row(device, pin, row)) continue;
    uint64_t* steered = o % 2 == 0 ? model.first_rows : model.second_rows;
    steered[w] = row_feeds(map, row, pin) ? steered[w] | bit : steered[w] & ~bit;
  }
}

// What depends on every row at once: the polarity, the pins the rows read from
// the batch, whether combinatorial outputs read registered ones, the tables.
void load_whole(const FuseMap& map, SimModel& model) {
  const DeviceProfile& device = *model.device;
  model.polarity_blown = 0;
  for (int o = 0; o < model.output_count; ++o) {
    if (polarity_blown(map, model.output_pins[o])) model.polarity_blown |= uint64_t{1} << o;
  }
  bool read[max_pins + 1] = {};
  model.batch_rows.clear();
  model.batch_list.clear();
  for (int row = 1; row <= device.rows; ++row) {
    const std::vector<uint16_t>& columns = model.batch_columns[row - 1];
    for (uint16_t c : columns) read[c / 2] = true;
    if (columns.empty()) continue;
    model.batch_list.insert(model.batch_list.end(), columns.begin(), columns.end());
    while (model.batch_list.size() % 4 != 0) model.batch_list.push_back(SimModel::ones_column);
    model.batch_rows.push_back({static_cast<uint16_t>(row - 1), static_cast<uint16_t>(model.batch_list.size())});
  }
  for (int w = 0; w < SimModel::words; ++w) {
    for (int r = 0; r < 64; ++r) model.input_start[w][r] = (model.no_batch_rows[w] >> r & 1) != 0 ? all_lanes : 0;
  }
  model.batch_pins.clear();
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    if (read[pin]) model.batch_pins.push_back(pin);
  }
  uint64_t reads_state[SimModel::words] = {};
  model.state_read = 0;
  for (int o = 0; o < model.output_count; ++o) {
    for (int w = 0; w < model.row_words; ++w) {
      uint64_t rows = model.true_column_rows[o][w] | model.complement_column_rows[o][w];
      reads_state[w] |= rows;
      if (rows != 0) model.state_read |= uint64_t{1} << o;
    }
  }
  uint64_t comb = model.outputs & ~model.registered;
  model.comb_reads_state = (sums_holding(model, reads_state) & comb) != 0;
  build_state_tables(model);
}

// output_levels when every column is known (the batch's levels and every
// registered output's): then no row is X, and a row is true when its input
// part is and no registered output's level makes it false; a true row makes
// its sums true, every other sum is false.
[[gnu::always_inline]] inline OutputLevels known_levels(const SimModel& model, const uint64_t* input_true,
                                                        const OutputLevels& state) {
  constexpr int words = SimModel::words;
  uint64_t false_rows[words];
  for (int w = 0; w < words; ++w) false_rows[w] = model.dead_rows[w];
  for (int g = 0; g < SimModel::groups; ++g) {
    const uint64_t* rows = model.false_if_known[g][(state.high >> (8 * g)) & 0xFF];
    for (int w = 0; w < words; ++w) false_rows[w] |= rows[w];
  }
  uint64_t true_rows[words];
  for (int w = 0; w < words; ++w) true_rows[w] = input_true[w] & ~false_rows[w];
  uint64_t high = ~(sums_holding(model, true_rows) ^ model.polarity_blown);
  return {high & model.outputs, ~high & model.outputs};
}

// The levels of every output in one vector, from the input part of its rows
// (true rows and false rows as far as the batch's levels decide them; no false
// rows given: those that are not true) and the registered outputs' levels. Every word of rows and every group of
// outputs is gone through, whatever the device: those beyond it are all zero, and loops of a fixed length cost no
// counting.
OutputLevels output_levels(const SimModel& model, const uint64_t* input_true, const uint64_t* input_false,
                           const OutputLevels& state) {
  constexpr int words = SimModel::words;
  uint64_t state_false[words] = {};
  uint64_t state_x[words] = {};
  uint64_t unknown = model.state_read & ~(state.high | state.low);
  if (unknown == 0) {
    for (int g = 0; g < SimModel::groups; ++g) {
      const uint64_t* rows = model.false_if_known[g][(state.high >> (8 * g)) & 0xFF];
      for (int w = 0; w < words; ++w) state_false[w] |= rows[w];
    }
  } else {
    for (int g = 0; g < SimModel::groups; ++g) {
      unsigned high = (state.high >> (8 * g)) & 0xFF;
      unsigned low = (state.low >> (8 * g)) & 0xFF;
      unsigned x = (unknown >> (8 * g)) & 0xFF;
      for (int w = 0; w < words; ++w) {
        state_false[w] |= model.false_if_high[g][high][w] | model.false_if_low[g][low][w];
        state_x[w] |= model.false_if_high[g][x][w] | model.false_if_low[g][x][w];
      }
    }
  }
  uint64_t true_rows[words];
  uint64_t x_rows[words];
  uint64_t any_true = 0;
  uint64_t any_x = 0;
  for (int w = 0; w < words; ++w) {
    uint64_t false_rows = (input_false ? input_false[w] : ~input_true[w]) | state_false[w] | model.dead_rows[w];
    true_rows[w] = input_true[w] & ~state_x[w] & ~false_rows;
    x_rows[w] = ~true_rows[w] & ~false_rows;
    any_true |= true_rows[w];
    any_x |= x_rows[w] & (model.first_rows[w] | model.second_rows[w]);
  }
  // No true row (the usual case for rows of many literals): no sum is true.
  uint64_t sum_true = any_true != 0 ? sums_holding(model, true_rows) : 0;
  uint64_t sum_x = any_x != 0 ? sums_holding(model, x_rows) & ~sum_true : 0;
  uint64_t high = ~(sum_true ^ model.polarity_blown);
  return {high & ~sum_x & model.outputs, ~high & ~sum_x & model.outputs};
}

// Turns one word of rows' lanes (bit i of rows[r]: row r in vector i) so that
// each vector has its rows side by side (bit r of turned[i][w]), as
// transpose64 does, when few lanes are set: turned[.][w] holds on entry the
// rows true in every vector (`always`, whose lanes are all set), and each
// other set bit is put where it goes. Rows of many literals are seldom true,
// so that this costs far less than a transpose. False, with turned[.][w]
// unfinished, when more bits are set than that pays for.
bool turn_few(const uint64_t (&rows)[64], uint64_t always, uint64_t (*turned)[SimModel::words], int w) {
  int budget = 128;
  for (uint64_t left = ~always; left != 0; left &= left - 1) {
    int r = std::countr_zero(left);
    for (uint64_t t = rows[r]; t != 0; t &= t - 1) {
      if (--budget < 0) return false;
      turned[std::countr_zero(t)][w] |= uint64_t{1} << r;
    }
  }
  return true;
}

}  // namespace

void build_sim_model(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, SimModel& model) {
  model.device = &device;
  model.row_words = device.rows / 64;
  model.output_count = device.output_count;
  model.outputs = device.output_count == 64 ? all_lanes : (uint64_t{1} << device.output_count) - 1;
  model.registered = 0;
  for (int pin = 1; pin <= device.pin_count; ++pin) {
    model.output_index[pin] = -1;
    const PinGeometry& g = device.pins[pin];
    if (g.output_set == 0) continue;
    int o = 2 * ((pair_low_row(device, pin) - 1) / rows_per_pair) + (is_pair_first_pin(device, pin) ? 0 : 1);
    model.output_pins[o] = pin;
    model.output_index[pin] = o;
    if (kinds.registered(g.output_set)) model.registered |= uint64_t{1} << o;
  }
  model.group_count = (model.output_count + 7) / 8;
  std::memset(model.true_column_rows, 0, sizeof model.true_column_rows);
  std::memset(model.complement_column_rows, 0, sizeof model.complement_column_rows);
  for (int row = 1; row <= device.rows; ++row) load_row(map, row, model);
  load_whole(map, model);
}

void reload_sim_row(const FuseMap& map, int row, SimModel& model) {
  load_row(map, row, model);
  load_whole(map, model);
}

uint64_t used_outputs(const SimModel& model) {
  uint64_t live[SimModel::words] = {};
  for (int w = 0; w < model.row_words; ++w) live[w] = ~model.dead_rows[w];
  return sums_holding(model, live);
}

void evaluate_batch(const SimModel& model, const VectorBatch& batch, OutputLevels& state, BatchLevels& levels) {
  uint64_t lanes = batch_lanes(static_cast<size_t>(batch.count));
  // The levels of every column that the batch decides (H and L lanes apart,
  // each a plain array of words indexed by column); a combinatorial output's
  // columns read X.
  uint64_t column_high[SimModel::ones_column + 1];
  uint64_t column_low[SimModel::ones_column + 1];
  column_high[SimModel::ones_column] = all_lanes;
  column_low[SimModel::ones_column] = 0;
  bool all_known = true;
  for (int pin : model.batch_pins) {
    Lanes level = model.output_index[pin] < 0 ? batch.pins[pin] : Lanes{};
    column_high[2 * pin] = level.high;
    column_low[2 * pin] = level.low;
    column_high[2 * pin + 1] = level.low;
    column_low[2 * pin + 1] = level.high;
    all_known = all_known && ((level.high | level.low) & lanes) == lanes;
  }
  // The input part of every row for all vectors at once, then turned so that
  // each vector has its rows side by side. With every level known a row that
  // is not true is false, so only the true rows need turning.
  uint64_t input_true[SimModel::words][64];
  uint64_t input_false[SimModel::words][64];
  // Rows that read the batch are set below; the others start as they stay.
  std::memcpy(input_true, model.input_start, sizeof input_true);
  if (!all_known) std::memset(input_false, 0, sizeof input_false);
  uint64_t* row_true = &input_true[0][0];  // by row from 0
  uint64_t* row_false = &input_false[0][0];
  const uint16_t* list = model.batch_list.data();
  size_t k = 0;
  // Four literals a step: rows of many literals are the dear ones.
  if (all_known) {
    for (const SimModel::BatchRow& row : model.batch_rows) {
      uint64_t t = all_lanes;
      for (; k < row.end; k += 4)
        t &= column_high[list[k]] & column_high[list[k + 1]] & column_high[list[k + 2]] & column_high[list[k + 3]];
      row_true[row.row] = t;
    }
  } else {
    for (const SimModel::BatchRow& row : model.batch_rows) {
      uint64_t t = all_lanes;
      uint64_t f = 0;
      for (; k < row.end; k += 4) {
        t &= column_high[list[k]] & column_high[list[k + 1]] & column_high[list[k + 2]] & column_high[list[k + 3]];
        f |= column_low[list[k]] | column_low[list[k + 1]] | column_low[list[k + 2]] | column_low[list[k + 3]];
      }
      row_true[row.row] = t;
      row_false[row.row] = f;
    }
  }
  // With every level known the false rows are those not true: no lanes of
  // their own (input_false null for output_levels).
  uint64_t lane_true[64][SimModel::words];
  uint64_t lane_false[64][SimModel::words];
  // Each vector's rows true whatever the batch (no word beyond the device's
  // rows holds one), for turn_few to add to: every word at once, one vector
  // after another in the order the words lie.
  for (int i = 0; i < 64; ++i) {
    for (int w = 0; w < SimModel::words; ++w) lane_true[i][w] = model.no_batch_rows[w];
  }
  for (int w = 0; w < SimModel::words; ++w) {
    if (w >= model.row_words) {  // no such rows: false in every vector
      for (int i = 0; i < 64; ++i) lane_true[i][w] = 0, lane_false[i][w] = all_lanes;
      continue;
    }
    if (all_known && turn_few(input_true[w], model.no_batch_rows[w], lane_true, w)) continue;
    transpose64(input_true[w]);
    for (int i = 0; i < 64; ++i) lane_true[i][w] = input_true[w][i];
    if (all_known) continue;
    transpose64(input_false[w]);
    for (int i = 0; i < 64; ++i) lane_false[i][w] = input_false[w][i];
  }
  auto levels_in = [&](int i) {
    // A registered output that no row reads may stay X (one that is never loaded).
    bool state_known = (model.state_read & ~(state.high | state.low)) == 0;
    if (all_known && state_known) return known_levels(model, lane_true[i], state);
    return output_levels(model, lane_true[i], all_known ? nullptr : lane_false[i], state);
  };
  for (int i = 0; i < batch.count; ++i) {
    OutputLevels now = levels_in(i);
    OutputLevels& next = levels.next[i];
    next = {now.high & model.registered, now.low & model.registered};
    if (batch.clock >> i & 1) {
      bool changed = next.high != state.high || next.low != state.low;
      state = next;
      if (changed && model.comb_reads_state) now = levels_in(i);
    }
    levels.taken[i] = {(now.high & ~model.registered) | state.high, (now.low & ~model.registered) | state.low};
  }
}
