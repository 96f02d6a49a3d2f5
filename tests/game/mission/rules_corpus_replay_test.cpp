// The rules' fuzzers' corpus replayed through their entry functions under the sanitizers:
// "good-" seeds are taken without a report, "bad-" ones refused with one.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/missions/rules_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(CorpusReplay, ScriptFilesKeepTheirPromises) {
  replay_corpus("mis_scripts", rules_inputs::feed_scripts, BadReports::exactly_one);
}
TEST(CorpusReplay, GroupFilesKeepTheirPromises) {
  replay_corpus("mis_groups", rules_inputs::feed_groups, BadReports::exactly_one);
}

}  // namespace
