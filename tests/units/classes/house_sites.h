// Houses placed from the map for the unit tests: the kind record of a 3 by 3 block, the
// houses file written to a data folder and mounted, the house description, sites placed
// and object lines parsed through the house land kind, and the teardown of all of it.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files/rs2_writer.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "units/classes/house_unit.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/units/light_desc.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/houses_writer.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"

namespace house_sites {

// A place: window quarter, firing position and muzzle offset (pixels from the site).
inline std::array<uint8_t, 9> place_bytes(int window, int fx, int fy, int mx = 0, int my = 0) {
  return {uint8_t(window), uint8_t(fx), uint8_t(fx >> 8), uint8_t(fy), uint8_t(fy >> 8),
          uint8_t(mx),     uint8_t(mx >> 8), uint8_t(my), uint8_t(my >> 8)};
}

// The firing positions of the four window quarters round the block.
inline constexpr int WINDOW_POSITIONS[4][2] = {{40, 16}, {16, 40}, {-8, 16}, {16, -8}};

// The 3 by 3 block round the site cell, entered two cells east of the site; no places yet.
inline HOUSE_RECORD_FIELDS block_kind(uint8_t destroyed_state) {
  HOUSE_RECORD_FIELDS h;
  h.footprint.assign(196, 0);
  for (int r = 4; r < 10; ++r)
    for (int c = 4; c < 10; ++c) h.footprint[size_t(r) * 14 + size_t(c)] = 0x40;
  h.open_state = 2;
  h.destroyed_state = destroyed_state;
  h.centre_x = 2;
  return h;
}

// Makes the folder the working one (the old one into previous) with an empty "data" in it,
// and a fresh file system and map objects with no buildings.
inline void enter_folder(const std::filesystem::path& folder, std::filesystem::path* previous) {
  *previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::filesystem::create_directories("data");
  vfs_reset();
  ASSERT_EQ(alloc_map_objects(400), 1);
  std::memset(g_map.buildings, 0, sizeof g_map.buildings);
}

// The house description, first in the units' collection.
inline HOUSE_DESC* add_house_desc() {
  DESC* house = desc_create<HOUSE_DESC>("unit %s", "house");
  house->collection = &g_units;
  house->next = g_units.first;
  g_units.first = house;
  return static_cast<HOUSE_DESC*>(house);
}

// "data/houses.rs2" of the kinds, in this order, and the data folder mounted.
inline void write_houses(const std::filesystem::path& folder, const std::vector<HOUSE_RECORD_FIELDS>& kinds) {
  std::vector<std::vector<uint8_t>> records;
  for (const HOUSE_RECORD_FIELDS& k : kinds) records.push_back(house_record_encode(k));
  std::string error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(rs2_encode(records, file, error)) << error;
  std::ofstream("data/houses.rs2", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  ASSERT_EQ(vfs_mount_dir((folder / "data").string().c_str()), 1);
}

inline LAND_BASE* dom() { return g_land_registry[LAND_KIND_DOM]; }
inline HOUSE_UNIT* house(int site) { return static_cast<HOUSE_UNIT*>(house_site_unit(site)); }

// A map record of kind k at cell (cx, cy).
inline void place_site(int cx, int cy, uint8_t k) {
  const uint8_t r[8] = {uint8_t(cx * 32), uint8_t(cx * 32 >> 8), uint8_t(cy * 32), uint8_t(cy * 32 >> 8),
                        LAND_KIND_DOM, k, 0, 0};
  ASSERT_NE(dom()->place_file_record(r, 0xF), MAP_NO_RECORD);
}

// An object line "key values" of kind k.
inline void line(const char* key, const char* values, int k) {
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, values);
  ASSERT_EQ(dom()->parse_object_line(key, &tokens, k), 1) << key;
}

// Undoes all of the above and returns to the previous working folder.
inline void free_houses(const std::filesystem::path& previous) {
  dom()->unload();
  free_units();
  free_desc_collection(&g_units);
  std::memset(g_map.buildings, 0, sizeof g_map.buildings);
  free_map_objects();
  vfs_shutdown();
  std::filesystem::current_path(previous);
}

}  // namespace house_sites
