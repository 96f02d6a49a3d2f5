// The interface's resources: the picture pack intrpic.dat with its palette intr.pl,
// the sounds and animations that misc\interface names.
#pragma once
#include <cstdint>

#include "engine/sound/sound_ref.h"
#include "interface/resources/interface_pack.h"

class DESC;
struct LINE_TOKENIZER;

// Records of intrpic.dat that the toolkit reads.
enum : uint32_t {
  INTR_PANEL_RECTS = 0,       // the bottom panel's rectangle table
  INTR_PANEL_PICTURE = 1,     // the bottom panel's background
  INTR_PANEL_OVERLAY = 2,     // and 3: its decorations
  INTR_HINT_RECTS = 4,        // the hint line's rectangle table
  INTR_HINT_PICTURE = 5,      // its background
  INTR_HINT_OVERLAY = 6,
  INTR_HINT_BAR_FIRST = 7,    // 7 to 10: the bars' frames
  INTR_INTERFACE_FONT = 11,
  INTR_MESSAGE_FONT = 12,
  INTR_GROUP_FONT = 13,       // the units' group digits
  INTR_CLOCK_FONT = 14,
  INTR_PAUSE_PICTURE = 15,    // and 16, the mark's dim phase
  INTR_MENU_BUTTON = 17,      // 17 to 84: the bottom panel's button pictures
  INTR_PANEL_BUTTONS_LAST = 84,
};
constexpr uint32_t INTR_PANEL_RECTS_MIN = 41;   // the bottom panel places controls up to rectangle 40
constexpr uint32_t INTR_HINT_RECTS_MIN = 11;    // the hint line's label (1) and bars (3 to 10)

constexpr int INTERFACE_NATIONS = 3;
constexpr int INTERFACE_PLANE_SLOTS = 12;   // nation x 4 + plane kind
constexpr int INTERFACE_MAPACK = 16;

// What misc\interface fills; cleared when the module loads.
struct INTERFACE_SOUNDS {
  SOUND_REF click;
  SOUND_REF under_attack[INTERFACE_NATIONS];
  SOUND_REF chat_message[INTERFACE_NATIONS];
  SOUND_REF aviation[INTERFACE_NATIONS];
  SOUND_REF planes_selected[INTERFACE_PLANE_SLOTS];
  SOUND_REF planes_go[INTERFACE_PLANE_SLOTS];
  SOUND_REF spy_next_waypoint[INTERFACE_NATIONS];
  SOUND_REF check_game;
  SOUND_REF check_interface;
  SOUND_REF menu_open;
  SOUND_REF menu_close;
};

extern INTERFACE_PACK g_interface_pack;
extern uint16_t g_interface_palette[256];
extern INTERFACE_SOUNDS g_interface_sounds;
extern int32_t g_mapack[INTERFACE_MAPACK];   // draw-list ids for the order code
extern DESC* g_miniani;                      // the minimap's animation
extern DESC* g_mapacklevel;
extern int32_t g_under_attack_interval;      // seconds, default 10

// Loads intrpic.dat (with the records the toolkit uses checked), registers intr.pl
// as the interface palette and reads misc\interface. 0 on the first error, reported.
int load_interface_desc();
// Takes one tokenized line of misc\interface; 0 when it is invalid (reported).
int interface_desc_line(const LINE_TOKENIZER* tokens, const char* line);
// Frees the pack.
void free_interface_pictures();

// The toolkit's records, null when the pack is not loaded.
const RLE_SPRITE* interface_picture(uint32_t record);
const FONT* interface_font(uint32_t record);

// Plays the click sound of buttons and widgets.
void play_click_sound();
