// Sessions that save and load on the demo data: the mission started, played with the
// test clock, saved through the writers, prepared by the front end's code and started
// again as a saved game.
#pragma once
#include <string>
#include <vector>

#include "frontend/save_preparer.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "session_fixture.h"

namespace save_fixture {

using namespace session_fixture;

class SaveSession : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    fs::create_directories(demo_.path() / "saves");
  }
  void TearDown() override {
    if (started_) KorModule_Done();
    started_ = false;
    SessionTest::TearDown();
  }
  // A new start of the mission in XCHNG\TOGAME, played into the running game.
  void start_mission() {
    context_.start_kind = 0;
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    started_ = true;
    ASSERT_TRUE(play_until_running());
  }
  // Tick-length frames.
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      g_now += 40;
      ASSERT_EQ(KorModule_Play(), 1);
    }
  }
  fs::path save_path(const std::string& name) const { return demo_.path() / "saves" / name; }
  // The unpacked bytes of a save file (head, menu block and body).
  static std::vector<uint8_t> unpacked(const fs::path& path) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(fe_gunzip(read_bytes(path), out, error)) << error;
    return out;
  }
  // The front end's preparation of a save into XCHNG\game.sav and XCHNG\menu.sav.
  void prepare(const fs::path& path, bool network = false) {
    std::string error;
    ASSERT_TRUE(fe_prepare_save(path.string(), network, fe_exchange(""), error)) << error;
  }
  // Ends the running session and starts the prepared saved game.
  int start_saved() {
    if (started_) KorModule_Done();
    started_ = false;
    context_.start_kind = 1;
    const int ok = KorModule_Init(&profile_);
    started_ = true;
    return ok;
  }
  bool started_ = false;
};

}  // namespace save_fixture
