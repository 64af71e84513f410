#include <gtest/gtest.h>

#include "support/test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "design/design_error.h"
#include "frontend/loader.h"
#include "records/record_end.h"

using namespace std::string_literals;

namespace {

const std::string header_lines = "VQL57K09 TITLE\r\nLINE 2\r\nLINE 3\r\nLINE 4\r\n";

// Loads design files into one pair of records, as the cycles of a run do.
struct Loader {
  // Loads `bytes`; returns what the console received.
  std::string load(const std::string& bytes, const DeviceProfile& device = zedrax40_profile()) {
    TempDir dir;
    write_file(dir.file("design"), bytes);
    int in_fd = ::open(dir.file("design").c_str(), O_RDONLY);
    int out_fd = ::open(dir.file("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto streams = std::make_unique<Streams>();
    setup_streams(*streams, -1, out_fd);
    attach_stream(streams->design_file, in_fd);
    ended = false;
    try {
      load_design(device, *streams, header, *text);
    } catch (const DesignError& raised) {
      ended = true;
      error = raised;
    } catch (const RecordEnd&) {
      ended = true;
    }
    flush_console(*streams);
    close_stream(streams->design_file);
    ::close(out_fd);
    return read_file(dir.file("screen"));
  }
  std::string stored(int line) const {
    return std::string(stored_line(*text, line), static_cast<size_t>(text->line_length[line]));
  }

  DesignHeader header{};
  std::unique_ptr<DesignText> text = std::make_unique<DesignText>();
  bool ended = false;
  std::optional<DesignError> error;
};

std::string summary40(int lines, int chars) {
  char record[100];
  std::snprintf(record, sizeof record, "\r\nVQL DESIGN FILE READ - %5d LINES%6d CHARACTERS (MAXIMUM: 9000)\r\n\r\n",
                lines, chars);
  return record;
}

TEST(Loader, StoredFormOfOneBodyLine) {
  struct Case {
    const char* name;
    std::string line, stored;
  } cases[] = {
      {"blanks collapsed, cut after the semicolon", "A  *  B   ; comment", "A * B ; "},
      {"blanks only", "     ", "  "},
      {"an empty line", "", "  "},
      {"begins with a semicolon", "; all comment", "; "},
      {"only the first semicolon counts", "A;B;C", "A; "},
      {"80 characters: column 80 is lost", std::string(80, 'X'), std::string(79, 'X') + " "},
      {"longer than 80: the rest is skipped", std::string(90, 'X'), std::string(79, 'X') + " "},
      {"a semicolon in column 80 is lost", std::string(79, 'X') + ";", std::string(79, 'X') + " "},
      {"a character in column 80 alone", "A"s + std::string(78, ' ') + "B", "A "},
      {"TABs become blanks before collapsing", "A\t\tB", "A B "},
      {"TAB around the text", "\tA\t", " A "},
      {"one leading blank is kept", "   A", " A "},
      {"trailing blanks are dropped", "A    ", "A "},
      {"letters as written", "a  b", "a b "},
  };
  for (const Case& c : cases) {
    Loader loader;
    loader.load(header_lines + c.line + "\r\n");
    ASSERT_EQ(loader.text->line_count, 1) << c.name;
    EXPECT_EQ(loader.text->line_start[1], 0) << c.name;
    EXPECT_EQ(loader.stored(1), c.stored) << c.name;
    EXPECT_EQ(loader.text->char_count, static_cast<int>(c.stored.size())) << c.name;
  }
}

// The stored form by its rules, one after the other: the first 79 characters,
// TABs and form feeds as blanks, cut after the first ";", trailing blanks dropped
// (a line left empty keeps one), blank runs as one blank, a closing blank.
std::string stored_by_rules(const std::string& line) {
  std::string s = line.substr(0, 79);
  for (char& c : s) {
    if (c == '\t' || c == '\f') c = ' ';
  }
  if (size_t semicolon = s.find(';'); semicolon != std::string::npos) s.resize(semicolon + 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) s = " ";
  std::string stored;
  for (char c : s) {
    if (c != ' ' || stored.empty() || stored.back() != ' ') stored += c;
  }
  return stored + ' ';
}

// Loads the lines as one design body (in several designs when they would not all
// be stored) and expects each stored as the rules say.
void expect_stored_by_rules(const std::vector<std::string>& lines) {
  constexpr size_t per_design = 100;  // at most 81 characters stored each: they fit
  for (size_t first = 0; first < lines.size(); first += per_design) {
    std::string bytes = header_lines;
    size_t end = std::min(lines.size(), first + per_design);
    for (size_t i = first; i < end; ++i) bytes += lines[i] + "\r\n";
    Loader loader;
    loader.load(bytes);
    ASSERT_EQ(loader.text->line_count, static_cast<int>(end - first));
    for (size_t i = first; i < end; ++i) {
      ASSERT_EQ(loader.stored(static_cast<int>(i - first) + 1), stored_by_rules(lines[i])) << "line: " << lines[i];
    }
  }
}

// Lines already in stored form are taken whole; random lines of letters, blanks,
// TABs, control bytes and semicolons (a form feed would end the line), of every
// length up to past column 80, must be stored as the rules say either way.
TEST(Loader, RandomLinesAreStoredAsTheRulesSay) {
  const char alphabet[] = {'A', 'B', '*', '+', ' ', ' ', ' ', '\t', ';', '\x01'};
  unsigned seed = 77;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 150; ++i) {
    std::string line;
    bool plain = i % 2 == 0;  // half of them without the characters that need compacting
    for (unsigned n = next(90); n > 0; --n)
      line += alphabet[next(plain ? 5 : static_cast<unsigned>(std::size(alphabet)))];
    lines.push_back(line);
  }
  std::string bytes = header_lines;
  for (const std::string& line : lines) bytes += line + "\r\n";
  Loader loader;
  loader.load(bytes);
  ASSERT_EQ(loader.text->line_count, 150);
  for (int n = 1; n <= 150; ++n) {
    ASSERT_EQ(loader.stored(n), stored_by_rules(lines[n - 1])) << "line " << n << ": " << lines[n - 1];
  }
}

// More random lines of letters, blanks, TABs, control bytes and semicolons, of
// every length up to past column 80; a third of them without the characters
// that need compacting, a third with blanks alone.
TEST(Loader, ManyRandomLinesAreStoredAsTheRulesSay) {
  const char alphabet[] = {'A', 'B', '*', '+', ' ', ' ', ' ', '\t', ';', '\x01'};
  unsigned seed = 77;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) {
    std::string line;
    unsigned letters = i % 3 == 0 ? 5 : i % 3 == 1 ? 7 : static_cast<unsigned>(std::size(alphabet));
    for (unsigned n = next(90); n > 0; --n) line += alphabet[next(letters)];
    lines.push_back(line);
  }
  expect_stored_by_rules(lines);
}

// Each piece that needs compacting, and a line end, at every column: every place
// within the steps of eight and sixteen characters, and across their edges.
TEST(Loader, EveryColumnIsStoredAsTheRulesSay) {
  std::vector<std::string> lines;
  for (size_t column = 0; column <= 81; ++column) {
    std::string letters(column, 'X');
    std::string spaced;  // single blanks only
    for (size_t i = 0; i < column; ++i) spaced += i % 2 == 0 ? 'X' : ' ';
    lines.insert(lines.end(), {letters, spaced, letters + "   Y", " " + letters, "\t" + spaced});
    for (const char* piece : {"  ", "\t ", " \t", "\t\t", ";", " ;", "\x01", "        "}) {
      std::string line(85, 'X');
      line.insert(column, piece);
      lines.push_back(line);
      std::string blanks_after(column, 'Y');
      lines.push_back(blanks_after + piece + std::string(20, ' ') + "Z");
    }
  }
  expect_stored_by_rules(lines);
}

// The example designs: indented lines, aligned pin lists, comments.
TEST(Loader, ExampleLinesAreStoredAsTheRulesSay) {
  for (const char* name :
       {"COUNT8.PLD", "DECODE.PLD", "DEMO.PLD", "DEMO84.PLD", "INTCTL.PLD", "REG16.PLD", "TRAFFIC.PLD"}) {
    std::string bytes = read_file(std::string(ZEDRAX_SOURCE_DIR) + "/examples/" + name);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1) {
      lines.push_back(bytes.substr(at, end - at));
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    }
    ASSERT_GT(lines.size(), 4u) << name;
    expect_stored_by_rules(std::vector<std::string>(lines.begin() + 4, lines.end()));
  }
}

TEST(Loader, LinesFollowEachOtherAndTheSummaryCountsThem) {
  // Eleven lines storing 30 characters and one storing 15: 12 lines, 345 characters.
  std::string body;
  for (int i = 0; i < 11; ++i) body += std::string(29, static_cast<char>('A' + i)) + "\r\n";
  body += "L  L  L  L  L  L  LL\r\n";  // "L L L L L L LL" and the closing blank
  Loader loader;
  std::string screen = loader.load(header_lines + body);
  EXPECT_EQ(screen,
            std::string(12, '.') + "\r\nVQL DESIGN FILE READ -    12 LINES   345 CHARACTERS (MAXIMUM: 9000)\r\n\r\n");
  const DesignText& t = *loader.text;
  ASSERT_EQ(t.line_count, 12);
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(t.line_start[n], 30 * (n - 1));
    EXPECT_EQ(t.line_length[n], n < 12 ? 30 : 15);
  }
  EXPECT_EQ(t.char_count, 345);
  EXPECT_EQ(loader.stored(12), "L L L L L L LL ");
  EXPECT_EQ(loader.stored(3), std::string(29, 'C') + " ");

  EXPECT_EQ(loader.load(header_lines + body, zedrax84_profile()),
            std::string(12, '.') + "\r\nVQL DESIGN FILE READ -    12 LINES   345 CHARACTERS (MAXIMUM=9000)\r\n\r\n");
}

TEST(Loader, LineEndsOfAnyKindStoreTheSameText) {
  const std::string lines[] = {"VQL57K09 T", "2", "3", "4", "A = B", "", "C ; D"};
  Loader reference;
  std::string crlf;
  for (const std::string& l : lines) crlf += l + "\r\n";
  reference.load(crlf);
  ASSERT_EQ(reference.text->line_count, 3);
  for (const char* end : {"\n", "\r"}) {
    std::string file;
    for (const std::string& l : lines) file += l + end;
    Loader loader;
    loader.load(file);
    ASSERT_EQ(loader.text->line_count, 3) << "line end " << int(end[0]);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(loader.stored(n), reference.stored(n));
  }
}

TEST(Loader, HeadingLinesThatEndTheEquations) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
    int function_table, description;
  } cases[] = {
      {"FUNCTION TABLE and DESCRIPTION", {"A", "FUNCTION TABLE", "X", "DESCRIPTION"}, 2, 4},
      {"two blanks after FUNCTION", {"FUNCTION  TABLE"}, 0, 0},
      {"columns 9, 11 and 13 are not looked at", {"FUNCTIONXTXBXE"}, 1, 0},
      {"a TAB in column 9", {"FUNCTION\tTABLE"}, 1, 0},
      {"only the first one counts", {"FUNCTION TABLE", "DESCRIPTION", "FUNCTION TABLE", "DESCRIPTION"}, 1, 2},
      {"indented DESCRIPTION", {" DESCRIPTION"}, 0, 0},
      {"a line that begins with DESCRIPTION", {"DESCRIPTIONS FOLLOW"}, 0, 1},
      {"lower case", {"function table", "description"}, 0, 0},
      {"FUNCTION alone", {"FUNCTION"}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string body;
    for (const std::string& l : c.body) body += l + "\r\n";
    Loader loader;
    loader.load(header_lines + body);
    EXPECT_EQ(loader.text->function_table_line, c.function_table) << c.name;
    EXPECT_EQ(loader.text->description_line, c.description) << c.name;
  }
}

TEST(Loader, HeaderFieldsAndSecurityRequest) {
  struct Case {
    const char* name;
    std::string line1, line2;
    bool security;
  } cases[] = {
      {"SECURITY in the text", "VQL57K09 SECURITY FUSE", "", true},
      {"lower case", "VQL57K09 sec", "", false},
      {"split over two header lines", "VQL57K09"s + std::string(70, ' ') + "SE", "C", false},
      {"ending in column 80", "VQL57K09"s + std::string(69, ' ') + "SEC", "", true},
      {"beyond column 80", "VQL57K09"s + std::string(70, ' ') + "SEC", "", false},
      {"in the family word", "SEC57K09 X", "", false},
  };
  for (const Case& c : cases) {
    Loader loader;
    loader.load(c.line1 + "\r\n" + c.line2 + "\r\n3\r\n4\r\n");
    EXPECT_EQ(loader.header.security_requested, c.security) << c.name;
  }

  Loader loader;
  loader.load("VQL57K09\tTAB\r\n"s + std::string(85, '2') + "\r\nthree\r\n\r\n");
  const DesignHeader& h = loader.header;
  EXPECT_EQ(std::string(h.family_code, 3), "VQL");
  EXPECT_EQ(std::string(h.part_type, 5), "57K09");
  EXPECT_EQ(std::string(h.line1_text, 72), "\tTAB"s + std::string(68, ' '));  // TAB kept, blank-filled
  EXPECT_EQ(std::string(h.line2, 79), std::string(79, '2'));
  EXPECT_EQ(std::string(h.line3, 79), "three"s + std::string(74, ' '));
  EXPECT_EQ(std::string(h.line4, 79), std::string(79, ' '));
}

TEST(Loader, ASecondDesignKeepsNothingOfTheFirst) {
  Loader loader;
  loader.load("VQL57K09 SEC\r\n2\r\n3\r\n4\r\nA\r\nFUNCTION TABLE\r\nDESCRIPTION\r\n");
  ASSERT_TRUE(loader.header.security_requested);
  std::string screen = loader.load("VQL57K09 NONE\r\n2\r\n3\r\n4\r\n");
  EXPECT_FALSE(loader.header.security_requested);
  EXPECT_EQ(loader.text->line_count, 0);
  EXPECT_EQ(loader.text->char_count, 0);
  EXPECT_EQ(loader.text->function_table_line, 0);
  EXPECT_EQ(loader.text->description_line, 0);
  EXPECT_EQ(screen, summary40(0, 0));  // only the header: no dots, 0 lines and 0 characters
}

TEST(Loader, FewerThanFourHeaderLinesEndTheProgram) {
  for (const std::string& file : {std::string(""), std::string("VQL57K09\r\n"), std::string("1\r\n2\r\n3\r\n"),
                                  std::string("1\r\n2\r\n3\r\n4"), std::string("1\r\n2\x1a\r\n3\r\n4\r\nA\r\n")}) {
    Loader loader;
    EXPECT_EQ(loader.load(file), "") << file;
    ASSERT_TRUE(loader.error.has_value()) << file;
    EXPECT_EQ(loader.error->kind, DesignErrorKind::header_incomplete);
  }
}

TEST(Loader, ALastBodyLineWithoutLineEndIsNotTaken) {
  Loader loader;
  EXPECT_EQ(loader.load(header_lines + "A\r\nB"), std::string(".") + summary40(1, 2));
  EXPECT_EQ(loader.text->line_count, 1);
}

const std::string too_many = "TOO MANY CHARACTERS IN INPUT FILE\r\n";

TEST(Loader, BodyOverNineThousandCharacters) {
  // 4 lines of pin names (160), 110 lines of 80 (8960), one of 40: exactly 9000.
  // Then a line of 80 (9080) and "DESCRIPTION" (9092), neither stored.
  std::string body = numbered_pins(40);
  for (int i = 0; i < 110; ++i) body += std::string(79, 'F') + "\r\n";
  body += std::string(39, 'G') + "\r\n";
  body += std::string(79, 'H') + "\r\nDESCRIPTION\r\n";
  Loader loader;
  std::string screen = loader.load(header_lines + body);
  EXPECT_EQ(screen, std::string(115, '.') + "." + too_many + "." + too_many + summary40(117, 9092));
  const DesignText& t = *loader.text;
  EXPECT_EQ(t.line_count, 115);
  EXPECT_EQ(t.char_count, 9000);
  EXPECT_EQ(t.line_start[115] + t.line_length[115], 9000);
  EXPECT_EQ(loader.stored(115), std::string(39, 'G') + " ");
  EXPECT_EQ(t.description_line, 0);  // found among stored lines only
}

TEST(Loader, NothingIsStoredAfterTheFirstLineThatDoesNotFit) {
  // 8960 stored, then a line of 80 that does not fit, then a short one that would.
  std::string body;
  for (int i = 0; i < 112; ++i) body += std::string(79, 'F') + "\r\n";
  body += std::string(79, 'H') + "\r\nX\r\n";
  Loader loader;
  std::string screen = loader.load(header_lines + body);
  EXPECT_EQ(screen, std::string(112, '.') + "." + too_many + "." + too_many + summary40(114, 9042));
  EXPECT_EQ(loader.text->line_count, 112);
  EXPECT_EQ(loader.text->char_count, 8960);
}

TEST(Loader, BodyOverThreeHundredFiftyLines) {
  std::string body = numbered_pins(40);  // 4 lines, 160 characters
  for (int i = 0; i < 346; ++i) body += "X\r\n";
  body += "FUNCTION TABLE\r\n";  // line 351: not stored
  Loader loader;
  std::string screen = loader.load(header_lines + body);
  EXPECT_EQ(screen, std::string(351, '.') + summary40(351, 160 + 346 * 2 + 15));
  const DesignText& t = *loader.text;
  EXPECT_EQ(t.line_count, 350);
  EXPECT_EQ(t.char_count, 160 + 346 * 2);
  EXPECT_EQ(t.function_table_line, 0);
}

TEST(Loader, SummaryCountsAreNotLimitedToSixteenBits) {
  // 70000 empty lines store 2 characters each: 140000 characters.
  std::string body;
  for (int i = 0; i < 70000; ++i) body += "\n";
  Loader loader;
  std::string screen = loader.load(header_lines + body);
  const std::string summary = "\r\nVQL DESIGN FILE READ - 70000 LINES140000 CHARACTERS (MAXIMUM: 9000)\r\n\r\n";
  ASSERT_GE(screen.size(), summary.size());
  EXPECT_EQ(screen.substr(screen.size() - summary.size()), summary);
  EXPECT_EQ(loader.text->line_count, 350);
  EXPECT_EQ(loader.text->char_count, 700);
}

}  // namespace
