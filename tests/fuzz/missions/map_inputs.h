// Entry functions of the map fuzzers: the mission's map files read by load_map into the
// map state with the module's land-object kinds (and written back), and a "land\<kind>"
// description file read and applied by the land-object loader. The corpus replay tests
// in tests/world call the same functions.
#pragma once
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "engine/files/vfs.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "fuzz/file_inputs.h"
#include "game/game_state.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/land/land_registry.h"
#include "world/map/land_base.h"
#include "world/map/map_files.h"
#include "world/map/map_state.h"

namespace map_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::read_reported;
namespace fs = std::filesystem;

// The map files of one input, in the order the buffer holds them.
inline const char* const kMapFiles[] = {"map_info", "map_flags", "map_landnames", "map_objects", "mis_zones", "map_mines"};
constexpr int kMapFileCount = 6;
constexpr uint32_t kAbsent = 0xFFFFFFFFu;   // a length that leaves the file out

// The working folder of a feed: the exchange folders below a scratch folder, entered for
// the feed's length.
class EXCHANGE_FOLDER {
 public:
  EXCHANGE_FOLDER() {
    std::error_code code;
    previous_ = fs::current_path(code);
    root_ = fs::path(file_inputs::Scratch::get().folder("map"));
    fs::remove_all(root_ / "XCHNG", code);
    fs::remove_all(root_ / "xchng", code);
    for (const char* f : {"XCHNG/TOGAME", "XCHNG/FROMGAME", "xchng/tmpgame"}) fs::create_directories(root_ / f, code);
    fs::current_path(root_, code);
  }
  ~EXCHANGE_FOLDER() {
    std::error_code code;
    fs::current_path(previous_, code);
  }
  void write(const char* name, const uint8_t* data, size_t size) {
    file_inputs::Scratch::get().write("map/XCHNG/TOGAME", name, data, size);
  }

 private:
  fs::path previous_, root_;
};

// Every chain of the map's cells ends inside the pool and holds records of known kinds.
inline const char* check_chains() {
  if (g_map.width < 0 || g_map.height < 0 || g_map.width > MAP_SIDE || g_map.height > MAP_SIDE)
    return "a map size outside the layers";
  if (!g_map.pool) return "no object pool after a load";
  for (int y = 0; y < g_map.height; ++y)
    for (int x = 0; x < g_map.width; ++x) {
      int32_t steps = 0;
      for (uint16_t i = g_map.cells[map_cell_index(x, y)].objects; i != MAP_NO_RECORD; i = g_map.pool[i].next) {
        if (i >= g_map.pool_capacity) return "a chain leaves the pool";
        if (++steps > g_map.pool_capacity) return "a chain loops";
        const uint16_t code = g_map.pool[i].code;
        if (code == MAP_FREE_CODE || map_object_kind(code) >= LAND_KIND_COUNT) return "a free or unknown record on a cell";
      }
    }
  return nullptr;
}

// The buffer: for each map file a u32 length (little-endian; kAbsent leaves the file
// out, a length past the end takes what is left), then its bytes. map_rhombs is empty and
// mis_phrases present and empty, so the load depends only on the six files.
inline FEED_RESULT feed_map_files(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  EXCHANGE_FOLDER folder;
  size_t at = 0;
  for (int f = 0; f < kMapFileCount; ++f) {
    uint32_t length = file_inputs::u32_at(data, size, at);
    if (at + 4 > size) length = 0;
    at = at + 4 < size ? at + 4 : size;
    if (length == kAbsent) continue;
    if (length > size - at) length = uint32_t(size - at);
    folder.write(kMapFiles[f], data + at, length);
    at += length;
  }
  folder.write("map_rhombs", data, 0);
  folder.write("mis_phrases", data, 0);
  const GAME_STATE saved_game = g_game;
  g_game = GAME_STATE{};
  g_game.local_side_bit = 1;
  pal_test_reset();
  result = read_reported([&] { return load_map() == 1; }, "a refused map was not reported");
  if (result.accepted) result.broken = check_chains();
  if (result.accepted && !result.broken && save_map() != 1) result.broken = "the loaded map was not written back";
  unload_land_objects();
  free_map();
  pal_test_reset();
  g_game = saved_game;
  return result;
}

// The ground and explosion type names the description lines of the seeds use.
inline void set_name_tables() {
  NAME_TABLES& t = g_name_tables;
  t = NAME_TABLES{};
  const char* const names[] = {"grass", "water", "sand", "small", "medium", "large"};
  for (int i = 0; i < 6; ++i) std::snprintf(t.boom_names[i], NAME_FIELD_SIZE, "%s", names[i]);
  t.ground_type_count = 3;
  t.boom_name_count = 6;
}

// Explosions that description lines may name, as the explosions collection holds them
// by the time the land objects load.
struct EXPLOSIONS {
  EXPLOSIONS() {
    for (const char* name : {"blast", "spark", "burn", "splash"}) {
      EXPL_DESC* e = desc_create<EXPL_DESC>("expl %s", name);
      e->collection = &g_explosions;
      e->next = g_explosions.first;
      g_explosions.first = e;
    }
  }
  ~EXPLOSIONS() { free_desc_collection(&g_explosions); }
};

// The first byte chooses the kind (modulo the twelve); the rest is its "land\<kind>",
// read and applied as the loader does it. The kind's graphics are not loaded: what the
// file may set does not depend on them.
inline FEED_RESULT feed_land_description(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  LAND_BASE* kind = g_land_registry[size ? data[0] % LAND_KIND_COUNT : 0];
  if (!kind) {
    result.broken = "a land kind is missing from the registry";
    return result;
  }
  file_inputs::Scratch::get().write("land/land", kind->kind_name, size ? data + 1 : data, size ? size - 1 : 0);
  file_inputs::start_empty();
  if (vfs_mount_dir(file_inputs::Scratch::get().folder("land").c_str()) != 1) return file_inputs::unmounted();
  EXPLOSIONS explosions;
  set_name_tables();
  result = read_reported(
      [&] {
        reset_land_descriptions();
        return land_desc_read(kind) == 1 && land_desc_apply(kind) == 1;
      },
      "a refused description was not reported");
  // No clause may keep the explosions freed below.
  reset_land_descriptions();
  kind->unload();
  g_name_tables = NAME_TABLES{};
  vfs_shutdown();
  std::error_code code;
  fs::remove(fs::path(file_inputs::Scratch::get().folder("land/land")) / kind->kind_name, code);
  return result;
}

}  // namespace map_inputs
