// Entry function of the savegame fuzzer: the section readers and relocation passes run
// over a body made from the demo mission's own save and an input of edits, on the loaded
// demo world. The corpus replay runs the same function.
//
// The input is a list of edits of the demo body: a byte whose bit 0 picks the edit (0
// overwrite, 1 cut) and whose other bits pick the part (head, then sections 3 to 18, then
// the units' blocks after the unit table, mod 18); a u32 offset into that part (mod its
// length); an overwrite then gives a length byte (at most 16) and those bytes. A cut ends
// the body there and the edits.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/module_protocol.h"
#include "engine/module/error_report.h"
#include "engine/net/net_driver.h"
#include "fuzz/file_inputs.h"
#include "game/savegame.h"
#include "platform/system/profile.h"
#include "platform/system/texts.h"
#include "renderer/draw_interface.h"
#include "tests/support/quiet_draw.h"
#include "tools/mkdemo/missions/demo_mission.h"
#include "tools/mkdemo/demo_set.h"
#include "engine/sound/sound_channels.h"
#include "units/air/air.h"
#include "world/players/players.h"

MODULE_EXPORT int KorModule_Init(LAUNCH_PROFILE* profile);
MODULE_EXPORT int KorModule_Done();

namespace savegame_inputs {

namespace fs = std::filesystem;
constexpr int kParts = 17;
// An edit part of its own: the unit section from its first unit on, where the class
// blocks are (the table alone would take most offsets of the section).
constexpr int kUnitSection = 11;
constexpr size_t kUnitBlocksOffset = 4 + 4 * (13 * 1024 + 1) + 4;
constexpr int kUnitBlocks = kParts;
constexpr int kEditParts = kParts + 1;

inline uint32_t fixed_clock() { return 90000; }

// A renderer without a screen: the session loads, nothing is drawn.
inline DRAW_INTERFACE* quiet_draw() {
  static DRAW_INTERFACE draw{};
  quiet_draw_record<draw>();
  draw.op.set_display_mode = [](int, int) { return 1; };
  draw.op.release_primary = [] {};
  draw.op.blit_sprite_mask_to = [](int, int, const RLE_SPRITE*, uint32_t, const BLIT_TARGET*, uint8_t*) {};
  return &draw;
}

// The demo world, started once, and its own body with the ends of its parts.
struct WORLD {
  bool ready = false;
  fs::path folder, saved_dir;
  MODULE_CONTEXT context{};
  LAUNCH_PROFILE profile{};
  LAUNCH_APP app{};
  std::vector<uint8_t> body;
  std::vector<uint32_t> ends;
};
inline WORLD& world() {
  static WORLD w;
  return w;
}

// Exactly a wing of every kind for player 0 (newest first in the list: transports of kind
// 3 and 2, the spotter, the bombers; the ones the mission's scripts called at the start go),
// some ticks into their flight, so that the body's wing section holds planes where the
// seeds expect them.
constexpr int kWingTicks = 40;
inline void launch_wings() {
  for (WING* w = g_wings; w; w = w->next)
    for (PLANE* p = w->planes; p; p = p->next) sound_detach_plane(p);
  free_air_wings();
  const SUPPORT_POINT points[2] = {{ROUTE_TARGET, 30 * 32, 30 * 32}, {ROUTE_WAYPOINT, 36 * 32, 24 * 32}};
  for (int kind = 0; kind < PLANE_KIND_COUNT; ++kind) air_wing_launch(0, kind, 8, 2, points);
  for (int i = 0; i < kWingTicks; ++i) air_wings_tick();
}

inline bool start_world(const char* source) {
  WORLD& w = world();
  if (w.ready) return true;
  w.folder = fs::temp_directory_path() / ("tolvar-savefuzz-" + std::to_string(getpid()));
  std::string error;
  fs::remove_all(w.folder);
  if (!demo_write_set(w.folder.string(), source, error)) return false;
  w.saved_dir = fs::current_path();
  fs::current_path(w.folder);
  fs::create_directories("XCHNG/TOGAME");
  fs::create_directories("XCHNG/FROMGAME");
  fs::create_directories("XCHNG/TMPGAME");
  for (const auto& entry : fs::directory_iterator(w.folder / DEMO_MISSION_64))
    fs::copy_file(entry.path(), w.folder / "XCHNG" / "TOGAME" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  w.context.texts = plat_load_text_library("texts/english.txt");
  w.context.draw = quiet_draw();
  std::snprintf(w.profile.ini_path, sizeof w.profile.ini_path, "%s", (w.folder / "PolTest.ini").string().c_str());
  w.app.active = 1;
  w.profile.app = &w.app;
  w.profile.context = &w.context;
  net_set_clock(fixed_clock);
  if (!w.context.texts || KorModule_Init(&w.profile) != 1) return false;
  launch_wings();
  save_body_to_memory(&w.body, 0, &w.ends);
  w.ready = w.ends.size() == size_t(kParts);
  return w.ready;
}

// Ends the session (the replay test; the fuzzer keeps it to its end).
inline void end_world() {
  WORLD& w = world();
  if (!w.ready) return;
  KorModule_Done();
  net_set_clock(nullptr);
  plat_free_text_library(w.context.texts);
  fs::current_path(w.saved_dir);
  fs::remove_all(w.folder);
  w = WORLD{};
}

inline uint32_t read_u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The demo body with the input's edits.
inline std::vector<uint8_t> edited_body(const uint8_t* data, size_t size) {
  const WORLD& w = world();
  std::vector<uint8_t> body = w.body;
  size_t at = 0;
  while (size - at >= 5) {
    const uint8_t op = data[at];
    const int part = (op >> 1) % kEditParts;
    size_t begin = 0, length = 0;
    if (part == kUnitBlocks) {
      begin = w.ends[kUnitSection - 1] + kUnitBlocksOffset;
      length = w.ends[kUnitSection] - begin;
    } else {
      begin = part == 0 ? 0 : w.ends[part - 1];
      length = w.ends[part] - begin;
    }
    const size_t offset = begin + (length ? read_u32(data + at + 1) % length : 0);
    at += 5;
    if (op & 1) {
      body.resize(offset);
      break;
    }
    if (at >= size) break;
    const size_t n = data[at] % 17;
    ++at;
    for (size_t i = 0; i < n && at < size && offset + i < body.size(); ++i, ++at) body[offset + i] = data[at];
  }
  return body;
}

inline file_inputs::FEED_RESULT feed_savegame_sections(const uint8_t* data, size_t size, const char* source = nullptr) {
  file_inputs::FEED_RESULT result;
  if (!start_world(source ? source : std::getenv("TOLVAR_SOURCE_DIR") ? std::getenv("TOLVAR_SOURCE_DIR") : ".")) {
    result.broken = "the demo world did not start";
    return result;
  }
  const std::vector<uint8_t> body = edited_body(data, size);
  error_report_trace_reset();
  const int ok = load_body_sections(body.data(), body.size(), 0);
  result.reports = error_report_trace().count;
  result.accepted = ok == 1;
  if (ok && result.reports) result.broken = "a body was taken with a report";
  if (!ok && (!result.reports || std::strcmp(error_report_trace().last_tag, "SAVER") != 0))
    result.broken = "a body was refused without a SAVER report";
  return result;
}

}  // namespace savegame_inputs
