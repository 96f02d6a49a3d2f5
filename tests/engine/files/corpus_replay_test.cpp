// The fuzzers' corpus replayed through their entry functions, so that every seed
// and every input that ever crashed a fuzzer runs under the sanitizers here too.
// A name's prefix says what is expected: "good-" taken without a report, "bad-"
// refused with one, "spoilt-" mounted but reported when read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/module/module_globals.h"
#include "fuzz/corpus_files.h"
#include "fuzz/file_inputs.h"

namespace {

using file_inputs::FEED_RESULT;
using corpus_files::corpus;
using corpus_files::CorpusFile;

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool ends_with(const std::string& s, const char* suffix) {
  size_t n = strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// What the name promises of a reader's result.
void expect_as_named(const std::string& name, const FEED_RESULT& result) {
  EXPECT_EQ(result.broken, nullptr) << name << ": " << result.broken;
  if (starts_with(name, "good-")) {
    EXPECT_TRUE(result.accepted) << name;
    EXPECT_EQ(result.reports + result.later_reports, 0u) << name;
  } else if (starts_with(name, "bad-")) {
    EXPECT_FALSE(result.accepted) << name;
    EXPECT_EQ(result.reports, 1u) << name;
  } else if (starts_with(name, "spoilt-")) {
    EXPECT_TRUE(result.accepted) << name;
    EXPECT_EQ(result.reports, 0u) << name;
    EXPECT_GE(result.later_reports, 1u) << name;
  }
}

class CorpusReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    g_module_profile = nullptr;
    g_module_app = nullptr;
    vfs_reset();
  }
  void TearDown() override { vfs_shutdown(); }
};

TEST_F(CorpusReplay, ArchivesKeepTheirPromises) {
  std::vector<CorpusFile> files = corpus("fzfs");
  ASSERT_GE(files.size(), 10u) << "the fzfs corpus is missing";
  int bad = 0;
  for (const CorpusFile& f : files) {
    expect_as_named(f.name, file_inputs::feed_fzfs_archive(f.bytes.data(), f.bytes.size()));
    bad += starts_with(f.name, "bad-");
  }
  EXPECT_GE(bad, 10);
}

TEST_F(CorpusReplay, UnpackedTablesKeepTheirPromises) {
  std::vector<CorpusFile> files = corpus("fzfs_tables");
  ASSERT_GE(files.size(), 10u) << "the fzfs_tables corpus is missing";
  for (const CorpusFile& f : files) {
    expect_as_named(f.name, file_inputs::feed_fzfs_tables(f.bytes.data(), f.bytes.size()));
  }
}

TEST_F(CorpusReplay, RecordFilesKeepTheirPromises) {
  std::vector<CorpusFile> files = corpus("records");
  ASSERT_GE(files.size(), 10u) << "the records corpus is missing";
  for (const CorpusFile& f : files) {
    file_inputs::RECORD_RESULTS results = file_inputs::feed_records(f.bytes.data(), f.bytes.size());
    // Each loader is held to the name only for its own kind of file.
    expect_as_named(ends_with(f.name, ".rs2") ? f.name : "other " + f.name, results.rs2);
    expect_as_named(ends_with(f.name, ".pck") ? f.name : "other " + f.name, results.pck);
  }
}

TEST_F(CorpusReplay, TokenizerLinesKeepTheirPromises) {
  std::vector<CorpusFile> files = corpus("tokenizer");
  ASSERT_GE(files.size(), 3u) << "the tokenizer corpus is missing";
  for (const CorpusFile& f : files) {
    expect_as_named(f.name, file_inputs::feed_tokenizer(f.bytes.data(), f.bytes.size()));
  }
}

}  // namespace
