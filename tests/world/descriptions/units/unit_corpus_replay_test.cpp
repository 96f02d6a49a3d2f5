// The unit-description fuzzers' corpus replayed through their entry functions under the
// sanitizers: "good-" seeds are taken without a report, "bad-" ones refused with one or
// more (a refused key line is reported by its class and then by the reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "fuzz/unit_inputs.h"

namespace {

using corpus_files::corpus;
using corpus_files::CorpusFile;

void replay(const char* target, file_inputs::FEED_RESULT (*feed)(const uint8_t*, size_t)) {
  const std::vector<CorpusFile> files = corpus(target);
  ASSERT_GE(files.size(), 4u) << "the " << target << " corpus is missing";
  for (const CorpusFile& f : files) {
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
