#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "golden/golden_case.h"
#include "jedec/fuse_list.h"
#include "jedec/standard_jedec.h"
#include "support/jedec_reader.h"

namespace {

constexpr const char* program = "zedrax 9.8.7";

// "OUTPUT SETS: 1 COMBINATORIAL, 2 REGISTERED, ..." from a plot's "BYPAS FUSE:" line.
std::string kinds_note_of_plot(const std::string& plot) {
  size_t at = plot.find("BYPAS FUSE:");
  std::istringstream marks(plot.substr(at + 11, plot.find('\r', at) - at - 11));
  std::string note = "OUTPUT SETS:", mark;
  for (int set = 1; marks >> mark; ++set) {
    note += (set == 1 ? " " : ", ") + std::to_string(set) + (mark == "-" ? " COMBINATORIAL" : " REGISTERED");
  }
  return note;
}

// Every golden fuse map: a file the strict reader takes, with the device's counts,
// the security field of the header, and the very fuses of the programs' J file.
// The opening field after STX is empty, as readers that take its lines for
// fields need; the notes name the program, the device and the design.
TEST(StandardJedec, CarriesTheJFileFusesInAStrictFrame) {
  for (const char* name : golden_cases) {
    SCOPED_TRACE(name);
    auto c = load_golden(name);
    StrictJedec file = read_jedec_strictly(standard_jedec(*c->device, c->header, c->fuses, program));
    ASSERT_EQ(file.problem, "");
    bool big = c->device->pin_count == 84;
    EXPECT_EQ(file.pins, big ? 84 : 40);
    EXPECT_EQ(file.fuse_count, big ? 33312 : 8466);
    EXPECT_EQ(file.security, c->header.security_requested ? 1 : 0);
    EXPECT_EQ(file.default_state, 0);
    EXPECT_EQ(file.fuses, j_file_fuses(golden_expected(name, "jedec.out")));
    EXPECT_EQ(file.note, "");
    std::string line1 = std::string(c->header.family_code, 3) + std::string(c->header.part_type, 5) +
                        std::string(c->header.line1_text, 72);
    line1.erase(line1.find_last_not_of(' ') + 1);
    std::vector<std::string> notes{program, big ? "84-PIN DEVICE, PART TYPE 93K41" : "40-PIN DEVICE, PART TYPE 57K09",
                                   "DESIGN: " + line1};
    // The 84-pin fuse list holds no bypass cells: a note names the sets' kinds,
    // as the plot's bypass line shows them ("-" blown: combinatorial).
    if (big) notes.push_back(kinds_note_of_plot(golden_expected(name, "plot.out")));
    EXPECT_EQ(file.notes, notes);
  }
}

// Header text can neither end the note's field nor the transmission, nor put
// a byte beyond 7-bit ASCII into the transmission checksum.
TEST(StandardJedec, HeaderTextCannotBreakTheFrame) {
  auto c = load_golden("z40_dense");
  std::memset(c->header.line1_text, ' ', 72);
  std::memcpy(c->header.line1_text,
              " A*B \x03 C\x02\tD\r\x7f\xe9"
              "E",
              15);
  std::string bytes = standard_jedec(*c->device, c->header, c->fuses, program);
  StrictJedec file = read_jedec_strictly(bytes);
  ASSERT_EQ(file.problem, "");
  std::string line1 = std::string(c->header.family_code, 3) + std::string(c->header.part_type, 5) + " A B   C  D   E";
  ASSERT_EQ(file.notes.size(), 3u);
  EXPECT_EQ(file.notes[2], "DESIGN: " + line1);
  for (char byte : bytes) EXPECT_TRUE(byte >= 0 && byte < 127) << static_cast<int>(byte);
}

// The C field: fuse 0 is the lowest bit of the first 8-bit word; a last,
// partial word counts its fuses from bit 0; the sum keeps 16 bits.
TEST(StandardJedec, FuseChecksum) {
  std::vector<bool> some(20, false);
  some[0] = some[9] = some[15] = some[17] = true;  // words 0x01, 0x82, 0x02
  EXPECT_EQ(fuse_checksum(some), 0x85u);
  // 8466 blown fuses: 1058 words of 0xFF and one of 0x03, 269793 in all, 0x1DE1 in 16 bits.
  EXPECT_EQ(fuse_checksum(std::vector<bool>(8466, true)), 0x1DE1u);
}

// The strict reader refuses what today's readers refuse or distrust.
std::string with_transmission_checksum(std::string bytes) {
  size_t etx = bytes.find('\x03');
  unsigned sum = 0;
  for (size_t i = 0; i <= etx; ++i) sum += static_cast<unsigned char>(bytes[i]);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", sum & 0xFFFF);
  return bytes.replace(etx + 1, 4, digits);
}

TEST(StandardJedec, StrictReaderRefusesFaults) {
  auto c = load_golden("z40_dense");
  const std::string good = standard_jedec(*c->device, c->header, c->fuses, program);
  auto edited = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return with_transmission_checksum(bytes.replace(at, from.size(), to));
  };
  size_t first_fuse = good.find("L0000 ") + 6;
  std::string flipped = good;
  flipped[first_fuse] = flipped[first_fuse] == '0' ? '1' : '0';
  std::string qf_late = good;
  qf_late.erase(qf_late.find("QF8466*\r\n"), 9);
  qf_late.insert(qf_late.find("L0064 "), "QF8466*\r\n");
  struct Case {
    const char* fault;
    std::string bytes;
  } cases[] = {
      {"transmission checksum", flipped},
      {"C field", with_transmission_checksum(flipped)},
      {"QF after L", qf_late},
      {"fuse set twice", edited("L0064 ", "L0000 ")},
      {"no STX", good.substr(1)},
      {"the programs' J file", golden_expected("z40_dense", "jedec.out")},
  };
  for (const Case& k : cases) EXPECT_NE(read_jedec_strictly(k.bytes).problem, "") << k.fault;
}

}  // namespace
