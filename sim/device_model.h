#pragma once
// The device model that the simulator runs: the levels that a fuse map gives the
// output pins, for 64 vectors at a time.
//
// Levels. A pin's level is the truth value of its name as written in the pin
// list (H: the name is true). Each signal is carried as two bit-planes, one bit
// per vector: `high` set means H, `low` set means L, neither means unknown (X);
// both are never set.
//
// The model, as the guide states it:
// - A pin's true column reads its level, its complement column the opposite.
// - A row is true when every column whose cell is intact is true, false when one
//   of them is false, else X; a row that holds both columns of a pin (a row
//   whose cells are all intact among them) is false.
// - An output's sum is the OR of the rows of its pair whose steering cell for it
//   is intact: true with a true row, else X with an X row, else false. Its level
//   is the sum when its polarity cell is blown, else the complement.
// - The kind of each output set is given by the caller (from the design): a
//   combinatorial output takes its level at once and has no path back into the
//   array, so its columns read X; a registered output holds its level and, on a
//   clock pulse, loads its sum computed from the levels before the pulse, all
//   registered outputs together. Registered outputs are X until they first load.
//
// Use: build a SimModel from a fuse map once (build_sim_model); fill a
// VectorBatch with up to 64 vectors' input levels and clock pulses; run
// evaluate_batch with the registered outputs' state carried from batch to
// batch (power_up_state() before the first). A fault simulator changes the
// fuse map, rebuilds the model (or only the row it changed, with
// reload_sim_row) and runs the same batches again, comparing the levels taken
// vector by vector; BatchLevels::next gives what the registered outputs would
// load in each vector, for a search of the states that a fault needs.
//
// How it runs: the part of every row that the batch's inputs decide is found
// for all 64 vectors at once (one AND and one OR per literal and row); then,
// vector by vector, since a registered output's next level depends on its
// present one, the rows that the registered outputs make false come from
// tables by byte of their levels, and the sums of four output pairs from each
// word of rows.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuses/fuse_map.h"
#include "fuses/set_kinds.h"

// The levels of one signal in up to 64 vectors: bit i is vector i.
struct Lanes {
  uint64_t high = 0;
  uint64_t low = 0;
};

// The levels of every output pin in one vector: bit o is the output of index o
// (SimModel::output_pins).
struct OutputLevels {
  uint64_t high = 0;
  uint64_t low = 0;
};

inline constexpr int lanes_per_batch = 64;

// The lanes of a batch of `count` vectors (1..64): the others hold no vector.
constexpr uint64_t batch_lanes(size_t count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

struct VectorBatch {
  int count = 0;             // vectors in the batch, 1..64
  Lanes pins[max_pins + 1];  // levels driven on the pins, by pin number; output pins' entries are not read
  uint64_t clock = 0;        // the vectors that pulse the clock
};

struct BatchLevels {
  // Per vector: every output's level once the vector has been applied (inputs
  // driven, the clock pulsed when it pulses, combinatorial outputs settled).
  OutputLevels taken[lanes_per_batch];
  // Per vector: the level each registered output loads on a pulse in this
  // vector, computed from the levels before the pulse (whether the vector
  // pulses or not). Only registered outputs' bits are set.
  OutputLevels next[lanes_per_batch];
};

struct SimModel {
  const DeviceProfile* device = nullptr;
  // Outputs by index: the output pairs in the order of their rows, the pair's
  // first pin (its terms count up from the pair's lowest row) at index 2k and
  // the second at 2k + 1.
  int output_count = 0;
  int output_pins[max_output_pins];  // output index -> pin
  int output_index[max_pins + 1];    // pin -> output index, -1 for a pin that is no output
  uint64_t outputs = 0;              // every output's bit
  uint64_t registered = 0;           // outputs of registered sets
  uint64_t polarity_blown = 0;       // outputs whose polarity cell is blown (the level is the sum)
  bool comb_reads_state = false;     // a combinatorial output's rows read a registered output
  uint64_t state_read = 0;           // registered outputs that a row that can be true reads

  // Private to the evaluator (sim/device_model.cpp). Rows go by bit: row r is
  // bit (r - 1) mod 64 of word (r - 1) / 64, so that each word holds 4 pairs.
  static constexpr int words = max_rows / 64;
  int row_words = 0;
  // Each row's intact columns of pins whose levels come from the batch (inputs
  // and combinatorial outputs), as 2 pin + 1 for a complement column.
  std::vector<uint16_t> batch_columns[max_rows];  // by row - 1
  std::vector<int> batch_pins;                    // the pins those columns belong to
  // The same for the evaluator's loop, the rows that have such columns only:
  // row (from 0) and where its columns end in batch_list. Each row's columns
  // are filled up to a multiple of 4 with ones_column, true in every lane, so
  // that the loop takes four literals a step with no count left over.
  struct BatchRow {
    uint16_t row;
    uint16_t end;
  };
  static constexpr uint16_t ones_column = 2 * (max_pins + 1);
  std::vector<BatchRow> batch_rows;
  std::vector<uint16_t> batch_list;
  // The input part of every row before the batch's levels are ANDed in: the
  // rows that read no pin of the batch true in every lane, the others false.
  uint64_t input_start[words][64] = {};
  uint64_t dead_rows[words] = {};      // rows that are false whatever the levels (both columns of a pin intact)
  uint64_t no_batch_rows[words] = {};  // rows that read no pin whose level comes from the batch
  uint64_t first_rows[words] = {};     // rows whose steering cell connects them to their pair's first pin
  uint64_t second_rows[words] = {};    // ... to its second pin
  // Per registered output: the rows whose cell in its true / complement column is intact.
  uint64_t true_column_rows[max_output_pins][words] = {};
  uint64_t complement_column_rows[max_output_pins][words] = {};
  // For each group of 8 outputs and each byte of their levels: the rows that the
  // outputs of the byte make false (high: their complement columns; low: their
  // true columns).
  static constexpr int groups = max_output_pins / 8;
  int group_count = 0;
  uint64_t false_if_high[groups][256][words] = {};
  uint64_t false_if_low[groups][256][words] = {};
  uint64_t false_if_known[groups][256][words] = {};  // the registered outputs of the byte high, the others low
};

// The model of `map`, its output sets of the kinds `kinds` (as the design's
// ":=" and "=" say: the 84-pin device's JEDEC file holds no bypass cells).
void build_sim_model(const DeviceProfile& device, const FuseMap& map, SetKinds kinds, SimModel& model);

// Reloads what depends on one row's cells and steering cells, and on every
// polarity cell, after a change to that row of `map` (or, with any row, after a
// change to a polarity cell): a small part of the work of a fresh model, whose
// reading of every cell dominates.
void reload_sim_row(const FuseMap& map, int row, SimModel& model);

// Applies the vectors of `batch` in order. `state` holds the registered outputs'
// levels before the first vector (X at power-up: both zero) and is left with
// their levels after the last.
void evaluate_batch(const SimModel& model, const VectorBatch& batch, OutputLevels& state, BatchLevels& levels);

// The outputs that a row steered to them can make true: the outputs in use.
uint64_t used_outputs(const SimModel& model);

// The registered outputs' levels at power-up.
inline OutputLevels power_up_state() { return {}; }
