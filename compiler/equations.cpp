#include "compiler/equations.h"

#include "compiler/compile_record.h"
#include "compiler/output_config.h"
#include "design/design_error.h"
#include "design/text_place.h"
#include "frontend/pin_index.h"
#include "frontend/symbol_reader.h"
#include "fuses/output_pairs.h"

namespace {

constexpr int max_terms_per_equation = 16;
constexpr int max_terms_per_pair = 16;

// The record kept when no caller asks for one: every note compiles to nothing,
// so the interactive programs' compilation does exactly what it did without notes.
struct NoRecord {
  void start(int) {}
  void searched(const NameEntry&, const ScanFlags&, int) {}
  void equation(const NameEntry&, int, int, bool, int, int) {}
  void literal(const NameEntry&, int, int, int) {}
  void after_equation(const NameEntry&, const ScanFlags&, int) {}
  void ended(const DesignError&) {}
  void skipped(int, int) {}
  void xor_read(int) {}
  void finish(int) {}
};

// Working state of one compilation. The symbol just read is always in `current_symbol`;
// `error_line` is the stored line a message reports and the end test compares.
template <class Record>
struct Compiler {
  const DeviceProfile& device;
  Streams& streams;
  DesignState& run;
  Record& record;
  const PinIndex& pin_index;
  NameEntry current_symbol{};
  int error_line = 0;

  bool text_ended() const { return run.scan.cursor.ended; }
  void next_char() { scan_next(run.text, run.scan); }
  void next_symbol() { scan_symbol(run.text, run.scan, current_symbol); }
  int symbol_pin() const { return find_indexed_pin(pin_index, current_symbol.name); }
  int cursor_index() const { return text_index(run.text, run.scan.cursor); }
  // After the output checks an output's set is registered exactly when the
  // equation was written with ':='.
  bool registered(int pin) const { return output_set(run.fuses, device.pins[pin].output_set).registered; }

  // Passes over symbols until one is directly followed by "=" or ':='; with
  // `equal` already set the symbol just read is the output symbol. False when
  // the text ends first.
  bool find_equation() {
    while (!run.scan.flags.equal) {
      next_symbol();
      record.searched(current_symbol, run.scan.flags, cursor_index());
      if (text_ended()) return false;
    }
    return true;
  }

  // Scans the line that holds the equal mark again from its start, up to its
  // first "(" or "=", so that an enable clause before the output is compiled as
  // its first term. False when the text ends first.
  bool rescan_line() { return rescan_to_clause(run.text, run.scan); }

  // Skips the rest of an enable clause, up to the equal mark. False when the text ends first.
  bool skip_to_equal() {
    do {
      next_char();
      if (text_ended()) return false;
    } while (!run.scan.flags.equal);
    return true;
  }

  // The design error of `kind` about the symbol just read, on the error line.
  // The error paths are kept out of line and marked cold (each is taken at most
  // once a compile), so that the loops that call them stay short.
  [[gnu::noinline]] DesignError symbol_error(DesignErrorKind kind, int pin) const {
    DesignError error = design_error(kind, error_line, pin);
    error.cursor_line = run.scan.cursor.line;
    set_error_symbol(error, current_symbol.name);
    error.stored = symbol_place(run.text, cursor_index());
    return error;
  }

  [[noreturn, gnu::noinline, gnu::cold]] void fail_too_many_terms(int pin, int pair_count) {
    DesignError error = symbol_error(DesignErrorKind::too_many_terms, pin);
    error.count = pair_count;
    raise_design_error(error);
  }

  // The error exit ends compilation at a symbol that cannot be compiled. On
  // one of the lines that end the equations the compilation is complete, and
  // the error is only noted in the record; anywhere else it ends the program.
  // The word after the last equation normally ends them here; an output or
  // literal that names no pin or a wrong one, ending them on such a line, is
  // kept as passed over.
  [[gnu::noinline, gnu::cold]] void error_exit(DesignErrorKind kind, int pin) {
    const DesignText& text = run.text;
    DesignError error = symbol_error(kind, pin);
    if (error_line != text.function_table_line && error_line != text.description_line &&
        error_line != text.line_count) {
      raise_design_error(error);
    }
    record.ended(error);
  }

  // The pin that the literal just read names, when it may be compiled; 0 when
  // it ends compilation at the error exit.
  int literal_input() {
    int input = symbol_pin();
    run.tables.feedback_used[input] = true;
    if (input == 0 || !owns_input_column(device, input)) {
      error_line = run.scan.cursor.line;
      error_exit(input == 0 ? DesignErrorKind::unknown_symbol : DesignErrorKind::invalid_input_pin, input);
      return 0;
    }
    return input;
  }

  void connect_literal(int input, int row) {
    connect(device, run.fuses, input_column(device, run, input, current_symbol.polarity), row);
    record.literal(current_symbol, input, row, cursor_index());
  }

  // Compiles the product terms of output `pin`, from the operator the cursor
  // rests on. False when compilation has ended: at the error exit, or when the
  // text ends inside an enable clause.
  bool compile_terms(int pin) {
    CompileTables& tables = run.tables;
    for (int k = 1; k <= max_terms_per_equation; ++k) {
      int row = term_row(device, pin, k);
      ++tables.term_count[pin];
      int pair_count = tables.term_count[pin] + tables.term_count[device.pins[pin].partner];
      // A pair with too many terms is refused at the term's first literal, on the line the term began on.
      error_line = run.scan.cursor.line;
      next_symbol();
      if (pair_count > max_terms_per_pair) fail_too_many_terms(pin, pair_count);
      int input = literal_input();
      if (input == 0) return false;
      start_term(device, run.fuses, row, pin);
      connect_literal(input, row);
      while (run.scan.flags.star) {
        next_symbol();
        input = literal_input();
        if (input == 0) return false;
        connect_literal(input, row);
      }
      if (run.scan.flags.right_paren) {
        int paren = cursor_index();
        bool found = skip_to_equal();
        record.skipped(paren, cursor_index());
        if (!found) return false;
      }
      if (run.scan.flags.plus && run.scan.flags.xor_pending) record.xor_read(cursor_index());
      if (!run.scan.flags.plus && !run.scan.flags.equal) break;
    }
    return true;
  }

  // Compiles one equation whose output symbol has just been read. False when
  // compilation has ended.
  bool compile_equation() {
    write_progress_dot(streams);
    error_line = run.scan.cursor.line;
    int pin = symbol_pin();
    if (pin == 0 || !is_output_pin(device, pin)) {
      error_exit(pin == 0 ? DesignErrorKind::unknown_symbol : DesignErrorKind::invalid_output_pin, pin);
      return false;
    }
    check_output_config(device, run, pin, run.scan.combinatorial);
    set_output_polarity(run.fuses, pin, current_symbol.polarity == run.pins.pins[pin].polarity);
    int output_after = cursor_index();
    if (!rescan_line()) return false;
    record.equation(current_symbol, output_after, pin, registered(pin), error_line, cursor_index());
    if (!compile_terms(pin)) return false;
    error_line = run.scan.cursor.line;
    next_symbol();
    record.after_equation(current_symbol, run.scan.flags, cursor_index());
    if (run.scan.flags.left_paren || run.scan.flags.equal) return true;
    // The text's last symbol ends the equations wherever it stands.
    if (text_ended()) {
      record.ended(symbol_error(DesignErrorKind::misplaced_symbol, pin));
    } else {
      error_exit(DesignErrorKind::misplaced_symbol, pin);
    }
    return false;
  }
};

template <class Record>
void compile_noting(const DeviceProfile& device, Streams& streams, DesignState& run, Record& record) {
  record.start(text_index(run.text, run.scan.cursor));
  PinIndex pin_index;
  index_pins(device, run.pins, pin_index);
  Compiler<Record> compiler{device, streams, run, record, pin_index};
  while (compiler.find_equation()) {
    if (!compiler.compile_equation()) break;
  }
  record.finish(text_index(run.text, run.scan.cursor));
}

}  // namespace

void compile_equations(const DeviceProfile& device, Streams& streams, DesignState& run, CompileRecord* record) {
  NoRecord none;
  if (record) {
    compile_noting(device, streams, run, *record);
  } else {
    compile_noting(device, streams, run, none);
  }
}
