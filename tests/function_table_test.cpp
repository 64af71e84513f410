// Function tables as zedrax reads them: every fault of a table at its line and
// column, the warnings, every example's table, and the table as test vectors
// in the JEDEC file, read back by view, by sim --jedec and by jedutil.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "base/platform.h"
#include "cli/path_compile.h"
#include "sim/function_table.h"
#include "support/compile_session.h"

namespace {

const DeviceProfile& small = zedrax40_profile();

// A design of the 40-pin device: CK on pin 5 and NC on pin 10 own no input
// column; Y (17) is combinatorial, R (37) registered.
std::string design_with(const std::string& table) {
  return design_file(part_header(small),
                     design_body(small, "Y = A * B\r\nR := A\r\n" + table,
                                 {{5, "CK"}, {10, "NC"}, {11, "A"}, {12, "B"}, {17, "Y"}, {37, "R"}}));
}

// The file line (from 1) that holds `text`.
int line_of(const std::string& file, const std::string& text) {
  size_t at = file.find(text);
  return 1 + static_cast<int>(std::count(file.begin(), file.begin() + static_cast<long>(at), '\n'));
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

struct FaultCase {
  const char* table;  // after the heading
  const char* line;   // the text of the line the fault is on
  int column;         // 0: none given
  const char* message;
};

TEST(FunctionTable, EveryFaultAtItsLineAndColumn) {
  const FaultCase cases[] = {
      {"CK A Q Y\r\n", "CK A Q Y", 6,
       "'Q' is no name of the pin list (write a pin's name as the pin list writes it, with its '/')"},
      {"CK /A B Y\r\n", "CK /A B Y", 4,
       "'/A' is no name of the pin list (write a pin's name as the pin list writes it, with its '/')"},
      {"CK A A Y\r\n", "CK A A Y", 6, "'A' names a pin that the table lists already"},
      {"CK A B Y\r\n0 1 1\r\n", "0 1 1", 6, "vector has 3 values for 4 pins"},
      {"CK A B Y\r\n0 1 1 H L\r\n", "0 1 1 H L", 9, "vector has 5 values for 4 pins"},
      {"CK A B Y\r\n0 1 2 H\r\n", "0 1 2 H", 5, "'2' is no value: use L or 0, H or 1, X, or C for the clock"},
      {"CK A B Y\r\n0 1 HL H\r\n", "0 1 HL H", 5, "'HL' is no value: use L or 0, H or 1, X, or C for the clock"},
      {"CK A B Y\r\nC 1 1 C\r\n", "C 1 1 C", 7,
       "C in the column of Y: only the clock column, of a pin that owns no input column, holds C"},
      {"CK A B Y\r\n0 C 1 H\r\n", "0 C 1 H", 3,
       "C in the column of A: the clock must be a pin that owns no input column (this one feeds product terms)"},
      {"CK NC A Y\r\nC 0 1 L\r\n0 C 1 L\r\n", "0 C 1 L", 3,
       "C in the column of NC: another column already holds C, and the table has one clock"},
      {"; nothing but a comment\r\n", "FUNCTION TABLE", 1, "the function table has no line of pin names"},
      {"CK A B Y\r\nC 1 1 H\r\nDescription\r\nAN AND GATE\r\n", "Description", 1,
       "headings are written in capitals: \"Description\" ends neither the table nor the design, so the lines after it "
       "would be read as vectors; write DESCRIPTION"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.table);
    TempDir dir;
    std::string file = design_with(std::string("FUNCTION TABLE\r\n") + c.table);
    write_file(dir.file("D.PLD"), file);
    CommandResult r = run_command(ZEDRAX_BINARY, {"sim", "D.PLD"}, dir.path());
    EXPECT_EQ(r.status, 1);
    std::string where = "D.PLD:" + std::to_string(line_of(file, std::string("\n") + c.line) + 1) + ":" +
                        std::to_string(c.column) + ": error: ";
    EXPECT_EQ(first_line(r.err), where + c.message);
    EXPECT_EQ(r.out, "");
  }
}

// A table of no vector checks nothing, so it passes nothing: the design's own
// table, a table file empty or of names only, and empty standard input alike.
TEST(FunctionTable, ATableWithoutVectorsIsAnError) {
  struct Case {
    std::vector<std::string> args;
    const char* first_line;
  };
  const Case cases[] = {
      {{"sim", "NONE.PLD"}, "NONE.PLD:10: error: the function table holds no vector, so it checks nothing"},
      {{"sim", "--vectors", "EMPTY.VEC", "D.PLD"},
       "EMPTY.VEC: error: the function table holds no vector, so it checks nothing"},
      {{"sim", "--vectors", "NAMES.VEC", "D.PLD"},
       "NAMES.VEC:2: error: the function table holds no vector, so it checks nothing"},
      {{"sim", "--vectors", "-", "D.PLD"}, "-: error: the function table holds no vector, so it checks nothing"},
      {{"build", "--test-vectors", "-o", "OUT.jed", "NONE.PLD"},
       "NONE.PLD:10: error: the function table holds no vector, so it checks nothing"},
  };
  for (const Case& c : cases) {
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    SCOPED_TRACE(command);
    TempDir dir;
    write_file(dir.file("D.PLD"), design_with(""));
    write_file(dir.file("NONE.PLD"), design_with("FUNCTION TABLE\r\nCK A B Y\r\n; to come\r\n"));
    write_file(dir.file("EMPTY.VEC"), "");
    write_file(dir.file("NAMES.VEC"), "; the names, and no vector yet\nCK A B Y\n");
    CommandResult r = zedrax(c.args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(first_line(r.err), c.first_line);
    EXPECT_FALSE(file_exists(dir.file("OUT.jed")));
  }
}

// A table file that is no text, or of one huge word, gets one short error;
// a file too large is refused unread; and build --test-vectors writes no
// standard file larger than view and sim --jedec read.
TEST(FunctionTable, BinaryAndHugeTableFilesGiveShortErrors) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with(""));
  write_file(dir.file("NULS.VEC"), std::string(1 << 20, '\0'));
  write_file(dir.file("WORD.VEC"), "CK " + std::string(1 << 20, 'Q') + "\n");
  struct Case {
    const char* file;
    const char* first_line;
  } cases[] = {
      {"NULS.VEC",
       "NULS.VEC:1:1: error: this is not a text file: the byte at offset 0 is \\x00 (NUL); a table file "
       "holds only printable characters, blanks, TABs and line ends"},
      {"WORD.VEC", "WORD.VEC:1:4: error: 'QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ...' is no name of the pin list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CommandResult r = zedrax({"sim", "--vectors", c.file, "D.PLD"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.first_line, 0), 0u) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 4096u);
  }
  // 300 MB that the file system does not hold: refused by its size, unread.
  write_file(dir.file("BIG.VEC"), "");
  ASSERT_EQ(::truncate(dir.file("BIG.VEC").c_str(), 300L << 20), 0);
  CommandResult big = zedrax({"sim", "--vectors", "BIG.VEC", "D.PLD"}, dir.path());
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.err.find("BIG.VEC: it is larger than 268435456 bytes"), std::string::npos) << big.err;
#ifndef ZEDRAX_SANITIZED_TESTS  // the sanitizers' own memory would hide what the read takes
  EXPECT_LT(big.max_rss_kb, 32 * 1024);
#endif

  // 350,000 vectors make a standard file of more than 16 MiB.
  std::string table = "CK A B Y R\n";
  for (int v = 0; v < 350000; ++v) table += "0 0 0 L X\n";
  write_file(dir.file("MANY.VEC"), table);
  CommandResult many =
      zedrax({"build", "-q", "--test-vectors", "--vectors", "MANY.VEC", "D.PLD", "-o", "M.jed"}, dir.path());
  EXPECT_EQ(many.status, 1);
  EXPECT_NE(many.err.find("with its 350000 test vectors would be"), std::string::npos) << many.err;
  EXPECT_NE(many.err.find("more than zedrax view and sim --jedec read (16777216)"), std::string::npos) << many.err;
  EXPECT_FALSE(file_exists(dir.file("M.jed")));
}

// A V field's value that its pin does not take is refused with the values the
// pin does take; convert checks V and QV fields as view does.
TEST(FunctionTable, VFieldValuesArePinsOwn) {
  TempDir dir;
  write_file(dir.file("DEMO.PLD"), example("DEMO.PLD"));
  ASSERT_EQ(zedrax({"build", "-q", "--test-vectors", "DEMO.PLD", "-o", "V.jed"}, dir.path()).status, 0);
  const std::string file = read_file(dir.file("V.jed"));
  // The file with its first vector's value for `pin` replaced, the transmission checksum left out.
  auto with_value = [&](int pin, char value) {
    std::string changed = file;
    changed[changed.find("\nV0001 ") + 7 + static_cast<size_t>(pin - 1)] = value;
    return changed.replace(changed.find('\x03') + 1, 4, "0000");
  };
  struct Case {
    int pin;
    char value;
    const char* message;
  } cases[] = {
      {10, '1', "'1' in the V field for P10 (pin 10): a pin without an input column takes N"},  // GND
      {11, 'N', "'N' in the V field for P11 (pin 11): an input takes 0, 1 or X"},
      {6, 'H', "'H' in the V field for P6 (pin 6): an input takes 0, 1 or X"},
      {17, '0', "'0' in the V field for P17 (pin 17): an output takes H, L or X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write_file(dir.file("B.jed"), with_value(c.pin, c.value));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"view", "B.jed"}, {"convert", "B.jed", "-o", "-"}}) {
      CommandResult r = zedrax(args, dir.path());
      EXPECT_EQ(r.status, 1) << args[0];
      EXPECT_NE(r.err.find(std::string(": error: ") + c.message), std::string::npos) << args[0] << ": " << r.err;
    }
  }
  std::string counted = file;
  size_t qv = counted.find("QV");
  counted.replace(qv, counted.find('*', qv) - qv, "QV99999999");
  write_file(dir.file("Q.jed"), counted.replace(counted.find('\x03') + 1, 4, "0000"));
  // DEMO's table holds 20 vectors.
  CommandResult r = zedrax({"convert", "Q.jed", "-o", "-"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error: QV gives 99999999 vectors, the file holds 20"), std::string::npos) << r.err;
}

// A clock column must name one pin: not a name that several pins bear.
TEST(FunctionTable, TheClockIsNoSharedName) {
  TempDir dir;
  write_file(dir.file("D.PLD"),
             design_file(part_header(small),
                         design_body(small, "Y = A * B\r\nR := A\r\nFUNCTION TABLE\r\nNC A B Y\r\nC 1 1 H\r\n",
                                     {{5, "NC"}, {10, "NC"}, {11, "A"}, {12, "B"}, {17, "Y"}, {37, "R"}})));
  CommandResult r = zedrax({"sim", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(first_line(r.err),
            "D.PLD:11:1: error: C in the column of NC, a name that 2 pins of the pin list bear: the clock column must "
            "name one pin");
}

// The pin list of design_with's design, as compiled.
PinTable compiled_pins() {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with(""));
  auto run = std::make_unique<DesignState>();
  auto streams = std::make_unique<Streams>();
  setup_discarding_streams(*streams);
  PathCompile compile = compile_design_path(dir.file("D.PLD"), &small, *streams, *run);
  EXPECT_EQ(compile.status, PathCompileStatus::compiled) << compile.reason;
  return run->pins;
}

std::string levels_of(const FunctionTable& table, int v) {
  std::string levels;
  for (size_t c = 0; c < table.columns.size(); ++c) levels += level_char(table.level(v, c));
  return levels;
}

// A vector line laid out as the one before it is read by its values' offsets;
// any other is read in full. Each tricky line is read both ways: after a line
// of its layout (`layout`), and after one of another layout (the same with a
// blank more at its end), which sends it to the full reading. Values and
// faults must agree.
TEST(FunctionTable, AVectorReadByItsLayoutReadsAsInFull) {
  struct Case {
    std::string names;
    std::string layout;
    std::string line;
    std::string levels;  // worked out by hand
    size_t faults;
  };
  auto times = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  // 36 columns, so that the values fill more than one word of codes; the
  // names after the fifth repeat A (a fault each, the vectors read all the same).
  const std::string wide = "CK A B Y R" + times(" A", 31);
  const Case cases[] = {
      {"CK A B Y R", "C 0 1 L H", "C 1 0 H L", "CHLHL", 0},
      {"CK A B Y R", "C 0 1 L H", "0 1 1 X X", "LHHXX", 0},
      {"CK A B Y R", "C 0 1 L H", "X\t1\t0 H L", "XHLHL", 0},  // TABs for blanks
      {"CK A B Y R", "C 0 1 L H", "C 1 C H L", "CHCHL", 1},    // C on an input
      {"CK A B Y R", "C 0 1 L H", "C 1 0 C L", "CHLCL", 1},    // C on an output
      {"CK A B Y R", "C 0 1 L H", "C 1 0 h L", "CHLXL", 1},    // no value
      {"CK A B Y R", "C 0 1 L H", "Z 1 0 H L", "XHLHL", 1},    // no value in the clock column
      {"CK A B Y R", "C 0 1 L H", "C 1 0 H;L", "CHLHX", 1},    // a comment: four values
      {"CK A B Y R", "C 0 1 L H", "C 10 H L ", "CXHLX", 2},    // a value of two characters, four values
      {"CK A B Y R", "C 0 1 L H", "C1 0 H L ", "XLHLX", 2},
      {"CK A B Y R", "C 0 1 L H", "  C 1 0 H", "CHLHX", 1},                   // blanks first: four values
      {"CK A B Y R", "C 0 1 L H", std::string("C 1 0 H\0L", 9), "CHLXX", 2},  // NUL is no blank
      {"CK A B Y R", "C  0 1 L  H", "C  1 0 H  L", "CHLHL", 0},               // blanks of their own
      {"CK A B Y R", "C  0 1 L  H", "C 1  0 H  L", "CHLHL", 0},
      {"CK A B Y R", "C  0 1 L  H", "C  1 0 HL L", "CHLXL", 1},
      {wide, "C 0 1 L H" + times(" 0", 31), "X 1 0 H L" + times(" L", 31), "XHLHL" + times("L", 31), 31},
      {wide, "C 0 1 L H" + times(" 0", 31), "C 1 0 H L" + times(" 1", 30) + " C", "CHLHL" + times("H", 30) + "C", 32},
      {wide, "C 0 1 L H" + times(" 0", 31), "C 1 0 H L" + times(" 1", 30) + " 2", "CHLHL" + times("H", 30) + "X", 32},
  };
  PinTable pins = compiled_pins();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FunctionTable quick = read_table_file(c.names + "\r\n" + c.layout + "\r\n" + c.line + "\r\n", small, pins);
    FunctionTable full = read_table_file(c.names + "\r\n" + c.layout + " \r\n" + c.line + "\r\n", small, pins);
    ASSERT_EQ(quick.vector_count(), 2);
    ASSERT_EQ(full.vector_count(), 2);
    EXPECT_EQ(levels_of(quick, 1), c.levels);
    EXPECT_EQ(levels_of(full, 1), c.levels);
    ASSERT_EQ(quick.faults.size(), c.faults);
    ASSERT_EQ(full.faults.size(), c.faults);
    for (size_t f = 0; f < c.faults; ++f) {
      EXPECT_EQ(quick.faults[f].kind, full.faults[f].kind);
      EXPECT_EQ(quick.faults[f].line, full.faults[f].line);
      EXPECT_EQ(quick.faults[f].column, full.faults[f].column);
      EXPECT_EQ(quick.faults[f].text, full.faults[f].text);
    }
  }
}

// A table file's line holding an ESC sequence is shown escaped, and its caret
// still stands under the value.
TEST(FunctionTable, ControlCharactersOfATableLineAreShownEscaped) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with(""));
  write_file(dir.file("T.TXT"), "A B Y\r\n\x1b[2J 1 2\r\n");
  CommandResult r = run_command(ZEDRAX_BINARY, {"sim", "--vectors", "T.TXT", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  // A control character makes the file no text, as it makes a design file none: one error at it.
  EXPECT_EQ(r.err,
            "T.TXT:2:1: error: this is not a text file: the byte at offset 7 is \\x1B (a control character); a "
            "table file holds only printable characters, blanks, TABs and line ends\n\\x1B[2J 1 2\n^~~~\n");
}

TEST(FunctionTable, WarnsOfAClocklessTableAndOfUncheckedOutputs) {
  TempDir dir;
  std::string file = design_with("FUNCTION TABLE\r\nA B R\r\n1 1 X\r\n");
  write_file(dir.file("D.PLD"), file);
  CommandResult r = run_command(ZEDRAX_BINARY, {"sim", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 0);
  std::string where = "D.PLD:" + std::to_string(line_of(file, "A B R")) + ": warning: ";
  EXPECT_NE(r.err.find(where + "the design has registered outputs and no column of the table holds C: they stay "
                               "unknown (X)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(where + "no vector checks the outputs Y (pin 17), R (pin 37)\n"), std::string::npos) << r.err;
  // -q: only mismatches, so nothing here; --werror makes the warnings stop it.
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim", "-q", "D.PLD"}, dir.path()).err, "");
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim", "--werror", "D.PLD"}, dir.path()).status, 1);
}

// P18 and P1 are outputs without product terms: a designer who lists them
// among the inputs means to drive them, which a table cannot.
TEST(FunctionTable, WarnsOfOutputColumnsThatNoTermDrives) {
  TempDir dir;
  std::string file = design_with("FUNCTION TABLE\r\nP18 A B Y P1\r\nL 1 1 H L\r\n");
  write_file(dir.file("D.PLD"), file);
  CommandResult r = run_command(ZEDRAX_BINARY, {"sim", "D.PLD"}, dir.path());
  std::string where = "D.PLD:" + std::to_string(line_of(file, "P18 A B Y P1")) + ": warning: ";
  EXPECT_NE(r.err.find(where + "P1 (pin 1), P18 (pin 18) are output pins that no product term drives: their columns "
                               "hold the levels they are expected to show, not levels driven into them\n"),
            std::string::npos)
      << r.err;
  write_file(dir.file("D.PLD"), design_with("FUNCTION TABLE\r\nP18 A B Y\r\nL 1 1 H\r\n"));
  EXPECT_NE(run_command(ZEDRAX_BINARY, {"sim", "D.PLD"}, dir.path())
                .err.find("P18 (pin 18) is an output pin that no product term drives: its column holds the level it "
                          "is expected to show, not a level driven into it\n"),
            std::string::npos);
}

// One error per failing vector, its outputs grouped by the levels taken and
// expected, and the unknown level named so.
TEST(FunctionTable, AnUnknownLevelIsNamedSoOncePerVector) {
  TempDir dir;
  std::string file = design_with("FUNCTION TABLE\r\nCK A B Y R\r\n0 1 X L H\r\n0 1 X H H\r\n0 1 0 L X\r\n");
  write_file(dir.file("D.PLD"), file);
  CommandResult r = run_command(ZEDRAX_BINARY, {"sim", "-q", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  int line = line_of(file, "0 1 X L H");
  // A vector's line is marked as a whole.
  EXPECT_EQ(r.err, "D.PLD:" + std::to_string(line) +
                       ": error: vector 1: Y is unknown (X), expected L; R is unknown "
                       "(X), expected H\n0 1 X L H\n^~~~~~~~~\n" +
                       "D.PLD:" + std::to_string(line + 1) +
                       ": error: vector 2: Y, R are unknown (X), expected H\n"
                       "0 1 X H H\n^~~~~~~~~\n");
}

TEST(FunctionTable, UsageAndFileErrors) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with(""));
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim", "D.PLD"}, dir.path()).status, 1);  // no table
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim", "--vectors", "NONE.TXT", "D.PLD"}, dir.path()).status, 2);
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim", "NONE.PLD"}, dir.path()).status, 2);
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"sim"}, dir.path()).status, 2);
}

TEST(FunctionTable, EveryExamplePassesItsTable) {
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".PLD") continue;
    SCOPED_TRACE(entry.path().string());
    CommandResult r = run_command(ZEDRAX_BINARY, {"sim", entry.path().string()}, ".");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << r.err;
    // Every table checks every output it can, and drives only inputs.
    EXPECT_EQ(r.err.find("no vector checks"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no product term drives"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("VECTOR LINE"), std::string::npos);
    EXPECT_EQ(r.out.find('!'), std::string::npos);
  }
}

// The 16-bit sum of the bytes from STX to ETX, as JESD3 defines it.
std::string transmission_sum(const std::string& file) {
  size_t stx = file.find('\x02');
  size_t etx = file.find('\x03');
  unsigned sum = 0;
  for (size_t i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(file[i]);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04X", sum & 0xFFFF);
  return hex;
}

std::string with_sum(std::string file) {
  size_t etx = file.find('\x03');
  return file.replace(etx + 1, 4, transmission_sum(file));
}

TEST(TestVectors, WrittenIntoTheJedecFileAndReadBack) {
  TempDir dir;
  std::string design = std::string(ZEDRAX_SOURCE_DIR) + "/examples/COUNT8.PLD";
  ASSERT_EQ(run_command(ZEDRAX_BINARY, {"build", "-o", "PLAIN.jed", design}, dir.path()).status, 0);
  CommandResult built = run_command(ZEDRAX_BINARY, {"build", "--test-vectors", "-o", "C.jed", design}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
  std::string plain = read_file(dir.file("PLAIN.jed"));
  std::string file = read_file(dir.file("C.jed"));
  // The fuse list and its checksum as without vectors; QV and V fields after
  // them, before the ETX; the transmission checksum over them all.
  size_t plain_etx = plain.find('\x03');
  EXPECT_EQ(file.substr(0, plain_etx), plain.substr(0, plain_etx));
  std::string fields = file.substr(plain_etx, file.find('\x03') - plain_etx);
  EXPECT_EQ(fields.substr(0, 7), "QV14*\r\n");
  // Vector 3 loads A5: pins 1-40, each as worked out from the table by hand.
  EXPECT_NE(fields.find("V0003 XXXXC1010N0101NNHHLLHHLLN001XNXXXXNNLXXX*\r\n"), std::string::npos) << fields;
  EXPECT_EQ(std::count(fields.begin(), fields.end(), 'V'), 15);
  EXPECT_EQ(file.substr(file.find('\x03') + 1, 4), transmission_sum(file));

  if (file_exists("/usr/bin/jedutil")) {
    CommandResult converted = run_command("/usr/bin/jedutil", {"-convert", "C.jed", "C.bin"}, dir.path());
    EXPECT_EQ(converted.status, 0) << converted.out << converted.err;
  }

  if (file_exists("/usr/bin/jedecparse")) {
    // It reads past the V fields to the fuse checksum, and computes the same.
    CommandResult parsed = run_command("/usr/bin/jedecparse", {"C.jed"}, dir.path());
    std::string said = parsed.out + parsed.err;
    size_t at = said.find("Checksum calculated: 0x");
    ASSERT_NE(at, std::string::npos) << said;
    std::string calculated = said.substr(at + 23, 4);
    EXPECT_NE(said.find("Checksum from file 0x" + calculated), std::string::npos) << said;
  }

  CommandResult viewed = run_command(ZEDRAX_BINARY, {"view", "C.jed", "--design", design}, dir.path());
  EXPECT_EQ(viewed.status, 0) << viewed.err;
  EXPECT_NE(viewed.out.find("Test vectors: 14, as a function table\nFUNCTION TABLE\n"
                            "CLK D0 D1 D2 D3 D4 D5 D6 D7 Q0 Q7 Q1 Q6 Q2 Q5 Q3 Q4 /LOAD EN /CLR CO\n"),
            std::string::npos)
      << viewed.out;
  EXPECT_NE(viewed.out.find("\nC   H  L  H  L  L  H  L  H  H  H  L  L  H  H  L  L  L     L  H    L\n"),
            std::string::npos);
  // Read from standard input, the file is read once and shows the same vectors.
  CommandResult piped = run_command(
      "/bin/sh", {"-c", "'" + std::string(ZEDRAX_BINARY) + "' view - --design " + design + " < C.jed"}, dir.path());
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out.substr(piped.out.find("\nNames:")), viewed.out.substr(viewed.out.find("\nNames:")));

  CommandResult own = run_command(ZEDRAX_BINARY, {"sim", "-q", "--jedec", "C.jed", design}, dir.path());
  EXPECT_EQ(own.status, 0) << own.err;
  // A file whose vector 3 expects Q0 low (its checksum made right) fails there.
  std::string wrong = file;
  size_t v3 = wrong.find("V0003 ");
  wrong[v3 + 6 + 16] = 'L';
  write_file(dir.file("W.jed"), with_sum(wrong));
  CommandResult failed = run_command(ZEDRAX_BINARY, {"sim", "-q", "--jedec", "W.jed", design}, dir.path());
  EXPECT_EQ(failed.status, 1);
  int line = 1 + static_cast<int>(std::count(wrong.begin(), wrong.begin() + static_cast<long>(v3), '\n'));
  EXPECT_EQ(first_line(failed.err), "W.jed:" + std::to_string(line) + ": error: vector 3: Q0 is H, expected L");
}

TEST(TestVectors, ATableThatFailsIsNotWritten) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with("FUNCTION TABLE\r\nCK A B Y\r\n0 1 1 L\r\n"));
  CommandResult r = run_command(ZEDRAX_BINARY, {"build", "--test-vectors", "D.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("error: vector 1: Y is H, expected L"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("D.jed")));
  // Without the option the table is not run, and the file is written.
  EXPECT_EQ(run_command(ZEDRAX_BINARY, {"build", "D.PLD"}, dir.path()).status, 0);
  EXPECT_TRUE(file_exists(dir.file("D.jed")));
}

}  // namespace

// The reading passes bytes that may be no text (a control byte in a line, a
// Ctrl-Z, text after the table) to the byte-by-byte search, wherever they stand.
TEST(FunctionTable, NoTextFoundPastVectorsReadQuickly) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design_with(""));
  std::string vectors = "CK A B Y\n0 0 0 L\n0 1 0 H\n";  // 9 + 8 + 8 bytes
  struct Case {
    const char* title;
    std::string rest;
    const char* first_line;
  } cases[] = {
      {"a NUL in a comment", std::string("; a\0b\n", 6),
       "T.VEC:4:4: error: this is not a text file: the byte at offset 28 is "},
      {"a NUL in a vector", std::string("0 0\0", 4) + "0 L\n",
       "T.VEC:4:4: error: this is not a text file: the byte at offset 28 is "},
      {"a byte after a Ctrl-Z", "\x1A\x01",
       "T.VEC:4:2: error: this is not a text file: the byte at offset 26 follows the Ctrl-Z"},
      {"a NUL after the table", std::string("DESCRIPTION\nab\0\n", 16),
       "T.VEC:5:3: error: this is not a text file: the byte at offset 39 is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    write_file(dir.file("T.VEC"), vectors + c.rest);
    CommandResult r = zedrax({"sim", "--vectors", "T.VEC", "D.PLD"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.first_line, 0), 0u) << r.err.substr(0, 300);
  }
}
