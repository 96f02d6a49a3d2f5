// The command tests' small world with what the controls add: a field view over it, unit
// doubles with a command set and a controlling unit, the selection, the modes and the
// queue emptied around every test, and helpers that feed input events into the ring.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "controls/commands/command_queue.h"
#include "controls/field/field_view.h"
#include "controls/input_pump.h"
#include "controls/modes/avia_mode.h"
#include "controls/modes/command_mode.h"
#include "controls/modes/order_mode.h"
#include "controls/selection.h"
#include "engine/input/input.h"
#include "engine/input/keyboard.h"
#include "engine/input/keymap.h"
#include "interface/cursor/cursor.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "tests/controls/commands/commands_fixture.h"

namespace controls_test {

using namespace commands_test;

// A unit whose command set, controller and hold flags the test sets.
struct CONTROL_UNIT : DOUBLE_UNIT {
  uint32_t commands = 0;
  UNIT* controller = nullptr;
  int hooks = 0;            // can_hook_gun with no gun
  uint32_t command_set() override { return commands; }
  UNIT* controlling_unit() override { return controller ? controller : this; }
  int can_hook_gun(UNIT* gun) override { return gun ? answer : hooks; }
};

class CONTROL_DESC : public DOUBLE_DESC {
 public:
  CONTROL_DESC(const char* name, uint32_t class_bits, int32_t select_type) : DOUBLE_DESC(name, class_bits) {
    selection_type = select_type;
    radius = 8;
  }
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(CONTROL_UNIT), "unit.%s", display_name);
    return block ? new (block) CONTROL_UNIT() : nullptr;
  }
};

class ControlsTest : public CommandsTest {
 protected:
  static constexpr int VIEW_W = 1024, VIEW_H = 768;
  // Cell (32, 32) lies at the middle of the view.
  static constexpr int CAMERA_X = -512, CAMERA_Y = 640;

  void SetUp() override {
    CommandsTest::SetUp();
    FIELD_VIEW& v = g_field_view;
    v.view_width = VIEW_W, v.view_height = VIEW_H;
    v.camera_x = v.target_x = CAMERA_X;
    v.camera_y = v.target_y = CAMERA_Y;
    v.bound_left = -64 * 32, v.bound_right = 64 * 32, v.bound_top = 0, v.bound_bottom = 64 * 32;
    for (auto& mark : v.bookmarks) mark[0] = mark[1] = FIELD_POINT_NONE;
    v.last_alert_x = v.last_alert_y = FIELD_POINT_NONE;
    v.band_x1 = -1;
    v.crossing_display = 0;
    g_game.local_player = 0;
    g_game.local_side_bit = 1;
    g_game.frame_time = 100000;
    selection_reset(g_game.frame_time - 10000);
    g_order_mode.pending_order = 0;
    g_game.command_mode = nullptr;
    mode_forget_signature();
    std::memset(g_key_state, 0, sizeof g_key_state);
    std::memset(g_key_bindings, 0, sizeof g_key_bindings);
    INPUT_EVENT e;
    while (input_event_pop(&e, 1)) {
    }
    cmd_queue_clear();
  }
  void TearDown() override {
    g_game.command_mode = nullptr;
    std::memset(g_key_state, 0, sizeof g_key_state);
    INPUT_EVENT e;
    while (input_event_pop(&e, 1)) {
    }
    CommandsTest::TearDown();
  }

  CONTROL_UNIT* place(CONTROL_DESC* desc, int player, int x, int y, uint32_t commands = 0x1FF) {
    CONTROL_UNIT* u = static_cast<CONTROL_UNIT*>(make(desc, player, x, y));
    if (!u) return nullptr;
    u->commands = commands;
    u->link_cell();
    return u;
  }
  CONTROL_UNIT* tank_at(int player, int x, int y) { return place(&ctank_, player, x, y); }

  // The field-window pixel of a unit.
  static void view_of(const UNIT* u, int32_t* x, int32_t* y) {
    unit_plane_position(u, x, y);
    *x -= g_field_view.camera_x;
    *y -= g_field_view.camera_y;
  }
  static void click_on(const UNIT* u, uint8_t modifiers = 0) {
    int32_t x, y;
    view_of(u, &x, &y);
    selection_apply_box(x, y, x, y, modifiers);
  }
  static std::vector<UNIT*> selected() {
    std::vector<UNIT*> out;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->flags & UF_SELECTED) out.push_back(u);
    return out;
  }
  // The codes of the queued commands, oldest first.
  static std::vector<int> queued() {
    std::vector<int> out;
    for (uint32_t i = 0; i < g_user_client.count; ++i) out.push_back(g_user_client.entries[i].code);
    return out;
  }
  // Binds an action to the key-state index of a virtual key.
  static void bind(int action, int vk) { g_key_bindings[action].key = uint8_t(plat_scan_from_vk(vk)); }
  static void key_down(int vk) { input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_DOWN + uint32_t(vk), 0, 0); }
  static void key_up(int vk) { input_event_push(INPUT_ID_KEYBOARD, INPUT_KEY_UP + uint32_t(vk), 0, 0); }
  static void hold(int scan, bool on) { g_key_state[scan] = on ? 0x80 : 0; }

  CONTROL_DESC ctank_{"ctank", TURN_DESC_CLASS_BIT | VEHICLE_DESC_CLASS_BIT, 1};
  CONTROL_DESC csoldier_{"csoldier", INFANTRY_DESC_CLASS_BIT | SOLDIER_DESC_CLASS_BIT, 2};
  CONTROL_DESC cgun_{"cgun", TURN_DESC_CLASS_BIT | TOWGUN_DESC_CLASS_BIT, 3};
  CONTROL_DESC chouse_{"chouse", HOUSE_DESC_CLASS_BIT, -1};
  CONTROL_DESC ckatya_{"ckatya", VEHICLE_DESC_CLASS_BIT | KATYA_DESC_CLASS_BIT, 4};
};

}  // namespace controls_test
