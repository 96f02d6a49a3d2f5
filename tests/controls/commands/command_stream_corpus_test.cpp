// The command-stream fuzzer's corpus replayed through its entry function under the
// sanitizers: good- blocks run, bad- blocks are refused whole and change nothing.
#include <gtest/gtest.h>

#include "fuzz/session/command_stream_inputs.h"
#include "fuzz/corpus_files.h"

namespace {

TEST(CorpusReplay, CommandStreamBlocksKeepTheirPromises) {
  const std::vector<corpus_files::CorpusFile> files = corpus_files::corpus("command_stream");
  ASSERT_GE(files.size(), 10u) << "the command-stream corpus is missing";
  for (const corpus_files::CorpusFile& f : files) {
    const file_inputs::FEED_RESULT result = command_stream_inputs::feed_command_stream(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(result.broken, nullptr) << f.name << ": " << result.broken;
    EXPECT_EQ(result.reports, 0u) << f.name;
    EXPECT_EQ(result.accepted, f.name.rfind("good-", 0) == 0) << f.name;
  }
  command_stream_inputs::release_world();
}

}  // namespace
