// Test helpers of the unit and plane descriptions: name tables, descriptions made and
// put into their collection by hand, key lines fed to parse_line, and small graphics
// files written into a mounted data folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/files/tokenizer.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_writer.h"
#include "engine/files/rs2_writer.h"
#include "tests/world/world_fixture.h"
#include "tools/rle/rle_codec.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/plane_desc.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/descriptions/units/unit_graphics_writer.h"
#include "world/descriptions/units/vehicle_desc.h"

// The palette registry's test hook (back to its state at module load), declared here so
// that the tests need no more of the registry's test interface.
void pal_test_reset();

namespace unit_desc_fixture {

inline void set_names(char (*table)[NAME_FIELD_SIZE], const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) snprintf(table[i], NAME_FIELD_SIZE, "%s", names[i].c_str());
}

class UnitDescTest : public world_fixture::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    pal_test_reset();
    g_name_tables = NAME_TABLES{};
    snprintf(g_name_tables.hit_types[0].name, NAME_FIELD_SIZE, "bullet");
    snprintf(g_name_tables.hit_types[1].name, NAME_FIELD_SIZE, "shell");
    g_name_tables.hit_type_count = 2;
    std::vector<std::string> targets;
    for (int i = 0; i < 13; ++i) targets.push_back("t" + std::to_string(i));
    set_names(g_name_tables.target_types, targets);
    g_name_tables.target_type_count = 13;
    set_names(g_name_tables.boom_names, {"grass", "small"});
    g_name_tables.ground_type_count = 1;
    g_name_tables.boom_name_count = 2;
    set_names(g_name_tables.select_unit_types, {"tank", "gun"});
    g_name_tables.select_unit_type_count = 2;
    tokenizer_init(&tokens_);
  }
  void TearDown() override {
    while (UNIT* u = g_unit_table.first) {
      g_unit_table.first = u->next_unit;
      g_unit_table.units[u->id] = nullptr;
      mem_free(u);
    }
    for (KEYWORD_DESC_LIST* list : {&g_avia, &g_units, &g_shots, &g_explosions, &g_animat}) {
      free_collection_graphics(list);
      free_desc_collection(list);
    }
    free_animations();
    pal_test_reset();
    DataTest::TearDown();
  }
  // A description of class T at the head of units, as if read from the list file.
  template <class T>
  T* make(const char* name, DESC_LIST* list = &g_units) {
    T* d = desc_create<T>("test %s", name);
    d->next = list->first;
    list->first = d;
    d->collection = list;
    return d;
  }
  // Feeds one key line; 1 when taken.
  int line(DESC* d, const std::string& text) {
    tokenize_line(&tokens_, text.c_str());
    return d->parse_line(&tokens_);
  }
  // Feeds several lines; false at the first refused one.
  bool lines(DESC* d, const std::vector<std::string>& texts) {
    for (const std::string& t : texts)
      if (!line(d, t)) return false;
    return true;
  }
  void write_bytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    data_.write(relative, std::string(bytes.begin(), bytes.end()));
  }
  // A small opaque sprite whose first pixel shows which it is.
  static std::vector<uint8_t> sprite(int which) {
    RleImage image;
    image.width = 3;
    image.height = 2;
    image.index = {uint8_t(1 + which % 250), 2, 3, 4, 5, 6};
    return rle_encode(image, RLE_TAG_OPAQUE);
  }
  // The same picture in the shadow coding (its mask alone).
  static std::vector<uint8_t> shadow_sprite() {
    RleImage image;
    image.width = 3;
    image.height = 2;
    image.index.assign(6, 1);
    image.mask.assign(6, 1);
    return rle_encode(image, RLE_TAG_SHADOW);
  }
  // The tank family's shadows, counted from a pack's first picture at first_of_layout.
  static bool tank_shadow(int index) { return (index >= 160 && index < 192) || (index >= 256 && index < 288); }
  // "<file>.col", "<file>.pck" with n sprites numbered from first, and a .hot of entries
  // (x, y) = (i, 2 i) when hot_entries is not 0. With tank_layout from (a tank's pack at 0,
  // a tank2's own at 192) the shadows are in the shadow coding its layers draw them with.
  void write_graphics(const std::string& file, int n, int hot_entries, int first = 0, int tank_layout = -1) {
    write_graphics_of(file, n, hot_entries, first, [tank_layout](int i) { return tank_layout >= 0 && tank_shadow(tank_layout + i); });
  }
  // The places the other classes' layers draw as shadows.
  static bool samo_shadow(int i) { return i >= 160 && i < 192; }
  static bool towgun_shadow(int i) { return (i >= 96 && i < 160) || (i >= 224 && i < 288) || (i >= 320 && i < 352); }
  static bool szenit_shadow(int i) { return (i >= 64 && i < 128) || (i >= 256 && i < 384) || (i >= 416 && i < 448); }
  // As write_graphics, the pictures at the places `shadow` names in the shadow coding.
  template <class SHADOW>
  void write_graphics_of(const std::string& file, int n, int hot_entries, int first, SHADOW shadow) {
    write_bytes(file + ".col", palette_encode(std::vector<uint16_t>(256, 0x1234)));
    std::vector<std::vector<uint8_t>> items;
    for (int i = 0; i < n; ++i) items.push_back(shadow(i) ? shadow_sprite() : sprite(first + i));
    std::vector<uint8_t> pck;
    std::string error;
    ASSERT_TRUE(pck_encode(items, pck, error)) << error;
    write_bytes(file + ".pck", pck);
    if (hot_entries) write_hot(file, hot_entries, [](int i) { return std::pair<int32_t, int32_t>{i, 2 * i}; });
  }
  template <class F>
  void write_hot(const std::string& file, int entries, F point) {
    std::vector<std::pair<int32_t, int32_t>> points;
    for (int i = 0; i < entries; ++i) points.push_back(point(i));
    write_bytes(file + ".hot", hot_encode(points));
  }
  std::vector<uint8_t> soldier_file(int per_group = 2) {
    std::vector<std::vector<std::vector<uint8_t>>> groups(SOLDIER_GROUPS);
    for (int g = 0; g < SOLDIER_GROUPS; ++g)
      for (int i = 0; i < per_group; ++i) groups[g].push_back(sprite(g + i));
    return soldier_graphics_encode(groups);
  }
  // A soldier description with its own graphics file, finished.
  template <class T = ART_DESC>
  T* soldier(const char* name, const char* file) {
    T* d = make<T>(name);
    EXPECT_TRUE(line(d, std::string("file ") + file));
    EXPECT_EQ(d->finish(), 1);
    return d;
  }
  LINE_TOKENIZER tokens_;
};

}  // namespace unit_desc_fixture
