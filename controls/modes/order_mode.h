// The unit-order mode: the 3 x 3 order grid and the hold toggles of the bottom panel, and
// clicks on the field and the minimap as unit commands.
#pragma once
#include <cstdint>

#include "controls/modes/command_mode.h"

// Panel controls of the order grid and the toggles.
enum : int32_t {
  PANEL_STOP = 10, PANEL_REPAIR_BRIDGE = 11, PANEL_LAY_MINES = 12, PANEL_COLLECT_MINES = 13,
  PANEL_HOLD_POSITION = 14, PANEL_HOLD_FIRE = 15, PANEL_TAKE_COVER = 16, PANEL_SCATTER = 17, PANEL_HOOK_UP = 18,
  BUTTON_MOVE = 19, BUTTON_ATTACK = 20, BUTTON_ATTACK_MOVE = 21, BUTTON_SHELL = 22, BUTTON_SALVO = 23,
  BUTTON_UNLOAD_PASSENGERS = 24, BUTTON_UNHITCH = 25, BUTTON_UNLOAD_CREW = 26, BUTTON_UNLOAD_HOUSE = 27,
  BUTTON_SERVE = 28, BUTTON_TURN = 29, BUTTON_BUILD_0 = 30, BUTTON_BUILD_1 = 31, BUTTON_BUILD_2 = 32, BUTTON_GIVE = 33,
};

struct ORDER_MODE : COMMAND_MODE {
  int enter() override;
  void leave() override;
  int key(const INPUT_EVENT* event) override;
  int command(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;
  int right_click(int32_t x, int32_t y) override;
  int order_at(int32_t map_x, int32_t map_y) override;
  void selection_changed() override;
  int cursor_at(int32_t map_x, int32_t map_y, int32_t object, CURSOR_REQUEST* request) override;

  int32_t pending_order = 0;   // 0 or the order button 19 .. 33 waiting for a map click
};
extern ORDER_MODE g_order_mode;

// Makes the order button pending (0 releases it): the old one shown released, the new
// one pressed, the crossing sites shown while the pontoon order waits.
void order_mode_set_pending(ORDER_MODE* mode, int32_t id);
// Builds the order grid and the hold toggles from the selection summary.
void order_mode_build_grid(ORDER_MODE* mode);
// Queues the pending order's command at a map point with the object under it (0 none).
int order_mode_order(ORDER_MODE* mode, int32_t map_x, int32_t map_y, int32_t object);
