// The loading screen over the demo's pack and a single-play session: the row, the
// text colours, the bar in twentieths, the inactive window, the all-done test with its
// silence limit and re-reports, and packs that lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/files/data_paths.h"
#include "engine/files/vfs.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/loading_screen.h"
#include "game/session.h"
#include "tests/demo/session_fixture.h"
#include "engine/net/mplay_info_writer.h"
#include "platform/net/net_session.h"
#include "tools/mkdemo/interface/demo_loadscreen.h"

namespace {

using namespace session_fixture;

const DEMO_LOADSCREEN_LAYOUT kLayout;

// The data paths and a single-play network session, as the session has them when it
// opens the screen.
class LoadingScreen : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    g_module_profile = &profile_;
    g_module_app = &app_;
    g_draw_interface = context_.draw;
    framework_set_profile(&profile_);
    settings_read_mode();
    g_game = GAME_STATE{};
    ASSERT_EQ(datapath_init(), 1) << last_report();
    ASSERT_EQ(net_open(), 1) << last_report();
  }
  void TearDown() override {
    loadscreen_close();
    net_close();
    vfs_shutdown();
    g_draw_interface = nullptr;
    SessionTest::TearDown();
  }

  // The sprites drawn since the last clear, of the given width.
  std::vector<DRAWN> sprites(int width) const {
    std::vector<DRAWN> found;
    for (const DRAWN& d : g_recorder.calls)
      if (d.kind == DRAWN::SPRITE && d.w == width) found.push_back(d);
    return found;
  }
  // Width of the bar shown by the last draw (its clip), 0 when no bar was drawn.
  int last_bar_width() const {
    const std::vector<DRAWN> bars = sprites(kLayout.bar[2] - kLayout.bar[0] + 1);
    return bars.empty() ? 0 : bars.back().clip[2] - bars.back().clip[0] + 1;
  }
  // Sets the local player's progress as the transport holds it, then redraws.
  void show_step(uint8_t step) {
    net_machine().drv.players[0].progress = step;
    g_recorder.calls.clear();
    loadscreen_draw();
  }
};

TEST_F(LoadingScreen, SinglePlayShowsOneRowWithLoadingInItsColourAndABarInTwentieths) {
  loadscreen_open();
  EXPECT_EQ(reports(), 0u) << last_report();
  const LOADING_ROW* row = loadscreen_rows();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->next, nullptr) << "one row in single play";
  EXPECT_EQ(row->colour, LOADING_SINGLE_COLOUR);
  EXPECT_EQ(row->x, (1024 - (DEMO_LOADSCREEN_ROW_WIDTH - 1)) / 2);
  EXPECT_EQ(row->y, (768 - DEMO_LOADSCREEN_ROW_HEIGHT) / 2);
  // Opening: the black screen first, the background centred last, the whole screen shown.
  ASSERT_FALSE(g_recorder.calls.empty());
  EXPECT_EQ(g_recorder.calls.front().kind, DRAWN::FILL);
  const std::vector<DRAWN> backgrounds = sprites(640);
  ASSERT_EQ(backgrounds.size(), 1u);
  EXPECT_EQ(backgrounds[0].x, (1024 - 640) / 2);
  EXPECT_EQ(backgrounds[0].y, (768 - 480) / 2);
  EXPECT_EQ(g_recorder.calls.back().kind, DRAWN::PRESENT);
  EXPECT_EQ(g_recorder.calls.back().w, 1024);

  const int span = kLayout.bar[2] - kLayout.bar[0];
  for (int n = 0; n <= 20; ++n) {
    SCOPED_TRACE(n);
    show_step(uint8_t(n));
    EXPECT_EQ(last_bar_width(), span * n / 20);
    EXPECT_TRUE(sprites(16).empty()) << "no done mark before the end";
  }
  for (uint8_t beyond : {21, 254}) {
    show_step(beyond);
    EXPECT_EQ(last_bar_width(), span) << int(beyond);
  }
  show_step(LOADING_DONE);
  EXPECT_EQ(last_bar_width(), span);
  ASSERT_EQ(sprites(16).size(), 1u) << "the done mark";
  EXPECT_EQ(sprites(16)[0].x, row->x + kLayout.done_x);

  // The text: the glyphs of "LOADING" centred in the name area, in the ramp of the row
  // colour (light on or off), clipped to the name rectangle.
  uint16_t on[32], off[32];
  const std::vector<uint16_t> grey = demo_loadscreen_ramp();
  loadscreen_text_ramp(grey.data(), LOADING_SINGLE_COLOUR, 1, on);
  loadscreen_text_ramp(grey.data(), LOADING_SINGLE_COLOUR, 0, off);
  int glyphs = 0;
  for (const DRAWN& d : g_recorder.calls) {
    if (d.kind != DRAWN::SPRITE || d.clip[1] != row->y + kLayout.name_clip[1]) continue;
    ++glyphs;
    EXPECT_TRUE(std::equal(on, on + 32, d.colours) || std::equal(off, off + 32, d.colours));
    EXPECT_EQ(d.clip[0], row->x + kLayout.name_clip[0]);
    EXPECT_EQ(d.clip[2], row->x + kLayout.name_clip[2]);
  }
  EXPECT_EQ(glyphs, 7) << "L O A D I N G";
  // Every present lies inside the screen on whole 8-pixel columns.
  for (const DRAWN& d : g_recorder.calls)
    if (d.kind == DRAWN::PRESENT) {
      EXPECT_EQ(d.x % 8, 0);
      EXPECT_EQ((d.x + d.w) % 8, 0);
      EXPECT_LE(d.x + d.w, 1024);
      EXPECT_GE(d.y, 0);
    }
}

TEST_F(LoadingScreen, TheTextRampScalesTheRowColourByTheGreyLevel) {
  const struct {
    uint16_t grey, colour;
    int light;
    uint16_t expected;
  } cases[] = {
      {0x0000, 0xCE4C, 1, 0x0000},   // black stays black
      {0xFFFF, 0xFFFF, 0, 0xFFFF},   // 248 + 252 + 248 = 748 / 500: every channel clamped to 255
      {0x8410, 0xF800, 1, 0xF800},   // 128 x 3 = 384 / 300: red 248 x 1.28 = 317 -> 255
      {0x8410, 0xF800, 0, 0xB800},   // 384 / 500: red 248 x 0.768 = 190 -> 0xB8
      {0x4208, 0x07E0, 1, 0x0500},   // 64 x 3 = 192 / 300: green 252 x 0.64 = 161 -> 0xA0
  };
  for (const auto& c : cases) {
    uint16_t grey[32], out[32];
    std::fill(grey, grey + 32, c.grey);
    loadscreen_text_ramp(grey, c.colour, c.light, out);
    EXPECT_EQ(out[0], c.expected) << std::hex << c.grey << " " << c.colour;
    EXPECT_EQ(out[31], out[0]);
  }
}

TEST_F(LoadingScreen, AnInactiveWindowDrawsNothingAndEverythingOnceActiveAgain) {
  loadscreen_open();
  app_.active = 0;
  g_recorder.calls.clear();
  loadscreen_pump();
  EXPECT_TRUE(sprites(DEMO_LOADSCREEN_ROW_WIDTH).empty());
  for (const DRAWN& d : g_recorder.calls) EXPECT_NE(d.kind, DRAWN::PRESENT);
  app_.active = 1;
  loadscreen_pump();
  EXPECT_EQ(sprites(DEMO_LOADSCREEN_ROW_WIDTH).size(), 1u);
  EXPECT_EQ(loadscreen_rows()->drawn_step, net_machine().drv.players[0].progress);
}

TEST_F(LoadingScreen, EveryPlayerIsDoneWhenItReportedTheEndOrWasSilentTooLong) {
  const struct {
    const char* what;
    uint8_t progress;
    int32_t heard_ms_ago;   // INT32_MIN: as the transport set it at open
    int done;
  } cases[] = {
      {"done", 255, 0, 1},
      {"loading, heard 10000 ms ago", 20, 10000, 0},
      {"loading, silent 10001 ms", 20, 10001, 1},
      {"loading, last heard set at open", 3, INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(net_open(), 1);
    loadscreen_open();
    net_receive_all();   // the loopback's progress 0, which would count as hearing from the player now
    NET_PLAYER& player = net_machine().drv.players[0];
    if (c.heard_ms_ago != INT32_MIN) player.last_receive = g_now - uint32_t(c.heard_ms_ago);
    player.progress = c.progress;
    // Without a re-report (less than a second since the last one) nothing changes it.
    EXPECT_EQ(loadscreen_all_done(), c.done);
    EXPECT_EQ(loadscreen_is_open(), c.done ? 0 : 1);
    loadscreen_close();
  }
}

TEST_F(LoadingScreen, AFinishedMachineSaysSoOnceASecondAndNeverStepsTheSynchronisedGenerator) {
  loadscreen_open();
  net_machine().drv.players[0].last_receive = g_now;   // heard now: the silence limit is far
  const uint32_t sync = random_sync_state();
  g_now += 1000;
  EXPECT_EQ(loadscreen_all_done(), 0) << "1000 ms is not yet more than a second";
  g_now += 1;
  // The re-report reaches the local machine through the loopback with an exchange.
  int calls = 1;
  while (!loadscreen_all_done() && calls < 3) ++calls;
  EXPECT_LT(calls, 3);
  EXPECT_EQ(loadscreen_is_open(), 0);
  EXPECT_EQ(random_sync_state(), sync) << "the lights draw from the local generator";
}

// The wait after the load redraws and presents a row only when its step or its light
// changed; nothing else reaches the screen.
TEST_F(LoadingScreen, ARowIsRedrawnOnlyWhenItsStepOrLightChanges) {
  loadscreen_open();
  const LOADING_ROW* row = loadscreen_rows();
  ASSERT_NE(row, nullptr);
  int redrawn = 0, unchanged = 0;
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    const int32_t step = row->drawn_step, light = row->drawn_light;
    const uint8_t now = i < 100 ? 20 : LOADING_DONE;
    show_step(now);
    const bool changed = step != now || light != row->drawn_light;
    int presents = 0;
    for (const DRAWN& d : g_recorder.calls) presents += d.kind == DRAWN::PRESENT;
    if (changed) {
      ++redrawn;
      EXPECT_EQ(sprites(DEMO_LOADSCREEN_ROW_WIDTH).size(), 1u);
      EXPECT_EQ(presents, 1);
    } else {
      ++unchanged;
      EXPECT_TRUE(g_recorder.calls.empty());
    }
  }
  EXPECT_GT(redrawn, 2) << "the light blinks";
  EXPECT_GT(unchanged, 20);
}

// The wait sleeps until its next look: one frame, or less when the re-report falls due
// sooner; the session hands that to the launcher's loop.
TEST_F(LoadingScreen, TheWaitSleepsUntilItsNextLook) {
  loadscreen_open();
  const uint32_t opened = g_now;
  const struct {
    uint32_t after_ms, idle_ms;
  } cases[] = {{0, LOADING_FRAME_MS}, {900, LOADING_FRAME_MS}, {990, 11}, {1001, 0}, {5000, 0}};
  for (const auto& c : cases) {
    g_now = opened + c.after_ms;
    EXPECT_EQ(loadscreen_idle_ms(), c.idle_ms) << c.after_ms;
  }
  g_now = opened;
  net_machine().drv.players[0].last_receive = g_now;
  net_machine().drv.players[0].progress = 20;
  app_.idle_ms = 0;
  EXPECT_EQ(game_play_wait_loading(), 1);
  EXPECT_TRUE(loadscreen_is_open()) << "still waiting";
  EXPECT_EQ(app_.idle_ms, LOADING_FRAME_MS);
}

// A pack that lies is reported under the screen's tag; the screen stays black and the
// load goes on.
TEST_F(LoadingScreen, BrokenPacksAreRefusedAndTheScreenStaysBlack) {
  std::vector<uint8_t> good;
  std::string error;
  ASSERT_TRUE(demo_loadscreen(good, error)) << error;
  const fs::path file = demo_.path() / DEMO_DATA_FOLDER / "loadscr.dat";
  auto record_offset = [&](const std::vector<uint8_t>& b, int r) { return u32_at(b, 4 + 4 * size_t(r)); };
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  } cases[] = {
      {"too few records", [](std::vector<uint8_t>& b) { b[0] = 5; }},
      {"short layout",
       [&](std::vector<uint8_t>& b) {
         // Record 1 ends where record 2 begins: move the start of record 2 back.
         const uint32_t start = record_offset(b, 1) + 40;
         for (int i = 0; i < 4; ++i) b[4 + 4 * 2 + i] = uint8_t(start >> (8 * i));
       }},
      {"layout far beyond the screen",
       [&](std::vector<uint8_t>& b) {
         // The bar's right edge at 2^31 - 1 would overflow the bar's width.
         for (int i = 0; i < 4; ++i) b[record_offset(b, 1) + 72 + i] = i == 3 ? 0x7F : 0xFF;
       }},
      {"bad row picture", [&](std::vector<uint8_t>& b) {
         // The first row's byte count runs past the record.
         b[record_offset(b, 3) + 9] = 0xFF;
         b[record_offset(b, 3) + 10] = 0xFF;
       }},
      {"bad font", [&](std::vector<uint8_t>& b) { b[record_offset(b, 7) + 4 * 'L' + 3] = 0x7F; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    write_bytes(file, bad);
    error_report_trace_reset();
    g_recorder.calls.clear();
    loadscreen_open();
    EXPECT_EQ(reports(), 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "LOADSCR") << last_report();
    loadscreen_set_step(5);
    loadscreen_pump();
    for (const DRAWN& d : g_recorder.calls) EXPECT_NE(d.kind, DRAWN::SPRITE);
    EXPECT_EQ(loadscreen_all_done(), 0) << "still waiting for the local player";
    loadscreen_close();
  }
  fs::remove(file);
}

}  // namespace

namespace {

// Network play: a row per player, named and coloured from the session file; a missing
// file leaves them nameless in the single-play colour.
TEST_F(LoadingScreen, NetworkRowsTakeTheNamesAndColoursOfTheSessionFile) {
  MPLAY_INFO info{};
  for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
  info.local_slot = 0;
  info.entries[0] = MPLAY_ENTRY{"Anna", 5000, 0, 0, 0xF800};
  info.entries[2] = MPLAY_ENTRY{"Boris", 5002, 1, 1, 0x07E0};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(mplay_info_encode(info, bytes, error)) << error;
  const fs::path file = demo_.path() / "XCHNG" / "TOGAME" / "mplay_info";
  write_bytes(file, bytes);
  NET_SESSION* session = net_session_create(5000, nullptr, 0, "127.0.0.1", 0);
  ASSERT_NE(session, nullptr);
  context_.multiplayer = 1;
  context_.net_session = session;
  g_game.network_play = 1;
  ASSERT_EQ(net_open(), 1) << last_report();

  const struct {
    const char* what;
    bool file;
    const char* names[2];
    uint16_t colours[2];
  } cases[] = {
      {"with the file", true, {"Anna", "Boris"}, {0xF800, 0x07E0}},
      {"without it", false, {"", ""}, {LOADING_SINGLE_COLOUR, LOADING_SINGLE_COLOUR}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.file) fs::remove(file);
    g_recorder.calls.clear();
    loadscreen_open();
    const LOADING_ROW* row = loadscreen_rows();
    for (int i = 0; i < 2; ++i, row = row->next) {
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->net_index, uint32_t(i));
      EXPECT_STREQ(row->name, c.names[i]);
      EXPECT_EQ(row->colour, c.colours[i]);
      EXPECT_EQ(row->y, (768 - 2 * DEMO_LOADSCREEN_ROW_HEIGHT) / 2 + i * DEMO_LOADSCREEN_ROW_HEIGHT);
    }
    EXPECT_EQ(row, nullptr);
    loadscreen_close();
  }
  net_close();
  net_session_release(session);
  context_.net_session = nullptr;
}

}  // namespace
