// The sound system's session start and end, the frame's sound work, its clocks and the
// stand-in answers about the world until the session installs its own.
#include "engine/sound/sound_manager.h"

#include <cstdio>

#include "common/heap_string.h"
#include "common/sound_device.h"
#include "engine/module/module_globals.h"
#include "engine/sound/cd_music.h"
#include "engine/module/settings.h"
#include "engine/sound/sound_bank.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/woofers.h"
#include "game/game_state.h"
#include "platform/system/clock.h"
#include "renderer/draw_interface.h"
#include "units/unit_services.h"
#include "units/air/wing_classes.h"
#include "world/descriptions/plane_desc.h"
#include "controls/field/field_view.h"


namespace {

// Starts and ends the sound system and runs its work for each frame. sound_init comes before the
// first sound_tick, and sound_done ends the session. The clocks and the world are reached through
// replaceable pointers that always hold a usable default, so the channel code can ask for the
// time, the view and the source positions without testing them.
constexpr uint32_t TEXT_SOUND_FOLDER = 57;
constexpr uint32_t TEXT_MUSIC_VOLUME = 60;
constexpr uint32_t TEXT_WORLD_VOLUME = 61;
constexpr uint32_t TEXT_INTERFACE_VOLUME = 62;
constexpr float MASTER_FLOOR_GAIN = 0.2f;
constexpr float MASTER_GAIN = 1.0f;

SOUND_CLOCK g_time_clock = plat_time_ms;
SOUND_CLOCK g_tick_clock = plat_tick_count;

// Until the session installs its answers: units are placed by their cell and sub-cell
// fields and heard from the unit list (living units the local side sees), planes are
// heard from the wings, and the view is the field's camera and size (before the field
// starts, the whole screen at 0, 0).
class STANDIN_WORLD final : public SOUND_WORLD {
 public:
  SOUND_VIEW view() override {
    SOUND_VIEW view{0, 0, 0, 0};
    // A view width of 0 means that the field has not started; without a draw interface either, the
    // view stays empty.
    if (g_field_view.view_width > 0) return SOUND_VIEW{g_field_view.camera_x, g_field_view.camera_y,
                                                       g_field_view.view_width, g_field_view.view_height};
    if (g_draw_interface) {
      view.width = g_draw_interface->width;
      view.height = g_draw_interface->height;
    }
    return view;
  }
  // A cell is 32 pixels and the offset counts 1/256 pixels: cell 3 with offset 4096 gives 96 + 16
  // = 112.
  void unit_point(const UNIT* unit, int32_t* x, int32_t* y) override {
    *x = unit->cell_x * 32 + (unit->offset_x >> 8);
    *y = unit->cell_y * 32 + (unit->offset_y >> 8);
  }
  // Taking the height from both coordinates leaves x - y unchanged and lowers (x + y) / 2 by the
  // height, so the plane is heard where it appears above the ground.
  void plane_point(const PLANE* plane, int32_t* x, int32_t* y) override {
    *x = plane_trunc(double(plane->x - plane->height));
    *y = plane_trunc(double(plane->y - plane->height));
  }
  void visit_units(SOUND_SOURCE_VISITOR& visitor) override {
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
      if (u->is_alive() && (u->team_sight & g_game.local_side_bit))
        visitor.visit(SOUND_SOURCE_UNIT, u, u->ambient_sound(), u->pixel_x(), u->pixel_y());
  }
  void visit_planes(SOUND_SOURCE_VISITOR& visitor) override {
    for (WING* wing = g_wings; wing; wing = wing->next)
      for (PLANE* p = wing->planes; p; p = p->next) {
        int32_t x = 0, y = 0;
        plane_point(p, &x, &y);
        visitor.visit(SOUND_SOURCE_PLANE, p, p->health == 0 ? &p->desc->fall_sound : &p->desc->idle_sound, x, y);
      }
  }
};

STANDIN_WORLD g_standin_world;
SOUND_WORLD* g_world = &g_standin_world;

void read_sound_folder() {
  HEAP_STRING folder = setting_get_string(str_load_format(TEXT_SOUND_FOLDER), str_format("%s", ""));
  // A longer folder is cut to 127 characters; the copy lets the setting's string be freed at once.
  std::snprintf(g_sound_folder, sizeof g_sound_folder, "%s", str_text(folder));
  str_free(folder);
}

float volume_setting(uint32_t text_id, int32_t default_percent) {
  // Settings are kept in percent: 80 becomes 0.8.
  return float(setting_get_int(str_load_format(text_id), default_percent)) * 0.01f;
}

}  // namespace

uint32_t sound_time() { return g_time_clock(); }

uint32_t sound_ticks() { return g_tick_clock(); }

void sound_set_clocks(SOUND_CLOCK time, SOUND_CLOCK ticks) {
  g_time_clock = time ? time : plat_time_ms;
  g_tick_clock = ticks ? ticks : plat_tick_count;
}

SOUND_WORLD* sound_world() { return g_world; }

void sound_set_world(SOUND_WORLD* world) { g_world = world ? world : &g_standin_world; }

int sound_init() {
  read_sound_folder();
  // Cleared before the device test, so that without a device the loops over channels find nothing
  // to do.
  g_sound.channel_count = 0;
  g_sound.channels = nullptr;
  g_sound.scheme_count = 0;
  g_sound.schemes = nullptr;
  g_sound.sample_count = 0;
  g_sound.samples = nullptr;
  if (!sound_device_present()) return 1;

  sound_device_set_floor(g_sound_device, MASTER_FLOOR_GAIN);
  sound_device_set_master(g_sound_device, MASTER_GAIN);
  if (!sound_channels_init()) return 0;
  if (!sound_bank_load()) {
    // A failed bank load undoes the channel table, so the caller gets no half-started system.
    sound_channels_free();
    return 0;
  }
  g_sound.world_volume = volume_setting(TEXT_WORLD_VOLUME, 80);
  g_sound.interface_volume = volume_setting(TEXT_INTERFACE_VOLUME, 100);
  g_sound.music_volume = volume_setting(TEXT_MUSIC_VOLUME, 70);
  music_start();
  return 1;
}

void sound_done() {
  music_stop();
  // Channels go before the bank, because resetting one reads its scheme and releases a sample in
  // the bank's tables.
  sound_channels_free();
  sound_bank_free();
}

void sound_tick(int tick_flag) {
  // Music is polled even when there is no sound device.
  music_poll();
  if (!sound_device_present()) return;
  // Reaping comes before the update, so a channel whose sound has ended is freed in the same frame
  // and the ambient work after it can use it.
  sound_reap_stopped(g_sound_device);
  sound_update_channels();
  ambient_tick(tick_flag);
  sound_expire_samples();
}
