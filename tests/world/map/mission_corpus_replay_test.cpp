// The mission-file fuzzers' corpus replayed through their entry functions under the
// sanitizers: "good-" seeds are taken without a report, "bad-" ones refused with one.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/missions/mission_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(CorpusReplay, StartUnitFilesKeepTheirPromises) {
  replay_corpus("mis_mapunits", mission_inputs::feed_mapunits, BadReports::exactly_one);
}
TEST(CorpusReplay, SupportFilesKeepTheirPromises) {
  replay_corpus("mis_support", mission_inputs::feed_support, BadReports::exactly_one);
}

}  // namespace
