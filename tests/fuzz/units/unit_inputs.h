// Entry functions of the unit-description fuzzers: the soldier graphics file, the
// paratrooper picture file and a unit or plane description read from its text. The
// corpus replay test in tests/world calls the same functions.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/module/memory.h"
#include "fuzz/file_inputs.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"

namespace unit_inputs {

using file_inputs::FEED_RESULT;
using file_inputs::mount_file;
using file_inputs::read_reported;
using file_inputs::unmounted;

// 1 when p lies inside the block of size bytes at block.
inline bool inside(const void* p, const void* block, size_t size) {
  const uint8_t* at = static_cast<const uint8_t*>(p);
  const uint8_t* base = static_cast<const uint8_t*>(block);
  return at >= base && at < base + size;
}

// A soldier ".rs2": loaded, every sprite pointer inside its group's block.
inline FEED_RESULT feed_soldier_graphics(const uint8_t* data, size_t size) {
  if (!mount_file("soldier", "in.rs2", data, size)) return unmounted();
  SOLDIER_GRAPHICS graphics;
  FEED_RESULT result = read_reported([&] { return read_soldier_graphics("in.rs2", "fuzz", &graphics) == 1; },
                                     "a refused soldier file was not reported");
  if (!result.accepted)
    for (void* group : graphics.groups)
      if (group) result.broken = "a refused soldier file kept a group";
  for (int g = 0; g < SOLDIER_GROUPS && result.accepted && !result.broken; ++g) {
    const size_t block = mem_size(graphics.groups[g]);
    RLE_SPRITE** sprites = soldier_group_sprites(&graphics, g);
    for (int32_t i = 0; i < graphics.counts[g]; ++i)
      if (!inside(sprites[i], graphics.groups[g], block)) result.broken = "a soldier sprite outside its group";
  }
  free_soldier_graphics(&graphics);
  vfs_shutdown();
  return result;
}

// A paratrooper ".pck": loaded, every sprite pointer inside the picture block.
inline FEED_RESULT feed_para_pictures(const uint8_t* data, size_t size) {
  if (!mount_file("para", "in.pck", data, size)) return unmounted();
  PARA_PICTURES pictures;
  FEED_RESULT result = read_reported([&] { return read_para_pictures("in.pck", &pictures) == 1; },
                                     "a refused picture file was not reported");
  if (!result.accepted && pictures.block) result.broken = "a refused picture file kept its block";
  if (result.accepted) {
    const size_t block = mem_size(pictures.block);
    for (int32_t i = 0; i < 2 * pictures.frames && !result.broken; ++i)
      if (!inside(para_sprites(&pictures)[i], pictures.block, block)) result.broken = "a canopy sprite outside its block";
  }
  free_para_pictures(&pictures);
  vfs_shutdown();
  return result;
}

// The unit keywords in the factory's order, and the plane.
inline const char* const kKeywords[] = {"art",   "para", "tank",  "tank2", "samo",    "mzenit", "atg",
                                        "gaub",  "szenit", "guner", "furg", "gruz",   "jeep",   "apc",
                                        "katya", "machine", "crate", "house", "plane"};

// The first byte chooses the class (of the 18 unit keywords and the plane); the rest is
// the description's file "probe", read and finished behind a crew soldier "crew" and a
// tank "base" that it may name.
inline FEED_RESULT feed_unit_description(const uint8_t* data, size_t size) {
  FEED_RESULT result;
  const int kind = size ? data[0] % 19 : 0;
  const bool plane = kind == 18;
  const std::string units = std::string("art crew\ntank base\n") + (plane ? "" : std::string(kKeywords[kind]) + " probe\n");
  file_inputs::Scratch& scratch = file_inputs::Scratch::get();
  scratch.write("desc/units", "units", reinterpret_cast<const uint8_t*>(units.data()), units.size());
  const std::string crew = "file crew\n", base = "file base\n";
  scratch.write("desc/units", "crew", reinterpret_cast<const uint8_t*>(crew.data()), crew.size());
  scratch.write("desc/units", "base", reinterpret_cast<const uint8_t*>(base.data()), base.size());
  const std::string avia = plane ? "plane probe\n" : "";
  scratch.write("desc/avia", "avia", reinterpret_cast<const uint8_t*>(avia.data()), avia.size());
  scratch.write(plane ? "desc/avia" : "desc/units", "probe", size ? data + 1 : data, size ? size - 1 : 0);
  file_inputs::start_empty();
  if (!vfs_mount_dir(scratch.folder("desc").c_str())) return unmounted();
  result = read_reported([&] { return load_desc_collection(&g_units) == 1 && load_desc_collection(&g_avia) == 1; },
                         "a refused description was not reported");
  free_desc_collection(&g_avia);
  free_desc_collection(&g_units);
  if (!result.broken && (g_units.first || g_avia.first)) result.broken = "a collection was not emptied";
  vfs_shutdown();
  return result;
}

}  // namespace unit_inputs
