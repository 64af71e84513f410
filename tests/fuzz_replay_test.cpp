#include <gtest/gtest.h>

#include "support/test_support.h"

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/design_input.h"
#include "fuzz/dialogue_input.h"
#include "fuzz/jedec_input.h"
#include "fuzz/table_input.h"
#include "fuzz/vector_fields_input.h"
#include "jedec/jedec_reader.h"

namespace {

// The seeds of a fuzz target and the inputs that once found a fault in it
// (kept under tests/fuzz_regressions/<kind>/).
std::vector<std::filesystem::path> replay_inputs(const std::string& kind) {
  std::vector<std::filesystem::path> inputs;
  for (const std::string& dir : {std::string(ZEDRAX_SOURCE_DIR) + "/fuzz/corpus/" + kind,
                                 std::string(ZEDRAX_SOURCE_DIR) + "/tests/fuzz_regressions/" + kind}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) inputs.push_back(entry.path());
  }
  return inputs;
}

const uint8_t* bytes_of(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Every input of `kind` runs through `run` without a problem.
void expect_each_behaves(const std::string& kind, std::string (*run)(const uint8_t*, size_t)) {
  std::vector<std::filesystem::path> inputs = replay_inputs(kind);
  EXPECT_FALSE(inputs.empty());
  for (const auto& path : inputs) {
    std::string input = read_file(path);
    EXPECT_EQ(run(bytes_of(input), input.size()), "") << path;
  }
}

// Under the sanitizer build a crash or a memory error is the failure; the
// dialogue runner also checks what the session did to its directory.
TEST(FuzzReplay, DesignInputs) {
  std::vector<std::filesystem::path> inputs = replay_inputs("design");
  EXPECT_FALSE(inputs.empty());
  for (const auto& path : inputs) {
    std::string input = read_file(path);
    run_design_input(bytes_of(input), input.size());
  }
}

TEST(FuzzReplay, DialogueInputs) { expect_each_behaves("dialogue", run_dialogue_input); }

// Every seed is a file the reader takes, so that the round trip starts from each.
TEST(FuzzReplay, JedecInputs) {
  std::vector<std::filesystem::path> inputs = replay_inputs("jedec");
  EXPECT_FALSE(inputs.empty());
  for (const auto& path : inputs) {
    std::string input = read_file(path);
    EXPECT_EQ(run_jedec_input(bytes_of(input), input.size()), "") << path;
    if (path.parent_path() == std::filesystem::path(std::string(ZEDRAX_SOURCE_DIR) + "/fuzz/corpus/jedec")) {
      EXPECT_TRUE(read_jedec(std::string_view(input).substr(1), nullptr).ok) << path;
    }
  }
}

// The seeds of both forms of table and of the V fields: the examples' tables
// among them, which have no fault, so that their values, run and round trip
// through V fields are checked from the start.
TEST(FuzzReplay, TableInputs) { expect_each_behaves("table", run_table_input); }

TEST(FuzzReplay, VectorFieldsInputs) { expect_each_behaves("vector_fields", run_vector_fields_input); }

}  // namespace
