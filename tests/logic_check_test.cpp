// The logic check: what the fuses of a compiled design compute must be what the
// design's equations say. For the examples and for random valid designs, the
// equations are evaluated here directly from the design text, from the equations
// the view reads back from a JEDEC file, and from the file's raw fuses through
// the device tables typed below, and all three must agree on every output for
// many input vectors, for the programs' J file and for the standard file alike.
// Nothing here uses the program's own device tables or parser.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "cli/wording.h"
#include "jedec/standard_jedec.h"
#include "reports/fuse_equations.h"
#include "support/jedec_session.h"
#include "support/typed_devices.h"

namespace {

// ---- The design language, evaluated directly ----

struct Literal {
  int pin;
  bool as_listed;  // written with the polarity of the pin's name in the pin list
};
using Term = std::vector<Literal>;
struct Equation {
  int pin;
  bool as_listed;
  bool registered;  // written with ':='
  std::vector<Term> terms;
};

// Symbols and operators; ';' starts a comment up to the end of its line.
std::vector<std::string> tokens_of(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == ';') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
    } else if (text.compare(i, 2, ":=") == 0) {
      tokens.push_back(":=");
      i += 2;
    } else if (text.compare(i, 3, ":+:") == 0) {
      tokens.push_back("+");
      i += 3;
    } else if (std::string("/*+=()").find(c) != std::string::npos) {
      tokens.push_back(std::string(1, c)), ++i;
    } else {
      size_t j = i;
      while (j < text.size() && std::string(" \t\r\n;/*+=():").find(text[j]) == std::string::npos) ++j;
      tokens.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return tokens;
}

bool is_operator(const std::string& token) {
  return token == ":=" || (token.size() == 1 && std::string("/*+=()").find(token[0]) != std::string::npos);
}

struct Design {
  std::string text;
  const TypedDevice* device;
  std::vector<std::string> names;  // index 1..pins
  std::vector<bool> listed;        // the pin-list polarity: true without "/"
  std::map<std::string, int> pin_of;
  std::vector<Equation> equations;
};

class Parser {
 public:
  Parser(const std::vector<std::string>& tokens, const Design& design) : t_(tokens), d_(design) {}

  // [/]NAME, returning the name and whether "/" stood in front.
  std::pair<std::string, bool> signal() {
    bool inverted = at("/");
    if (inverted) ++i_;
    return {t_.at(i_++), !inverted};
  }

  Literal literal() {
    auto [name, plain] = signal();
    auto pin = d_.pin_of.find(name);
    if (pin == d_.pin_of.end()) throw std::runtime_error("no pin named " + name);
    return {pin->second, plain == d_.listed[pin->second]};
  }

  Term term() {
    Term term{literal()};
    while (at("*")) ++i_, term.push_back(literal());
    return term;
  }

  // Every equation from here on; a "(term)" before an equation on its line is its first term.
  std::vector<Equation> equations() {
    std::vector<Equation> out;
    std::vector<Term> enable;
    while (i_ < t_.size()) {
      if (at("(")) {
        ++i_;
        enable = {term()};
        if (!at(")")) throw std::runtime_error("enable clause without ')'");
        ++i_;
        continue;
      }
      if (is_operator(t_[i_]) && !at("/")) {
        ++i_;
        continue;
      }
      size_t start = i_;
      auto [name, plain] = signal();
      if (!(at("=") || at(":="))) {
        i_ = start + 1;
        continue;
      }
      bool registered = at(":=");
      ++i_;
      int pin = d_.pin_of.at(name);
      Equation e{pin, plain == d_.listed[pin], registered, enable};
      enable.clear();
      e.terms.push_back(term());
      while (at("+")) ++i_, e.terms.push_back(term());
      out.push_back(e);
    }
    return out;
  }

 private:
  bool at(const char* token) const { return i_ < t_.size() && t_[i_] == token; }
  const std::vector<std::string>& t_;
  const Design& d_;
  size_t i_ = 0;
};

// Reads the design file: the pin list from the body's first symbols, the
// equations up to the DESCRIPTION line.
Design parse_design(const std::string& text, const TypedDevice& device) {
  Design d{text, &device, std::vector<std::string>(device.pins + 1), std::vector<bool>(device.pins + 1), {}, {}};
  std::istringstream lines(text);
  std::string line, body;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 4) continue;
    if (line.rfind("DESCRIPTION", 0) == 0) break;
    body += line + "\n";
  }
  std::vector<std::string> tokens = tokens_of(body);
  size_t i = 0;
  for (int pin = 1; pin <= device.pins; ++pin) {
    bool inverted = tokens.at(i) == "/";
    if (inverted) ++i;
    d.names[pin] = tokens.at(i++);
    d.listed[pin] = !inverted;
    d.pin_of[d.names[pin]] = pin;
  }
  std::vector<std::string> rest(tokens.begin() + static_cast<long>(i), tokens.end());
  d.equations = Parser(rest, d).equations();
  return d;
}

// 64 input vectors at once: one bit per vector in each pin's word.
using Vectors = std::vector<uint64_t>;  // index 1..pins: the value of each pin's name as listed

uint64_t evaluate(const std::vector<Term>& terms, const Vectors& v) {
  uint64_t sum = 0;
  for (const Term& term : terms) {
    uint64_t product = ~uint64_t{0};
    for (const Literal& l : term) product &= l.as_listed ? v[l.pin] : ~v[l.pin];
    sum |= product;
  }
  return sum;
}

uint64_t output_value(const Equation& e, const Vectors& v) {
  uint64_t sum = evaluate(e.terms, v);
  return e.as_listed ? sum : ~sum;
}

// ---- The raw fuses, read through the typed tables ----

std::vector<bool> raw_fuses(const std::string& file, int count) {
  std::vector<bool> fuses(count, false);
  std::istringstream lines(file);
  std::string line;
  while (std::getline(lines, line)) {
    size_t blank = line.find(' ');
    if (line.rfind('L', 0) != 0 || blank == std::string::npos) continue;
    std::string address = line.substr(1, blank - 1);
    if (address.empty() || address.find_first_not_of("0123456789") != std::string::npos) continue;
    int fuse = std::stoi(address);
    for (size_t i = blank + 1; i < line.size() && line[i] != '*'; ++i) fuses.at(fuse++) = line[i] == '1';
  }
  return fuses;
}

struct RawOutput {
  bool polarity_blown;
  std::vector<Term> rows;  // the rows that feed it, each as the literals of its intact cells
};

std::map<int, RawOutput> raw_outputs(const TypedDevice& t, const std::vector<bool>& fuses) {
  std::vector<Literal> owner(t.columns + 1);  // column -> its pin, and whether it is the true column
  for (auto& [pin, cols] : t.columns_of) {
    owner.at(cols.first) = {pin, true};
    owner.at(cols.second) = {pin, false};
  }
  std::map<int, RawOutput> outputs;
  for (size_t i = 0; i < t.polarity_order.size(); ++i) {
    int pin = t.polarity_order[i];
    RawOutput& out = outputs[pin];
    out.polarity_blown = fuses[t.polarity_fuse + i];
    int first = t.pair_low_row.count(pin) ? pin : t.partner.at(pin);
    int low = t.pair_low_row.at(first);
    for (int row = low; row < low + 16; ++row) {
      int cell = pin % 2 == 1 ? 0 : 1;  // steering cell 1 feeds the odd pin, cell 2 the even one
      if (fuses[t.steering_fuse + 2 * (row - 1) + cell]) continue;
      Term term;
      std::vector<int> intact(t.pins + 1);  // per pin: how many of its two columns are intact
      bool contradicts = false;
      for (int column = 1; column <= t.columns; ++column) {
        if (fuses[t.columns * (row - 1) + (column - 1)]) continue;
        term.push_back(owner[column]);
        contradicts |= ++intact[owner[column].pin] == 2;
      }
      // A row holding a literal and its complement is 0 for every vector: it adds nothing to the sum.
      if (!contradicts) out.rows.push_back(term);
    }
  }
  return outputs;
}

// ---- The check ----

std::string vector_text(const Design& d, const Vectors& v, int bit) {
  std::string text;
  for (int pin = 1; pin <= d.device->pins; ++pin) {
    if (!d.device->columns_of.count(pin)) continue;
    text.append(d.listed[pin] ? "" : "/")
        .append(d.names[pin])
        .append("=")
        .append(std::to_string((v[pin] >> bit) & 1))
        .append(" ");
  }
  return text;
}

// The equations section of the view, as design text.
std::string view_equations(const std::string& view) {
  size_t from = view.find("Equations:\n");
  size_t to = view.find("\nRows used:");
  EXPECT_NE(from, std::string::npos);
  return view.substr(from + 11, to - from - 11);
}

// Batches of vectors: random ones, and for every term one batch that makes it true.
std::vector<Vectors> vector_batches(const Design& d, std::mt19937_64& rng) {
  std::vector<Vectors> batches;
  auto random_batch = [&] {
    Vectors v(d.device->pins + 1);
    for (auto& word : v) word = rng();
    return v;
  };
  for (int i = 0; i < 8; ++i) batches.push_back(random_batch());
  for (const Equation& e : d.equations) {
    for (const Term& term : e.terms) {
      Vectors v = random_batch();
      for (const Literal& l : term) v[l.pin] = l.as_listed ? ~uint64_t{0} : 0;
      batches.push_back(v);
    }
  }
  return batches;
}

// Checks one JEDEC file of the design: the design, the view of the file and the
// file's raw fuses must agree. Returns false after reporting the first disagreement.
bool check_file(const TypedDevice& t, const Design& d, const std::string& kind, const std::string& file,
                const PinTable& pins, std::mt19937_64& rng) {
  const std::string& text = d.text;
  JedecRead read = read_jedec(file, nullptr);
  if (!read.ok) {
    ADD_FAILURE() << "the " << kind << " does not read: " << jedec_error_message(read.error) << "\n" << text;
    return false;
  }
  std::string view = "(" + kind + ")\n" + fuse_equations_text(read.contents, &pins);
  Design from_view = d;
  from_view.equations = Parser(tokens_of(view_equations(view)), d).equations();
  std::map<int, RawOutput> raw = raw_outputs(t, raw_fuses(file, t.fuse_count));

  std::map<int, const Equation*> written, viewed;
  for (const Equation& e : d.equations) written[e.pin] = &e;
  for (const Equation& e : from_view.equations) viewed[e.pin] = &e;
  for (int pin : t.polarity_order) {
    bool in_design = written.count(pin) != 0;
    if (in_design != (viewed.count(pin) != 0)) {
      ADD_FAILURE() << "output " << d.names[pin] << (in_design ? " is missing from" : " should not be in")
                    << " the view\n"
                    << text << "\n"
                    << view;
      return false;
    }
    if (in_design && t.holds_bypass && written[pin]->registered != viewed[pin]->registered) {
      ADD_FAILURE() << "output " << d.names[pin] << ": registered " << written[pin]->registered << " in the design, "
                    << viewed[pin]->registered << " in the view\n"
                    << text << "\n"
                    << view;
      return false;
    }
  }
  for (const Vectors& v : vector_batches(d, rng)) {
    for (int pin : t.polarity_order) {
      const RawOutput& r = raw[pin];
      uint64_t raw_sum = evaluate(r.rows, v);
      uint64_t raw_value = r.polarity_blown ? raw_sum : ~raw_sum;
      uint64_t want = written.count(pin) ? output_value(*written[pin], v) : 0;
      uint64_t seen = written.count(pin) ? output_value(*viewed[pin], v) : 0;
      uint64_t fused = written.count(pin) ? raw_value : raw_sum;  // an unwritten output: no row may feed it
      uint64_t wrong = (want ^ seen) | (want ^ fused);
      if (wrong == 0) continue;
      int bit = __builtin_ctzll(wrong);
      ADD_FAILURE() << "output " << d.names[pin] << " (pin " << pin << ") for the vector\n  " << vector_text(d, v, bit)
                    << "\ndesign " << ((want >> bit) & 1) << ", view " << ((seen >> bit) & 1) << ", fuses "
                    << ((fused >> bit) & 1) << "\n"
                    << text << "\n"
                    << view;
      return false;
    }
  }
  return true;
}

// Compiles the design with the interactive program and checks its J file and the
// standard file written from the same compilation.
bool check_design(const TypedDevice& t, const std::string& text, std::mt19937_64& rng) {
  Design d = parse_design(text, t);
  JedecSession s = jedec_session(*t.program, text);
  if (s.console.find("ENTER OPERATION CODE") == std::string::npos) {
    ADD_FAILURE() << "the design does not compile:\n" << text << "\n" << s.console;
    return false;
  }
  return check_file(t, d, "J file", s.output_file, s.run->pins, rng) &&
         check_file(t, d, "standard file", standard_jedec(*t.program, s.run->header, s.run->fuses, "zedrax 0.0.0"),
                    s.run->pins, rng);
}

// ---- Random valid designs ----

std::string random_name(std::mt19937_64& rng, const std::map<std::string, int>& taken) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char tail[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  for (;;) {
    std::string name(1, letters[rng() % 26]);
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) name += tail[rng() % 37];
    if (!taken.count(name) && name.rfind("DESC", 0) != 0 && name.rfind("FUNC", 0) != 0) return name;
  }
}

// A design that compiles: every set registered or combinatorial, literals only
// on pins that own columns and do not belong to a combinatorial set, at most 16
// terms per output pair.
std::string random_design(const TypedDevice& t, std::mt19937_64& rng, int number) {
  auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
  std::map<std::string, int> taken;
  std::vector<std::string> listed(t.pins + 1);
  for (int pin = 1; pin <= t.pins; ++pin) {
    std::string name = random_name(rng, taken);
    taken[name] = pin;
    listed[pin] = std::string(chance(25) ? "/" : "").append(name);
  }
  auto name_of = [&](int pin) { return listed[pin][0] == '/' ? listed[pin].substr(1) : listed[pin]; };
  std::map<int, bool> registered;
  for (const auto& set : t.sets) {
    bool reg = chance(50);
    for (int pin : set) registered[pin] = reg;
  }
  std::vector<int> pool;
  for (auto& [pin, cols] : t.columns_of) {
    if (!is_output(t, pin) || registered[pin]) pool.push_back(pin);
  }
  auto literal = [&] {
    int pin = pool[rng() % pool.size()];
    return std::string(chance(50) ? "/" : "").append(name_of(pin));
  };
  auto term = [&] {
    std::string text = literal();
    for (int n = static_cast<int>(rng() % 5); n > 0; --n) text.append(chance(50) ? " * " : "*").append(literal());
    return text;
  };

  std::vector<std::string> equations;
  for (auto& [first, low] : t.pair_low_row) {
    int budget = 16;
    for (int pin : {first, t.partner.at(first)}) {
      if (!chance(60) || budget == 0) continue;
      int terms = chance(10) ? budget : 1 + static_cast<int>(rng() % std::min(budget, 6));
      budget -= terms;
      std::string out =
          std::string(chance(40) ? "/" : "").append(name_of(pin)).append(registered[pin] ? " := " : " = ");
      std::string text = out;
      if (terms >= 2 && chance(10)) {
        text = "IF (" + term() + ") " + out;  // the enable clause: the output's first term
        --terms;
      }
      // Lines stay within the 79 columns that are stored.
      for (int k = 0; k < terms; ++k) {
        std::string next = (k == 0 ? "" : chance(10) ? ":+: " : "+ ") + term();
        size_t line_length = text.size() - (text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        bool wrap = line_length + next.size() > 70 || (k > 0 && chance(80));
        text += (wrap ? "\r\n    " : k == 0 ? "" : " ") + next;
      }
      if (chance(20)) text += " ; a comment";
      equations.push_back(text);
    }
  }
  std::shuffle(equations.begin(), equations.end(), rng);
  std::string body = pin_list(listed.data() + 1, t.pins);
  for (const std::string& e : equations) body += e + "\r\n" + (chance(20) ? "\r\n" : "");
  return std::string("VQL") + t.part_type + " RANDOM DESIGN " + std::to_string(number) +
         "\r\nSECOND LINE\r\nTHIRD LINE\r\nFOURTH LINE\r\n" + body + "DESCRIPTION\r\nRANDOM\r\n";
}

// The stored text holds 9000 characters and 350 lines; stay well inside.
bool fits(const std::string& design) {
  return design.size() < 8000 && std::count(design.begin(), design.end(), '\n') < 300;
}

class LogicCheck : public ::testing::TestWithParam<const TypedDevice*> {};

TEST_P(LogicCheck, RandomDesigns) {
  const TypedDevice& t = *GetParam();
  std::mt19937_64 rng(t.pins);
  int checked = 0;
  for (int n = 0; checked < 300; ++n) {
    std::string design = random_design(t, rng, n);
    if (!fits(design)) continue;
    ++checked;
    if (!check_design(t, design, rng)) break;
  }
}

TEST_P(LogicCheck, Examples) {
  const TypedDevice& t = *GetParam();
  std::mt19937_64 rng(1);
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".PLD") continue;
    std::string text = read_file(entry.path().string());
    if (text.compare(3, 5, t.part_type) != 0) continue;
    SCOPED_TRACE(entry.path().filename().string());
    check_design(t, text, rng);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no example for the " << t.pins << "-pin device";
}

INSTANTIATE_TEST_SUITE_P(Devices, LogicCheck, ::testing::Values(&typed40(), &typed84()),
                         [](const auto& tested) { return std::to_string(tested.param->pins) + "pin"; });

}  // namespace
