// The unit-description fuzzers' corpus replayed through their entry functions under the
// sanitizers: "good-" seeds are taken without a report, "bad-" ones refused with one or
// more (a refused key line is reported by its class and then by the reader).
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/units/unit_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(UnitCorpusReplay, SoldierGraphicsFiles) {
  replay_corpus("soldier_graphics", unit_inputs::feed_soldier_graphics, BadReports::at_least_one);
}
TEST(UnitCorpusReplay, ParatrooperPictureFiles) {
  replay_corpus("para_pictures", unit_inputs::feed_para_pictures, BadReports::at_least_one);
}
TEST(UnitCorpusReplay, DescriptionTexts) {
  replay_corpus("unit_desc", unit_inputs::feed_unit_description, BadReports::at_least_one);
}

}  // namespace
