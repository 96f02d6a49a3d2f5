// The picture pack of a panel that owns menu widgets (menu.dat): the records the
// widgets read, loaded through the checked pack loader, and its three colour tables.
#pragma once
#include <cstdint>

#include "interface/resources/interface_pack.h"

class CONTROL;

// Records of the pack the widgets read.
enum : uint32_t {
  MENU_PALETTE = 0,         // the palette of every widget picture
  MENU_SLIDER_LEFT = 25,    // slider: left and right end, middle, knob
  MENU_SLIDER_RIGHT = 26,
  MENU_SLIDER_MIDDLE = 27,
  MENU_SLIDER_KNOB = 28,
  MENU_SCROLL_UP = 29,      // 29, 30: the scroller's up arrow, normal and pressed
  MENU_SCROLL_DOWN = 31,    // 31, 32: the down arrow
  MENU_SCROLL_KNOB = 33,
  MENU_FONT = 45,
  MENU_SELECTED = 46,       // selected text colours
  MENU_NORMAL = 47,         // normal text colours
};

// The records above with their kinds: what widget_pack_load checks, so the widgets
// trust them afterwards.
extern const PACK_USE MENU_PACK_USES[];
extern const uint32_t MENU_PACK_USE_COUNT;

// Every record of the in-game menu's pack (0 to 47) with its kind: the widgets' records
// above, the menu's pictures, fonts, palettes and the pages' rectangle tables (38 to 44).
extern const PACK_USE* const GAME_MENU_PACK_USES;
extern const uint32_t GAME_MENU_PACK_USE_COUNT;

struct WIDGET_PACK {
  INTERFACE_PACK pack;
  uint16_t palette[256];    // record 0, registered as an interface palette
  uint16_t selected[256];   // record 46
  uint16_t normal[256];     // record 47
};

// Loads the pack (the records above checked) and registers its three colour tables;
// 0 after the loader's report, with nothing loaded or registered.
int widget_pack_load(WIDGET_PACK* pack, const char* name);
// The same with the records of a panel that reads more of the pack (a list holding the
// widgets' records).
int widget_pack_load(WIDGET_PACK* pack, const char* name, const PACK_USE* uses, uint32_t use_count);
// Unregisters the colour tables and frees the pack; an empty pack is accepted.
void widget_pack_free(WIDGET_PACK* pack);
// The checked records of the pack of a control's panel: null when its panel keeps
// none (asserted: a widget that reads the pack needs an owner that keeps one).
const WIDGET_PACK* widget_pack_of(const CONTROL* control);
const RLE_SPRITE* widget_picture(const CONTROL* control, uint32_t record);
const FONT* widget_font(const CONTROL* control);

// Trace lines of the scroller and slider: to standard error, only while the
// environment variable TOLVAR_WIDGET_TRACE is set.
void widget_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
