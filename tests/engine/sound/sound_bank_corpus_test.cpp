// The sound bank's fuzz corpus replayed through the fuzzer's entry function under the
// sanitizers: "good-" banks load without a report, "bad-" ones are refused with one.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/media/media_inputs.h"

namespace {

TEST(SoundCorpusReplay, SoundBanksKeepTheirPromises) {
  corpus_files::replay_corpus("sound_bank", media_inputs::feed_sound_bank, corpus_files::BadReports::exactly_one);
}

}  // namespace
