// The units drawn only over the cells a frame presents: the demo mission played in process
// through the real renderer, once with every picture drawn and once with the pictures that
// touch no presented cell left out, shows the same screen after every frame and copies the
// same frame-layer pixels to it, while units move and fire, the selection changes, the
// pointer crosses the units and the camera scrolls. Nothing presents a cell that the layer
// walks did not see marked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "controls/field/field_view.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "interface/windows/window_manager.h"
#include "platform/display/window.h"
#include "platform/system/library.h"
#include "tests/demo/session_fixture.h"
#include "units/display/unit_display.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"

namespace {

using namespace session_fixture;

constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr int FRAMES = 240;   // session frames of 20 ms: a tick in every other one

// The renderer library as the launcher loads it, its display open on a window.
DRAW_INTERFACE* real_renderer() {
  static DRAW_INTERFACE* draw = [] {
    const std::string bin = bin_dir();
    plat_library library = plat_load_library((bin + "/zrd1024.so").c_str());
    if (!library) return (DRAW_INTERFACE*)nullptr;
    auto init = reinterpret_cast<ZRDRAW_INIT_FN>(plat_find_symbol(library, "ZRDraw_Init"));
    if (!init) return (DRAW_INTERFACE*)nullptr;
    plat_window_class window_class = {};
    window_class.procedure = plat_def_window_proc;
    window_class.class_name = "PresentedCellsTest";
    plat_register_class(&window_class);
    static plat_hwnd window = nullptr;
    window = plat_create_window("PresentedCellsTest", "cells", WINDOW_STYLE_POPUP, 0, 0, WIDTH, HEIGHT, nullptr, nullptr);
    DRAW_INTERFACE* d = init();
    if (!window || !d->op.open_display(window, 0) || !d->op.set_display_mode(WIDTH, HEIGHT))
      return (DRAW_INTERFACE*)nullptr;
    return d;
  }();
  return draw;
}

uint64_t fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}
constexpr uint64_t FNV_START = 0xcbf29ce484222325ull;

// What one session frame showed.
struct FRAME {
  std::vector<uint64_t> screen_rows;   // a hash per row of the screen
  uint64_t presented = FNV_START;      // the presented rectangles and their frame-layer pixels
  int rectangles = 0;
};

// What the wrapped operations saw during one run.
struct WATCH {
  DRAW_INTERFACE* draw = nullptr;
  DRAW_OPERATIONS real{};
  FRAME* frame = nullptr;
  bool skipping = false;
  int outside_walks = 0;   // presented cells the walks did not take as presented
  long blits = 0;          // unit-layer pictures and shadows drawn
};
WATCH g_watch;

// Frame-layer pixel (x, y) through the ring, as the renderer addresses its layers.
uint16_t frame_pixel(const DRAW_INTERFACE* d, int x, int y) {
  int64_t index = d->ring_origin / 2 + int64_t(y) * WIDTH + x;
  if (y >= d->ring_rows) index -= int64_t(WIDTH) * HEIGHT;
  return d->frame[index];
}

void note_presented(int left, int top, int right, int bottom) {
  WATCH& w = g_watch;
  if (!w.frame) return;
  const int32_t corners[4] = {left, top, right, bottom};
  w.frame->presented = fnv(w.frame->presented, corners, sizeof corners);
  ++w.frame->rectangles;
  for (int y = std::max(top, 0); y <= bottom && y < HEIGHT; ++y)
    for (int x = std::max(left, 0); x <= right && x < WIDTH; ++x) {
      const uint16_t p = frame_pixel(w.draw, x, y);
      w.frame->presented = fnv(w.frame->presented, &p, 2);
    }
  if (!w.skipping) return;
  for (int r = std::max(top, 0) >> 3; r <= bottom >> 3 && r < HEIGHT / 8; ++r)
    for (int c = std::max(left, 0) >> 4; c <= right >> 4 && c < WIDTH / 16; ++c)
      w.outside_walks += !((unit_blits_walk_row(r) >> c) & 1);
}

void watch(DRAW_INTERFACE* d) {
  g_watch.draw = d;
  g_watch.real = d->op;
  d->op.present_fogged = [](int l, int t, int r, int b) {
    note_presented(l, t, r, b);
    g_watch.real.present_fogged(l, t, r, b);
  };
  d->op.present_rect = [](int x, int y, int w, int h) {
    note_presented(x, y, x + w - 1, y + h - 1);
    g_watch.real.present_rect(x, y, w, h);
  };
  d->op.blit_sprite_blend_depth = [](int x, int y, int depth, const uint16_t* p, const RLE_SPRITE* s) {
    ++g_watch.blits;
    g_watch.real.blit_sprite_blend_depth(x, y, depth, p, s);
  };
  d->op.blit_sprite_blend_depth_checker = [](int x, int y, int depth, const uint16_t* p, const RLE_SPRITE* s) {
    ++g_watch.blits;
    g_watch.real.blit_sprite_blend_depth_checker(x, y, depth, p, s);
  };
  d->op.blit_shadow = [](int x, int y, int flag, const RLE_SPRITE* s) {
    ++g_watch.blits;
    g_watch.real.blit_shadow(x, y, flag, s);
  };
}

std::vector<uint64_t> screen_rows(DRAW_INTERFACE* d) {
  std::vector<uint64_t> rows(HEIGHT, 0);
  if (!d->op.lock_primary()) return rows;
  const auto* base = static_cast<const uint8_t*>(d->locked_surface);
  for (int y = 0; y < HEIGHT; ++y) rows[size_t(y)] = fnv(FNV_START, base + size_t(y) * size_t(d->locked_pitch), WIDTH * 2);
  d->op.unlock_primary();
  return rows;
}

// The own units standing, in table order.
std::vector<UNIT*> own_units() {
  std::vector<UNIT*> units;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (u->owner == g_game.local_player && !(u->flags & UF_DEAD)) units.push_back(u);
  return units;
}

// One run's results.
struct RUN {
  std::vector<FRAME> frames;
  int moved = 0, flashes = 0, outside_walks = 0;
  long blits = 0;
  bool failed = false;
};

void write_run(const fs::path& path, const RUN& run) {
  std::vector<uint8_t> bytes;
  const auto put = [&bytes](uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  put(run.frames.size());
  for (const FRAME& f : run.frames) {
    put(f.presented);
    put(uint64_t(f.rectangles));
    for (uint64_t row : f.screen_rows) put(row);
  }
  for (uint64_t v : {uint64_t(run.moved), uint64_t(run.flashes), uint64_t(run.outside_walks), uint64_t(run.blits),
                     uint64_t(run.failed)})
    put(v);
  write_bytes(path, bytes);
}

bool read_run(const fs::path& path, RUN* run) {
  const std::vector<uint8_t> bytes = read_bytes(path);
  size_t at = 0;
  const auto get = [&](uint64_t* v) {
    if (at + 8 > bytes.size()) return false;
    *v = 0;
    for (int i = 0; i < 8; ++i) *v |= uint64_t(bytes[at++]) << (8 * i);
    return true;
  };
  uint64_t n = 0, v = 0;
  if (!get(&n) || n > FRAMES) return false;
  run->frames.resize(size_t(n));
  for (FRAME& f : run->frames) {
    if (!get(&f.presented) || !get(&v)) return false;
    f.rectangles = int(v);
    f.screen_rows.resize(HEIGHT);
    for (uint64_t& row : f.screen_rows)
      if (!get(&row)) return false;
  }
  uint64_t tail[5];
  for (uint64_t& t : tail)
    if (!get(&t)) return false;
  run->moved = int(tail[0]), run->flashes = int(tail[1]), run->outside_walks = int(tail[2]);
  run->blits = long(tail[3]), run->failed = tail[4] != 0;
  return true;
}

class PresentedCellsOnly : public SessionTest {
 protected:
  // The scripted session in a process of its own (forked: both runs start from the same
  // state, which a session played before would not leave), its frames as they showed.
  RUN play_forked(bool skip) {
    const fs::path out = demo_.path() / (skip ? "run_skip.bin" : "run_all.bin");
    const pid_t child = fork();
    if (child == 0) {
      RUN run = play(skip);
      run.failed = ::testing::Test::HasFailure();
      write_run(out, run);
      _exit(0);
    }
    RUN run;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run's process ended " << status;
    EXPECT_TRUE(read_run(out, &run)) << "the run's results";
    return run;
  }

  RUN play(bool skip) {
    RUN run;
    copy_mission();
    unit_blits_allow_skip(skip);
    context_.draw = real_renderer();
    EXPECT_NE(context_.draw, nullptr);
    if (!context_.draw) return run;
    // No sound and no music: whether a sound or a track still plays follows the real clock
    // (the audio thread, the drive's worker), and choosing the next one steps the local
    // generator, which the shells' trails and the explosions take their pictures from; two
    // runs would part on a loaded machine.
    context_.sound_device = nullptr;
    // The local generator is seeded from the clock: the waves on the water follow it.
    random_set_states(1, 12345);
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    EXPECT_TRUE(play_until_running());
    // The alert areas' times start from the real clock, the minimap's pings compare them
    // with the session's: taken from the session's clock here.
    map_init_alert_times(g_now);
    music_track_mask_set(0);
    random_set_states(random_sync_state(), 12345);
    watch(g_draw_interface);
    g_watch.skipping = skip;
    run.frames.resize(FRAMES);
    for (int i = 0; i < FRAMES; ++i) {
      script(i, &run.flashes);
      std::vector<int32_t> before;
      for (UNIT* u = g_unit_table.first; u; u = u->next_unit) before.push_back(u->pixel_x() * 65536 + u->pixel_y());
      g_watch.frame = &run.frames[size_t(i)];
      g_now += 20;
      EXPECT_EQ(KorModule_Play(), 1);
      g_watch.frame = nullptr;
      run.frames[size_t(i)].screen_rows = screen_rows(g_draw_interface);
      size_t k = 0;
      bool any = false;
      for (UNIT* u = g_unit_table.first; u && k < before.size(); u = u->next_unit, ++k)
        any = any || before[k] != u->pixel_x() * 65536 + u->pixel_y();
      run.moved += any;
    }
    g_draw_interface->op = g_watch.real;
    run.blits = g_watch.blits;
    run.outside_walks = g_watch.outside_walks;
    return run;
  }

  // Frame i's changes, the same in every run: the pointer sweeps the start view, own
  // units are selected and let go, highlighted, nudged and fire, the camera scrolls.
  static void script(int i, int* flashes) {
    g_pointer_x = 200 + (i * 37) % 640;
    g_pointer_y = 150 + (i * 23) % 400;
    const std::vector<UNIT*> own = own_units();
    if (own.empty()) return;
    if (i == 20)
      for (size_t k = 0; k < own.size(); k += 2) selection_set_unit(own[k], true);
    if (i == 90)
      for (size_t k = 0; k < own.size(); k += 4) selection_set_unit(own[k], false);
    if (i == 150) selection_clear();
    if (i % 40 == 30) own[size_t(i / 40) % own.size()]->flags |= uint16_t(15 << UF_HIGHLIGHT_SHIFT);
    if (i % 12 == 5)
      for (size_t k = 0; k < own.size(); k += 3) own[k]->offset_x = int16_t(own[k]->offset_x + (i % 24 < 12 ? 256 : -256));
    if (i % 16 == 8)
      for (UNIT* u : own)
        if (auto* a = dynamic_cast<ARMOUR_UNIT*>(u)) a->flash_timers[0] = a->flash_timers[1] = FLASH_TICKS, ++*flashes;
    if (i == 120) field_scroll_by(64, 0);
    if (i == 180) field_scroll_by(-32, 48);
  }
};

TEST_F(PresentedCellsOnly, TheScreenIsTheSameWithTheUnseenPicturesLeftOut) {
  setting("EdgeScrollSpeed", "0");
  const RUN all = play_forked(false);
  const RUN skipped = play_forked(true);
  ASSERT_EQ(all.frames.size(), size_t(FRAMES));
  ASSERT_EQ(skipped.frames.size(), size_t(FRAMES));
  EXPECT_FALSE(all.failed);
  EXPECT_FALSE(skipped.failed);
  EXPECT_GT(all.moved, 20) << "units moved in many frames";
  EXPECT_GT(all.flashes, 0) << "tanks fired";
  EXPECT_EQ(skipped.moved, all.moved);
  EXPECT_LT(skipped.blits, all.blits) << "pictures were left out";
  EXPECT_EQ(skipped.outside_walks, 0) << "every presented cell was presented when the walks began";
  int presenting = 0;
  for (int i = 0; i < FRAMES; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    const FRAME& a = all.frames[size_t(i)];
    const FRAME& b = skipped.frames[size_t(i)];
    presenting += a.rectangles > 0;
    EXPECT_EQ(b.rectangles, a.rectangles);
    EXPECT_EQ(b.presented, a.presented) << "the frame layer copied to the screen";
    int first = -1;
    for (int y = 0; y < HEIGHT && first < 0; ++y)
      if (a.screen_rows[size_t(y)] != b.screen_rows[size_t(y)]) first = y;
    ASSERT_EQ(first, -1) << "the screen differs from row " << first;
  }
  EXPECT_GT(presenting, FRAMES / 3) << "the field was drawn in many frames";
}

}  // namespace
