/*
 * Compiles small designs and the example files, runs the design check on them and compares the
 * warnings with the expected file lines and wording. check_bytes writes a design into a temporary
 * directory and passes it to check_file, which compiles it, keeps the compiler's record and hands
 * both to check_design. A table drives the warnings about equations; tests of their own cover the
 * pin list, the family word, the loader's limits, the examples and the count of product terms.
 * Line numbers are those of the whole design file, so they move when the header or the pin lines
 * change.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/design_check.h"
#include "cli/path_compile.h"
#include "cli/wording.h"
#include "cli/written_lines.h"
#include "support/design_lines.h"
#include "support/test_support.h"

namespace {

// Pins of the 40-pin device: S0-S3, Q0-Q7 and Y0-Y3 are outputs; CLK (5), GND,
// NC and VCC own no input column. The equations start on file line 9.
const std::vector<std::string> pins40 = {
    "S0 S1 S2 S3 CLK EN CLR UP LOAD GND",
    "A B C D NC NC Q0 Q1 Q2 Q3",
    "Q4 Q5 Q6 Q7 NC E F G H VCC",
    "I J K L NC NC Y0 Y1 Y2 Y3",
};

// Pins of the 84-pin device named P1-P84, except that pin 2 is named P1 as
// well. The equations start on file line 14.
std::vector<std::string> pins84() {
  std::vector<std::string> lines = numbered_names(1, 84);
  // The five characters replaced are "P1 P2", so no pin is called P2 any more: an equation for
  // this device that uses P2 would name no pin.
  lines[0].replace(0, 5, "P1 P1");
  return lines;
}

std::string design(const DeviceProfile& device, const std::vector<std::string>& pins,
                   const std::vector<std::string>& equations) {
  std::vector<std::string> body = pins;
  body.insert(body.end(), equations.begin(), equations.end());
  // The first word is the family word followed directly by the part type, as in VQL57K09.
  return design_file(std::string("VQL") + device.part_type, crlf_lines(body));
}

// What one check gives back. warnings and texts run in parallel: the text at an index words the
// warning at the same index. The run state is kept because wording a warning needs it, and so does
// the count of product terms in the last test; holding it by unique_ptr means a Checked can be
// moved but not copied.
struct Checked {
  std::vector<DesignWarning> warnings;
  std::vector<std::string> texts;  // each warning as worded
  std::unique_ptr<RunState> run = std::make_unique<RunState>();
  bool compiled = false;
};

// Loads and compiles the design file as zedrax does, keeping the compiler's
// record, and checks it.
Checked check_file(const DeviceProfile& device, const std::string& path) {
  Checked result;
  CompileRecord record;
  auto streams = std::make_unique<Streams>();
  // What the compiler prints is of no interest here and goes to /dev/null. The descriptor must
  // stay open until the compile has returned.
  int null_fd = ::open("/dev/null", O_WRONLY);
  setup_streams(*streams, -1, null_fd);
  PathCompile compile = compile_design_path(path, &device, *streams, *result.run, &record);
  ::close(null_fd);
  // When the compile fails, warnings stays empty, just as it does for a design with nothing to
  // report; this flag tells the two apart.
  result.compiled = compile.status == PathCompileStatus::compiled;
  if (result.compiled)
    result.warnings = check_design(device, *result.run, record, read_written_lines(path, result.run->text));
  for (const DesignWarning& w : result.warnings) result.texts.push_back(warning_message(w, &device, *result.run));
  return result;
}

Checked check_bytes(const DeviceProfile& device, const std::string& bytes) {
  // The directory object must outlive the call to check_file, which goes to the design file twice:
  // once to compile it and once for its lines as written.
  TempDir dir;
  write_file(dir.file("DESIGN.PLD"), bytes);
  return check_file(device, dir.file("DESIGN.PLD"));
}

// One warning as a case expects it; line counts from the top of the design file, not from the
// first equation.
struct Expected {
  WarningKind kind;
  int line;
  std::string text;
};

// One row of the table. equations holds everything after the pin list, so a case can also place
// FUNCTION TABLE, DESCRIPTION and text after them. The order of warnings matters, because they are
// compared index by index.
struct CheckCase {
  const char* name;
  bool wide;  // the 84-pin device
  std::vector<std::string> equations;
  std::vector<Expected> warnings;
};

// The middle of the message for an error on the last line; each case adds how many "=" marks were
// left uncompiled. In "Q1 = ZZ" the error comes after the mark, so none follows, while in "EN = B"
// it comes before, so one does. This string must be defined above the table, which copies it while
// the file's globals are set up in order.
const std::string silently_last = ", and an error on the last line ends the equations silently; ";

const CheckCase cases[] = {
    {"clean design with an enable clause and a description: only the note of what the clause does",
     false,
     {"Q0 = A * B", "   + /C", "IF (B * C) Q1 = D", "Y0 := A * /B", "DESCRIPTION", "Y0 = A IS NOT HERE"},
     {{WarningKind::enable_clause_ored, 11,
       "the enable clause is ORed into Q1: its terms are more product terms of the sum, ahead of the equation's; it "
       "enables nothing (the outputs have no enable)"}}},
    {"unknown literal on the last line",
     false,
     {"Q0 = A", "Q1 = ZZ"},
     {{WarningKind::compilation_ended, 10,
       "compilation ends here, and the interactive programs say nothing: ZZ is not a pin name" + silently_last +
           "no \"=\" mark follows"}}},
    {"missing operator on the last line",
     false,
     {"Q0 = A", "Q1 = B C"},
     {{WarningKind::compilation_ended, 10,
       "compilation ends here, and the interactive programs say nothing: C neither starts a new equation nor is joined "
       "to the terms before it by "
       "+ or *" +
           silently_last + "no \"=\" mark follows"}}},
    {"unknown literal at the end of the line before the function table",
     false,
     {"Q0 = A + ZZ", "FUNCTION TABLE", "A Q0", "Q1 = B"},
     {{WarningKind::compilation_ended, 9,
       "compilation ends here, and the interactive programs say nothing: ZZ is not a pin name, and an error on the "
       "FUNCTION TABLE line "
       "ends the equations silently; 1 further \"=\" mark was never compiled"}}},
    {"equations after the function table",
     false,
     {"Q0 = A", "FUNCTION TABLE", "A Q0", "Q1 = B", "Q2 = C", "DESCRIPTION", "Q3 = D"},
     {{WarningKind::equations_after_end, 10,
       "the equations end at the FUNCTION TABLE line; 2 further \"=\" marks were never compiled"}}},
    {"equation for an input pin on the last line",
     false,
     {"Q0 = A", "EN = B"},
     {{WarningKind::compilation_ended, 10,
       "compilation ends here, and the interactive programs say nothing: EN is pin 6, which is not an output of the "
       "40-pin device (part type "
       "57K09)" +
           silently_last + "1 further \"=\" mark was never compiled"}}},
    {"literal on a pin without an input column on the last line",
     false,
     {"Q0 = A * CLK"},
     {{WarningKind::compilation_ended, 9,
       "compilation ends here, and the interactive programs say nothing: CLK is pin 5, which cannot feed a product "
       "term in the 40-pin device "
       "(part type 57K09)" +
           silently_last + "no \"=\" mark follows"}}},
    {"parenthesis on the last line",
     false,
     {"Q0 = A", "Q1 = (B + C)"},
     {{WarningKind::compilation_ended, 10,
       "compilation ends here, and the interactive programs say nothing: (B is not a pin name (\"(\" became part of "
       "the name: terms cannot be "
       "grouped, multiply them out)" +
           silently_last + "no \"=\" mark follows"},
      {WarningKind::paren_in_symbol, 10,
       "\"(\" became part of the symbol \"(B\": only an enable clause on the line of its equation's \"=\" opens "
       "with \"(\""}}},
    {"text cut at the column limit",
     false,
     {"Q0 = A" + std::string(73, ' ') + "+ B", "Q1 = B ; " + std::string(80, 'C') + " + D", "DESCRIPTION"},
     {{WarningKind::line_cut, 9, "only the first 79 columns of a line are read; \"+ B\" is lost"}}},
    {"output written twice",
     false,
     {"Q0 = A + B + C", "Q1 = D", "Q0 = /A", "DESCRIPTION"},
     {{WarningKind::output_rewritten, 11,
       "Q0 is already written at line 9: this equation starts again at its first row and overwrites the first of "
       "the 3 product terms written there, while the term count goes on (4 counted for Q0)"}}},
    {"text passed over between equations",
     false,
     {"Q0 = A", "NOTE (B + C", "Q1 = D", "DESCRIPTION"},
     {{WarningKind::text_passed_over, 10,
       "text between equations is passed over and not compiled, though it holds \"+\" and the pin names B and C"}}},
    {"a \")\" after a term skips the next equation's output",
     false,
     {"Q0 = A)", "Q1 = B", "DESCRIPTION"},
     {{WarningKind::skip_after_paren, 9,
       "\")\" closes no enable clause: the compiler skips from it to the next \"=\", on line 10, passing over "
       "\"Q1\", and compiles the terms after that \"=\" into Q0"}}},
    {"an enable clause, then a \")\" after the equation's term",
     false,
     {"IF (A) Q0 = B)", "  Y0 := C", "DESCRIPTION"},
     {{WarningKind::skip_after_paren, 9,
       "\")\" closes no enable clause: the compiler skips from it to the next \"=\", on line 10, passing over "
       "\"Y0\", and compiles the terms after that \"=\" into Q0"},
      {WarningKind::enable_clause_ored, 9,
       "the enable clause is ORed into Q0: its terms are more product terms of the sum, ahead of the equation's; it "
       "enables nothing (the outputs have no enable)"}}},
    {"a \")\" with no \"=\" after it",
     false,
     {"Q0 = A + B)", "DESCRIPTION", "NOTHING TO SEE"},
     {{WarningKind::skip_after_paren, 9,
       "\")\" closes no enable clause: the compiler skips from it to the next \"=\", but none follows: "
       "compilation ends here"}}},
    {"enable clause on the line before its equation",
     false,
     {"IF (B)", "Q0 = A", "DESCRIPTION"},
     {{WarningKind::text_passed_over, 9,
       "text between equations is passed over and not compiled, though it holds the pin name B"}}},
    {"exclusive OR written as PAL users do, and an enable clause",
     false,
     {"Q0 = A :+: B", "IF (C) Q1 = D", "DESCRIPTION"},
     {{WarningKind::xor_read_as_or, 9,
       "\":+:\" is read as \"+\": the terms on both sides are ORed into Q0; the language has no exclusive OR, so "
       "write it as a sum (A * /B + /A * B)"},
      {WarningKind::enable_clause_ored, 10,
       "the enable clause is ORed into Q1: its terms are more product terms of the sum, ahead of the equation's; it "
       "enables nothing (the outputs have no enable)"}}},
    {"terms never true and repeated",
     false,
     {"Q0 = A * /A * B", "   + B * C", "   + C * B", "DESCRIPTION"},
     {{WarningKind::term_never_true, 9, "product term 1 of Q0 can never be true: it holds both A and /A"},
      {WarningKind::term_repeated, 11, "product term 3 of Q0 repeats its product term 2"}}},
    {"84 pins: a repeated pin name and a lower-case output",
     true,
     {"P14 = P1 * P3", "p15 = P4"},
     {{WarningKind::pin_name_repeated, 14,
       "\"P1\" is the name of pins 1 and 2 in the pin list; every use of it means pin 2"},
      {WarningKind::bypass_not_in_file, 14,
       "set 1 (pins 14-21) is combinatorial (\"=\" here), but the JEDEC file's fuse list holds no bypass fuses: a part "
       "programmed from it keeps that set registered (the file names the kinds in a note, which programmers do not "
       "read)"},
      {WarningKind::compilation_ended, 15,
       "compilation ends here, and the interactive programs say nothing: p15 is not a pin name (pin 15 is P15: upper "
       "and lower case differ)" +
           silently_last + "1 further \"=\" mark was never compiled"}}},
};

// Runs each row of the table through a full compile and check, and compares kind, line and wording
// separately, so that a failure shows which of them moved.
TEST(DesignCheck, EachWarningOnItsLine) {
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DeviceProfile& device = c.wide ? zedrax84_profile() : zedrax40_profile();
    Checked checked = check_bytes(device, design(device, c.wide ? pins84() : pins40, c.equations));
    ASSERT_TRUE(checked.compiled);
    // Gathers all the warnings as text first, so that a wrong count prints what was really found.
    std::string found;
    for (size_t i = 0; i < checked.warnings.size(); ++i)
      found += std::to_string(checked.warnings[i].line) + ": " + checked.texts[i] + "\n";
    // This has to stop the test, since the loop below indexes the found warnings by the expected
    // count. The rows after a failing one are then not run.
    ASSERT_EQ(checked.warnings.size(), c.warnings.size()) << found;
    for (size_t i = 0; i < c.warnings.size(); ++i) {
      EXPECT_EQ(checked.warnings[i].kind, c.warnings[i].kind) << i;
      EXPECT_EQ(checked.warnings[i].line, c.warnings[i].line) << i;
      EXPECT_EQ(checked.texts[i], c.warnings[i].text) << i;
    }
  }
}

// Names after the last pin name on its line most often mean a pin list with a
// name too many; a note on a line of its own after the list is no such sign.
TEST(DesignCheck, NamesAfterTheLastPinName) {
  struct Case {
    std::string last_pin_line;
    std::vector<std::string> warnings;  // line: text
  } name_cases[] = {
      {pins40[3] + " NC41",
       {"8: \"NC41\" after the 40th pin name is passed over: the pin list has 41 names, one more than the device's "
        "40 pins; if a name too many stands in it, every name after that one stands on another pin than meant (pin "
        "40 is \"Y3\")"}},
      {pins40[3] + " NC41 NC42",
       {"8: \"NC41\" and \"NC42\" after the 40th pin name are passed over: the pin list has 42 names, 2 more than "
        "the device's 40 pins; if names too many stand in it, every name after them stands on another pin than meant "
        "(pin 40 is \"Y3\")"}},
      {pins40[3] + "\r\nGLUE LOGIC", {}},
  };
  for (const Case& c : name_cases) {
    SCOPED_TRACE(c.last_pin_line);
    std::vector<std::string> pins = pins40;
    pins[3] = c.last_pin_line;
    Checked checked = check_bytes(zedrax40_profile(), design(zedrax40_profile(), pins, {"Q0 = A", "DESCRIPTION"}));
    ASSERT_TRUE(checked.compiled);
    std::vector<std::string> found;
    for (size_t i = 0; i < checked.warnings.size(); ++i)
      found.push_back(std::to_string(checked.warnings[i].line) + ": " + checked.texts[i]);
    // Comparing the whole lists also checks that the last case gives no warning at all.
    EXPECT_EQ(found, c.warnings);
  }
}

// A family word beginning with "H" compiles nothing: said once, on the first line,
// when the design holds equations.
TEST(DesignCheck, FamilyWordThatCompilesNothing) {
  // Kept as text of its own so that the same pin list can be used with equations and without.
  std::string pins = crlf_lines(pins40);
  // Calls design_file directly, because design() would write the family word VQL. The part type
  // stays that of the 40-pin device, so only the family word differs from a normal design.
  Checked with_equations = check_bytes(zedrax40_profile(), design_file("HQL57K09", pins + "Q0 = A\r\nQ1 = B\r\n"));
  ASSERT_EQ(with_equations.warnings.size(), 1u);
  EXPECT_EQ(with_equations.warnings[0].line, 1);
  EXPECT_EQ(with_equations.texts[0],
            "the family word begins with \"H\", so no equation is compiled and every fuse stays intact, though the "
            "equations hold 2 \"=\" marks");
  // Without equations nothing is lost by compiling nothing, so the same family word passes without
  // a warning.
  EXPECT_TRUE(check_bytes(zedrax40_profile(), design_file("HQL57K09", pins)).warnings.empty());
}

// The stored text ends before the first body line that does not fit: here the
// pin list and the two lines after it store 133 characters, and 110 lines of 80
// fill it to 8933, so that the 111th line (file line 121) would pass 9000. A last
// line without a line end is never read at all.
TEST(DesignCheck, LinesTheLoaderLeavesOut) {
  std::vector<std::string> long_text = {"Q0 = A", "DESCRIPTION"};
  long_text.insert(long_text.end(), 112, std::string(79, 'X'));
  Checked by_characters = check_bytes(zedrax40_profile(), design(zedrax40_profile(), pins40, long_text));
  ASSERT_EQ(by_characters.warnings.size(), 1u);
  EXPECT_EQ(by_characters.warnings[0].kind, WarningKind::text_not_stored);
  EXPECT_EQ(by_characters.warnings[0].line, 121);
  EXPECT_EQ(by_characters.texts[0],
            "this line and every line after it (2 lines) are not read: the stored design text holds at most 9000 "
            "characters, and the design's body stores 9093 (93 too many)");

  std::vector<std::string> many_lines = {"Q0 = A", "DESCRIPTION"};
  many_lines.insert(many_lines.end(), 346, "; C");
  Checked by_lines = check_bytes(zedrax40_profile(), design(zedrax40_profile(), pins40, many_lines));
  ASSERT_EQ(by_lines.warnings.size(), 1u);
  EXPECT_EQ(by_lines.warnings[0].line, 355);
  EXPECT_EQ(by_lines.texts[0],
            "this line and every line after it (2 lines) are not read: the stored design text holds at most 350 "
            "lines, and the design's body has 352 (2 too many)");

  Checked unended = check_bytes(zedrax40_profile(), design(zedrax40_profile(), pins40, {"Q0 = A"}) + "Q1 = B");
  ASSERT_EQ(unended.warnings.size(), 1u);
  EXPECT_EQ(unended.warnings[0].line, 10);
  EXPECT_EQ(unended.texts[0], "this last line has no line end and is not read: \"Q1 = B\"");
}

// No warning but one: the 84-pin examples' combinatorial sets, which the
// standard file's fuse list cannot hold (found by hand: the sets of their "="
// outputs, at the first "=" equation).
TEST(DesignCheck, NoWarningForTheExamples) {
  // Keyed by file name: the line of the one warning expected, and how its text begins. The verb is
  // part of that beginning, since it changes with the number of sets. An edit to one of these
  // examples that moves its first "=" equation must change the number here.
  const std::map<std::string, std::pair<int, std::string>> combinatorial_sets{
      {"DEMO84.PLD", {27, "set 2 (pins 22-29) and set 4 (pins 64-71) are"}},
      {"INTCTL.PLD", {63, "set 2 (pins 22-29) and set 4 (pins 64-71) are"}},
      {"REG16.PLD", {59, "set 3 (pins 56-63) is"}},
  };
  // Goes through the directory itself, so a new .PLD example is checked without being listed; it
  // needs an entry above only if it has combinatorial sets.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".PLD") continue;
    SCOPED_TRACE(entry.path().string());
    // Skips the three letters of the family word and takes the five of the part type: "VQL57K09"
    // gives "57K09". A type that is not the 84-pin device's is compiled as the 40-pin one.
    std::string part = read_file(entry.path()).substr(3, 5);
    const DeviceProfile& device = part == zedrax84_profile().part_type ? zedrax84_profile() : zedrax40_profile();
    Checked checked = check_file(device, entry.path());
    ASSERT_TRUE(checked.compiled);
    auto sets = combinatorial_sets.find(entry.path().filename().string());
    int bypass_warnings = 0;
    for (size_t i = 0; i < checked.warnings.size(); ++i) {
      const DesignWarning& w = checked.warnings[i];
      // Only a file in the table may have this warning. In other files it falls to the next
      // branch, which fails the test for whatever is more than a note.
      if (w.kind == WarningKind::bypass_not_in_file && sets != combinatorial_sets.end()) {
        ++bypass_warnings;
        EXPECT_EQ(w.line, sets->second.first);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix; the list of sets must be followed directly by " combinatorial".
        EXPECT_EQ(checked.texts[i].rfind(sets->second.second + " combinatorial", 0), 0u) << checked.texts[i];
      } else if (w.severity != Severity::note) {
        ADD_FAILURE() << w.line << ": " << checked.texts[i];
      }
    }
    // One warning names all the sets of a file, so two of them would be as wrong as none.
    EXPECT_EQ(bypass_warnings, sets != combinatorial_sets.end() ? 1 : 0);
  }
}

// The bundled example: Q0/Q1 hold 2 + 3 terms, Q2/Q3 4 + 5, ZERO/MAX 1 + 1, S0/S1 2 + 2.
TEST(DesignCheck, ProductTermsPerOutputPair) {
  // Reads the counts from the run state that check_file leaves behind, not from the warnings.
  Checked demo = check_file(zedrax40_profile(), std::string(ZEDRAX_SOURCE_DIR) + "/examples/DEMO.PLD");
  std::vector<std::vector<int>> pairs;
  for (const PairUsage& pair : pair_usage(zedrax40_profile(), *demo.run)) {
    // Turned into plain numbers so that a mismatch prints the whole list: first pin, second pin,
    // terms used.
    pairs.push_back({pair.first_pin, pair.second_pin, pair.used});
  }
  // The two outputs of a pair are added up: 2 + 3 gives the 5 of pins 17 and 18, and 4 + 5 the 9
  // of pins 19 and 20. Pairs without terms are listed with 0, and the order is compared too, so
  // pins 1 to 4 must come last.
  std::vector<std::vector<int>> expected = {{17, 18, 5}, {19, 20, 9}, {21, 22, 0}, {23, 24, 0},
                                            {37, 38, 2}, {39, 40, 0}, {1, 2, 4},   {3, 4, 0}};
  EXPECT_EQ(pairs, expected);
}

}  // namespace
