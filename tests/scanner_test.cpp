#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/scanner.h"
#include "frontend/symbol_reader.h"
#include "support/design_lines.h"

namespace {

// The marks of a step as a short string, in the order b ( * + / = ) x
// (b: blank_before, x: xor_pending).
std::string marks(const ScanFlags& f) {
  std::string s;
  if (f.blank_before) s += 'b';
  if (f.left_paren) s += '(';
  if (f.star) s += '*';
  if (f.plus) s += '+';
  if (f.slash) s += '/';
  if (f.equal) s += '=';
  if (f.right_paren) s += ')';
  if (f.xor_pending) s += 'x';
  return s;
}

// The scanner over a stored text, placed as the part-type check leaves it: the
// cursor before the first character of line 1, then one step.
struct Scan : ScanState {
  explicit Scan(const std::vector<std::string>& lines) : ScanState{{}, {}, true}, text(std::make_unique<DesignText>()) {
    store_lines(*text, lines);
    reset_scan(*text, *this);
    step();
  }
  void step() { scan_next(*text, *this); }
  bool symbol(NameEntry& entry) { return scan_symbol(*text, *this, entry); }

  std::unique_ptr<DesignText> text;
};

struct Symbol {
  std::string name;  // as written; compared right-aligned in 8 characters
  bool polarity;
  std::string marks_after;  // the marks of the character that ended the symbol
  bool combinatorial_after;
  bool taken = true;  // false: the text had ended before the symbol's first character
};

struct SymbolCase {
  const char* label;
  std::vector<std::string> lines;
  std::vector<Symbol> symbols;
};

TEST(Scanner, SymbolsMarksAndCombinatorial) {
  const Symbol end_of_text{"", true, "b", true, false};
  const SymbolCase cases[] = {
      {"star between symbols", {"A*B"}, {{"A", true, "*", true}, {"B", true, "b", true}}},
      {"inversion mark before a blank", {"/ A"}, {{"A", false, "b", true}}},
      {"slash inside a symbol", {"A/B"}, {{"A/B", true, "b", true}}},
      {"slash at the end of a symbol", {"A/ B"}, {{"A/", true, "b", true}, {"B", true, "b", true}}},
      {"only the first slash inverts", {"//A"}, {{"/A", false, "b", true}}},
      {"one operator skipped", {"A**B"}, {{"A", true, "*", true}, {"*B", true, "b", true}}},
      {"parentheses", {"(A)"}, {{"A", true, ")", true}}},
      {"names of a list across a line end",
       {"P1 P2", "P3"},
       {{"P1", true, "b", true}, {"P2", true, "b", true}, {"P3", true, "b", true}}},
      {"blanks around operator and inversion mark",
       {"A * / B*C"},
       {{"A", true, "b*", true}, {"B", false, "*", true}, {"C", true, "b", true}}},
      {"inversion mark after an operator",
       {"A*/B+C"},
       {{"A", true, "*", true}, {"B", false, "+", true}, {"C", true, "b", true}}},
      {"line beginning with a blank", {"A", " B"}, {{"A", true, "b", true}, {"B", true, "b", true}}},
      {"long symbol keeps its last 8", {"ABCDEFGHIJ"}, {{"CDEFGHIJ", true, "b", true}}},
      {"lone colon dropped", {"A:B"}, {{"AB", true, "b", true}}},
      {"colon before a star dropped", {"A :* B"}, {{"A", true, "b*", true}, {"B", true, "b", true}}},
      {"colon-plus before a symbol dropped", {"A :+ B"}, {{"A", true, "bx", true}, {"B", true, "b", true}}},
      {"colon-plus before an equal sign", {"Q :+ = D"}, {{"Q", true, "b=x", false}, {"D", true, "b", true}}},
      {"plain equal", {"Q = D"}, {{"Q", true, "b=", true}, {"D", true, "b", true}}},
      {"assignment", {"Q := D"}, {{"Q", true, "b=", false}, {"D", true, "b", true}}},
      {"assignment with a blank inside", {"Q : = D"}, {{"Q", true, "b=", false}, {"D", true, "b", true}}},
      {"assignment across a line end", {"Q :", "= D"}, {{"Q", true, "b=", false}, {"D", true, "b", true}}},
      {"exclusive or", {"A :+: B"}, {{"A", true, "b+x", true}, {"B", true, "b", true}}},
      {"exclusive or without blanks", {"A:+:B"}, {{"A", true, "+x", true}, {"B", true, "b", true}}},
      {"exclusive or with further pluses", {"A :+ + +: B"}, {{"A", true, "b+x", true}, {"B", true, "b", true}}},
      {"against a semicolon: joins the next line", {"AB;", "CD"}, {{"ABCD", true, "b", true}}},
      {"blank before the semicolon ends it", {"AB ;", "CD"}, {{"AB", true, "b", true}, {"CD", true, "b", true}}},
      {"next line begins with a blank", {"AB;", " CD"}, {{"AB", true, "b", true}, {"CD", true, "b", true}}},
      {"blank and comment lines between", {"A ;", " ", ";", "B"}, {{"A", true, "b", true}, {"B", true, "b", true}}},
      // The end of the text: the symbol in progress ends at the last closing blank,
      // and a symbol begun after it gets 8 blanks.
      {"operator at the end", {"A *"}, {{"A", true, "b*", true}, end_of_text, end_of_text}},
      {"inversion mark at the end", {"A /"}, {{"A", true, "b/", true}, {"", false, "b", true, false}}},
      {"assignment at the end", {"Q :="}, {{"Q", true, "b=", false}, end_of_text}},
      {"colon at the end", {"A :"}, {{"A", true, "b", true}, end_of_text}},
      {"colon-plus at the end", {"A :+"}, {{"A", true, "b", true}, end_of_text}},
      {"exclusive or at the end", {"A :+:"}, {{"A", true, "b+x", true}, end_of_text}},
      {"comment at the end", {"A ;", ";"}, {{"A", true, "b", true}, end_of_text}},
      {"no stored line", {}, {end_of_text, end_of_text}},
  };
  for (const SymbolCase& c : cases) {
    Scan scan(c.lines);
    for (size_t i = 0; i < c.symbols.size(); ++i) {
      const Symbol& want = c.symbols[i];
      SCOPED_TRACE(std::string(c.label) + ", symbol " + std::to_string(i + 1));
      NameEntry entry{};
      EXPECT_EQ(scan.symbol(entry), want.taken);
      EXPECT_EQ(std::string(entry.name, 8), padded(want.name));
      EXPECT_EQ(entry.polarity, want.polarity);
      EXPECT_EQ(marks(scan.flags), want.marks_after);
      EXPECT_EQ(scan.combinatorial, want.combinatorial_after);
    }
  }
}

TEST(Scanner, ExclusiveOrEndsOnItsClosingColonKeepingThePreviousMarks) {
  // "A*:+:B": the step after the star passes the colon and the plus and ends on
  // the second colon (column 5) with plus added to the star of the step before.
  Scan scan({"A*:+:B"});
  NameEntry entry{};
  scan.symbol(entry);
  ASSERT_EQ(marks(scan.flags), "*");
  scan.step();
  EXPECT_EQ(marks(scan.flags), "*+x");
  EXPECT_EQ(scan.cursor.column, 5);
  EXPECT_EQ(current_char(*scan.text, scan.cursor), ':');
}

TEST(Scanner, StepsLandOnSignificantCharactersOnly) {
  // Stored "A B;" + closing blank, then ": ", then "( * " : the steps stop on
  // A, B, "(" and "*", passing blanks, the semicolon, the line ends and the colon.
  Scan scan({"A B;", ":", "( *"});
  struct Stop {
    int line, column;
    char c;
    std::string marks;
  } stops[] = {{1, 1, 'A', ""}, {1, 3, 'B', "b"}, {3, 1, '(', "b("}, {3, 3, '*', "b*"}};
  for (const Stop& s : stops) {
    SCOPED_TRACE(std::string(1, s.c));
    EXPECT_FALSE(scan.cursor.ended);
    EXPECT_EQ(scan.cursor.line, s.line);
    EXPECT_EQ(scan.cursor.column, s.column);
    EXPECT_EQ(current_char(*scan.text, scan.cursor), s.c);
    EXPECT_EQ(marks(scan.flags), s.marks);
    scan.step();
  }
  EXPECT_TRUE(scan.cursor.ended);
}

TEST(Scanner, EndOfTextRestsOnTheLastClosingBlankAndNoLongerMoves) {
  struct Case {
    std::vector<std::string> lines;
    int line, column;  // the closing blank of the last stored line
  } cases[] = {
      {{"A"}, 1, 2}, {{"A ;"}, 1, 4}, {{"A", ";"}, 2, 2}, {{"A", " "}, 2, 2}, {{"A;", " ;"}, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Scan scan(c.lines);  // on "A"; the next step runs off the last line, and so does every later one
    for (int step = 0; step < 3; ++step) {
      scan.combinatorial = false;
      scan.flags.equal = true;
      scan.step();
      ASSERT_TRUE(scan.cursor.ended) << "step " << step;
      EXPECT_EQ(scan.cursor.line, c.line);
      EXPECT_EQ(scan.cursor.column, c.column);
      EXPECT_EQ(current_char(*scan.text, scan.cursor), ' ');
      EXPECT_EQ(marks(scan.flags), "b");
      EXPECT_TRUE(scan.combinatorial);
    }
  }
}

TEST(Scanner, NoStoredLineHasEndedFromTheStart) {
  DesignText text{};
  ScanState scan{{5, 5, false}, {}, true};
  scan.flags.star = true;
  reset_scan(text, scan);
  EXPECT_TRUE(scan.cursor.ended);
  EXPECT_EQ(marks(scan.flags), "");
  EXPECT_EQ(current_char(text, scan.cursor), ' ');
}

// The symbol rule step by step, from scan_next alone: one operator and one
// inversion mark skipped, then every character taken until a step ends the symbol.
bool symbol_by_steps(Scan& scan, NameEntry& entry) {
  const ScanFlags& f = scan.flags;
  if (f.left_paren || f.star || f.plus || f.equal || f.right_paren) scan.step();
  entry.polarity = !f.slash;
  if (f.slash) scan.step();
  bool taken = !scan.cursor.ended;
  std::string name(8, ' ');
  do {
    name = name.substr(1) + current_char(*scan.text, scan.cursor);
    scan.step();
  } while (!(f.left_paren || f.blank_before || f.star || f.plus || f.right_paren || f.equal));
  std::memcpy(entry.name, name.data(), 8);
  return taken;
}

// scan_symbol reads whole runs and the usual symbols at once; on random text in
// stored form it must leave exactly what the steps leave.
TEST(Scanner, SymbolsReadAtOnceAgreeWithTheStepByStepRule) {
  const std::string pieces[] = {"P1", "AB", "LONGSYMBOL9", "*", "+", "/", "=", ":", ":=", ":+:", "(", ")", " "};
  unsigned seed = 2024;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::string> lines;
    for (unsigned n = 1 + next(4); n > 0; --n) {
      std::string line;
      for (unsigned k = next(12); k > 0; --k) {
        const std::string& piece = pieces[next(std::size(pieces))];
        if (piece == " " && (line.empty() || line.back() == ' ')) continue;  // stored form: no blank runs
        line += piece;
      }
      if (next(5) == 0) line += ';';
      lines.push_back(line);
    }
    Scan fast(lines);
    Scan steps(lines);
    for (int i = 0; i < 40; ++i) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", symbol " + std::to_string(i + 1) + ", line 1: " + lines[0]);
      NameEntry got{}, want{};
      ASSERT_EQ(fast.symbol(got), symbol_by_steps(steps, want));
      ASSERT_EQ(std::string(got.name, 8), std::string(want.name, 8));
      ASSERT_EQ(got.polarity, want.polarity);
      ASSERT_EQ(marks(fast.flags), marks(steps.flags));
      ASSERT_EQ(fast.combinatorial, steps.combinatorial);
      ASSERT_EQ(fast.cursor.line, steps.cursor.line);
      ASSERT_EQ(fast.cursor.column, steps.cursor.column);
      ASSERT_EQ(fast.cursor.ended, steps.cursor.ended);
      if (steps.cursor.ended) break;
    }
  }
}

// Random lines of symbols, operators, colons, blanks and TABs, some ending in a
// comment, as stored text: for comparing the scanner's shortcuts with its steps.
struct RandomLines {
  unsigned seed;
  unsigned next(unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  }
  std::vector<std::string> lines() {
    static const std::string pieces[] = {"P1", "AB", "Q",  "LONGSYMBOL9", "ABCDEFGH", "x-1.#", "*", "+", "/",
                                         "=",  ":",  ":=", ":+:",         "(",        ")",     " ", "\t"};
    std::vector<std::string> result;
    for (unsigned n = 1 + next(4); n > 0; --n) {
      std::string line;
      for (unsigned k = next(12); k > 0; --k) {
        const std::string& piece = pieces[next(std::size(pieces))];
        if (piece == " " && !line.empty() && line.back() == ' ') continue;  // stored form: no blank runs
        line += piece;
      }
      if (next(5) == 0) line += ';';
      result.push_back(line);
    }
    return result;
  }
};

void expect_same_scan(const Scan& got, const Scan& want) {
  ASSERT_EQ(marks(got.flags), marks(want.flags));
  ASSERT_EQ(got.combinatorial, want.combinatorial);
  ASSERT_EQ(got.cursor.line, want.cursor.line);
  ASSERT_EQ(got.cursor.column, want.cursor.column);
  ASSERT_EQ(got.cursor.ended, want.cursor.ended);
}

// Both symbol readers, the usual symbols read at once by scan_symbol and the
// general path's whole runs of plain characters: on random text with TABs and
// comments each must leave exactly what the steps leave, also when reading on
// after the text has ended (and on a text of no lines).
TEST(Scanner, BothSymbolReadersAgreeWithTheStepsOnRandomText) {
  using Reader = bool (*)(const DesignText&, ScanState&, NameEntry&);
  const struct {
    const char* name;
    Reader read;
  } readers[] = {{"scan_symbol", scan_symbol}, {"scan_symbol_by_steps", scan_symbol_by_steps}};
  RandomLines random{2024};
  for (int trial = 0; trial <= 400; ++trial) {
    std::vector<std::string> lines = trial < 400 ? random.lines() : std::vector<std::string>{};
    for (const auto& reader : readers) {
      Scan fast(lines);
      Scan steps(lines);
      int reads_after_end = 0;
      for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(std::string(reader.name) + ", trial " + std::to_string(trial) + ", symbol " +
                     std::to_string(i + 1) + ", line 1: " + (lines.empty() ? "(none)" : lines[0]));
        NameEntry got{}, want{};
        ASSERT_EQ(reader.read(*fast.text, fast, got), symbol_by_steps(steps, want));
        ASSERT_EQ(std::string(got.name, 8), std::string(want.name, 8));
        ASSERT_EQ(got.polarity, want.polarity);
        expect_same_scan(fast, steps);
        if (steps.cursor.ended && ++reads_after_end > 2) break;
      }
    }
  }
}

// The rescan of a line from its start to its first "(" or "=" leaves what the
// steps leave, also where it is taken at once, from wherever on the line it starts.
TEST(Scanner, RescanToClauseAgreesWithTheSteps) {
  RandomLines random{77};
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::string> lines = random.lines();
    for (int line = 1; line <= static_cast<int>(lines.size()); ++line) {
      SCOPED_TRACE("trial " + std::to_string(trial) + ", line " + lines[line - 1]);
      Scan fast(lines);
      Scan steps(lines);
      fast.cursor.line = steps.cursor.line = line;
      fast.cursor.column = steps.cursor.column =
          1 + static_cast<int>(random.next(static_cast<unsigned>(lines[line - 1].size() + 1)));
      bool stepped_to_clause = true;
      steps.cursor.column = 0;
      do {
        steps.step();
        if (steps.cursor.ended) stepped_to_clause = false;
      } while (stepped_to_clause && !steps.flags.equal && !steps.flags.left_paren);
      ASSERT_EQ(rescan_to_clause(*fast.text, fast), stepped_to_clause);
      expect_same_scan(fast, steps);
    }
  }
}

TEST(FindPin, ExactNameAndTheDevicesChoiceAmongEqualNames) {
  auto pins = std::make_unique<PinTable>();
  auto name = [&](int pin, const std::string& text) { std::memcpy(pins->pins[pin].name, text.data(), 8); };
  for (int pin = 1; pin <= max_pins; ++pin) {
    char numbered[8];
    std::snprintf(numbered, sizeof numbered, "N%d", pin);
    name(pin, padded(numbered));
  }
  name(3, padded("DUP"));
  name(30, padded("DUP"));
  name(7, padded("A"));
  name(8, padded("a"));
  name(12, "CDEFGHIJ");
  name(41, padded("HIGH"));
  name(84, padded("LAST"));

  struct Case {
    std::string name;  // all 8 characters
    int zedrax40, zedrax84;
  } cases[] = {
      {padded("DUP"), 3, 30},  {padded("A"), 7, 7},     {padded("a"), 8, 8}, {padded("N40"), 40, 40},
      {padded("HIGH"), 0, 41}, {padded("LAST"), 0, 84}, {"DUP     ", 0, 0},  {padded("NONE"), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.name + "'");
    char key[8];
    std::memcpy(key, c.name.data(), 8);
    EXPECT_EQ(find_pin(zedrax40_profile(), *pins, key), c.zedrax40);
    EXPECT_EQ(find_pin(zedrax84_profile(), *pins, key), c.zedrax84);
  }

  // A symbol longer than 8 characters is found under the pin bearing its last 8.
  Scan scan({"ABCDEFGHIJ"});
  NameEntry entry{};
  scan.symbol(entry);
  EXPECT_EQ(find_pin(zedrax40_profile(), *pins, entry.name), 12);
  EXPECT_EQ(find_pin(zedrax84_profile(), *pins, entry.name), 12);
}

}  // namespace
