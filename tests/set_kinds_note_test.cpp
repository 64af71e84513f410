// The output sets' kinds where the fuse list cannot hold them: the note of the
// 84-pin standard file, read back by view and sim --jedec; the warning that no
// programmer receives them; and a 40-pin file's own bypass cells in sim --jedec.

#include <gtest/gtest.h>

#include "devices/known_devices.h"
#include "jedec/jedec_reader.h"
#include "jedec/set_kinds_note.h"
#include "support/compile_session.h"

namespace {

const DeviceProfile& big = zedrax84_profile();
const DeviceProfile& small = zedrax40_profile();

TEST(SetKindsNote, ReadsWhatItWritesAndRefusesEveryOtherForm) {
  FuseMap map{};
  set_bypass(map, 2, true);
  set_bypass(map, 4, true);
  EXPECT_EQ(set_kinds_note(big, map), "OUTPUT SETS: 1 REGISTERED, 2 COMBINATORIAL, 3 REGISTERED, 4 COMBINATORIAL");
  FuseMap read{};
  ASSERT_TRUE(
      read_set_kinds_note("OUTPUT SETS: 1 REGISTERED, 2 COMBINATORIAL, 3 REGISTERED, 4 COMBINATORIAL", big, read));
  for (int set = 1; set <= 4; ++set) EXPECT_EQ(output_set(read, set).bypass, set % 2 == 0) << set;
  for (const char* bad : {"OUTPUT SETS: 1 REGISTERED, 2 COMBINATORIAL, 3 REGISTERED",             // a set missing
                          "OUTPUT SETS: 1 REGISTERED, 3 REGISTERED, 2 REGISTERED, 4 REGISTERED",  // out of order
                          "OUTPUT SETS: 1 REGISTERED, 2 BYPASSED, 3 REGISTERED, 4 REGISTERED",    // no kind
                          "OUTPUT SETS: 1 REGISTERED, 2 REGISTERED, 3 REGISTERED, 4 REGISTERED, 5 REGISTERED",
                          "OUTPUT SETS: 1 registered, 2 REGISTERED, 3 REGISTERED, 4 REGISTERED"}) {
    FuseMap untouched{};
    set_bypass(untouched, 1, true);
    EXPECT_FALSE(read_set_kinds_note(bad, big, untouched)) << bad;
    EXPECT_TRUE(output_set(untouched, 1).bypass) << bad;
  }
}

// An 84-pin design of one combinatorial set (pin 22, set 2) and one registered (pin 14, set 1).
std::string design84(const std::string& more = "") {
  return design_file(part_header(big), design_body(big, "Y = A * B\r\nR := A\r\n" + more + "DESCRIPTION\r\n",
                                                   {{1, "A"}, {2, "B"}, {9, "CK"}, {22, "Y"}, {14, "R"}}));
}

// The note in place of the design note's successor, the transmission checksum left out (0000).
std::string with_note(const std::string& standard, const std::string& note) {
  std::string file = without_kinds_note(standard);
  file.insert(file.find("QP84*"), note);
  return file.replace(file.find('\x03') + 1, 4, "0000");
}

TEST(SetKindsNote, TheStandardFileCarriesTheKindsBackToViewAndSim) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design84());
  CommandResult built = zedrax({"build", "D.PLD"}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
  std::string standard = read_file(dir.file("D.jed"));
  EXPECT_NE(standard.find("\r\nN OUTPUT SETS: 1 REGISTERED, 2 COMBINATORIAL, 3 REGISTERED, 4 REGISTERED*\r\nQP84*"),
            std::string::npos);
  JedecRead read = read_jedec(standard, nullptr);
  ASSERT_TRUE(read.ok);
  EXPECT_TRUE(read.contents.set_kinds_known);
  EXPECT_FALSE(output_set(read.contents.fuses, 1).bypass);
  EXPECT_TRUE(output_set(read.contents.fuses, 2).bypass);
  CommandResult viewed = zedrax({"view", "D.jed"}, dir.path());
  EXPECT_NE(viewed.out.find("  set 2, pins 22-29: combinatorial (by the file's note"), std::string::npos) << viewed.out;

  // The file's kinds hold in sim --jedec: with set 2 registered by the note, Y waits for a clock.
  write_file(dir.file("T.VEC"), "CK A B Y R\n0 1 1 H X\n");
  EXPECT_EQ(zedrax({"sim", "-q", "--jedec", "D.jed", "--vectors", "T.VEC", "D.PLD"}, dir.path()).status, 0);
  write_file(dir.file("R.jed"),
             with_note(standard, "N OUTPUT SETS: 1 REGISTERED, 2 REGISTERED, 3 REGISTERED, 4 REGISTERED*\r\n"));
  CommandResult registered = zedrax({"sim", "-q", "--jedec", "R.jed", "--vectors", "T.VEC", "D.PLD"}, dir.path());
  EXPECT_EQ(registered.status, 1);
  EXPECT_NE(registered.err.find("R.jed: warning: in this file set 2 (pins 22-29) is registered, unlike in D.PLD"),
            std::string::npos)
      << registered.err;
  EXPECT_NE(registered.err.find("vector 1: Y is unknown (X), expected H"), std::string::npos) << registered.err;

  struct Bad {
    std::string note;
    std::string message;
  } bads[] = {
      {"N OUTPUT SETS: 1 REGISTERED*\r\n",
       "R.jed:5: error: the note of the output sets' kinds must name every set of "
       "the 84-pin device in order, each COMBINATORIAL or REGISTERED"},
      {"N OUTPUT SETS: 1 REGISTERED, 2 COMBINATORIAL, 3 REGISTERED, 4 REGISTERED*\r\n"
       "N OUTPUT SETS: 1 REGISTERED, 2 REGISTERED, 3 REGISTERED, 4 REGISTERED*\r\n",
       "R.jed:6: error: this note names other kinds of the output sets than the note at line 5"},
  };
  for (const Bad& bad : bads) {
    write_file(dir.file("R.jed"), with_note(standard, bad.note));
    CommandResult r = zedrax({"view", "R.jed"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(bad.message, 0), 0u) << r.err;
  }
}

// Every command that compiles says that no programmer receives the 84-pin
// combinatorial sets, and --werror stops on it.
TEST(SetKindsNote, CombinatorialSetsOfTheBigDeviceAreWarned) {
  TempDir dir;
  write_file(dir.file("D.PLD"), design84("FUNCTION TABLE\r\nCK A B Y R\r\nC 1 1 H H\r\n"));
  const std::string warning =
      "D.PLD:10:1: warning: set 2 (pins 22-29) is combinatorial (\"=\" here), but the JEDEC file's fuse list holds no "
      "bypass fuses";
  for (const char* command : {"build", "check", "sim", "vectors"}) {
    SCOPED_TRACE(command);
    CommandResult r = zedrax({command, "D.PLD", command == std::string("build") ? "-o" : "-d",
                              command == std::string("build") ? "X.jed" : "84"},
                             dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    // Under --werror the warning that stops the run is labelled an error.
    CommandResult strict = zedrax({command, "--werror", "D.PLD"}, dir.path());
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("D.PLD:10:1: error: set 2 (pins 22-29) is combinatorial"), std::string::npos)
        << strict.err;
  }
}

// A 40-pin file holds its bypass cells: sim --jedec runs its kinds, not the design's.
TEST(SetKindsNote, ASmallFilesBypassCellsHoldInSim) {
  TempDir dir;
  auto design = [](const char* y) {
    return design_file(part_header(small), design_body(small, std::string(y) + "R := A\r\nDESCRIPTION\r\n",
                                                       {{5, "CK"}, {11, "A"}, {12, "B"}, {17, "Y"}, {37, "R"}}));
  };
  write_file(dir.file("D.PLD"), design("Y = A * B\r\n"));
  write_file(dir.file("F.PLD"), design("Y := A * B\r\n"));
  write_file(dir.file("T.VEC"), "CK A B Y R\n0 1 1 H X\n");
  ASSERT_EQ(zedrax({"build", "-q", "F.PLD"}, dir.path()).status, 0);
  ASSERT_EQ(zedrax({"build", "-q", "D.PLD"}, dir.path()).status, 0);
  EXPECT_EQ(zedrax({"sim", "-q", "--vectors", "T.VEC", "D.PLD"}, dir.path()).status, 0);
  CommandResult own = zedrax({"sim", "--jedec", "D.jed", "--vectors", "T.VEC", "D.PLD"}, dir.path());
  EXPECT_EQ(own.status, 0);
  EXPECT_EQ(own.err.find("in this file"), std::string::npos) << own.err;
  CommandResult other = zedrax({"sim", "-q", "--jedec", "F.jed", "--vectors", "T.VEC", "D.PLD"}, dir.path());
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("F.jed: warning: in this file set 1 (pins 17-24) is registered, unlike in D.PLD"),
            std::string::npos)
      << other.err;
  EXPECT_NE(other.err.find("vector 1: Y is unknown (X), expected H"), std::string::npos) << other.err;
  CommandResult strict =
      zedrax({"sim", "-q", "--werror", "--jedec", "F.jed", "--vectors", "T.VEC", "D.PLD"}, dir.path());
  EXPECT_NE(strict.err.find("F.jed: error: in this file set 1"), std::string::npos) << strict.err;
}

}  // namespace
