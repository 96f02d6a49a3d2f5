// The fuzz corpus of the animation files and the screen waves replayed through the
// fuzzers' entry functions under the sanitizers.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/media/media_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(CorpusReplay, AnimationFilesKeepTheirPromises) {
  replay_corpus("ani", media_inputs::feed_ani, BadReports::exactly_one);
}
TEST(CorpusReplay, WavesFilesKeepTheirPromises) {
  replay_corpus("waves", media_inputs::feed_waves, BadReports::exactly_one);
}

}  // namespace
