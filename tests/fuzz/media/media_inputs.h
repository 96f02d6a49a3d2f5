// Entry functions of the fuzzers of the session's smaller files: an animation file
// (.ani), the loading screen's pack "loadscr.dat", the screen waves' "misc\waves", the
// sound bank's files and the network session file "mplay_info". The corpus replay tests
// call the same functions.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "engine/net/net_mplay_info.h"
#include "engine/pictures/palette_test_seam.h"
#include "engine/sound/sound_bank.h"
#include "fuzz/file_inputs.h"
#include "fuzz/missions/map_inputs.h"
#include "game/game_state.h"
#include "game/loading_screen.h"
#include "renderer/draw_interface.h"
#include "tests/support/quiet_draw.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/view/screen_waves.h"

namespace media_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::mount_file;
using file_inputs::read_reported;
using file_inputs::reports_now;
using file_inputs::unmounted;

inline bool inside(const void* p, size_t bytes, const void* block) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  const uint8_t* base = static_cast<const uint8_t*>(block);
  return at >= base && at + bytes <= base + mem_size(block);
}

// ---- .ani ----

// The first byte: bit 0 the load flag, bit 1 the checker flag, bits 2-4 the groups less
// one; the rest is "probe.ani", read as the animation loader reads it. Loaded frames
// must lie inside their block, and every frame the timing can pick must be one of them.
inline FEED_RESULT feed_ani(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  const uint8_t control = size ? data[0] : 0;
  if (!mount_file("ani", "probe.ani", size ? data + 1 : data, size ? size - 1 : 0)) return unmounted();
  pal_test_reset();
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  const std::string line = "probe " + std::to_string(1 + (control >> 2 & 7)) + " 1.5 " + std::to_string(control & 1) +
                           " " + std::to_string(control >> 1 & 1);
  tokenize_line(&tokens, line.c_str());
  ANI_FILE* file = get_ani_file(&tokens);
  if (!file) {
    result.broken = "the animation record was not made";
    return result;
  }
  result = read_reported([&] { return read_ani_file(file) == 1 && ((control & 1) || request_ani_frames(file) == 1); },
                         "a refused animation was not reported");
  if (result.accepted) {
    if (file->frame_count < 0 || file->groups < 1 || file->speed < 1 || file->ticks_per_loop < 0)
      result.broken = "the timing of an accepted animation";
    else if (file->frame_count && !file->frames)
      result.broken = "an accepted animation without frames";
    for (int32_t i = 0; i < file->frame_count && !result.broken; ++i)
      if (!inside(file->frames[i], sizeof(RLE_SPRITE) - 1, file->frames)) result.broken = "a frame outside its block";
    for (int group = 0; group < 9 && !result.broken; ++group)
      for (uint32_t age : {0u, 1u, 7u, 1000u, 0x7FFFFFFFu}) {
        const RLE_SPRITE* frame = ani_frame(file, group, age);
        bool known = !frame;
        for (int32_t i = 0; i < file->frame_count && !known; ++i) known = file->frames[i] == frame;
        if (!known) result.broken = "ani_frame picked what is no frame";
      }
  }
  free_animations();
  pal_test_reset();
  vfs_shutdown();
  return result;
}

// ---- loadscr.dat ----

// A renderer whose blits read every row of what they are given, as the real one does,
// into no screen.
struct READING_DRAW {
  static inline uint32_t sum = 0;
  static void read_sprite(const RLE_SPRITE* s) {
    if (!s) return;
    const uint8_t* p = s->rows;
    for (uint32_t r = 0; r < s->height; ++r) {
      const uint32_t n = uint32_t(p[0] | p[1] << 8);
      for (uint32_t i = 0; i < n; ++i) sum += p[2 + i];
      p += 2 + n;
    }
  }
  static DRAW_INTERFACE* get() {
    static DRAW_INTERFACE draw{};
    quiet_draw_record<draw>();
    draw.op.blit_sprite = [](int, int, const uint16_t* palette, const RLE_SPRITE* s) {
      if (palette) sum += palette[0];
      read_sprite(s);
    };
    return &draw;
  }
};

// The bytes as "loadscr.dat": the screen opened in single play and drawn at a few steps.
inline FEED_RESULT feed_loadscreen(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  if (!mount_file("loadscr", "loadscr.dat", data, size)) return unmounted();
  pal_test_reset();
  NET_MACHINE machine{};
  GAME_STATE game{};
  machine.game = &game;
  net_use(&machine);
  DRAW_INTERFACE* const saved_draw = g_draw_interface;
  g_draw_interface = READING_DRAW::get();
  if (net_open_with(nullptr, nullptr) != 1) {
    result.broken = "single play did not open";
  } else {
    const uint32_t before = reports_now();
    loadscreen_open();
    result.reports = reports_now() - before;
    // A bad pack is reported and the screen stays black; the rows are drawn either way.
    result.accepted = result.reports == 0;
    for (uint8_t step : {uint8_t(1), uint8_t(10), uint8_t(20), uint8_t(30), LOADING_DONE}) {
      machine.drv.players[0].progress = step;
      loadscreen_draw();
    }
    if (!loadscreen_is_open()) result.broken = "the screen did not open";
    loadscreen_close();
  }
  net_close();
  g_draw_interface = saved_draw;
  net_use(nullptr);
  pal_test_reset();
  vfs_shutdown();
  return result;
}

// ---- misc\waves ----

// The bytes as "misc\waves", with the animations "wave" and "ripple" known.
inline FEED_RESULT feed_waves(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  if (!mount_file("waves", "waves", data, size, "/misc")) return unmounted();
  map_inputs::set_name_tables();
  DESC* const saved = g_animat.first;
  ANIMAT_DESC wave("wave"), ripple("ripple");
  wave.next = &ripple;
  ripple.next = saved;
  g_animat.first = &wave;
  result = read_reported([&] { return load_screen_waves() == 1; }, "a refused waves file was not reported");
  for (int g = 0; g < WAVE_GROUND_TYPES && !result.broken; ++g) {
    const ANIM_REF& ref = g_screen_waves.refs[g];
    if (g_screen_waves.tries[g] < 0 || g_screen_waves.tries[g] > WAVE_TRIES_MAX) result.broken = "a try count out of bounds";
    else if (ref.animation && ref.animation != &wave && ref.animation != &ripple) result.broken = "a wave of no animation";
  }
  init_wave_table();
  g_animat.first = saved;
  g_name_tables = NAME_TABLES{};
  vfs_shutdown();
  return result;
}

// ---- the sound bank ----

// The bytes: a u32 length (little-endian; past the end it takes what is left), that many
// bytes of the data file "rus", the rest the head file "hdr". Loaded without a device, so
// that nothing is played; every scheme's variants must name samples of the bank.
inline FEED_RESULT feed_sound_bank(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  uint32_t length = file_inputs::u32_at(data, size, 0);
  const size_t from = size < 4 ? size : 4;
  if (length > size - from) length = uint32_t(size - from);
  file_inputs::Scratch& scratch = file_inputs::Scratch::get();
  scratch.write("sound", "rus", data + from, length);
  scratch.write("sound", "hdr", data + from + length, size - from - length);
  char saved_folder[SOUND_FOLDER_SIZE];
  std::memcpy(saved_folder, g_sound_folder, sizeof saved_folder);
  const std::string folder = scratch.folder("sound");
  if (folder.size() >= SOUND_FOLDER_SIZE) {
    result.broken = "the scratch folder's name is too long for the sound folder";
    return result;
  }
  std::snprintf(g_sound_folder, sizeof g_sound_folder, "%s", folder.c_str());
  result = read_reported([&] { return sound_bank_load() == 1; }, "a refused sound bank was not reported");
  if (!result.accepted && (g_sound.schemes || g_sound.samples || g_sound.scheme_count || g_sound.sample_count))
    result.broken = "a refused sound bank kept its tables";
  for (int32_t i = 0; i < g_sound.scheme_count && !result.broken; ++i) {
    const SOUND_SCHEME& s = g_sound.schemes[i];
    if (s.variant_count > SOUND_MAX_VARIANTS || !std::memchr(s.name, 0, sizeof s.name)) result.broken = "a scheme out of its fields";
    for (uint32_t v = 0; v < s.variant_count && !result.broken; ++v)
      if (s.variants[v] >= uint32_t(g_sound.sample_count)) result.broken = "a variant of no sample";
  }
  sound_bank_free();
  std::memcpy(g_sound_folder, saved_folder, sizeof saved_folder);
  return result;
}

// ---- mplay_info ----

// What a decoded session file promises: a present local slot, distinct ids of the present
// entries, every name terminated.
inline const char* check_session_file(const MPLAY_INFO& info) {
  if (info.local_slot >= uint32_t(MPLAY_SLOTS) || info.entries[info.local_slot].net_id == MPLAY_EMPTY_ID)
    return "an accepted file without a local player";
  for (int s = 0; s < MPLAY_SLOTS; ++s) {
    const MPLAY_ENTRY& e = info.entries[s];
    if (!std::memchr(e.name, 0, sizeof e.name)) return "a name without its end";
    for (int t = s + 1; t < MPLAY_SLOTS && e.net_id != MPLAY_EMPTY_ID; ++t)
      if (info.entries[t].net_id == e.net_id) return "two players with one id";
  }
  return nullptr;
}

// The bytes as the session file, read as the transport reads it.
inline FEED_RESULT feed_mplay_info(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  const std::string path = file_inputs::Scratch::get().write("mplay", "mplay_info", data, size);
  MPLAY_INFO info;
  std::memset(&info, 0xA5, sizeof info);
  result = read_reported([&] { return mplay_info_read(path.c_str(), &info) == 1; },
                         "a refused session file was not reported");
  if (result.accepted) result.broken = check_session_file(info);
  return result;
}

}  // namespace media_inputs
