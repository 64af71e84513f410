#include "reports/svg_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/compile_session.h"
#include "support/jedec_session.h"

namespace {

const DeviceProfile& d40 = zedrax40_profile();
const DeviceProfile& d84 = zedrax84_profile();

// The picture's size, from its layout: margins of 20, a title band of 30, the
// package (448 wide, (pins / 2 + 2) x 20 high), a gap of 30 and row labels of 180
// before the grid ((columns + 2) x 8 + 6 wide, row numbers of 30 after it;
// column headers of 190 above rows x 8 + 6 per further block of 16 rows), a
// legend of 100 below.
//   40-pin: 20 + 448 + 30 + 180 + 534 + 30 + 20 = 1262 wide, 20 + 30 + max(440, 190 + 1066) + 100 + 20 = 1426 high.
//   84-pin: 20 + 448 + 30 + 180 + 1046 + 30 + 20 = 1774 wide, 20 + 30 + max(880, 190 + 2138) + 100 + 20 = 2498 high.
struct Size {
  unsigned width;
  unsigned height;
};
Size expected_size(const DeviceProfile& device) { return &device == &d40 ? Size{1262, 1426} : Size{1774, 2498}; }

// The width and height in a PNG file's header.
Size png_size(const std::string& png) {
  auto word = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
           static_cast<unsigned char>(png[at + 3]);
  };
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  return {word(16), word(20)};
}

// Renders the picture with rsvg-convert: it must convert without a message and at the picture's size.
void expect_renders(const std::string& svg, const DeviceProfile& device, const std::string& what) {
  TempDir dir;
  write_file(dir.file("picture.svg"), svg);
  std::string command =
      "rsvg-convert " + dir.file("picture.svg") + " -o " + dir.file("picture.png") + " 2>" + dir.file("errors");
  EXPECT_EQ(std::system(command.c_str()), 0) << what;
  EXPECT_EQ(read_file(dir.file("errors")), "") << what;
  Size size = png_size(read_file(dir.file("picture.png")));
  EXPECT_EQ(size.width, expected_size(device).width) << what;
  EXPECT_EQ(size.height, expected_size(device).height) << what;
}

bool have_rsvg() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

// Every example's picture, with its pin names and without, and a design of each
// device whose pin names need escaping in SVG text.
TEST(SvgPicture, EveryExampleRendersAtItsSize) {
  if (!have_rsvg()) GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
  std::vector<std::pair<const DeviceProfile*, std::string>> designs;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDRAX_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() != ".PLD") continue;
    std::string text = read_file(entry.path().string());
    designs.push_back({text.compare(3, 5, "93K41") == 0 ? &d84 : &d40, text});
  }
  ASSERT_FALSE(designs.empty());
  designs.push_back({&d40, design_file("VQL57K09", design_body(d40, "Q&1 = <A> * /\"B\"\r\nDESCRIPTION\r\n",
                                                               {{11, "<A>"}, {12, "\"B\""}, {17, "Q&1"}}))});
  designs.push_back({&d84, design_file("VQL93K41 SEC",
                                       design_body(d84, "P14 := A&B * /P2 + P15\r\nP71 = /P35 * P35\r\nDESCRIPTION\r\n",
                                                   {{1, "A&B"}}))});
  for (const auto& [device, text] : designs) {
    JedecSession s = jedec_session(*device, text);
    JedecContents contents = read_back(s);
    expect_renders(svg_picture(contents, s.run.get()), *device, text.substr(0, 40));
    expect_renders(svg_picture(contents, nullptr), *device, text.substr(0, 40) + " without names");
  }
}

// What the picture shows: pins in the colour of their role, intact cells, the
// dimmed unused rows, and names escaped.
TEST(SvgPicture, ShowsRolesCellsAndNames) {
  JedecSession s = jedec_session(d40, design_file("VQL57K09", design_body(d40, "Q&1 = <A> * /B\r\nDESCRIPTION\r\n",
                                                                          {{11, "<A>"}, {12, "B"}, {17, "Q&1"}})));
  JedecContents c = read_back(s);
  std::string svg = svg_picture(c, s.run.get());
  EXPECT_NE(svg.find(">Q&amp;1</text>"), std::string::npos);
  EXPECT_NE(svg.find(">&lt;A&gt;</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<A>"), std::string::npos);
  // Pin 17 is a combinatorial output of set 1, pin 11 an input, pin 13 unused.
  EXPECT_NE(
      svg.find("<title>pin 17 Q&amp;1: output, set 1, combinatorial, 1 product term, polarity fuse blown</title>\n"
               "<rect x=\"170\" y=\"393\" width=\"24\" height=\"14\" fill=\"#f7cf7f\""),
      std::string::npos);
  EXPECT_NE(svg.find("<title>pin 11 &lt;A&gt;: input</title>\n<rect x=\"170\" y=\"273\" width=\"24\" height=\"14\" "
                     "fill=\"#56b4e9\""),
            std::string::npos);
  EXPECT_NE(
      svg.find(
          "<title>pin 13 P13: unused</title>\n<rect x=\"170\" y=\"313\" width=\"24\" height=\"14\" fill=\"#d0d0d0\""),
      std::string::npos);
  // Row 1 holds the term: cells of columns 2 (A) and 5 (/B, pin 12's complement) are intact.
  EXPECT_NE(svg.find("<rect x=\"687\" y=\"241\" width=\"6\" height=\"6\" fill=\"#222222\"/>"), std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"711\" y=\"241\" width=\"6\" height=\"6\" fill=\"#222222\"/>"), std::string::npos);
  // Row 2 is unused: one dimmed band across array and steering cells.
  EXPECT_NE(svg.find("<rect x=\"678\" y=\"248\" width=\"534\" height=\"8\" fill=\"url(#unused-row)\"/>"),
            std::string::npos);
}

// What a reader needs to find a fuse: the names as the pinout shows them (a
// left-hand pin the last 14 of its word's first 20 characters), row and column
// numbers from 0 every fourth, the columns of a combinatorial set drawn as
// carrying nothing back, and a set without equations named unused. Positions
// from the layout above: the grid starts at x 678, y 240; column c (from 0) is
// at 678 + 8c, row r at 240 + 8r + 6 per block of 16 rows before it.
TEST(SvgPicture, NamesNumbersAndFeedback) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTUV";  // 22 characters
  JedecSession s =
      jedec_session(d40, design_file("VQL57K09", design_body(d40, name + " = P11\r\nDESCRIPTION\r\n", {{17, name}})));
  std::string svg = svg_picture(read_back(s), s.run.get());
  EXPECT_NE(svg.find(">GHIJKLMNOPQRST</text>"), std::string::npos);             // the package, left-hand side
  EXPECT_NE(svg.find(">ABCDEFGHIJKLMNOPQRST (17)</text>"), std::string::npos);  // the row label
  // Pin 17's columns 14 and 15: grey, its name and no feedback; pin 11's, 0 and 1, an input's blue.
  EXPECT_NE(
      svg.find("<rect x=\"790\" y=\"50\" width=\"16\" height=\"158\" fill=\"#d0d0d0\" opacity=\"0.5\"/>\n"
               "<text x=\"802\" y=\"206\" font-size=\"11\" text-anchor=\"start\" transform=\"rotate(-90 802 206)\">"
               "17 ABCDEFGHIJKLMNOPQRST (no feedback)</text>"),
      std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"678\" y=\"50\" width=\"16\" height=\"158\" fill=\"#56b4e9\" opacity=\"0.5\"/>"),
            std::string::npos);
  // Column 60 on the ruler; row 124 (7 blocks before it) right of the steering cells.
  EXPECT_NE(svg.find("<text x=\"1162\" y=\"232\" font-size=\"10\" text-anchor=\"middle\">60</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"1216\" y=\"1282\" font-size=\"10\" text-anchor=\"start\">124</text>"),
            std::string::npos);
  EXPECT_EQ(svg.find(">125</text>"), std::string::npos);
  EXPECT_NE(svg.find(">set 1 outputs, combinatorial</text>"), std::string::npos);
  EXPECT_NE(svg.find(">set 2 outputs, unused</text>"), std::string::npos);
  EXPECT_EQ(svg.find("registered"), std::string::npos);
}

// Each output's level without hovering: beside its pin inside the package, and
// in the list of output sets below it. Pin 17 is written as the pin list names
// it (polarity cell blown: high), pin 18 inverted (intact: low). The package's
// pins start at y 50 + 20 per pin; its body at x 194; the list 30 below the
// package's 440, a line of 16 per output after the heading and the set's line,
// its columns at x 20 + 18, 48, 200 and 280.
TEST(SvgPicture, ShowsEachOutputsLevel) {
  JedecSession s =
      jedec_session(d40, design_file("VQL57K09", design_body(d40, "Q = A * B\r\n/R = A\r\nDESCRIPTION\r\n",
                                                             {{11, "A"}, {12, "B"}, {17, "Q"}, {18, "R"}})));
  std::string svg = svg_picture(read_back(s), s.run.get());
  EXPECT_NE(svg.find("<text x=\"198\" y=\"404\" font-size=\"10\" text-anchor=\"start\">high</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"198\" y=\"424\" font-size=\"10\" text-anchor=\"start\">low</text>"), std::string::npos);
  EXPECT_NE(svg.find(">set 1, combinatorial</text>"), std::string::npos);
  EXPECT_NE(svg.find(">set 2, unused</text>"), std::string::npos);
  EXPECT_NE(svg.find("<text x=\"68\" y=\"558\" font-size=\"11\" text-anchor=\"start\">Q</text>\n"
                     "<text x=\"220\" y=\"558\" font-size=\"11\" text-anchor=\"start\">1 term</text>\n"
                     "<text x=\"300\" y=\"558\" font-size=\"11\" text-anchor=\"start\">active high</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"300\" y=\"574\" font-size=\"11\" text-anchor=\"start\">active low</text>"),
            std::string::npos);
  // Inputs and unused pins get no level.
  EXPECT_EQ(svg.find("y=\"284\" font-size=\"10\" text-anchor=\"start\">"), std::string::npos);
}

}  // namespace
