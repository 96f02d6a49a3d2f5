// Stand-in for the game's bottom panel until it is built: a small panel from its own
// records of intrpic.dat, a welcome line in the message log and one push button that
// shows another line.
#include <cstring>

#include "common/module_protocol.h"
#include "engine/input/input.h"
#include "engine/module/module_globals.h"
#include "interface/panels/buttons.h"
#include "interface/panels/panel.h"
#include "interface/resources/interface_desc.h"
#include "interface/text/message_log.h"
#include "interface/windows/hud_standins.h"
#include "interface/windows/window_manager.h"
#include "platform/system/texts.h"

namespace {

constexpr uint32_t PANEL_TAG = make_tag("PANL");
constexpr int32_t PANEL_Z = 10, PANEL_HINT = -1;
constexpr uint8_t BUTTON_ID = 1;
constexpr uint32_t RECT_PANEL = 0, RECT_BUTTON = 1;   // entries of the rectangle table (panel pixels)
constexpr int32_t BUTTON_PICTURES = 3;
constexpr uint32_t TEXT_WELCOME = 150, TEXT_PRESSED = 151;
constexpr uint16_t BACKGROUND = 0x18E7;   // dark blue-grey in 565
constexpr uint16_t FRAME = 0x6B6D;

class STANDIN_PANEL : public PANEL {
 public:
  void draw_background() override {
    PANEL::draw_background();
    panel_fill_rect(this, 0, 0, width(), height(), FRAME);
    panel_fill_rect(this, 2, 2, width() - 4, height() - 4, BACKGROUND);
  }
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override {
    if (panel_tag != PANEL_TAG || control_id != BUTTON_ID) return PANEL::control_event(panel_tag, control_id, notification, value);
    show_text(TEXT_PRESSED);
    return 1;
  }
  static void show_text(uint32_t id) {
    char text[256] = "";
    MODULE_CONTEXT* context = module_context();
    if (context && context->texts && plat_load_string(context->texts, id, text, sizeof text) > 0)
      show_message(-1, -1, "%s", text);
  }
};

STANDIN_PANEL g_panel;

}  // namespace

int bottom_panel_open() {
  bottom_panel_close();   // opened again (a loaded game): one panel
  uint32_t entries = 0;
  const int32_t* table = pack_rect_table(&g_interface_pack, INTR_PANEL_RECTS, &entries);
  if (!table || entries <= RECT_BUTTON) return 0;   // no interface pack: no panel
  const int32_t* size = table + 4 * RECT_PANEL;
  // The table is outside input: a size that does not fit the screen gives no panel.
  const int64_t wide = int64_t(size[2]) - size[0] + 1, high = int64_t(size[3]) - size[1] + 1;
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  if (wide < 1 || high < 1 || wide > sw - 32 || high > sh - 16) return 0;
  const int32_t w = int32_t(wide), h = int32_t(high);
  // At the lower right, clear of the message lines.
  const int32_t rect[4] = {sw - w - 16, sh - h - 8, sw - 17, sh - 9};
  if (!panel_create(&g_panel, PANEL_TAG, rect, PANEL_Z, PANEL_HINT, 0)) return 0;
  panel_set_rect_table(&g_panel, table, entries);
  const RLE_SPRITE* pictures[BUTTON_PICTURES];
  for (int i = 0; i < BUTTON_PICTURES; ++i) pictures[i] = interface_picture(INTR_PANEL_BUTTON + uint32_t(i));
  create_pushbutton(&g_panel, BUTTON_ID, RECT_BUTTON, 0, BUTTON_PICTURES, pictures, pictures[0], g_interface_palette,
                    -1, 0);
  STANDIN_PANEL::show_text(TEXT_WELCOME);
  return 1;
}

void bottom_panel_close() {
  if (g_panel.surface || window_is_shown(&g_panel)) g_panel.destroy();
}
