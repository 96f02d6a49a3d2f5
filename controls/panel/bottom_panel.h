// The bottom panel: the strip at the bottom of the screen with the minimap, the menu
// button, the command modes' buttons and its two decoration overlays.
#pragma once
#include <cstdint>

#include "interface/overlays/overlay.h"
#include "interface/panels/panel.h"

class PICTURE_BUTTON;

class BOTTOM_PANEL : public PANEL {
 public:
  void redraw_all() override;                    // the whole panel, and the minimap invalidated
  void draw_background() override;               // interface picture 1 at the panel origin
  void field_scrolled(int dx, int dy) override;  // the panel's cells marked in the screen grid

  OVERLAY decorations[2];
};
extern BOTTOM_PANEL g_bottom_panel;

// Control groups of the panel: the grid and toggles of a mode, the plane and spy
// buttons, the menu button.
enum : int32_t { PANEL_GROUP_MODE = 0, PANEL_GROUP_PLANES = 5, PANEL_GROUP_MENU = 10 };
constexpr int32_t PANEL_MENU_BUTTON = 2;

// Opens the panel at the bottom of the screen in the size of interface picture 1, with the
// rectangle table of record 0, the minimap at rectangle 10's x, the menu button and the
// overlays; 0 when the pictures are
// not loaded or the panel cannot be made.
int bottom_panel_open();
// Hides the overlays and destroys the panel with its controls; nothing when it is closed.
void bottom_panel_close();
int bottom_panel_is_open();

// A button of the panel: id at rectangle rect, pictures from first (count of them), the
// key of key-map action (or -1 for no hotkey), a hint text id and a group. A check
// button notifies on press, a push button on release. Null when it cannot be made.
PICTURE_BUTTON* bottom_panel_button(uint8_t id, uint32_t rect, uint32_t first, int32_t count, int action,
                                    int32_t hint, int32_t group, bool check);
// The panel's control of that id, null none (or no panel).
PICTURE_BUTTON* bottom_panel_find(int32_t id);
// Deletes the control of that id, or every control of the group.
void bottom_panel_delete(int32_t id);
void bottom_panel_delete_group(int32_t group);
