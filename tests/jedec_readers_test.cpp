// The standard files zedrax writes, read by two independent JEDEC readers:
// jedutil (Debian mame-tools) and jedecparse (Debian xc3sprog). Each must find
// every fuse of the device with the value the design's J file gives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "support/jedec_reader.h"
#include "support/test_support.h"

namespace {

const std::string jedutil = "/usr/bin/jedutil";
const std::string jedecparse = "/usr/bin/jedecparse";

// A standard file written by zedrax and the fuses it must hold.
struct WrittenFile {
  std::string name;
  std::vector<int> fuses;  // by address, from the J file the golden script wrote
};

// Into `dir`: for every design with an expected J file (the examples and the
// golden cases compiled from their design), both devices, the file zedrax build
// writes and the one zedrax convert makes of its listing.
std::vector<WrittenFile> write_standard_files(const std::string& dir) {
  std::string source = ZEDRAX_SOURCE_DIR;
  std::vector<std::pair<std::string, std::string>> designs;  // design, expected J file
  for (const auto& entry : std::filesystem::directory_iterator(source + "/examples/expected")) {
    std::string name = entry.path().filename().string();
    designs.emplace_back(source + "/examples/" + name + ".PLD", entry.path().string() + "/jedec.out");
  }
  for (const char* name : {"s40_compiled", "s84_compiled"}) {
    designs.emplace_back(source + "/tests/golden/" + name + "/design.vql",
                         source + "/tests/golden/" + name + "/jedec.out");
  }
  std::vector<WrittenFile> files;
  for (const auto& [design, j_file] : designs) {
    std::string stem = std::filesystem::path(design).parent_path().filename().string() + "_" +
                       std::filesystem::path(design).stem().string();
    CommandResult built = zedrax({"build", design, "-q", "-o", stem + ".jed", "--listing", stem + ".LST"}, dir);
    EXPECT_EQ(built.status, 0) << design << built.err;
    CommandResult converted = zedrax({"convert", stem + ".LST", "-o", stem + "_converted.jed"}, dir);
    EXPECT_EQ(converted.status, 0) << design << converted.err;
    std::vector<int> fuses = j_file_fuses(read_file(j_file));
    EXPECT_FALSE(fuses.empty()) << j_file;
    files.push_back({stem + ".jed", fuses});
    files.push_back({stem + "_converted.jed", fuses});
  }
  return files;
}

// The JEDEC fuse checksum of `fuses`, computed here: 8-bit words, fuse 0 the lowest bit of the first.
unsigned fuse_sum(const std::vector<int>& fuses) {
  unsigned sum = 0;
  for (size_t i = 0; i < fuses.size(); ++i) sum += fuses[i] == 1 ? 1u << (i % 8) : 0;
  return sum & 0xFFFF;
}

// jedutil's binary form: the fuse count in four bytes, most significant first,
// then the fuses eight to a byte, fuse 0 the lowest bit of the first.
std::vector<int> binary_fuses(const std::string& bin, long& count) {
  count = -1;
  if (bin.size() < 4) return {};
  count = 0;
  for (int i = 0; i < 4; ++i) count = count * 256 + static_cast<unsigned char>(bin[i]);
  std::vector<int> fuses;
  for (long i = 0; i < count && 4 + static_cast<size_t>(i / 8) < bin.size(); ++i) {
    fuses.push_back((static_cast<unsigned char>(bin[4 + i / 8]) >> (i % 8)) & 1);
  }
  return fuses;
}

TEST(IndependentReaders, JedutilReadsEveryFuse) {
  if (!file_exists(jedutil)) GTEST_SKIP() << jedutil << " is missing: install Debian's mame-tools to run this test";
  TempDir dir;
  std::vector<WrittenFile> files = write_standard_files(dir.path());
  ASSERT_GE(files.size(), 4u);
  for (const WrittenFile& file : files) {
    SCOPED_TRACE(file.name);
    CommandResult r = run_command(jedutil, {"-convert", file.name, "out.bin"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Total fuses = " + std::to_string(file.fuses.size())), std::string::npos) << r.out;
    long count = 0;
    std::vector<int> fuses = binary_fuses(read_file(dir.file("out.bin")), count);
    EXPECT_EQ(count, static_cast<long>(file.fuses.size()));
    EXPECT_EQ(fuses, file.fuses);
    std::filesystem::remove(dir.file("out.bin"));
  }
}

// jedecparse prints the fuse count it read and the fuse checksum it computes
// from the fuses it read beside the file's C field: the count must be the
// device's and both sums the one of the J file's fuses.
TEST(IndependentReaders, JedecparseReadsEveryFuse) {
  if (!file_exists(jedecparse)) GTEST_SKIP() << jedecparse << " is missing: install Debian's xc3sprog to run this test";
  TempDir dir;
  std::vector<WrittenFile> files = write_standard_files(dir.path());
  ASSERT_GE(files.size(), 4u);
  for (const WrittenFile& file : files) {
    SCOPED_TRACE(file.name);
    CommandResult r = run_command(jedecparse, {file.name}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string said = r.out + r.err;
    char expected[96];
    std::snprintf(expected, sizeof expected, ": %zu Fuses\n", file.fuses.size());
    EXPECT_NE(said.find(expected), std::string::npos) << said;
    unsigned sum = fuse_sum(file.fuses);
    std::snprintf(expected, sizeof expected, "Checksum calculated: 0x%04x,Checksum from file 0x%04x", sum, sum);
    EXPECT_NE(said.find(expected), std::string::npos) << said;
  }
}

}  // namespace
