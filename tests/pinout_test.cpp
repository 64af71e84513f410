#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "golden/golden_case.h"
#include "reports/pinout.h"

namespace {

std::string pinout(const GoldenCase& c) {
  return console_bytes([&](Streams& s) { draw_pinout(*c.device, s, c.header, c.text); });
}

// Replaces the stored text by the given lines, each stored with its closing blank.
void store_lines(DesignText& text, std::initializer_list<std::string> lines) {
  text.char_count = 0;
  text.line_count = 0;
  for (const std::string& line : lines) {
    ++text.line_count;
    text.line_start[text.line_count] = text.char_count;
    std::memcpy(text.chars + text.char_count, line.data(), line.size());
    text.chars[text.char_count + line.size()] = ' ';
    text.line_length[text.line_count] = static_cast<int>(line.size()) + 1;
    text.char_count += text.line_length[text.line_count];
  }
}

// Every case, twice in a row: the same bytes each time and the state untouched.
TEST(Pinout, MatchesGoldenAndRepeats) {
  expect_golden_twice("pinout.out", [](GoldenCase& c, Streams& s) { draw_pinout(*c.device, s, c.header, c.text); });
}

// The frame: 46 or 90 records, the outline, the pins of the first and last rows.
TEST(Pinout, RecordsAndRows) {
  struct Case {
    const char* name;
    size_t records;
    const char* first_row;
    const char* last_row;
  } cases[] = {
      {"z40_empty", 46, "           CLK   * 1*            H Q L            *40*   O40                 ",
       "           Q20   *20*                             *21*   Q21                 "},
      {"z84_empty", 90, "        /RESET   * 1*            H Q L            *84*   /P84                ",
       "     LEFTPIN42   *42*                             *43*   RIGHTPIN43          "},
  };
  for (const Case& k : cases) {
    auto c = load_golden(k.name);
    auto records = report_records(pinout(*c));
    ASSERT_EQ(records.size(), k.records) << k.name;
    EXPECT_EQ(records[0], "");
    EXPECT_EQ(records[1].size(), 79u);
    EXPECT_EQ(records[2], "");
    EXPECT_EQ(records[3], std::string(20, ' ') + std::string(14, '*') + "   " + std::string(14, '*'));
    EXPECT_EQ(records[4], std::string(20, ' ') + "*" + std::string(13, ' ') + "* *" + std::string(13, ' ') + "*");
    EXPECT_EQ(records[5], k.first_row) << k.name;
    EXPECT_EQ(records[6].substr(32, 8), k.name[1] == '4' ? "5 7 K 09" : "9 3 K 41") << k.name;
    EXPECT_EQ(records[k.records - 3], k.last_row) << k.name;
    EXPECT_EQ(records[k.records - 2], std::string(20, ' ') + "*" + std::string(29, ' ') + "*");
    EXPECT_EQ(records.back(), std::string(20, ' ') + std::string(31, '*'));
    for (size_t i = 5; i + 1 < k.records; i += 2) {
      EXPECT_EQ(records[i].size(), 77u) << k.name << " pin line " << i;
      EXPECT_EQ(records[i + 1].size(), 51u) << k.name << " spacer " << i;
    }
  }
}

// Words are cut by blanks and line ends only; a word longer than 20 characters keeps
// its first 20 and fills one slot; slots without a word are drawn blank.
TEST(Pinout, WordsAndSlots) {
  auto c = load_golden("z40_empty");
  store_lines(c->text, {"A", "/OE ;", "TWENTYTHREECHARACTERSXY NEXT", "A*B"});
  auto records = report_records(pinout(*c));
  ASSERT_EQ(records.size(), 46u);
  auto left = [&](int pin) { return records[3 + 2 * pin].substr(0, 14); };
  auto right = [&](int pin) { return records[3 + 2 * (41 - pin)].substr(57); };
  EXPECT_EQ(left(1), "             A");
  EXPECT_EQ(left(2), "           /OE");
  EXPECT_EQ(left(3), "             ;");
  EXPECT_EQ(left(4), "THREECHARACTER");  // last 14 of the first 20
  EXPECT_EQ(left(5), "          NEXT");
  EXPECT_EQ(left(6), "           A*B");
  EXPECT_EQ(left(7), std::string(14, ' '));
  EXPECT_EQ(right(40), std::string(20, ' '));

  // Right-hand names are drawn from their first character, all 20 positions.
  std::string words;
  for (int pin = 1; pin <= 20; ++pin) words += (pin > 1 ? " L" : "L") + std::to_string(pin);
  store_lines(c->text, {words, "TWENTYCHARACTERNAME1 TWENTYTHREECHARACTERSXY"});
  records = report_records(pinout(*c));
  EXPECT_EQ(right(21), "TWENTYCHARACTERNAME1");
  EXPECT_EQ(right(22), "TWENTYTHREECHARACTER");
  EXPECT_EQ(right(23), std::string(20, ' '));
  EXPECT_EQ(left(20), "           L20");
}

// Random names of 1 to 25 characters, several to a line, against the rule: the
// first 20 characters of each word; on the left its last 14 of them right-aligned,
// on the right all 20 from the first.
TEST(Pinout, RandomNamesAreDrawnAsTheRuleSays) {
  auto c = load_golden("z40_empty");
  unsigned seed = 5;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> names;  // in the order of the lines
    std::string lines[5];
    for (std::string& line : lines) {
      for (unsigned words = 8; words > 0; --words) {
        std::string name;
        for (unsigned n = 1 + next(25); n > 0; --n) name += "AB/*0"[next(5)];
        line += (line.empty() ? "" : " ") + name;
        names.push_back(name);
      }
    }
    store_lines(c->text, {lines[0], lines[1], lines[2], lines[3], lines[4]});
    auto records = report_records(pinout(*c));
    ASSERT_EQ(records.size(), 46u);
    for (int pin = 1; pin <= 40; ++pin) {
      std::string kept = names[pin - 1].substr(0, 20);
      if (pin <= 20) {
        EXPECT_EQ(records[3 + 2 * pin].substr(0, 14), (std::string(14, ' ') + kept).substr(kept.size())) << kept;
      } else {
        EXPECT_EQ(records[3 + 2 * (41 - pin)].substr(57), kept + std::string(20 - kept.size(), ' ')) << kept;
      }
    }
  }
}

// Through the program: to the output file after the page eject, nothing on the
// console; without a file the diagram appears on the console.
TEST(Pinout, WholeSessions) {
  expect_whole_sessions("pinout.out", 'O', [](bool) { return 0; });
}

}  // namespace
