// fzpack: packs a folder into an FZFS archive.
#include <string>
#include <vector>

#include "tools/fzpack/pack_folder.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return fzpack_main(args);
}
