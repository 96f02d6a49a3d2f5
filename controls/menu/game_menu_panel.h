// The in-game menu's panel: nine pages built from menu.dat that slide open and closed.
#pragma once
#include <cstdint>
#include <vector>

#include "controls/menu/save_list.h"
#include "interface/overlays/overlay.h"
#include "interface/panels/panel.h"
#include "interface/widgets/widget_pack.h"

// Records of menu.dat besides the widgets' own.
enum : uint32_t {
  GM_BACKGROUND = 1, GM_FRAME_FIRST = 2, GM_OPEN_INSIDE = 6, GM_SIDE_BELOW = 7, GM_SIDE_LEFT = 8, GM_SIDE_RIGHT = 9,
  GM_FRAME_MINUS = 10, GM_FRAME_PLUS = 11, GM_SLIDE_BACKGROUND = 12, GM_EDGE_MINUS = 13, GM_EDGE_PLUS = 14,
  GM_COVER = 15, GM_BUTTON_FONT = 16, GM_BUTTON_ACTIVE = 17, GM_BUTTON_NORMAL = 18, GM_LABEL_FONT = 19,
  GM_LABEL_COLOURS = 20, GM_CHECK_FIRST = 21, GM_PAGE_PICTURE_FIRST = 34, GM_LAYOUT = 38,
};

enum : int32_t {
  PAGE_NONE = 0, PAGE_MAIN = 1, PAGE_SOUND = 2, PAGE_GAME = 3, PAGE_DISPLAY = 4, PAGE_QUIT = 5, PAGE_SAVE = 6,
  PAGE_LOAD = 7, PAGE_BRIEFING = 8, PAGE_COUNT = 9,
};
enum : int32_t { SLIDE_CLOSED = 0, SLIDE_CLOSING = 1, SLIDE_OPEN = 2, SLIDE_OPENING = 3 };
enum : uint8_t { BUTTON_BACK = 100, BUTTON_EXIT = 101 };

class GAME_MENU : public PANEL {
 public:
  const WIDGET_PACK* picture_pack() const override { return &pack; }
  void tick(int ticked, int covered) override;
  void draw_background() override;
  void draw() override;
  int key(const INPUT_EVENT* event) override;
  int control_event(uint32_t panel_tag, int32_t control_id, int32_t notification, int32_t value) override;

  OVERLAY frames[4];
  WIDGET_PACK pack{};
  uint16_t button_active[256] = {};
  uint16_t button_normal[256] = {};
  uint16_t label_colours[256] = {};
  int32_t opened_on_page = 0;
  int32_t slide_state = SLIDE_CLOSED;
  int32_t page = PAGE_NONE;
  int32_t target_page = PAGE_MAIN;
  int32_t slide_direction = 1;
  uint32_t slide_start = 0;
  int32_t frame_height = 0;
  int32_t quit_kind = 0;
  std::vector<SAVE_ENTRY> saves;
};

// The rectangle table of a page (null for page 0) and the places it must hold.
int32_t* game_menu_page_rects(const GAME_MENU* menu, int32_t page, uint32_t* entries);
uint32_t game_menu_page_places(int32_t page);
// Deletes the page's controls and builds the page's own.
void game_menu_build_page(GAME_MENU* menu, int32_t page);
// Slide progress: the travel and the pixels done since the slide began.
int32_t game_menu_slide_travel(const GAME_MENU* menu);
// The save folder setting (text 72), and the save list of the page read again.
void game_menu_list_saves(GAME_MENU* menu);
// The open menu, or null.
GAME_MENU* game_menu_object();
