#pragma once
// What a fuse map programs, read back as equations: per output pin the product
// terms its rows feed, the polarity cell and the output set's kind, then the rows
// and columns in use.

#include <string>
#include <vector>

#include "frontend/scanner.h"
#include "fuses/fuse_terms.h"
#include "jedec/jedec_reader.h"

struct OutputTerms {
  int pin;
  bool polarity_blown;          // the output is written with its pin-list polarity
  std::vector<FuseTerm> terms;  // in the order the output's rows are filled
};

// The rows in use (fuses/fuse_terms.h), each feeding the outputs of its pair
// whose steering cells are intact.
struct FuseEquations {
  std::vector<OutputTerms> outputs;  // every output pin, in pin order
  std::vector<int> rows_feeding_none;
  int rows_used = 0;
  int columns_used = 0;
  bool column_used[max_columns + 1] = {};
};

FuseEquations decode_fuse_equations(const DeviceProfile& device, const FuseMap& map);

// Whether the rows in use read the pin: one of its columns is used.
inline bool pin_is_read(const DeviceProfile& device, const FuseEquations& equations, int pin) {
  return owns_input_column(device, pin) && (equations.column_used[literal_column(device, pin, true)] ||
                                            equations.column_used[literal_column(device, pin, false)]);
}

// An output set's bypass cell, where the file holds it, says whether its outputs are registered.
enum class OutputKind { registered, combinatorial, not_recorded };
OutputKind output_kind(const JedecContents& contents, int pin);

// The view as text. Literals and outputs are named from `names` (a design's pin
// table) when given, else as P11 and /P11.
std::string fuse_equations_text(const JedecContents& contents, const PinTable* names);
