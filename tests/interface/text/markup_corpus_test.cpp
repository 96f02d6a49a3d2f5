// The mark-up fuzzer's corpus replayed through its entry function, so that every seed
// and every input that ever crashed it runs under the sanitizers here too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/markup_inputs.h"

namespace {

namespace fs = std::filesystem;

TEST(CorpusReplay, MarkupLinesKeepTheirPromises) {
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::vector<fs::path> files;
  std::error_code code;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(source) / "tests/corpus/markup", code))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 5u) << "the markup corpus is missing";
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const file_inputs::FEED_RESULT result = markup_inputs::feed_markup(bytes.data(), bytes.size());
    const std::string name = path.filename().string();
    EXPECT_EQ(result.broken, nullptr) << name << ": " << result.broken;
    if (name.rfind("good-", 0) == 0) {
      EXPECT_EQ(result.reports, 0u) << name;
    }
  }
}

}  // namespace
