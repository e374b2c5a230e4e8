// Writes the board's forms package to a file, for the build step that makes the product's setup
// data from the board's forms. Runs on the build machine.
#include <cstdio>
#include <vector>

#include "reference-board/forms/board_forms.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> package = BuildBoardFormsPackage();
  std::FILE* output = std::fopen(argv[1], "wb");
  if (output == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(package.data(), 1, package.size(), output) == package.size();
  return std::fclose(output) == 0 && written ? 0 : 1;
}
