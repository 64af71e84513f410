#pragma once
// What a fuse map programs, read back as equations: per output pin the product
// terms its rows feed, the polarity cell and the output set's kind, then the rows
// and columns in use.

#include <string>
#include <vector>

#include "jedec/jedec_reader.h"
#include "frontend/scanner.h"

// One intact cell of a used row: the literal of the column's pin, true when it is
// the pin's true column (the pin's name as the pin list writes it).
struct FuseLiteral {
  int column;
  int pin;
  bool true_column;
};

struct FuseTerm {
  int row;
  std::vector<FuseLiteral> literals;  // in column order of pins: by pin, true column first
  bool never_true;                    // both columns of one pin are connected
};

struct OutputTerms {
  int pin;
  bool polarity_blown;          // the output is written with its pin-list polarity
  std::vector<FuseTerm> terms;  // in the order the output's rows are filled
};

// A row is used when any of its cells is blown; it feeds each output of its pair
// whose steering cell is intact (cell 1 the odd pin, cell 2 the even pin).
struct FuseEquations {
  std::vector<OutputTerms> outputs;  // every output pin, in pin order
  std::vector<int> rows_feeding_none;
  int rows_used = 0;
  int columns_used = 0;
  bool column_used[max_columns + 1] = {};
};

FuseEquations decode_fuse_equations(const DeviceProfile& device, const FuseMap& map);
bool row_used(const DeviceProfile& device, const FuseMap& map, int row);
// The literals of the row's intact cells.
FuseTerm read_term(const DeviceProfile& device, const FuseMap& map, int row);

// An output set's bypass cell, where the file holds it, says whether its outputs are registered.
enum class OutputKind { registered, combinatorial, not_recorded };
OutputKind output_kind(const JedecContents& contents, int pin);

// The view as text. Literals and outputs are named from `names` (a design's pin
// table) when given, else as P11 and /P11.
std::string fuse_equations_text(const JedecContents& contents, const PinTable* names);
