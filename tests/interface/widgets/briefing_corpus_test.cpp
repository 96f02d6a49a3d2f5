// The briefing fuzzer's corpus replayed through its entry function under the sanitizers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "fuzz/media/briefing_inputs.h"

namespace {

TEST(CorpusReplay, BriefingLinesKeepTheirPromises) {
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::vector<corpus_files::CorpusFile> files = corpus_files::corpus("briefing");
  ASSERT_GE(files.size(), 5u) << "the briefing corpus is missing";
  for (const corpus_files::CorpusFile& f : files) {
    const file_inputs::FEED_RESULT result = briefing_inputs::feed_briefing(f.bytes.data(), f.bytes.size());
    const std::string& name = f.name;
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
