// The loading screen pack's fuzz corpus replayed through the fuzzer's entry function under
// the sanitizers: "good-" packs open and draw without a report, "bad-" ones are reported
// once and leave the screen black.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/media/media_inputs.h"

namespace {

TEST(CorpusReplay, LoadingScreenPacksKeepTheirPromises) {
  corpus_files::replay_corpus("loadscreen", media_inputs::feed_loadscreen, corpus_files::BadReports::exactly_one);
}

}  // namespace
