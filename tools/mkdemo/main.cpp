// mkdemo: writes the demo data set into a folder.
#include <cstdio>
#include <string>

#include "tools/mkdemo/demo_set.h"

// Passes an output folder and an optional source folder to demo_write_set, and exits with 2 on bad
// usage or 1 when writing fails.
int main(int argc, char** argv) {
  std::string source = TOLVAR_MKDEMO_SOURCE_DIR, out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--source" && i + 1 < argc) {
      source = argv[++i];
    } else if (out.empty() && !arg.empty() && arg[0] != '-') {
      out = arg;
    } else {
      // An emptied folder leads to the usage exit below, as for a second folder or a trailing
      // --source.
      out.clear();
      break;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: mkdemo [--source <source folder>] <output folder>\n");
    return 2;
  }
  std::string error;
  if (!demo_write_set(out, source, error)) {
    std::fprintf(stderr, "mkdemo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
