/*
 * Zeroes whole per-pin arrays, index 0 included, which the compiler also marks when a literal
 * names no pin.
 */
#include "compiler/compile_tables.h"

#include <cstring>

void clear_term_counts(CompileTables& tables) { std::memset(tables.term_count, 0, sizeof tables.term_count); }

void clear_feedback_marks(CompileTables& tables) {
  std::memset(tables.feedback_used, 0, sizeof tables.feedback_used);
  std::memset(tables.feedback_blocked, 0, sizeof tables.feedback_blocked);
}
