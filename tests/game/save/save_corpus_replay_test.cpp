// The savegame fuzzer's corpus replayed through its entry function under the sanitizers:
// the demo's own body is taken without a report, each damaged one refused under SAVER.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/session/savegame_inputs.h"

namespace {

TEST(CorpusReplay, SavegameBodiesKeepTheirPromises) {
  corpus_files::replay_corpus("savegame_sections", [](const uint8_t* d, size_t n) {
    return savegame_inputs::feed_savegame_sections(d, n);
  }, corpus_files::BadReports::at_least_one);
  savegame_inputs::end_world();
}

}  // namespace
