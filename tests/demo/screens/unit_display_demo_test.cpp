// The units' drawing on the demo mission: drawn in every frame or never, with any camera,
// pointer, selection or local side, the mission's 300 ticks write the same turn log, the
// world's hash included; the display writes only what the screen shows.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "controls/field/field_view.h"
#include "engine/input/input.h"
#include "engine/maths/random.h"
#include "engine/net/net_turn_log.h"
#include "game/game_state.h"
#include "interface/windows/window_manager.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_services.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/view/map_view.h"
#include "world/view/row_draw_list.h"

namespace {

using namespace session_fixture;

// Sets an operation to one that does nothing (and answers 0).
template <class R, class... A>
void nothing(R (*&op)(A...)) {
  // A lambda without captures converts to a plain function pointer, and R and A are deduced from
  // the member itself, so each operation gets a stub of its own exact signature.
  op = [](A...) -> R {
    if constexpr (!std::is_void_v<R>) return R{};
  };
}

// A renderer whose every operation does nothing: the field's frames run all of their own
// work and draw no pixel.
DRAW_INTERFACE* silent_renderer() {
  // Built on the first call and kept, so every drawn frame of every run is handed this same
  // object.
  static DRAW_INTERFACE d = [] {
    // Value-initialised, so an operation missing from the list below stays null; one that the
    // field's drawing starts to call has to be added there.
    DRAW_INTERFACE r{};
    r.width = 1024;
    r.height = 768;
    DRAW_OPERATIONS& o = r.op;
    nothing(o.reset_screen_clip), nothing(o.open_display), nothing(o.close_display), nothing(o.set_display_mode);
    nothing(o.set_pixel_masks), nothing(o.release_primary), nothing(o.lock_primary), nothing(o.unlock_primary);
    nothing(o.scroll_screen), nothing(o.convert_pixels_keyed), nothing(o.convert_pixels_strided);
    nothing(o.measure_text), nothing(o.draw_text_back), nothing(o.draw_text), nothing(o.draw_rhomb_back);
    nothing(o.blend_rhomb), nothing(o.blit_sprite_blend_back_fixed1), nothing(o.blit_sprite_blend_back_fixed2);
    nothing(o.blit_object_blend_back_fixed0), nothing(o.blit_object_back), nothing(o.blit_object_blend_back);
    nothing(o.blit_sprite_blend_back), nothing(o.blit_shadow_back), nothing(o.restore_from_back);
    nothing(o.put_pixel_back), nothing(o.shade_rhomb), nothing(o.mask_rhomb), nothing(o.apply_fog);
    nothing(o.blit_sprite), nothing(o.blit_sprite_direct), nothing(o.blit_sprite_blend), nothing(o.blit_sprite_depth);
    nothing(o.blit_sprite_blend_depth), nothing(o.blit_sprite_blend_depth_checker), nothing(o.blit_sprite_alpha_depth);
    nothing(o.blit_shadow), nothing(o.blit_sprite_add_depth), nothing(o.blit_light_depth), nothing(o.blit_sprite_faded);
    nothing(o.put_pixel), nothing(o.fill_rect), nothing(o.draw_rect), nothing(o.draw_hline), nothing(o.draw_vline);
    nothing(o.blend_rect), nothing(o.draw_rect_signed), nothing(o.draw_circle), nothing(o.present_fogged);
    nothing(o.present_rect), nothing(o.apply_fog_again), nothing(o.grab_rect), nothing(o.clear_depth_flag);
    nothing(o.reset_depth), nothing(o.present_image), nothing(o.copy_image_rect), nothing(o.blit_sprite_to);
    nothing(o.blit_sprite_faded_to), nothing(o.blit_sprite_mask_to), nothing(o.drop_display);
    // The clip edges are inclusive: 1023 and 767 for this size.
    r.clip_right = r.width - 1;
    r.clip_bottom = r.height - 1;
    return r;
  }();
  return &d;
}

// How one machine shows the mission.
struct VIEW {
  const char* what;
  // When false, the camera, pointer and selection below are ignored; the local player and seed
  // still apply.
  bool draw;
  int camera_dx, camera_dy;   // from the start camera
  int pointer_x, pointer_y;
  // Indexes g_players, and is compared with each unit's owner when selecting.
  int local_player;
  bool select_own;            // every unit of the local player selected
  uint32_t local_seed;
};

class UnitDisplayDemo : public SessionTest {
 protected:
  // The mission's 300 ticks in turns of four, each frame drawn as the view says; the turn
  // log's lines.
  std::vector<std::string> run(const VIEW& v, const fs::path& log_path) {
    copy_mission();
    // EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal
    // form: a failure is recorded and the run goes on.
    EXPECT_EQ(KorModule_Init(&profile_), 1) << last_report();
    g_game.local_player = uint32_t(v.local_player);
    // The mask keeps the shift within 0 to 7, so the bit fits the byte: side 2 gives 4.
    g_game.local_side_bit = uint8_t(1u << (g_players[v.local_player].side & 7));
    // The synchronised state is passed back as it is and only the local one changes. The views use
    // seeds 1, 77 and 5, so a simulation step that drew on local randomness could show up as a
    // differing log.
    random_set_states(random_sync_state(), v.local_seed);
    DRAW_INTERFACE* const session_draw = g_draw_interface;
    FIELD_VIEW& f = g_field_view;
    if (v.draw) {
      if (!f.view_width) f.view_width = 1024, f.view_height = 768;
      if (!g_window_manager.screen_grid.columns) g_window_manager.screen_grid.columns = 64, g_window_manager.screen_grid.rows = 96;
      // Allocates only when there are neither free nodes nor a drawn list, so nodes already there
      // are kept.
      if (!draw_list_free_count() && !draw_list_after_draw()) alloc_draw_list(DRAW_LIST_NODES);
      // Camera and target get the same value, so the view starts at rest on its offset.
      f.camera_x = f.target_x = f.camera_x + v.camera_dx;
      f.camera_y = f.target_y = f.camera_y + v.camera_dy;
      g_pointer_x = v.pointer_x;
      g_pointer_y = v.pointer_y;
    }
    NET_TURN_LOG log;
    open_turn_log(&log, log_path);
    uint32_t turn = 0;
    for (int t = 0; t < 300; ++t) {
      // Ticks 0 to 3 make turn 1 and ticks 296 to 299 turn 75; begin and end must stay paired
      // round each four.
      if (t % 4 == 0) net_turn_log_begin(&log);
      update_units();
      ++g_game.game_tick;
      if (v.draw) {
        // Repeated before every frame, so units that join the table later are selected too.
        if (v.select_own)
          for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
            if (u->owner == v.local_player && !(u->flags & UF_DEAD)) u->flags |= UF_SELECTED;
        // Swapped in for the drawing alone; the simulation and KorModule_Done run with the
        // session's own renderer.
        g_draw_interface = silent_renderer();
        draw_map_view();
        g_draw_interface = session_draw;
        // Restarted each frame, so after the loop it holds the last frame's count, not a sum.
        drawn_ = 0;
        for (const DRAW_RECORD* n = draw_list_after_draw(); n; n = n->next) ++drawn_;
      }
      if (t % 4 == 3) net_turn_log_end(&log, ++turn);
    }
    // Closed before the file is read back below.
    net_turn_log_close(&log);
    KorModule_Done();
    return text_lines(read_text(log_path));
  }
  int drawn_ = 0;   // records queued in the last drawn frame
};

// The undrawn run comes first and its log is the reference for the three drawn ones.
TEST_F(UnitDisplayDemo, DrawingEveryFrameOrNeverWritesTheSameTurnLog) {
  const VIEW views[] = {
      {"never drawn", false, 0, 0, 0, 0, 0, false, 1},
      {"drawn at the start camera, the pointer at the corner", true, 0, 0, 0, 0, 0, false, 1},
      {"drawn elsewhere, the pointer in the middle, own units selected", true, 320, -160, 512, 384, 0, true, 77},
      {"drawn on the machine of player 1 with its units selected", true, -160, 96, 300, 500, 1, true, 5},
  };
  const fs::path folder = demo_.path() / "turn_logs";
  fs::create_directories(folder);
  std::vector<std::string> first;
  for (size_t i = 0; i < std::size(views); ++i) {
    SCOPED_TRACE(views[i].what);
    const std::vector<std::string> lines = run(views[i], folder / ("view" + std::to_string(i) + ".log"));
    ASSERT_GE(lines.size(), 75u) << "a line per turn";
    // Without this floor a view that drew nothing would match the reference and prove nothing.
    if (views[i].draw) {
      EXPECT_GE(drawn_, 10) << "the units of the view were drawn";
    }
    // One fixture object serves all four runs, and an undrawn run never writes the count.
    drawn_ = 0;
    if (i == 0) {
      first = lines;
      continue;
    }
    // Equal lengths are settled first, as the loop below indexes both logs by the same line.
    ASSERT_EQ(lines.size(), first.size());
    for (size_t l = 0; l < lines.size(); ++l) ASSERT_EQ(lines[l], first[l]) << "turn line " << l;
  }
}

}  // namespace
