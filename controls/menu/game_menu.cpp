// The in-game menu: opening and placement, the page change and its slide, keys, the
// answers of the boxes it opens, and the requests it makes to the game.
#include "controls/game_menu.h"

#include <algorithm>
#include <new>

#include "engine/input/input.h"
#include "controls/menu/game_menu_panel.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/pictures/palette.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_ref.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "interface/windows/window_manager.h"
#include "platform/display/virtual_keys.h"

namespace {

constexpr const char* PACK_NAME = "menu.dat";
constexpr uint32_t MENU_TAG = make_tag("MENU");
constexpr int32_t MENU_Z = 305;
// Leave kinds of the game mode's end.
constexpr int LEAVE_SECOND = 1, LEAVE_TO_FRONT_END = 3, LEAVE_RESULT = 0;

GAME_MENU* g_menu = nullptr;    // the open menu
int32_t g_slide_sign = 1;       // negated at every page opening

void play(const SOUND_REF& ref) {
  if (ref.scheme) sound_play(ref.scheme, ref.volume, ref.repeat_ms);
}

void free_menu(GAME_MENU* menu) {
  pal_unregister(menu->button_active);
  pal_unregister(menu->button_normal);
  pal_unregister(menu->label_colours);
  widget_pack_free(&menu->pack);
  menu->~GAME_MENU();
  mem_free(menu);
}

// The pack with every record checked, its six palettes registered and every page's
// rectangle table long enough; 0 after an I_GRAPH report.
int load_pack(GAME_MENU* menu) {
  if (!widget_pack_load(&menu->pack, PACK_NAME, GAME_MENU_PACK_USES, GAME_MENU_PACK_USE_COUNT)) return 0;
  for (int32_t page = PAGE_MAIN; page < PAGE_COUNT; ++page) {
    uint32_t entries = 0;
    game_menu_page_rects(menu, page, &entries);
    if (entries < game_menu_page_places(page)) {
      report_error("I_GRAPH", "%s: the rectangle table of page %d holds %u of %u places\n", PACK_NAME, page, entries,
                   game_menu_page_places(page));
      return 0;
    }
  }
  return pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, GM_BUTTON_ACTIVE, menu->button_active) &&
         pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, GM_BUTTON_NORMAL, menu->button_normal) &&
         pal_register_record(PAL_KIND_INTERFACE, PACK_NAME, GM_LABEL_COLOURS, menu->label_colours);
}

// Centred on a multiple of 16; vertically centred, or 160 pixels above the bottom when
// the centred panel would reach below screen height - 180; on a multiple of 8.
void place(int32_t width, int32_t height, int32_t out[4]) {
  const int32_t sw = g_window_manager.screen_width, sh = g_window_manager.screen_height;
  const int32_t left = std::max(0, (sw - width) / 2) & ~15;
  int32_t top = (sh - height) / 2;
  if (top + height > sh - 180) top = sh - height - 160;
  top = std::max(0, top) & ~7;
  out[0] = left;
  out[1] = top;
  out[2] = left + width - 1;
  out[3] = top + height - 1;
}

// The first z from the given one with no window and no overlay at z + 1 .. z + 4.
int32_t free_z(int32_t z) {
  for (;; ++z) {
    bool taken = window_find_by_priority(z) != nullptr;
    for (int32_t k = 1; k <= 4 && !taken; ++k) taken = overlay_find_by_priority(z + k) != nullptr;
    if (!taken) return z;
  }
}

bool sliding(const GAME_MENU* menu) {
  return menu->slide_state == SLIDE_OPENING || menu->slide_state == SLIDE_CLOSING;
}

// Pixels done: 4 per millisecond since the slide began, at most the travel.
int32_t progress(const GAME_MENU* menu) {
  const int32_t ms = std::max(int32_t(net_clock() - menu->slide_start), 0);
  return int32_t(std::min<int64_t>(int64_t(ms) * 4, game_menu_slide_travel(menu)));
}

// Page change: slides the open page closed, builds the next one when closed.
// Returns false when the menu closed (and freed itself).
bool change_page(GAME_MENU* menu) {
  if (menu->slide_state == SLIDE_OPEN && menu->target_page != menu->page) {
    play(g_interface_sounds.menu_close);
    menu->slide_state = SLIDE_CLOSING;
    menu->slide_start = net_clock();
  }
  if (menu->slide_state == SLIDE_CLOSED) {
    if (menu->opened_on_page && menu->target_page == PAGE_MAIN) menu->target_page = PAGE_NONE;
    if (menu->target_page == PAGE_NONE) {
      game_menu_close();
      return false;
    }
    game_menu_build_page(menu, menu->target_page);
    menu->page = menu->target_page;
    g_slide_sign = -g_slide_sign;
    menu->slide_direction = g_slide_sign;
    play(g_interface_sounds.menu_open);
    uint32_t entries = 0;
    const int32_t* rects = game_menu_page_rects(menu, menu->page, &entries);
    menu->frame_height = rects[2 * 4 + 3] - rects[2 * 4 + 1] + 1;
    menu->slide_state = SLIDE_OPENING;
    menu->slide_start = net_clock();
  }
  if (sliding(menu) && progress(menu) >= game_menu_slide_travel(menu)) {
    menu->slide_state = menu->slide_state == SLIDE_CLOSING ? SLIDE_CLOSED : SLIDE_OPEN;
    menu->slide_start = net_clock();
  }
  return true;
}

void draw_picture(GAME_MENU* menu, uint32_t record, int32_t x, int32_t y) {
  const RLE_SPRITE* picture = pack_picture(&menu->pack.pack, record);
  if (picture && g_draw_interface) g_draw_interface->op.blit_sprite_to(x, y, picture, menu->pack.palette, &menu->target);
}

}  // namespace

GAME_MENU* game_menu_object() { return g_menu; }

int32_t game_menu_slide_travel(const GAME_MENU* menu) {
  uint32_t entries = 0;
  const int32_t* layout = pack_rect_table(&menu->pack.pack, GM_LAYOUT, &entries);
  return menu->frame_height + (entries > 2 ? layout[2 * 4 + 2] - layout[2 * 4 + 0] : 0);
}

int game_menu_open(int32_t page) {
  if (g_menu) return 1;
  if (page < PAGE_NONE || page >= PAGE_COUNT) return 0;
  void* block = mem_alloc(sizeof(GAME_MENU), "menu");
  if (!block) return 0;
  GAME_MENU* menu = new (block) GAME_MENU();
  if (!load_pack(menu)) {
    free_menu(menu);
    return 0;
  }
  const RLE_SPRITE* background = pack_picture(&menu->pack.pack, GM_BACKGROUND);
  const int32_t width = int32_t(background->width_m1) + 1, height = int32_t(background->height);
  int32_t rect[4];
  place(width, height, rect);
  const int32_t z = free_z(MENU_Z);
  if (!menu->create(MENU_TAG, rect, z, 0, 1)) {
    // A background of no rows, or one no window can take, is the pack's fault too.
    report_error("I_GRAPH", "%s: no panel of %d x %d pixels can open\n", PACK_NAME, width, height);
    free_menu(menu);
    return 0;
  }
  g_menu = menu;
  // The main page given by name is no direct opening: its back would close the menu
  // before it ever showed.
  menu->opened_on_page = page != PAGE_NONE && page != PAGE_MAIN;
  if (!g_game.network_play) g_game.pause_flags |= PAUSE_BY_MENU;
  for (int i = 0; i < 4; ++i) {
    overlay_set_picture(&menu->frames[i], menu->left, menu->top,
                        pack_picture(&menu->pack.pack, GM_FRAME_FIRST + uint32_t(i)), menu->pack.palette);
    overlay_show(&menu->frames[i], z + 1 + i);
  }
  menu->slide_state = SLIDE_CLOSED;
  menu->page = PAGE_NONE;
  menu->target_page = page != PAGE_NONE ? page : PAGE_MAIN;
  return 1;
}

void game_menu_close() {
  GAME_MENU* menu = g_menu;
  if (!menu) return;
  g_menu = nullptr;
  for (OVERLAY& frame : menu->frames) overlay_hide(&frame);
  menu->destroy();
  if (!g_game.network_play) g_game.pause_flags &= ~PAUSE_BY_MENU;
  free_menu(menu);
}

int game_menu_is_open() { return g_menu != nullptr; }

void GAME_MENU::tick(int ticked, int covered) {
  const int32_t before = slide_state;
  if (!change_page(this)) return;
  // Every frame of a slide shows the whole panel anew, and so does the frame that ends it:
  // the open page (or the closed frame) is drawn only then.
  if (sliding(this) || slide_state != before) control_invalidate_rect(this, 0, 0, width() - 1, height() - 1);
  PANEL::tick(ticked, covered);
}

// The slide: the frame grows down from the layout's entry 2, then uncovers the page
// sideways; the open menu shows the whole frame.
void GAME_MENU::draw_background() {
  PANEL::draw_background();
  draw_picture(this, GM_BACKGROUND, 0, 0);
  uint32_t entries = 0;
  const int32_t* layout = pack_rect_table(&pack.pack, GM_LAYOUT, &entries);
  if (!layout || entries < 3) return;
  const int32_t x1 = layout[8], y1 = layout[9], x2 = layout[10];
  draw_picture(this, GM_SLIDE_BACKGROUND, 0, 0);
  const bool minus = slide_direction < 0;
  const int32_t d = progress(this);
  const int32_t shown = slide_state == SLIDE_OPEN                ? game_menu_slide_travel(this)
                        : slide_state == SLIDE_OPENING           ? d
                        : slide_state == SLIDE_CLOSING           ? game_menu_slide_travel(this) - d
                                                                 : 0;
  const int32_t grown = std::min(shown, frame_height);
  {
    PANEL_CLIP_SCOPE clip(this, 0, 0, width() - 1, y1 + grown);
    if (slide_state == SLIDE_OPEN) {
      draw_picture(this, GM_FRAME_MINUS, 0, 0);
      draw_picture(this, GM_FRAME_PLUS, 0, 0);
    } else {
      draw_picture(this, minus ? GM_FRAME_MINUS : GM_FRAME_PLUS, 0, 0);
    }
  }
  draw_picture(this, minus ? GM_EDGE_MINUS : GM_EDGE_PLUS, x1, y1 + grown);
  draw_picture(this, minus ? GM_SIDE_LEFT : GM_SIDE_RIGHT, minus ? x1 : x2, y1);
  draw_picture(this, GM_SIDE_BELOW, minus ? x1 : x2, y1 + grown);
}

void GAME_MENU::draw() {
  if (slide_state == SLIDE_OPEN) {
    PANEL::draw();
    return;
  }
  // The frame as far as it has slid, then the part of the page it uncovers.
  draw_background();
  uint32_t entries = 0;
  const int32_t* layout = pack_rect_table(&pack.pack, GM_LAYOUT, &entries);
  if (!layout || entries < 3 || slide_state == SLIDE_CLOSED) return;
  const int32_t d = slide_state == SLIDE_OPENING ? progress(this) : game_menu_slide_travel(this) - progress(this);
  const int32_t across = d - frame_height;
  if (across <= 0) return;
  const int32_t x1 = layout[8], x2 = layout[10];
  const int32_t border = slide_direction < 0 ? x1 + across : x2 - across;
  {
    PANEL_CLIP_SCOPE clip(this, slide_direction < 0 ? 0 : border, 0, slide_direction < 0 ? border : width() - 1,
                          height() - 1);
    if (!clip.empty()) PANEL::draw();
  }
  draw_picture(this, GM_COVER, border, layout[9]);
}

int GAME_MENU::key(const INPUT_EVENT* event) {
  if (slide_state != SLIDE_OPEN) return 1;
  if (event->code == KEY_ESCAPE) {
    post(panel_find_control(this, BUTTON_EXIT) ? BUTTON_EXIT : BUTTON_BACK, 0, 0);
    return 1;
  }
  if (event->code == KEY_RETURN) {
    post(BUTTON_BACK, 0, 0);
    return 1;
  }
  return PANEL::key(event);
}

void menu_request_quit(int32_t kind) {
  cgame* mode = g_game.game_mode;
  if (!mode) return;
  if (kind == 1 || kind == MENU_QUIT_TO_FRONT_END) mode->report_end(SIDE_QUIT, LEAVE_TO_FRONT_END);
  else if (kind == MENU_QUIT_SECOND) mode->report_end(SIDE_QUIT, LEAVE_SECOND);
  else if (kind == MENU_QUIT_RESULT) mode->report_end(SIDE_QUIT, LEAVE_RESULT);
}
