// The briefing fuzzer's corpus replayed through its entry function under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/briefing_inputs.h"

namespace {

namespace fs = std::filesystem;

TEST(CorpusReplay, BriefingLinesKeepTheirPromises) {
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::vector<fs::path> files;
  std::error_code code;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(source) / "tests/corpus/briefing", code))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 5u) << "the briefing corpus is missing";
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const file_inputs::FEED_RESULT result = briefing_inputs::feed_briefing(bytes.data(), bytes.size());
    const std::string name = path.filename().string();
    EXPECT_EQ(result.broken, nullptr) << name << ": " << result.broken;
    EXPECT_EQ(result.reports, 0u) << name;
  }
}

TEST(BriefingWrap, HostileBytesKeepThePromises) {
  // A few shapes the corpus does not hold: every byte value, long runs of newlines.
  std::vector<uint8_t> all{2};
  for (int i = 1; i < 256; ++i) all.push_back(uint8_t(i));
  std::vector<uint8_t> newlines(5000, '\n');
  newlines[0] = 3;
  newlines[2500] = 'x';
  for (const auto& bytes : {all, newlines}) EXPECT_EQ(briefing_inputs::feed_briefing(bytes.data(), bytes.size()).broken, nullptr);
  EXPECT_EQ(briefing_inputs::feed_briefing(nullptr, 0).broken, nullptr);
}

}  // namespace
