// The mark-up fuzzer's corpus replayed through its entry function, so that every seed
// and every input that ever crashed it runs under the sanitizers here too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/corpus_files.h"
#include "fuzz/media/markup_inputs.h"

namespace {

TEST(CorpusReplay, MarkupLinesKeepTheirPromises) {
  const char* source = std::getenv("TOLVAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::vector<corpus_files::CorpusFile> files = corpus_files::corpus("markup");
  ASSERT_GE(files.size(), 5u) << "the markup corpus is missing";
  // The lines are measured in a font and painted, as under the fuzzer.
  ASSERT_NE(pack_font(markup_inputs::demo_font_pack(), INTR_MESSAGE_FONT), nullptr);
  ASSERT_NE(markup_inputs::renderer(), nullptr) << "zrd1024.so beside the test program";
  for (const corpus_files::CorpusFile& f : files) {
    const file_inputs::FEED_RESULT result = markup_inputs::feed_markup(f.bytes.data(), f.bytes.size());
    const std::string& name = f.name;
    EXPECT_EQ(result.broken, nullptr) << name << ": " << result.broken;
    if (name.rfind("good-", 0) == 0) {
      EXPECT_EQ(result.reports, 0u) << name;
    }
  }
}

}  // namespace
