// libFuzzer entry for the console dialogue; see dialogue_input.h. A check that
// fails is a finding, as a crash is.
#include <cstdio>
#include <cstdlib>

#include "fuzz/dialogue_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = run_dialogue_input(data, size);
  if (!problem.empty()) {
    std::fputs(problem.c_str(), stderr);
    std::abort();
  }
  return 0;
}
