// zedrax equiv: designs written with other fuses but one function are the
// same; a changed literal differs, with a table that zedrax sim passes on the
// first design and fails on the second; designs and JEDEC files alike, on
// both devices.

#include <gtest/gtest.h>

#include <map>

#include "support/compile_session.h"

namespace {

struct Pair {
  const char* title;
  bool pins84;
  const char* first;  // equations
  const char* second;
};

const std::map<int, std::string> names40 = {{5, "CK"}, {11, "A"}, {12, "B"}, {13, "C"}, {1, "Y"}, {17, "Q"}};
const std::map<int, std::string> names84 = {{9, "CK"}, {1, "A"}, {2, "B"}, {3, "C"}, {22, "Y"}, {14, "Q"}};

const DeviceProfile& device_of(const Pair& p) { return p.pins84 ? zedrax84_profile() : zedrax40_profile(); }

void write_pair(const TempDir& dir, const Pair& p) {
  const DeviceProfile& device = device_of(p);
  const std::map<int, std::string>& names = p.pins84 ? names84 : names40;
  write_file(dir.file("A.PLD"), design_file(part_header(device), design_body(device, p.first, names)));
  write_file(dir.file("B.PLD"), design_file(part_header(device), design_body(device, p.second, names)));
}

TEST(ZedraxEquiv, OtherFusesOneFunctionAreTheSame) {
  const Pair same[] = {
      {"terms reordered", false, "Y = A * B + /C\r\nQ := A * /Q + B\r\n", "Y = /C + B * A\r\nQ := B + /Q * A\r\n"},
      {"a redundant term", false, "Y = A * B + /C\r\n", "Y = A * B + /C + A * B * /C\r\n"},
      {"the complement with the other polarity", false, "Y = A * B\r\nQ := A + /Q\r\n",
       "/Y = /A + /B\r\n/Q := /A * Q\r\n"},
      {"terms reordered, 84 pins", true, "Y = A * B + /C\r\nQ := A * /Q + B\r\n",
       "Y = /C + B * A\r\nQ := B + /Q * A\r\n"},
      {"the complement with the other polarity, 84 pins", true, "Y = A * B\r\n", "/Y = /A + /B\r\n"},
  };
  TempDir dir;
  for (const Pair& p : same) {
    SCOPED_TRACE(p.title);
    write_pair(dir, p);
    CommandResult designs = zedrax({"equiv", "A.PLD", "B.PLD"}, dir.path());
    EXPECT_EQ(designs.status, 0) << designs.out << designs.err;
    EXPECT_NE(designs.out.find("program the same behaviour"), std::string::npos);
    ASSERT_EQ(zedrax({"build", "-q", "A.PLD"}, dir.path()).status, 0);
    ASSERT_EQ(zedrax({"build", "-q", "B.PLD"}, dir.path()).status, 0);
    CommandResult files = zedrax({"equiv", "A.jed", "B.jed", "--design", "A.PLD"}, dir.path());
    EXPECT_EQ(files.status, 0) << files.out << files.err;
    CommandResult mixed = zedrax({"equiv", "A.PLD", "B.jed", "--design", "B.PLD"}, dir.path());
    EXPECT_EQ(mixed.status, 0) << mixed.out << mixed.err;
  }
}

TEST(ZedraxEquiv, AChangedLiteralDiffersWithATableThatShowsIt) {
  const Pair differ[] = {
      {"40 pins", false, "Y = A * B + /C\r\nQ := A\r\n", "Y = A * /B + /C\r\nQ := A\r\n"},
      {"84 pins", true, "Y = A * B + /C\r\nQ := A\r\n", "Y = A * B + C\r\nQ := A\r\n"},
  };
  TempDir dir;
  for (const Pair& p : differ) {
    SCOPED_TRACE(p.title);
    write_pair(dir, p);
    ASSERT_EQ(zedrax({"build", "-q", "A.PLD"}, dir.path()).status, 0);
    ASSERT_EQ(zedrax({"build", "-q", "B.PLD"}, dir.path()).status, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"equiv", "A.PLD", "B.PLD"}, {"equiv", "A.jed", "B.jed", "--design", "A.PLD"}}) {
      CommandResult r = zedrax(args, dir.path());
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.out.find("differ in 1 of"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("; Y (pin " + std::to_string(p.pins84 ? 22 : 1) + "): combinatorial"), std::string::npos)
          << r.out;
      write_file(dir.file("T.VEC"), r.out);
      CommandResult on_first = zedrax({"sim", "-q", "--vectors", "T.VEC", "A.PLD"}, dir.path());
      EXPECT_EQ(on_first.status, 0) << r.out << on_first.out << on_first.err;
      CommandResult on_second = zedrax({"sim", "-q", "--vectors", "T.VEC", "B.PLD"}, dir.path());
      EXPECT_EQ(on_second.status, 1) << r.out;
      EXPECT_NE(on_second.err.find("error: vector 1: Y is "), std::string::npos) << on_second.err;
    }
  }
}

// A registered output that loads otherwise: the levels of the inputs and
// registers where the next levels differ, and a table from power-up that
// reaches them; and outputs of other kinds.
TEST(ZedraxEquiv, RegistersAndKindsThatDiffer) {
  TempDir dir;
  write_pair(dir, {"", false, "Q := A * /Q\r\nY = B\r\n", "Q := A * Q\r\nY = B\r\n"});
  CommandResult r = zedrax({"equiv", "A.PLD", "B.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  // Either state shows it: A high, Q low loads H and L; A high, Q high L and H.
  bool q_low = r.out.find("; Q (pin 17): registered: loads H in A.PLD, L in B.PLD, with A H, Q L") != std::string::npos;
  bool q_high =
      r.out.find("; Q (pin 17): registered: loads L in A.PLD, H in B.PLD, with A H, Q H") != std::string::npos;
  EXPECT_TRUE(q_low || q_high) << r.out;
  // The table runs from power-up (Q unknown) through pulses to levels where Q loads otherwise.
  EXPECT_NE(r.out.find("vectors run from power-up"), std::string::npos) << r.out;
  write_file(dir.file("T.VEC"), r.out);
  EXPECT_EQ(zedrax({"sim", "-q", "--vectors", "T.VEC", "A.PLD"}, dir.path()).status, 0) << r.out;
  CommandResult on_second = zedrax({"sim", "-q", "--vectors", "T.VEC", "B.PLD"}, dir.path());
  EXPECT_EQ(on_second.status, 1) << r.out;
  EXPECT_NE(on_second.err.find("Q is "), std::string::npos) << on_second.err;
  // A register that nothing makes known from power-up: the levels, and no table.
  write_pair(dir, {"", false, "Q := Q\r\nY = B\r\n", "Q := /Q\r\nY = B\r\n"});
  r = zedrax({"equiv", "A.PLD", "B.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("; no sequence from power-up"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("FUNCTION TABLE"), std::string::npos) << r.out;
  write_pair(dir, {"", false, "Q := A\r\n", "Q = A\r\n"});
  r = zedrax({"equiv", "A.PLD", "B.PLD"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("; Q (pin 17): registered in A.PLD, combinatorial in B.PLD"), std::string::npos) << r.out;
}

// The programs' J file, inside an output file as a session leaves it: the
// 84-pin one holds no STX, and it is a JEDEC file all the same. Its sets'
// kinds are not in it, so it needs --design.
TEST(ZedraxEquiv, TheProgramsJFileOfEitherDevice) {
  TempDir dir;
  for (bool pins84 : {false, true}) {
    SCOPED_TRACE(pins84 ? "84 pins" : "40 pins");
    write_pair(dir, {"", pins84, "Y = A * B + /C\r\nQ := A * /Q\r\n", "Y = A * B + /C\r\nQ := A * /Q\r\n"});
    ASSERT_EQ(
        zedrax({"build", "-q", "A.PLD", "-o", "A.jed", "--listing", "A.LST", "--reports", "EJ"}, dir.path()).status, 0);
    CommandResult alone = zedrax({"equiv", "A.LST", "B.PLD"}, dir.path());
    if (pins84) {
      EXPECT_EQ(alone.status, 2) << alone.out << alone.err;
      EXPECT_NE(alone.err.find("A.LST does not say which output sets are registered"), std::string::npos) << alone.err;
      // A design for the other device cannot give them, and is named as the reason.
      write_file(dir.file("C.PLD"),
                 design_file(part_header(zedrax40_profile()), design_body(zedrax40_profile(), "Y = A\r\n", names40)));
      CommandResult other = zedrax({"equiv", "A.LST", "B.PLD", "--design", "C.PLD"}, dir.path());
      EXPECT_EQ(other.status, 2) << other.out << other.err;
      EXPECT_NE(other.err.find("C.PLD is a design for the 40-pin device, A.LST a file for the 84-pin device"),
                std::string::npos)
          << other.err;
    } else {
      EXPECT_EQ(alone.status, 0) << alone.out << alone.err;
    }
    CommandResult named = zedrax({"equiv", "A.LST", "B.PLD", "--design", "A.PLD"}, dir.path());
    EXPECT_EQ(named.status, 0) << named.out << named.err;
    EXPECT_NE(named.out.find("A.LST and B.PLD program the same behaviour"), std::string::npos) << named.out;
    write_pair(dir, {"", pins84, "Y = A * B + /C\r\nQ := A * /Q\r\n", "Y = A * /B + /C\r\nQ := A * /Q\r\n"});
    CommandResult differ = zedrax({"equiv", "A.LST", "B.PLD", "--design", "A.PLD"}, dir.path());
    EXPECT_EQ(differ.status, 1) << differ.out << differ.err;
    EXPECT_NE(differ.out.find("; Y (pin "), std::string::npos) << differ.out;
  }
}

TEST(ZedraxEquiv, ExitStatuses) {
  TempDir dir;
  write_pair(dir, {"", true, "Y = A\r\n", "Y = A * ZZ\r\n"});
  EXPECT_EQ(zedrax({"equiv", "A.PLD", "B.PLD"}, dir.path()).status, 1);  // ZZ is no pin name
  EXPECT_EQ(zedrax({"equiv", "A.PLD", "MISSING.PLD"}, dir.path()).status, 2);
  EXPECT_EQ(zedrax({"equiv", "A.PLD"}, dir.path()).status, 2);
  ASSERT_EQ(zedrax({"build", "-q", "A.PLD"}, dir.path()).status, 0);
  write_file(dir.file("C.PLD"),
             design_file(part_header(zedrax40_profile()), design_body(zedrax40_profile(), "Y = A\r\n", names40)));
  CommandResult devices = zedrax({"equiv", "A.PLD", "C.PLD"}, dir.path());
  EXPECT_EQ(devices.status, 1);
  EXPECT_NE(devices.out.find("84-pin device"), std::string::npos);
}

}  // namespace
