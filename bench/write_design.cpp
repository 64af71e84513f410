// Writes a dense design of a device to standard output, for bench/session_cost:
// `write_design 40|84 [STORED_CHARS]`, the largest design when no size is given;
// `write_design 40|84 feedback SEED` a registered design with random feedback;
// `write_design 40|84 combinatorial` the largest design, every output combinatorial.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/dense_design.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || (std::strcmp(argv[1], "40") != 0 && std::strcmp(argv[1], "84") != 0)) {
    std::fprintf(stderr, "usage: write_design 40|84 [STORED_CHARS | feedback SEED | combinatorial]\n");
    return 2;
  }
  const DeviceProfile& device = std::strcmp(argv[1], "40") == 0 ? zedrax40_profile() : zedrax84_profile();
  if (argc == 4 && std::strcmp(argv[2], "feedback") == 0) {
    std::string file = feedback_design_file(device, static_cast<unsigned>(std::atoi(argv[3])));
    return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[2], "combinatorial") == 0) {
    std::string file = dense_design_file(device, largest_design_chars, true);
    return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
  }
  int chars = argc == 3 ? std::atoi(argv[2]) : largest_design_chars;
  if (chars <= 0 || chars > largest_design_chars) {
    std::fprintf(stderr, "write_design: the size is 1 to %d stored characters\n", largest_design_chars);
    return 2;
  }
  std::string file = dense_design_file(device, chars);
  return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
}
