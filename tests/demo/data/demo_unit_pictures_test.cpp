// The demo's unit pictures as the display reads them: each class's pack holds its number of
// pictures and its hot table its size, every body picture shows its class's key colour at
// the anchor, the key colours differ from each other and from every colour of the field,
// and the weapons, houses and misc keys the display and the houses' think read are there.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/demo/demo_fixture.h"
#include "tools/mkdemo/units/demo_armour_pictures.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/demo_set.h"
#include "tools/mkdemo/units/demo_unit_colours.h"
#include "tools/rle/rle_codec.h"

namespace {

using namespace demo_fixture;

std::vector<uint8_t> data_file(const std::string& name) {
  return read_bytes(shared_demo().path() / DEMO_DATA_FOLDER / name);
}

// The pictures of an offset-table pack: its first offset follows the n + 1 offsets.
uint32_t pack_count(const std::vector<uint8_t>& pck) { return pck.size() < 4 ? 0 : (u32_at(pck, 0) - 4) / 4; }

std::vector<uint8_t> pack_item(const std::vector<uint8_t>& pck, uint32_t i) {
  const uint32_t from = u32_at(pck, 4 * size_t(i)), to = u32_at(pck, 4 * size_t(i) + 4);
  return std::vector<uint8_t>(pck.begin() + from, pck.begin() + to);
}

uint16_t colour_at(const std::vector<uint8_t>& col, int index) { return u16_at(col, 2 * size_t(index)); }

TEST(DemoUnitPictures, EveryClassHasItsPicturesHotTableAndKeyColour) {
  ASSERT_TRUE(shared_demo().ok());
  const struct {
    const char* file;
    uint32_t pictures, hot_bytes;
    uint32_t shadows[3][2];  // the [first, end) places the class's layers draw as shadows
  } kinds[] = {
      {"flakv", 288, 2304, {}},
      {"su85", 192, 512, {{160, 192}}},
      {"van", 256, 256, {{192, 256}}},
      {"engineer", 160, 0, {{96, 160}}},
      {"jeep", 160, 1024, {{96, 160}}},
      {"katya", 256, 2048, {{160, 256}}},
      {"atg", 352, 768, {{96, 160}, {224, 288}, {320, 352}}},
      {"howitzer", 352, 768, {{96, 160}, {224, 288}, {320, 352}}},
      {"flak", 448, 1280, {{64, 128}, {256, 384}, {416, 448}}},
      {"mg", 66, 512, {{33, 66}}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    const std::string file = k.file;
    const std::vector<uint8_t> pck = data_file(file + ".pck"), col = data_file(file + ".col");
    EXPECT_EQ(pack_count(pck), k.pictures);
    EXPECT_EQ(data_file(file + ".hot").size(), size_t(k.hot_bytes));
    ASSERT_EQ(col.size(), 512u);
    const uint16_t key = demo_key_colour(k.file);
    ASSERT_NE(key, 0);
    if (file == "flakv") {
      EXPECT_EQ(colour_at(col, DEMO_ARMOUR_HULL + 15), key) << "its own hull ramp";
      continue;
    }
    EXPECT_EQ(colour_at(col, DEMO_KEY_INDEX), key);
    // Every picture is in the coding its layer draws it with, shadows in the shadow coding
    // and the rest blended; every body picture draws the key entry over the core round its anchor.
    for (uint32_t i = 0; i < k.pictures; i += 7) {
      RleDecoded d;
      const std::vector<uint8_t> item = pack_item(pck, i);
      ASSERT_TRUE(rle_decode(item.data(), item.size(), d)) << i;
      bool shadow = false;
      for (const auto& range : k.shadows) shadow = shadow || (i >= range[0] && i < range[1]);
      EXPECT_EQ(d.format, shadow ? RLE_TAG_SHADOW : RLE_TAG_BLEND) << i;
      if (shadow) continue;
      for (int dy = -DEMO_KEY_CORE / 2; dy <= DEMO_KEY_CORE / 2; ++dy)
        for (int dx = -DEMO_KEY_CORE; dx <= DEMO_KEY_CORE; ++dx) {
          const int x = -d.dx + dx, y = -d.dy + dy;
          ASSERT_TRUE(x >= 0 && y >= 0 && x < d.width && y < d.height);
          EXPECT_EQ(d.cover_at(x, y), RLE_COVER_OPAQUE) << i;
          EXPECT_EQ(d.value_at(x, y), DEMO_KEY_INDEX) << i;
        }
    }
  }
  // The self-propelled gun's hull weapon is missing (0x7fffffff, 0) round facing 8.
  const std::vector<uint8_t> su85 = data_file("su85.hot");
  for (int f = 6; f <= 10; ++f) {
    EXPECT_EQ(u32_at(su85, 8 * size_t(32 + f)), 0x7fffffffu);
    EXPECT_EQ(u32_at(su85, 8 * size_t(32 + f) + 4), 0u);
  }

  // The keys tell the classes apart and never meet the field's own colours.
  std::set<uint16_t> field, keys;
  for (uint16_t c : demo_terrain_palette()) field.insert({c, uint16_t((c >> 1) & 0x7BEF)});
  for (uint16_t c : demo_game_palette()) field.insert({c, uint16_t((c >> 1) & 0x7BEF)});
  for (uint16_t c : demo_armour_colours(false)) field.insert(c);
  for (uint16_t c : demo_armour_colours(true)) field.insert(c);
  for (const DEMO_CLASS_KEY& k : DEMO_CLASS_KEYS) {
    const uint16_t key = demo_key_colour(k.class_keyword);
    EXPECT_EQ(demo_key_colour(k.file), key);
    EXPECT_TRUE(keys.insert(key).second) << k.class_keyword << " shares its key colour";
    EXPECT_FALSE(field.count(key)) << k.class_keyword << "'s key colour is a colour of the field";
  }
}

// Keys the display reads from the descriptions: every weapon's firing animation, bar
// half widths below 32; the houses' bar widths; the houses' leaving wait in misc\misc.
TEST(DemoUnitPictures, WeaponsHouseKindsAndTheHousesWaitAreThere) {
  ASSERT_TRUE(shared_demo().ok());
  const struct {
    const char* name;
    std::vector<const char*> keys;
  } units[] = {
      {"t34", {"shot1_animation", "shot2_animation"}}, {"flakv", {"shot1_animation", "shot2_animation"}},
      {"su85", {"shot1_animation"}},  {"katya", {"shot_animation"}},
      {"atg", {"shot_animation"}},    {"howitzer", {"shot_animation"}},
      {"flak", {"shot_animation", "shot1_animation"}}, {"mg", {"shot_animation"}},
      {"rifle", {"shot1_animation"}},
  };
  for (const auto& u : units) {
    const std::string text = read_text(shared_demo().path() / DEMO_DATA_FOLDER / "units" / u.name);
    for (const char* key : u.keys) EXPECT_NE(text.find(std::string("\n") + key + " "), std::string::npos) << u.name << ": " << key;
    const size_t at = text.find("\nselector ");
    if (at != std::string::npos) {
      EXPECT_LE(std::atoi(text.c_str() + at + 10), 31) << u.name;
    }
  }
  const std::string misc = read_text(shared_demo().path() / DEMO_DATA_FOLDER / "misc" / "misc");
  EXPECT_NE(misc.find("ai_domwaitunload 8"), std::string::npos);
  EXPECT_EQ(misc.find("ai_sold"), std::string::npos) << "the soldiers' waits keep their defaults";
}

}  // namespace
