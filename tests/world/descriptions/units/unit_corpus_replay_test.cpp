// The unit-description fuzzers' corpus replayed through their entry functions under the
// sanitizers: "good-" seeds are taken without a report, "bad-" ones refused with one or
// more (a refused key line is reported by its class and then by the reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/unit_inputs.h"

namespace {

namespace fs = std::filesystem;

struct SEED_FILE {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<SEED_FILE> corpus(const char* target) {
  const char* source = getenv("TOLVAR_SOURCE_DIR");
  std::vector<SEED_FILE> files;
  if (!source) return files;
  std::error_code code;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(source) / "tests" / "corpus" / target, code)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({entry.path().filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
  }
  std::sort(files.begin(), files.end(), [](const SEED_FILE& a, const SEED_FILE& b) { return a.name < b.name; });
  return files;
}

void replay(const char* target, file_inputs::FEED_RESULT (*feed)(const uint8_t*, size_t)) {
  const std::vector<SEED_FILE> files = corpus(target);
  ASSERT_GE(files.size(), 4u) << "the " << target << " corpus is missing";
  for (const SEED_FILE& f : files) {
    const file_inputs::FEED_RESULT result = feed(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(result.broken, nullptr) << f.name << ": " << result.broken;
    if (f.name.rfind("good-", 0) == 0) {
      EXPECT_TRUE(result.accepted) << f.name;
      EXPECT_EQ(result.reports, 0u) << f.name << ": " << error_report_trace().last_text;
    } else if (f.name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(result.accepted) << f.name;
      EXPECT_GE(result.reports, 1u) << f.name;
    }
  }
}

TEST(UnitCorpusReplay, SoldierGraphicsFiles) { replay("soldier_graphics", unit_inputs::feed_soldier_graphics); }
TEST(UnitCorpusReplay, ParatrooperPictureFiles) { replay("para_pictures", unit_inputs::feed_para_pictures); }
TEST(UnitCorpusReplay, DescriptionTexts) { replay("unit_desc", unit_inputs::feed_unit_description); }

}  // namespace
