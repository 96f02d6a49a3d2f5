// The network readers' fuzz corpus replayed through the fuzzers' entry functions under the
// sanitizers: received datagrams on a three-player transport, and the session file.
#include <gtest/gtest.h>

#include "fuzz/corpus_replay.h"
#include "fuzz/media/media_inputs.h"
#include "fuzz/session/net_inputs.h"

namespace {

using corpus_files::BadReports;
using corpus_files::replay_corpus;

TEST(NetCorpusReplay, DatagramsKeepTheirPromises) {
  replay_corpus("net_datagrams", net_inputs::feed_datagrams, BadReports::exactly_one);
}
TEST(NetCorpusReplay, SessionFilesKeepTheirPromises) {
  replay_corpus("mplay_info", media_inputs::feed_mplay_info, BadReports::exactly_one);
}

}  // namespace
