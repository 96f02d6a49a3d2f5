// The unit-order mode's buttons: the 3 x 3 order grid and the two hold toggles, chosen
// from the selection's capability bits, and which order button is pending.
#include "controls/field/field_view.h"
#include "controls/modes/order_mode.h"
#include "controls/panel/bottom_panel.h"
#include "controls/selection.h"
#include "engine/input/keymap.h"
#include "interface/panels/buttons.h"
#include "controls/panel/minimap.h"

namespace {

// Maps the selection's capability bits to order buttons by way of the GRID table. For each
// position, order_mode_build_grid() lets chosen() take the first choice whose bit is set, then
// keeps, replaces or deletes the button in that rectangle. order_mode_set_pending() holds the
// pending order, its pressed picture and the crossing display together, so changes to a waiting
// order go through it.
struct CHOICE {
  int8_t bit;        // capability bit; -1 ends the list
  uint8_t id;
  uint8_t pictures;  // first interface picture
  uint8_t hint;
};
// The choices end at a bit of -1 or after six entries. A shorter list needs the -1, because the
// zero-filled rest would otherwise match capability bit 0.
struct POSITION {
  uint8_t rect;
  int action;
  CHOICE choices[6];
};

// The order of choices is their priority: with bits 4 and 11 both set, rectangle 33 shows
// BUTTON_ATTACK, and with bit 11 alone BUTTON_SERVE.
constexpr POSITION GRID[] = {
    {32, KEYMAP_00, {{3, BUTTON_MOVE, 51, 10}, {-1, 0, 0, 0}}},
    {33, KEYMAP_01, {{4, BUTTON_ATTACK, 53, 11}, {11, BUTTON_SERVE, 73, 16}, {-1, 0, 0, 0}}},
    {34, KEYMAP_02, {{5, BUTTON_ATTACK_MOVE, 55, 12}, {-1, 0, 0, 0}}},
    {35, KEYMAP_10, {{12, BUTTON_TURN, 81, 17}, {14, PANEL_LAY_MINES, 77, 6}, {18, BUTTON_BUILD_0, 67, 21}, {-1, 0, 0, 0}}},
    {36, KEYMAP_11, {{10, BUTTON_UNHITCH, 59, 15}, {8, BUTTON_UNLOAD_PASSENGERS, 59, 15}, {9, BUTTON_UNLOAD_CREW, 59, 15},
                     {23, BUTTON_UNLOAD_HOUSE, 59, 15}, {15, PANEL_COLLECT_MINES, 79, 7}, {19, BUTTON_BUILD_1, 69, 22}}},
    {37, KEYMAP_12, {{7, BUTTON_SALVO, 57, 14}, {6, BUTTON_SHELL, 57, 13}, {20, BUTTON_BUILD_2, 71, 23}, {-1, 0, 0, 0}}},
    {38, KEYMAP_20, {{21, PANEL_HOOK_UP, 83, 20}, {16, PANEL_TAKE_COVER, 63, 18}, {13, PANEL_REPAIR_BRIDGE, 75, 5},
                     {-1, 0, 0, 0}}},
    {39, KEYMAP_21, {{17, PANEL_SCATTER, 65, 19}, {-1, 0, 0, 0}}},
    {40, KEYMAP_22, {{2, PANEL_STOP, 61, 4}, {-1, 0, 0, 0}}},
    {7, KEYMAP_HM, {{0, PANEL_HOLD_POSITION, 29, 8}, {-1, 0, 0, 0}}},
    {8, KEYMAP_HF, {{1, PANEL_HOLD_FIRE, 32, 9}, {-1, 0, 0, 0}}},
};

// Relies on the order buttons being numbered without gaps, 19 to 33.
bool is_order(int32_t id) { return id >= BUTTON_MOVE && id <= BUTTON_GIVE; }
bool is_toggle(int32_t id) { return id == PANEL_HOLD_POSITION || id == PANEL_HOLD_FIRE; }

// The picture of a toggle: 0 all of the units that offer it hold, 1 some, 2 none.
int32_t toggle_picture(int32_t id) {
  const SELECTION& s = g_selection;
  const int32_t all = id == PANEL_HOLD_POSITION ? s.hold_position_all : s.hold_fire_all;
  const int32_t any = id == PANEL_HOLD_POSITION ? s.hold_position_any : s.hold_fire_any;
  return all ? 0 : any ? 1 : 2;
}

// An order without a button is simply skipped; BUTTON_GIVE has no place in GRID and comes from a
// key.
void show_pressed(int32_t id, bool pressed) {
  if (PICTURE_BUTTON* b = bottom_panel_find(id)) b->set_picture(pressed ? 1 : 0);
}

const CHOICE* chosen(const POSITION& position, uint32_t bits) {
  for (const CHOICE& c : position.choices) {
    if (c.bit < 0) break;
    if (bits >> c.bit & 1) return &c;
  }
  return nullptr;
}

}  // namespace

void order_mode_set_pending(ORDER_MODE* mode, int32_t id) {
  if (mode->pending_order) show_pressed(mode->pending_order, false);
  mode->pending_order = id;
  if (id) show_pressed(id, true);
  const int32_t crossing = id == BUTTON_BUILD_2 ? 1 : 0;
  // Only a real change redraws the minimap; going from one order to another usually leaves the
  // display at 0.
  if (g_field_view.crossing_display != crossing) {
    g_field_view.crossing_display = crossing;
    minimap_invalidate();
  }
}

void order_mode_build_grid(ORDER_MODE* mode) {
  if (g_selection.kind != SELECTION_OWN) {
    bottom_panel_delete_group(PANEL_GROUP_MODE);
    order_mode_set_pending(mode, 0);
    return;
  }
  const uint32_t bits = g_selection.capabilities;
  for (const POSITION& position : GRID) {
    const CHOICE* choice = chosen(position, bits);
    PICTURE_BUTTON* there = dynamic_cast<PICTURE_BUTTON*>(panel_find_control_at_rect(&g_bottom_panel, position.rect));
    // A control of another group in this rectangle is neither reused nor deleted.
    if (there && there->group != PANEL_GROUP_MODE) there = nullptr;
    if (there && (!choice || there->id != choice->id)) {
      // An order whose button goes is released too, so that a later click cannot issue what the
      // selection no longer offers.
      if (there->id == mode->pending_order) order_mode_set_pending(mode, 0);
      bottom_panel_delete(there->id);
      there = nullptr;
    }
    if (!choice) continue;
    if (!there) {
      const bool check = is_order(choice->id) || is_toggle(choice->id);
      there = bottom_panel_button(choice->id, position.rect, choice->pictures, is_toggle(choice->id) ? 3 : 2,
                                  position.action, choice->hint, PANEL_GROUP_MODE, check);
      // A new button starts released; if its order is still waiting it has to be shown pressed.
      if (there && choice->id == mode->pending_order) there->set_picture(1);
    }
    // Refreshed on kept buttons as well, since the hold state can change while the id stays the
    // same.
    if (there && is_toggle(choice->id)) there->set_picture(toggle_picture(choice->id));
  }
  // BUTTON_GIVE has no grid button whose removal would release it, so its capability is checked
  // here.
  if (mode->pending_order == BUTTON_GIVE && !(bits & CAPABILITY_SINGLE_PLAY)) order_mode_set_pending(mode, 0);
}
