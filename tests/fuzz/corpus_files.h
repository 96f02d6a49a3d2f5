// The fuzzers' corpus read back for the replay tests: tests/corpus/<target> under the
// source folder the test run names.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace corpus_files {

struct CorpusFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Every file of tests/corpus/<target>, in name order; none without TOLVAR_SOURCE_DIR.
inline std::vector<CorpusFile> corpus(const char* target) {
  namespace fs = std::filesystem;
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  std::vector<CorpusFile> files;
  if (!source) return files;
  fs::path folder = fs::path(source) / "tests" / "corpus" / target;
  std::error_code code;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, code)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
  return files;
}

}  // namespace corpus_files
