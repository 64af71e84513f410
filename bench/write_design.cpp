// Writes the largest design of a device to standard output, for bench/session_cost:
// `write_design 40` or `write_design 84`.

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/largest_design.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "40") != 0 && std::strcmp(argv[1], "84") != 0)) {
    std::fprintf(stderr, "usage: write_design 40|84\n");
    return 2;
  }
  std::string file = largest_design_file(std::strcmp(argv[1], "40") == 0 ? zedrax40_profile() : zedrax84_profile());
  return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
}
