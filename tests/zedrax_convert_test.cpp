#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/jedec_reader.h"
#include "support/test_support.h"

namespace {

// The text after a design's four header lines.
std::string after_header(const std::string& design) {
  size_t at = 0;
  for (int line = 0; line < 4; ++line) at = design.find('\n', at) + 1;
  return design.substr(at);
}

// Every example, both devices: the J file inside the listing of every report,
// alone, and as an interactive session shows it on the console converts into
// the very bytes zedrax build writes, with the design named or not.
TEST(ZedraxConvert, EveryListingGivesTheBuiltFile) {
  std::vector<std::string> designs = example_designs();
  ASSERT_FALSE(designs.empty());
  for (const std::string& design : designs) {
    SCOPED_TRACE(design);
    TempDir dir;
    write_file(dir.file(design), example(design));
    ASSERT_EQ(zedrax({"build", design, "-o", "built.jed", "--listing", "ALL.LST", "--reports", "EOPDSTJC"}, dir.path())
                  .status,
              0);
    ASSERT_EQ(zedrax({"build", design, "-o", "-", "--listing", "J.LST", "--reports", "J"}, dir.path()).status, 0);
    std::string built = read_file(dir.file("built.jed"));
    ASSERT_FALSE(built.empty());
    const char* program = example(design).compare(3, 5, "93K41") == 0 ? ZEDRAX84_BINARY : ZEDRAX40_BINARY;
    write_file(dir.file("CONSOLE.TXT"), run_binary(program, dir.path(), design + "\n\nJ\nQ\nN\n"));
    for (const char* listing : {"ALL.LST", "J.LST", "CONSOLE.TXT"}) {
      SCOPED_TRACE(listing);
      CommandResult r = zedrax({"convert", listing}, dir.path());
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      std::string jed = std::string(listing).substr(0, std::string(listing).find('.')) + ".jed";
      // The 84-pin J file does not say the output sets' kinds: without the design, no note names them.
      EXPECT_EQ(read_file(dir.file(jed)), program == std::string(ZEDRAX84_BINARY) ? without_kinds_note(built) : built);
      r = zedrax({"convert", listing, "--design", design, "-o", "-"}, dir.path());
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, built);
    }
  }
}

// The J file holds the first header line's first 79 characters: an 80th is in
// the note only when the design is given.
TEST(ZedraxConvert, TheDesignGivesTheWholeHeaderLine) {
  TempDir dir;
  std::string line1 = "VQL57K09 " + std::string(70, 'A') + "Z";  // 80 characters
  ASSERT_EQ(line1.size(), 80u);
  std::string design = line1 + "\r\nB\r\nC\r\nD\r\n" + after_header(example("DEMO.PLD"));
  write_file(dir.file("LONG.PLD"), design);
  ASSERT_EQ(zedrax({"build", "LONG.PLD", "--listing", "LONG.LST", "--reports", "J"}, dir.path()).status, 0);
  StrictJedec without = read_jedec_strictly(zedrax({"convert", "LONG.LST", "-o", "-"}, dir.path()).out);
  StrictJedec with =
      read_jedec_strictly(zedrax({"convert", "LONG.LST", "-o", "-", "--design", "LONG.PLD"}, dir.path()).out);
  ASSERT_EQ(without.problem, "");
  ASSERT_EQ(with.problem, "");
  ASSERT_EQ(without.notes.size(), 3u);
  ASSERT_EQ(with.notes.size(), 3u);
  EXPECT_EQ(without.notes[2], "DESIGN: " + line1.substr(0, 79));
  EXPECT_EQ(with.notes[2], "DESIGN: " + line1);
  EXPECT_EQ(with.fuses, without.fuses);
}

// What convert refuses, writing nothing: a design that does not fit the file
// (other fuses, the other security fuse, the other device, an error), a file
// that holds no J file, and an output that would overwrite an input.
// The standard file holds no test vectors: converting a file that has them says
// that they are left out.
TEST(ZedraxConvert, SaysThatTestVectorsAreLeftOut) {
  TempDir dir;
  write_file(dir.file("COUNT8.PLD"), example("COUNT8.PLD"));
  ASSERT_EQ(zedrax({"build", "-q", "--test-vectors", "-o", "V.jed", "COUNT8.PLD"}, dir.path()).status, 0);
  CommandResult r = zedrax({"convert", "V.jed", "-o", "S.jed"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "zedrax convert: warning: V.jed holds 14 test vectors, which the standard file leaves out; "
            "zedrax build --test-vectors writes them\n");
  EXPECT_EQ(read_file(dir.file("S.jed")).find("\nV0001"), std::string::npos);
}

TEST(ZedraxConvert, RefusesWhatDoesNotFitAndWritesNothing) {
  TempDir dir;
  for (const char* name : {"DEMO.PLD", "DECODE.PLD", "DEMO84.PLD"}) write_file(dir.file(name), example(name));
  std::string demo = example("DEMO.PLD");
  write_file(dir.file("SECURE.PLD"), "VQL57K09 SEC\r\n" + demo.substr(demo.find('\n') + 1));
  std::string broken = demo;
  write_file(dir.file("BROKEN.PLD"), broken.replace(broken.find("MAX  = Q0"), 9, "MAX  = NOSUCH"));
  ASSERT_EQ(zedrax({"build", "DEMO.PLD", "-o", "-", "--listing", "DEMO.LST"}, dir.path()).status, 0);
  write_file(dir.file("COPY.jed"), read_file(dir.file("DEMO.LST")));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"DEMO.LST", "--design", "DECODE.PLD"}, 1, "DECODE.PLD compiles to other fuses than DEMO.LST holds"},
      {{"DEMO.LST", "--design", "SECURE.PLD"},
       1,
       "SECURE.PLD requests the security fuse, which DEMO.LST leaves intact"},
      {{"DEMO.LST", "--design", "DEMO84.PLD"}, 2, "DEMO84.PLD is a design for the 84-pin device"},
      {{"DEMO.LST", "--design", "BROKEN.PLD"}, 1, "BROKEN.PLD:29:8: error: NOSUCH is not a pin name"},
      {{"DEMO.PLD"}, 2, "DEMO.PLD: error: no JEDEC transmission found"},
      {{"MISSING.LST"}, 2, "cannot read MISSING.LST"},
      {{"DEMO.LST", "-o", "DEMO.PLD", "--design", "DEMO.PLD"}, 2, "refusing to overwrite DEMO.PLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (std::find(args.begin(), args.end(), "-o") == args.end()) args.insert(args.end(), {"-o", "OUT.jed"});
    CommandResult r = zedrax(args, dir.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir.file("OUT.jed")));
    std::filesystem::remove(dir.file("OUT.jed"));
  }
  EXPECT_EQ(read_file(dir.file("DEMO.PLD")), demo);
  CommandResult r = zedrax({"convert", "COPY.jed"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("refusing to overwrite COPY.jed with the standard file; name it with -o"), std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(dir.file("COPY.jed")), read_file(dir.file("DEMO.LST")));
}

}  // namespace
