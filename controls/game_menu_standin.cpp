// Stand-in for the in-game menu until it is built: page 8 shows the briefing in a
// list with its scroller, a slider, an edit box and two text buttons (close the page;
// ask whether to leave the game). The first page (the menu button) and the quit page
// queue the local player's leave, so the game still ends by key; the save and load pages
// save and load the quick save "QUICK" at once; other pages open nothing.
#include "controls/game_menu.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/input/interface_texts.h"
#include "game/game_state.h"
#include "game/savegame.h"
#include "interface/boxes/message_box.h"
#include "interface/panels/panel.h"
#include "interface/widgets/list_box.h"
#include "interface/widgets/menu_widgets.h"
#include "interface/widgets/scroller.h"
#include "interface/widgets/widget_pack.h"
#include "interface/windows/window_manager.h"

namespace {

constexpr uint32_t MENU_TAG = make_tag("MENU");
constexpr uint32_t EXIT_BOX_TAG = make_tag("mbCE");
constexpr int32_t MENU_Z = 305, FIRST_PAGE = 1, QUIT_PAGE = 5, SAVE_PAGE = 6, LOAD_PAGE = 7, BRIEFING_PAGE = 8;
constexpr const char* QUICK_SAVE = "QUICK";
constexpr int32_t WIDTH = 480, HEIGHT = 352;
constexpr int32_t ROWS = 7;
// Controls; the list's rows take ids 2 to 8, the scroller's arrows 10 and 11.
enum : uint8_t { LIST_ID = 1, SCROLLER_ID = 9, EDIT_ID = 12, SLIDER_ID = 13, CLOSE_ID = 14, LEAVE_ID = 15,
                 TITLE_ID = 16 };
constexpr int32_t TEXT_TITLE = 163, TEXT_CLOSE = 160, TEXT_LEAVE = 161, TEXT_ASK = 162, TEXT_YES = 97, TEXT_NO = 98;
constexpr uint16_t BACKGROUND = 0x18E7, FRAME = 0x6B6D, FIELD = 0x0841;

// Panel pixels, by control id: the list and its rows, the scroller's track and arrows.
constexpr int32_t RECTS[][4] = {
    {0, 0, -1, -1},        {24, 48, 423, 223},   {24, 48, 423, 72},     {24, 73, 423, 97},     {24, 98, 423, 122},
    {24, 123, 423, 147},   {24, 148, 423, 172},  {24, 173, 423, 197},   {24, 198, 423, 222},   {440, 64, 455, 207},
    {440, 48, 455, 63},    {440, 208, 455, 223}, {24, 240, 223, 263},   {240, 240, 455, 263},  {40, 296, 199, 327},
    {264, 296, 439, 327},  {24, 12, 455, 35},
};
constexpr uint32_t RECT_COUNT = sizeof RECTS / sizeof RECTS[0];

class STANDIN_MENU : public PANEL {
 public:
  const WIDGET_PACK* picture_pack() const override { return &pack; }
  void draw_background() override {
    PANEL::draw_background();
    panel_fill_rect(this, 0, 0, width(), height(), FRAME);
    panel_fill_rect(this, 2, 2, width() - 4, height() - 4, BACKGROUND);
    for (uint8_t id : {LIST_ID, EDIT_ID}) {
      const int32_t* r = RECTS[id];
      panel_fill_rect(this, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, FIELD);
    }
  }
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override {
    if (panel_tag == MENU_TAG && control_id == CLOSE_ID) {
      game_menu_close();
      return 1;
    }
    if (panel_tag == MENU_TAG && control_id == LEAVE_ID) {
      close_message_box_by_tag(EXIT_BOX_TAG);
      open_message_box(EXIT_BOX_TAG, TEXT_ASK, TEXT_YES, TEXT_NO, 1);
      return 1;
    }
    return PANEL::control_event(panel_tag, control_id, notification, value);
  }

  WIDGET_PACK pack{};
  int32_t rects[RECT_COUNT * 4] = {};
};

STANDIN_MENU* g_menu = nullptr;

void add_controls(STANDIN_MENU* menu) {
  const WIDGET_PACK& pack = menu->pack;
  const FONT* font = pack_font(&pack.pack, MENU_FONT);
  if (MN_TEXT* title = control_new<MN_TEXT>("mn_text", TITLE_ID, TITLE_ID, font, pack.selected)) {
    mn_text_set_text(title, interface_text(TEXT_TITLE));
    panel_add_control(menu, title, 0, 1, 0);
  }
  // The scroller first: the list finds it among the children when it attaches.
  if (MN_SCROLLER* scroller = control_new<MN_SCROLLER>("mn_scroller", SCROLLER_ID, SCROLLER_ID, 0))
    panel_add_control(menu, scroller, 0, 2, 0);
  if (MN_BRIEFING* list = control_new<MN_BRIEFING>("mn_briefing", LIST_ID, ROWS, SCROLLER_ID, 0))
    panel_add_control(menu, list, 0, 2, 0);
  const int32_t* s = RECTS[SLIDER_ID];
  if (MN_SLIDER* slider = control_new<MN_SLIDER>("mn_slider", SLIDER_ID, s[0], s[1], s[2] - s[0] + 1, s[3] - s[1] + 1,
                                                 MN_SLIDER_SETTINGS{10, 5, 400}, 0))
    panel_add_control(menu, slider, 0, 2, 0);
  for (uint8_t id : {CLOSE_ID, LEAVE_ID}) {
    const int32_t* r = RECTS[id];
    if (MN_PBUTTON* button = control_new<MN_PBUTTON>(
            "mn_pbutton", id, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1,
            interface_text(id == CLOSE_ID ? TEXT_CLOSE : TEXT_LEAVE), MN_ALIGN_CENTRE, font, pack.normal,
            pack.selected, -1, 0))
      panel_add_control(menu, button, 0, 3, 0);
  }
  // The edit box last: it takes every key, so the buttons before it see their hotkeys.
  if (MN_EDITBOX* edit = control_new<MN_EDITBOX>("mn_editbox", EDIT_ID, 10, font, pack.selected))
    panel_add_control(menu, edit, 0, 0, 0);
}

}  // namespace

int game_menu_open(int32_t page) {
  if (g_menu) return 1;
  if (page == FIRST_PAGE || page == QUIT_PAGE) {
    local_player_leave();
    return 0;
  }
  if (page == SAVE_PAGE) {
    menu_request_save(QUICK_SAVE);
    return 0;
  }
  if (page == LOAD_PAGE) {
    menu_request_load(QUICK_SAVE);
    return 0;
  }
  if (page != BRIEFING_PAGE) return 0;
  void* block = mem_alloc(sizeof(STANDIN_MENU), "gamemenu");
  if (!block) return 0;
  STANDIN_MENU* menu = new (block) STANDIN_MENU();
  for (uint32_t i = 0; i < RECT_COUNT; ++i) std::copy(RECTS[i], RECTS[i] + 4, menu->rects + 4 * i);
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  const int32_t left = std::max(0, (sw - WIDTH) / 2) & ~15, top = std::max(0, (sh - HEIGHT) / 2) & ~7;
  const int32_t rect[4] = {left, top, left + WIDTH - 1, top + HEIGHT - 1};
  if (!widget_pack_load(&menu->pack, "menu.dat") || !menu->create(MENU_TAG, rect, MENU_Z, 0, 1)) {
    menu->destroy();
    widget_pack_free(&menu->pack);
    menu->~STANDIN_MENU();
    mem_free(menu);
    return 0;
  }
  panel_set_rect_table(menu, menu->rects, RECT_COUNT);
  g_menu = menu;
  add_controls(menu);
  return 1;
}

void game_menu_close() {
  close_message_box_by_tag(EXIT_BOX_TAG);
  STANDIN_MENU* menu = g_menu;
  if (!menu) return;
  g_menu = nullptr;
  menu->destroy();
  widget_pack_free(&menu->pack);
  menu->~STANDIN_MENU();
  mem_free(menu);
}

int game_menu_is_open() { return g_menu != nullptr; }
