// The player's controls on the demo mission: clicks and keys as events in the ring, the
// bottom panel's grid for the selection, orders reaching the units only through the
// turn's block, and nothing local reaching the turn trace.
#include <gtest/gtest.h>

#include "controls/game_menu.h"
#include "interface/windows/window_manager.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/game_menu.h"
#include "controls/input_pump.h"
#include "controls/modes/avia_mode.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "interface/boxes/message_box.h"
#include "interface/panels/buttons.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "tests/demo/session_fixture.h"
#include "units/unit_orders.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"

namespace {

using namespace session_fixture;

class Controls : public SessionTest {
 protected:
  void TearDown() override {
    if (running_) KorModule_Done();
    SessionTest::TearDown();
  }
  void done() {
    running_ = false;
    KorModule_Done();
  }
  void start() {
    running_ = true;
    ASSERT_EQ(KorModule_Init(&profile_), 1) << last_report();
    ASSERT_TRUE(play_until_running());
    // The view over the first own tank of the list; a few frames, so that the units'
    // sight shows them to their own side.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->owner == 0 && std::string(u->description->name) == "t34" && (u->command_set() & 8)) {
        int32_t x, y;
        unit_plane_position(u, &x, &y);
        field_set_camera(x - g_field_view.view_width / 2, y - g_field_view.view_height / 3);
        field_apply_camera();   // the recording renderer draws no frames
        break;
      }
    for (int i = 0; i < 8; ++i) frame();
  }
  void frame() {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
  }
  // An own tank that can drive, in the view.
  static UNIT* own_tank_in_view() {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      if (u->owner != 0 || !u->is_shown() || std::string(u->description->name) != "t34") continue;
      if (!(u->command_set() & 8)) continue;   // a damaged tank that cannot drive
      int32_t x, y;
      view_point(u, &x, &y);
      if (x < 40 || y < 40 || x >= g_field_view.view_width - 40 || y >= g_field_view.view_height - 200) continue;
      return u;
    }
    return nullptr;
  }
  static void view_point(const UNIT* u, int32_t* x, int32_t* y) {
    unit_plane_position(u, x, y);
    *x -= g_field_view.camera_x;
    *y -= g_field_view.camera_y;
  }
  static void field_event(uint32_t code, int32_t x, int32_t y) { input_event_push(make_tag("FILD"), code, x, y); }
  static void click(int32_t x, int32_t y) {
    field_event(REGION_LEFT_DOWN, x, y);
    field_event(REGION_LEFT_UP, x, y);
  }
  // A view point of open ground: no unit within the pick radius.
  static bool open_ground(int32_t x, int32_t y) {
    int32_t mx, my;
    field_screen_to_map(x, y, &mx, &my);
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (std::abs(u->pixel_x() - mx) < 64 && std::abs(u->pixel_y() - my) < 64) return false;
    return true;
  }
  bool running_ = false;
  static std::vector<int> ring(const UNIT* u) {
    std::vector<int> codes;
    for (int i = u->orders.head; i != u->orders.tail; i = (i + 1) % ORDER_RING_SIZE) codes.push_back(u->orders.entries[i].code);
    return codes;
  }
};

TEST_F(Controls, AClickAndARightClickOrderTheTankOnlyWhenTheTurnRuns) {
  start();
  UNIT* tank = own_tank_in_view();
  ASSERT_NE(tank, nullptr);
  int32_t x, y;
  view_point(tank, &x, &y);
  int32_t gx = x, gy = y + 96;
  for (int tries = 0; tries < 8 && !open_ground(gx, gy); ++tries) gx += 48;
  ASSERT_TRUE(open_ground(gx, gy));
  int32_t mx, my;
  field_screen_to_map(gx, gy, &mx, &my);
  const std::vector<int> before = ring(tank);
  const uint32_t generator = random_sync_state();
  click(x, y);
  field_event(REGION_RIGHT_DOWN, gx, gy);
  interface_input_pump();
  EXPECT_TRUE(tank->is_selected());
  EXPECT_EQ(g_selection.kind, SELECTION_OWN);
  EXPECT_EQ(g_selection.count, 1);
  ASSERT_EQ(g_user_client.count, 1u);
  EXPECT_EQ(g_user_client.entries[0].code, 196);
  EXPECT_EQ(ring(tank), before) << "nothing reaches the unit before its turn";
  EXPECT_EQ(random_sync_state(), generator);
  bool ordered = false;
  for (int i = 0; i < 12 && !ordered; ++i) {
    frame();
    for (int k = tank->orders.head; k != tank->orders.tail; k = (k + 1) % ORDER_RING_SIZE) {
      const ORDER_ENTRY& e = tank->orders.entries[k];
      ordered |= e.code == ORDER_MOVE && e.arg.x() == (mx >> 5) && e.arg.y() == (my >> 5);
    }
    ordered |= tank->action != 0;
  }
  EXPECT_TRUE(ordered) << "the tank takes the move to the cell within two turns";
  done();
}

TEST_F(Controls, TheGridFollowsTheSelectionAndItsHotkeyMakesAnOrderPending) {
  start();
  UNIT* tank = own_tank_in_view();
  ASSERT_NE(tank, nullptr);
  ASSERT_NE(tank->command_set() & 8, 0u) << "a tank moves";
  EXPECT_EQ(bottom_panel_find(BUTTON_MOVE), nullptr) << "nothing selected: no grid";
  int32_t x, y;
  view_point(tank, &x, &y);
  click(x, y);
  frame();   // the click is read
  frame();   // the summary changed: the grid is built
  PICTURE_BUTTON* move = bottom_panel_find(BUTTON_MOVE);
  ASSERT_NE(move, nullptr);
  const int32_t* rect = panel_rect_at(&g_bottom_panel, 32);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(move->x, rect[0]);
  EXPECT_EQ(move->hotkey, plat_vk_from_scan(g_key_bindings[KEYMAP_00].key));
  EXPECT_NE(bottom_panel_find(PANEL_STOP), nullptr);
  // The move button's key makes the move pending; a right click then queues the move.
  input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + uint32_t(move->hotkey), 0, 0);
  input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_UP + uint32_t(move->hotkey), 0, 0);
  frame();
  frame();
  EXPECT_EQ(g_order_mode.pending_order, BUTTON_MOVE);
  cmd_queue_clear();
  field_event(REGION_RIGHT_DOWN, x, y + 120);
  frame();
  EXPECT_EQ(g_order_mode.pending_order, 0);
  ASSERT_GE(g_user_client.count, 1u);
  EXPECT_EQ(g_user_client.entries[0].code, 73);
  // A click on open ground lets the selection go and the grid with it.
  click(2, 2);
  frame();
  frame();
  EXPECT_EQ(bottom_panel_find(BUTTON_MOVE), nullptr);
  done();
  EXPECT_FALSE(bottom_panel_is_open());
}

TEST_F(Controls, APlaneButtonEntersTheAviationCallAndItsCancelComesBack) {
  start();
  PICTURE_BUTTON* planes = bottom_panel_find(3);
  ASSERT_NE(planes, nullptr) << "the commander has ready planes of kind 0";
  EXPECT_NE(bottom_panel_find(4), nullptr) << "and of kind 1";
  EXPECT_NE(bottom_panel_find(5), nullptr) << "and of both transport kinds";
  EXPECT_NE(bottom_panel_find(6), nullptr);
  input_event_push(INPUT_ID_CONTROL, make_tag("PANL"), 3, 0);
  frame();
  EXPECT_EQ(g_game.command_mode, &g_avia_mode);
  EXPECT_NE(bottom_panel_find(17), nullptr) << "the cancel button";
  EXPECT_NE(bottom_panel_find(10), nullptr) << "one plane";
  input_event_push(INPUT_ID_CONTROL, make_tag("PANL"), 17, 0);
  frame();
  EXPECT_EQ(g_game.command_mode, &g_order_mode);
  EXPECT_EQ(bottom_panel_find(17), nullptr);
  done();
}

// The recording renderer has no screen: the windows' tick (the menu's slide) runs here.
TEST_F(Controls, EscapeOnTheMenuButtonOpensTheMenuAndEscapeInItClosesIt) {
  start();
  input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + KEY_ESCAPE, 0, 0);
  input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_UP + KEY_ESCAPE, 0, 0);
  g_now += 40;
  ASSERT_EQ(KorModule_Play(), 1);
  ASSERT_TRUE(game_menu_is_open());
  EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, PAUSE_BY_MENU);
  for (int i = 0; i < 10; ++i) {
    g_now += 40;
    windows_update(0);
  }
  input_event_push(INPUT_ID_KEYBOARD, KEY_ESCAPE, 0, 0);
  for (int i = 0; i < 10 && game_menu_is_open(); ++i) {
    g_now += 40;
    ASSERT_EQ(KorModule_Play(), 1);
    windows_update(0);
  }
  EXPECT_FALSE(game_menu_is_open());
  EXPECT_EQ(g_game.pause_flags & PAUSE_BY_MENU, 0u);
  EXPECT_EQ(g_players[0].state, PLAYER_HUMAN);
  done();
}

TEST_F(Controls, TheExitBoxOffersStayingOnlyInNetworkPlay) {
  start();
  for (int network : {0, 1}) {
    g_game.network_play = network;
    confirm_exit_box(162);
    confirm_exit_box(162);   // opened again: still one box
    int boxes = 0;
    MESSAGE_BOX* box = nullptr;
    for (WINDOW* w = g_window_manager.bottom_window; w; w = w->above)
      if (window_tag(w) == make_tag("mbCE")) ++boxes, box = dynamic_cast<MESSAGE_BOX*>(w);
    ASSERT_EQ(boxes, 1) << network;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->modal, 1);
    EXPECT_EQ(box->first_text_id, 97);
    EXPECT_EQ(box->second_text_id, network ? 98 : 0) << network;
    close_message_box_by_tag(make_tag("mbCE"));
  }
  g_game.network_play = 0;
  done();
}

// Two sessions fed the same blocks write the same trace, whatever each machine selects,
// looks at, has pending or draws from its own generator.
TEST_F(Controls, LocalStateLeavesTheTurnTraceAlone) {
  std::vector<std::string> traces;
  for (int machine = 0; machine < 2; ++machine) {
    const fs::path log = demo_.path() / ("turns" + std::to_string(machine) + ".log");
    setenv("TOLVAR_TURN_LOG", log.string().c_str(), 1);
    copy_mission();
    g_now = 50000;
    start();
    for (int i = 0; i < 40; ++i) {
      if (machine == 1 && i == 2) {
        UNIT* tank = own_tank_in_view();
        ASSERT_NE(tank, nullptr);
        int32_t x, y;
        view_point(tank, &x, &y);
        click(x, y);
        g_order_mode.pending_order = BUTTON_ATTACK;
        field_scroll_by(64, 32);
        random_set_states(random_sync_state(), 0xABCDEF);
      }
      frame();
    }
    done();
    unsetenv("TOLVAR_TURN_LOG");
    traces.push_back(read_text(log));
    EXPECT_NE(traces.back(), "") << machine;
  }
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
