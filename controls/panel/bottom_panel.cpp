// The bottom panel: placed from the interface pictures, with the minimap, the menu button and
// the factory the command modes make their buttons with.
#include "controls/panel/bottom_panel.h"

#include "controls/field/field_view.h"
#include "controls/panel/minimap.h"
#include "engine/input/input.h"
#include "engine/input/keymap.h"
#include "engine/module/module_globals.h"
#include "interface/panels/buttons.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"
#include "renderer/draw_interface.h"

// Owns the single bottom panel and makes the buttons the command modes put on it.
// bottom_panel_open() checks the interface pictures, creates the window along the screen's lower
// edge, then adds minimap, menu button and decorations. Buttons are addressed by id and by
// rectangle number, and carry a group so that a mode can remove its own at once. A non-null
// surface marks the panel as open; the button functions do nothing without it, so modes may call
// them while it is closed.
BOTTOM_PANEL g_bottom_panel;

namespace {

constexpr uint32_t PANEL_TAG = make_tag("PANL");
constexpr int32_t PANEL_Z = 10, PANEL_HINT = -1;
constexpr int32_t OVERLAY_Z[2] = {11, 12};
constexpr uint32_t RECT_MENU = 1, RECT_MINIMAP = 10;
constexpr int32_t HINT_MENU = 24;
// Bounds the picture array in bottom_panel_button(); the hold toggles need three pictures, the
// other buttons two.
constexpr int MAX_PICTURES = 3;

BOTTOM_PANEL& p = g_bottom_panel;

}  // namespace

void BOTTOM_PANEL::redraw_all() {
  PANEL::redraw_all();
  minimap_invalidate();
}

void BOTTOM_PANEL::draw_background() {
  PANEL::draw_background();
  const RLE_SPRITE* picture = interface_picture(INTR_PANEL_PICTURE);
  // The picture is skipped when no drawing interface is set or the clip leaves nothing to paint.
  if (picture && g_draw_interface && !panel_clip_empty(this))
    g_draw_interface->op.blit_sprite_to(0, 0, picture, g_interface_palette, &target);
}

void BOTTOM_PANEL::field_scrolled(int dx, int dy) {
  PANEL::field_scrolled(dx, dy);
  // Told before the camera moves: the outline leaves the old place for the new one.
  minimap_invalidate_outline(g_field_view.camera_x, g_field_view.camera_y);
  minimap_invalidate_outline(g_field_view.camera_x + dx, g_field_view.camera_y + dy);
}

int bottom_panel_open() {
  bottom_panel_close();   // opened again (a loaded game): one panel
  uint32_t entries = 0;
  const int32_t* table = pack_rect_table(&g_interface_pack, INTR_PANEL_RECTS, &entries);
  const RLE_SPRITE* picture = interface_picture(INTR_PANEL_PICTURE);
  if (!table || !picture) return 0;
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  // The picture is outside input: one wider or higher than the screen gives no panel.
  const int32_t w = picture->width_m1 + 1, h = picture->height;
  if (w < 1 || h < 1 || w > sw || h > sh) return 0;
  // Left, top, right and bottom, with the last two inclusive: on a 1024 x 768 screen a picture of
  // 1024 x 150 gives 0, 618, 1023, 767.
  const int32_t rect[4] = {0, sh - h, w - 1, sh - 1};
  if (!panel_create(&p, PANEL_TAG, rect, PANEL_Z, PANEL_HINT, 0)) return 0;
  // Has to come before the minimap and the buttons, which look up their places by number in this
  // table.
  panel_set_rect_table(&p, table, entries);
  if (const int32_t* place = panel_rect_at(&p, RECT_MINIMAP)) minimap_open(&p, place[0]);
  bottom_panel_button(PANEL_MENU_BUTTON, RECT_MENU, INTR_MENU_BUTTON, 2, KEYMAP_MENU, HINT_MENU, PANEL_GROUP_MENU, false);
  // Decorations are optional: with neither present the answer stays 1, otherwise it is that of the
  // last overlay_show().
  int shown = 1;
  for (int i = 0; i < 2; ++i) {
    const RLE_SPRITE* decoration = interface_picture(INTR_PANEL_OVERLAY + uint32_t(i));
    if (!decoration) continue;
    overlay_set_picture(&p.decorations[i], p.left, p.top, decoration, g_interface_palette);
    shown = overlay_show(&p.decorations[i], OVERLAY_Z[i]);
  }
  return shown;
}

// Also runs at the start of each opening, when there may be nothing to close, so overlays and
// window are tested before they are taken down.
void bottom_panel_close() {
  minimap_close();
  for (OVERLAY& o : p.decorations)
    if (overlay_is_shown(&o)) overlay_hide(&o);
  if (p.surface || window_is_shown(&p)) p.destroy();
}

int bottom_panel_is_open() { return p.surface != nullptr; }

PICTURE_BUTTON* bottom_panel_button(uint8_t id, uint32_t rect, uint32_t first, int32_t count, int action,
                                    int32_t hint, int32_t group, bool check) {
  // Callers have to expect null: the panel may be closed, or the count outside 1 .. 3.
  if (!p.surface || count < 1 || count > MAX_PICTURES) return nullptr;
  const RLE_SPRITE* pictures[MAX_PICTURES] = {};
  for (int32_t i = 0; i < count; ++i) pictures[i] = interface_picture(first + uint32_t(i));
  // Key-map bindings are key-state indexes; a button compares virtual keys.
  int32_t hotkey = -1;
  // An action of -1, an unbound key or a key without a virtual code leaves the hotkey at -1, and
  // the button is made all the same.
  if (action >= 0 && action < KEY_BINDING_COUNT && g_key_bindings[action].key) {
    const int vk = plat_vk_from_scan(g_key_bindings[action].key);
    if (vk > 0) hotkey = vk;
  }
  PICTURE_BUTTON* button =
      check ? static_cast<PICTURE_BUTTON*>(create_checkbutton(&p, id, rect, 0, count, pictures, pictures[0],
                                                              g_interface_palette, hotkey, hint))
            : create_pushbutton(&p, id, rect, 0, count, pictures, pictures[0], g_interface_palette, hotkey, hint);
  // Without its group the button would escape bottom_panel_delete_group() and outlive its mode.
  if (button) button->group = group;
  return button;
}

// Ids are created as uint8_t, hence the range 1 .. 255. A control that is not a picture button is
// reported as null.
PICTURE_BUTTON* bottom_panel_find(int32_t id) {
  if (!p.surface || id < 1 || id > 255) return nullptr;
  return dynamic_cast<PICTURE_BUTTON*>(panel_find_control(&p, id));
}

// Unlike bottom_panel_find(), this takes a control of whatever type has the id; an unknown id does
// nothing.
void bottom_panel_delete(int32_t id) {
  if (!p.surface || id < 1 || id > 255) return;
  if (CONTROL* c = panel_find_control(&p, id)) panel_delete_control(&p, c);
}

void bottom_panel_delete_group(int32_t group) {
  if (!p.surface) return;
  for (CONTROL* c = p.first_child; c;) {
    // Read before the deletion, since c must not be followed once it has been deleted.
    CONTROL* next = c->below;
    if (c->group == group) panel_delete_control(&p, c);
    c = next;
  }
}
