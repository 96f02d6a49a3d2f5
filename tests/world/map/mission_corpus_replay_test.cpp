// The mission-file fuzzers' corpus replayed through their entry functions under the
// sanitizers: "good-" seeds are taken without a report, "bad-" ones refused with one.
#include <gtest/gtest.h>

#include "fuzz/corpus_files.h"
#include "fuzz/mission_inputs.h"

namespace {

void replay(const char* target, file_inputs::FEED_RESULT (*feed)(const uint8_t*, size_t)) {
  const std::vector<corpus_files::CorpusFile> files = corpus_files::corpus(target);
  ASSERT_GE(files.size(), 4u) << "the " << target << " corpus is missing";
  for (const corpus_files::CorpusFile& f : files) {
    error_report_trace_reset();
    const file_inputs::FEED_RESULT result = feed(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(result.broken, nullptr) << f.name << ": " << result.broken;
    if (f.name.rfind("good-", 0) == 0) {
      EXPECT_TRUE(result.accepted) << f.name;
      EXPECT_EQ(result.reports, 0u) << f.name << ": " << error_report_trace().last_text;
    } else if (f.name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(result.accepted) << f.name;
      EXPECT_EQ(result.reports, 1u) << f.name;
    }
  }
}

TEST(CorpusReplay, StartUnitFilesKeepTheirPromises) { replay("mis_mapunits", mission_inputs::feed_mapunits); }
TEST(CorpusReplay, SupportFilesKeepTheirPromises) { replay("mis_support", mission_inputs::feed_support); }

}  // namespace
