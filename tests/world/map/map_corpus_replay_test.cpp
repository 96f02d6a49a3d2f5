// The map readers' fuzz corpus replayed through the fuzzers' entry functions under the
// sanitizers: the map files through load_map, and the land-object kinds' descriptions.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/missions/map_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(CorpusReplay, MapFilesKeepTheirPromises) {
  replay_corpus("map_files", map_inputs::feed_map_files, BadReports::exactly_one);
}
TEST(CorpusReplay, LandDescriptionsKeepTheirPromises) {
  replay_corpus("land_desc", map_inputs::feed_land_description, BadReports::exactly_one);
}

}  // namespace
