// Replays a fuzzer's corpus through its entry function: no seed breaks a reader's
// promise, "good-" seeds are taken without a report, "bad-" ones refused with a report
// (exactly one, or at least one where a refusal is reported at two levels).
#pragma once
#include <gtest/gtest.h>

#include "engine/module/error_report.h"
#include "fuzz/corpus_files.h"
#include "fuzz/file_inputs.h"

namespace corpus_files {

enum class BadReports { exactly_one, at_least_one };

inline void replay_corpus(const char* target, file_inputs::FEED_RESULT (*feed)(const uint8_t*, size_t),
                          BadReports bad_reports) {
  const std::vector<CorpusFile> files = corpus(target);
  ASSERT_GE(files.size(), 4u) << "the " << target << " corpus is missing";
  for (const CorpusFile& f : files) {
    error_report_trace_reset();
    const file_inputs::FEED_RESULT result = feed(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(result.broken, nullptr) << f.name << ": " << result.broken;
    if (f.name.rfind("good-", 0) == 0) {
      EXPECT_TRUE(result.accepted) << f.name;
      EXPECT_EQ(result.reports, 0u) << f.name << ": " << error_report_trace().last_text;
    } else if (f.name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(result.accepted) << f.name;
      if (bad_reports == BadReports::exactly_one)
        EXPECT_EQ(result.reports, 1u) << f.name;
      else
        EXPECT_GE(result.reports, 1u) << f.name;
    }
  }
}

}  // namespace corpus_files
