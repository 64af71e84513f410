/*
 * Writes a design's text and fills its Model in one pass from the same draws. The declared
 * polarity of the pins and the kind of each output set are drawn first, then the equations with
 * their term counts, and last the terms, each entered in the Model as it is written. One generator
 * feeds every choice, so an added or moved draw changes the designs that a seed gives.
 */
#pragma once
// Random valid designs for both devices, with a model of the fuse rows, output
// polarities and output sets that compiling them must give.

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fuses/output_pairs.h"
#include "support/compile_session.h"

// A prefix and a pin number, as in "P17" or "/N5".
inline std::string named(const std::string& prefix, int pin) { return std::string(prefix).append(std::to_string(pin)); }

struct UsedRow {
  int row;
  int pin;  // the output whose term the row holds
  // Columns that the term's literals read: a literal drawn twice counts once, and a pin drawn in
  // both polarities leaves both its columns here.
  std::set<int> intact;
};

struct Model {
  std::map<int, UsedRow> rows;
  std::map<int, bool> polarity;
  // A set without equations appears in neither.
  std::set<int> bypassed_sets, registered_sets;
  int equations = 0;
};

class DesignMaker {
 public:
  DesignMaker(const DeviceProfile& device, unsigned seed) : device_(device), random_(seed) {}

  // Adds to `model` without clearing it, so each design needs a fresh one.
  std::string make(Model& model) {
    std::map<int, std::string> names;
    std::map<int, bool> declared;
    for (int p = 1; p <= device_.pin_count; ++p) {
      declared[p] = chance(70);
      names[p] = named(declared[p] ? "N" : "/N", p);
    }
    std::vector<bool> registered(device_.output_set_count + 1);
    for (int set = 1; set <= device_.output_set_count; ++set) registered[set] = chance(50);
    // Literals: every pin with input columns, except the outputs of bypassed sets.
    std::vector<int> inputs;
    for (int p = 1; p <= device_.pin_count; ++p) {
      if (owns_input_column(device_, p) && (!is_output_pin(device_, p) || registered[device_.pins[p].output_set])) {
        inputs.push_back(p);
      }
    }
    // Each pair gets a budget of at most 16 terms, spent over equations of either pin.
    struct Equation {
      int pin, terms;
    };
    std::vector<Equation> equations;
    for (int p = 1; p <= device_.pin_count; ++p) {
      // One pin of the pair, the one with row_step 1, stands for both, so the budget is drawn once
      // per pair; a budget of 0 leaves the pair without equations.
      if (!is_output_pin(device_, p) || device_.pins[p].row_step != 1) continue;
      int budget = pick(0, rows_per_pair);
      while (budget > 0) {
        int terms = pick(1, budget);
        equations.push_back({chance(50) ? p : device_.pins[p].partner, terms});
        budget -= terms;
      }
    }
    std::shuffle(equations.begin(), equations.end(), random_);

    std::string text;
    for (const Equation& e : equations) {
      int set = device_.pins[e.pin].output_set;
      (registered[set] ? model.registered_sets : model.bypassed_sets).insert(set);
      bool written = chance(70);
      // True when the output is written as declared: "/N5" in both places gives true, "N5" for a
      // pin declared "/N5" gives false.
      model.polarity[e.pin] = written == declared[e.pin];
      ++model.equations;
      std::vector<std::set<int>> terms(e.terms);
      std::vector<std::string> written_terms(e.terms);
      for (int k = 0; k < e.terms; ++k) {
        int literals = pick(1, 4);
        for (int i = 0; i < literals; ++i) {
          int q = inputs[pick(0, static_cast<int>(inputs.size()) - 1)];
          bool polarity = chance(60);
          // A literal written as its pin is declared reads the true column: for a pin declared
          // "/N5", "/N5" reads the true column and "N5" the complement.
          terms[k].insert(polarity == declared[q] ? device_.pins[q].true_column : device_.pins[q].complement_column);
          if (i > 0) written_terms[k] += chance(50) ? "*" : " * ";
          written_terms[k] += named(polarity ? "N" : "/N", q);
        }
        model.rows[term_row(device_, e.pin, k + 1)] = {term_row(device_, e.pin, k + 1), e.pin, terms[k]};
      }
      std::string output = named(written ? "N" : "/N", e.pin);
      std::string assign = registered[set] ? " := " : " = ";
      std::string line;
      int k = 0;
      // The condition uses up the first term, so at least two are needed to leave one after the
      // assignment. Three terms give "IF (t1) N5 = t2 + t3", while the model still holds all
      // three.
      if (e.terms > 1 && chance(20)) line = "IF (" + written_terms[k++] + ") ";
      line += output + assign;
      for (; k < e.terms; ++k) {
        line += written_terms[k];
        if (k + 1 == e.terms) break;
        line += chance(30) ? " :+: " : (chance(50) ? " + " : "+");
        // A line breaks only after an operator, so the equation visibly goes on in the next one.
        if (line.size() > 40 || chance(10)) {
          text += line + (chance(20) ? " ; MORE\r\n" : "\r\n");
          line.clear();
        }
      }
      text += line + "\r\n";
    }
    const char* endings[] = {"", "FUNCTION TABLE\r\nN1 N2\r\n", "DESCRIPTION\r\nA TEST\r\n", "; THE END\r\n"};
    text += endings[pick(0, 3)];
    return design_body(device_, text, names);
  }

 private:
  bool chance(int percent) { return pick(1, 100) <= percent; }
  // Both bounds are included, and `low` must not exceed `high`.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  const DeviceProfile& device_;
  std::mt19937 random_;
};
