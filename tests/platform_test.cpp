/*
 * Checks that a file is replaced by way of a temporary one: begin_file opens it, write_bytes fills
 * it, complete_file and then commit_files put it in the target's place, and discard_file drops it.
 * Also checks when two paths count as the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "base/platform.h"
#include "support/test_support.h"

namespace {

size_t entries(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// The target keeps its old bytes until the commit, then holds the new ones with
// an ordinary file's mode; nothing else is left in the directory.
TEST(Platform, CommitReplacesTheTargetInOneStep) {
  TempDir dir;
  write_file(dir.file("out.jed"), "old");
  PendingFile file;
  std::string error;
  ASSERT_TRUE(begin_file(dir.file("out.jed"), file, error)) << error;
  ASSERT_TRUE(write_bytes(file.fd, "new bytes"));
  EXPECT_EQ(read_file(dir.file("out.jed")), "old");
  // Being beside the target, a leftover temporary would show up in the entry count below.
  EXPECT_EQ(std::filesystem::path(file.temporary).parent_path(), std::filesystem::path(dir.path()));
  ASSERT_TRUE(complete_file(file, error)) << error;
  std::vector<PendingFile> files{file};
  ASSERT_TRUE(commit_files(files, error)) << error;
  EXPECT_EQ(read_file(dir.file("out.jed")), "new bytes");
  EXPECT_EQ(entries(dir.path()), 1u);
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st;
  ASSERT_EQ(::stat(dir.file("out.jed").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(Platform, DiscardLeavesTheTargetAsItWas) {
  TempDir dir;
  PendingFile file;
  std::string error;
  ASSERT_TRUE(begin_file(dir.file("out.jed"), file, error)) << error;
  ASSERT_TRUE(write_bytes(file.fd, "half"));
  discard_file(file);
  EXPECT_EQ(entries(dir.path()), 0u);
}

TEST(Platform, SameFileByNameOrLink) {
  TempDir dir;
  write_file(dir.file("a"), "x");
  // Same content as "a", so a comparison of bytes would wrongly match the two.
  write_file(dir.file("b"), "x");
  std::filesystem::create_symlink(dir.file("a"), dir.file("link"));
  EXPECT_TRUE(same_file(dir.file("a"), dir.path() + "/./a"));
  EXPECT_TRUE(same_file(dir.file("link"), dir.file("a")));
  EXPECT_FALSE(same_file(dir.file("a"), dir.file("b")));
  EXPECT_FALSE(same_file(dir.file("a"), dir.file("missing")));
}

}  // namespace
