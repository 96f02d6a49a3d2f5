// The options: each slider and check button is a setting named by a text of the
// text-resource library, written as decimal text and applied to the running game.
#include "controls/menu/menu_options.h"

#include <algorithm>

#include "common/heap_string.h"
#include "common/sound_device.h"
#include "controls/field/field_view.h"
#include "engine/module/module_globals.h"
#include "engine/module/settings.h"
#include "engine/pictures/palette.h"
#include "engine/sound/cd_music.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_ref.h"
#include "game/game_state.h"
#include "interface/resources/interface_desc.h"
#include "interface/text/message_log.h"
#include "interface/windows/window_manager.h"
#include "world/map/map_state.h"

namespace {

// Converts between slider positions, which start at 0, and the values the game uses, which mostly
// start at an offset. Reading takes the stored setting, or the running game's value for the tick
// length, subtracts the offset and clamps the result to the slider. Writing does the reverse,
// storing the value and applying it to the running game. The two switches must therefore keep the
// same offsets and ranges, or a slider would reopen at a different place from where it was left.
enum : uint32_t {
  TEXT_BRIGHTNESS = 46, TEXT_REVERSE_STEREO = 48, TEXT_MESSAGE_TIME = 59, TEXT_MUSIC_VOLUME = 60,
  TEXT_EFFECTS_VOLUME = 61, TEXT_INTERFACE_VOLUME = 62, TEXT_TICK_LENGTH = 63, TEXT_MUSIC_ORDER = 64,
  TEXT_EDGE_SCROLL = 65, TEXT_KEY_SCROLL = 66, TEXT_TRACK_COUNT = 79,
};
constexpr int32_t DEFAULT_SCROLL = 32, DEFAULT_VOLUME = 70, DEFAULT_BRIGHTNESS = 100, DEFAULT_MESSAGE_TIME = 10000;
constexpr int32_t DEFAULT_TRACKS = 10;
constexpr int32_t CHOICE_FIRST = 61, CHOICE_LAST = 63;
constexpr int32_t MAP_PALETTES = PAL_RELOAD_GAME, INTERFACE_PALETTES = PAL_RELOAD_INTERFACE;

// Kept in memory and not written to the settings; at 0 none of the three buttons reads as checked.
int32_t g_choice = 0;   // the remembered check button of 61..63

int32_t read(uint32_t text, int32_t fallback) { return setting_get_int(str_load_format(text), fallback); }
int32_t read_brightness(int32_t index) {
  return setting_get_int(str_load_format(TEXT_BRIGHTNESS, index), DEFAULT_BRIGHTNESS);
}
void write_key(HEAP_STRING key, int32_t v) { setting_set_string(key, str_format("%i", v)); }
void write(uint32_t text, int32_t v) { write_key(str_load_format(text), v); }
// Index 0 of the brightness text belongs to the interface, so map sets count from 1 and each keeps
// its own brightness.
int32_t map_brightness_index() { return int32_t(g_map.map_set) + 1; }

void play(const SOUND_REF& ref, bool at_view_centre) {
  if (!ref.scheme) return;
  if (at_view_centre)
    sound_play_at(ref.scheme, g_field_view.camera_x + g_field_view.view_width / 2,
                  g_field_view.camera_y + g_field_view.view_height / 2, ref.volume, ref.repeat_ms);
  else
    sound_play(ref.scheme, ref.volume, ref.repeat_ms);
}

// The leftmost position is silence; the others store 26..100.
int32_t volume_stored(int32_t v) { return v == 0 ? 0 : v + 25; }

// The palettes are reloaded with the new brightness before the windows and the field are asked to
// redraw with them.
void redraw_with_palettes(int32_t mask) {
  pal_reload_all(mask);
  g_window_manager.redraw_all_windows = 1;
  g_window_manager.field_redraw_request = 1;
}

}  // namespace

void menu_read_options(int32_t id, MN_SLIDER_SETTINGS* out) {
  // An unknown id gets this neutral range with the slider at 0.
  MN_SLIDER_SETTINGS s{1000, 0, 1000};
  switch (id) {
    // Position 0 is the slowest, 60 ms a tick, and each step takes off 4 ms: 40 ms gives position
    // 5, and position 9 means 24 ms.
    case OPTION_TICK: s = {9, (60 - int32_t(g_game.tick_ms)) / 4, 200}; break;
    case OPTION_EDGE_SCROLL: s = {48, read(TEXT_EDGE_SCROLL, DEFAULT_SCROLL) - 8, 10}; break;
    case OPTION_KEY_SCROLL: s = {48, read(TEXT_KEY_SCROLL, DEFAULT_SCROLL) - 8, 10}; break;
    case OPTION_MUSIC_VOLUME:
    case OPTION_EFFECTS_VOLUME:
    case OPTION_INTERFACE_VOLUME: {
      const uint32_t text = id == OPTION_MUSIC_VOLUME     ? TEXT_MUSIC_VOLUME
                            : id == OPTION_EFFECTS_VOLUME ? TEXT_EFFECTS_VOLUME
                                                          : TEXT_INTERFACE_VOLUME;
      // Stored values up to 25 all show as position 0, the silent one; the default 70 shows as 45,
      // and 100 as the maximum 75.
      s = {75, std::max(read(text, DEFAULT_VOLUME), 25) - 25, 200};
      break;
    }
    // Positions 0 to 150 stand for 50 to 200 percent, so the default 100 sits at 50.
    case OPTION_MAP_BRIGHTNESS: s = {150, read_brightness(map_brightness_index()) - 50, 600}; break;
    case OPTION_INTERFACE_BRIGHTNESS: s = {150, read_brightness(0) - 50, 300}; break;
    case OPTION_MESSAGE_TIME: s = {30000, read(TEXT_MESSAGE_TIME, DEFAULT_MESSAGE_TIME) - 2000, 2147483647}; break;
    default: break;
  }
  // A stored setting can hold any number, so the position is forced into the slider's range; the
  // inner max keeps the upper bound from falling below the lower.
  s.value = std::clamp(s.value, 0, std::max(s.maximum, 0));
  *out = s;
}

// Apart from the tick length, v is used as it comes, so the caller must keep it within the range
// that menu_read_options gave.
void menu_write_option(int32_t id, int32_t v, int32_t flag) {
  switch (id) {
    case OPTION_TICK:
      // A network game's tick length comes from its session.
      if (g_game.network_play) return;
      g_game.tick_ms = uint32_t(60 - 4 * std::clamp(v, 0, 9));
      write(TEXT_TICK_LENGTH, int32_t(g_game.tick_ms));
      return;
    case OPTION_EDGE_SCROLL:
      g_window_manager.edge_scroll_speed = v + 8;
      write(TEXT_EDGE_SCROLL, v + 8);
      return;
    case OPTION_KEY_SCROLL:
      g_window_manager.key_scroll_speed = v + 8;
      write(TEXT_KEY_SCROLL, v + 8);
      return;
    case OPTION_MUSIC_VOLUME: {
      const int32_t w = volume_stored(v);
      write(TEXT_MUSIC_VOLUME, w);
      // The mixer value is a fraction, so position 45 is stored as 70 and becomes 0.7; the music
      // needs the extra call to take it up.
      g_sound.music_volume = float(w) / 100.0f;
      music_apply_volume();
      return;
    }
    case OPTION_EFFECTS_VOLUME: {
      const int32_t w = volume_stored(v);
      write(TEXT_EFFECTS_VOLUME, w);
      g_sound.world_volume = float(w) / 100.0f;
      // Played after the new volume is set, as a sample of it; a non-zero flag changes the volume
      // silently.
      if (flag == 0) play(g_interface_sounds.check_game, true);
      return;
    }
    case OPTION_INTERFACE_VOLUME: {
      const int32_t w = volume_stored(v);
      write(TEXT_INTERFACE_VOLUME, w);
      g_sound.interface_volume = float(w) / 100.0f;
      if (flag == 0) play(g_interface_sounds.check_interface, false);
      return;
    }
    case OPTION_MAP_BRIGHTNESS:
      write_key(str_load_format(TEXT_BRIGHTNESS, map_brightness_index()), v + 50);
      pal_set_game_brightness(float(v + 50) / 100.0f);
      redraw_with_palettes(MAP_PALETTES);
      return;
    case OPTION_INTERFACE_BRIGHTNESS:
      write_key(str_load_format(TEXT_BRIGHTNESS, 0), v + 50);
      pal_set_interface_brightness(float(v + 50) / 100.0f);
      redraw_with_palettes(INTERFACE_PALETTES);
      return;
    case OPTION_MESSAGE_TIME:
      // Here the flag works the other way round: with 0 nothing is stored or applied.
      if (!flag) return;
      write(TEXT_MESSAGE_TIME, v + 2000);
      g_message_log.display_time = v + 2000;
      return;
    default: return;
  }
}

int32_t menu_read_check(int32_t id) {
  if (id == OPTION_MUSIC_ORDER) return read(TEXT_MUSIC_ORDER, 0);
  if (id == OPTION_REVERSE_STEREO) return read(TEXT_REVERSE_STEREO, 0);
  if (id >= CHOICE_FIRST && id <= CHOICE_LAST) return g_choice == id;
  return 0;
}

// For the three choice buttons v is ignored: a write selects that button and thereby unchecks the
// other two.
void menu_write_check(int32_t id, int32_t v) {
  if (id == OPTION_MUSIC_ORDER) {
    write(TEXT_MUSIC_ORDER, v);
    g_music.order = v;
  } else if (id == OPTION_REVERSE_STEREO) {
    write(TEXT_REVERSE_STEREO, v);
    // Without a sound device the setting is still stored, just not applied.
    if (g_sound_device) g_sound_device->reverse_pan = v;
  } else if (id >= CHOICE_FIRST && id <= CHOICE_LAST) {
    g_choice = id;
  }
}

// The clamp keeps a stored count from going negative or above CD_TRACKS_MAX.
int32_t cd_track_count() { return std::clamp(read(TEXT_TRACK_COUNT, DEFAULT_TRACKS), 0, CD_TRACKS_MAX); }
