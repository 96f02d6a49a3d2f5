// Graphics and hot points of the unit descriptions from small files the tests write:
// sharing, the tank2's layout, crates, the soldier colour block, short and damaged files,
// hot-point conversions, and make_unit and create_unit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "tests/world/descriptions/units/unit_desc_fixture.h"

namespace {

using unit_desc_fixture::UnitDescTest;

// Adds nothing to the base fixture; the name groups the tests that write files, mount them and
// load them.
class UnitGraphics : public UnitDescTest {};

// The source loads once; a sharer and a sharer of a sharer get its block and never free it.
TEST_F(UnitGraphics, SharingReachesASharerOfASharerAndLoadsOnce) {
  // The file has 288 pictures and 96 hot points, and hot point i is written as (i, 2i). A value
  // therefore tells which entry it came from: hot[2][31] is entry 2 x 32 + 31 = 95, so its y is
  // 190.
  write_graphics("t34", 288, 96, 0, 0);
  mount();
  TANK_DESC* tank = make<TANK_DESC>("t34");
  ASSERT_TRUE(line(tank, "file t34"));
  APC_DESC* apc = make<APC_DESC>("apc");
  ASSERT_TRUE(line(apc, "file !t34"));
  MZENIT_DESC* flak = make<MZENIT_DESC>("flak");
  ASSERT_TRUE(line(flak, "file !apc"));
  // Only the last description of the chain flak, apc, t34 is asked to load. The request has to
  // travel to the source and the result back through every sharer, which the three graphics_loaded
  // checks below confirm.
  ASSERT_EQ(flak->load_resources(), 1) << last_report();
  EXPECT_EQ(flak->graphics.hot[2][31].y, 2 * 95) << "hot points handed on by the source's broadcast";
  ASSERT_EQ(flak->load_graphics(), 1) << last_report();
  EXPECT_EQ(tank->graphics_loaded, 1);
  EXPECT_EQ(apc->graphics_loaded, 1);
  EXPECT_EQ(flak->graphics_loaded, 1);
  // Pointers are compared, not contents: a sharer holds the source's own sprites and colours and
  // must not outlive them.
  EXPECT_EQ(flak->graphics.sprites[287], tank->graphics.sprites[287]);
  EXPECT_EQ(flak->graphics.colours, tank->graphics.colours);
  // The pack's address is remembered to catch a second load, which would replace the block and
  // leave the other sharers with stale pointers.
  void* pack = tank->graphics.pack;
  ASSERT_EQ(apc->load_graphics(), 1);
  EXPECT_EQ(tank->graphics.pack, pack) << "loaded once";
  // The sharers free nothing; the source frees its pack and colour table, unregistered.
  flak->free_resources();
  apc->free_resources();
  // After both sharers have let go the colour table is still registered, because the source owns
  // it. The registry empties when the source itself is freed.
  EXPECT_NE(pal_registry(), nullptr);
  tank->free_resources();
  EXPECT_EQ(pal_registry(), nullptr);
  EXPECT_EQ(reports(), 0u) << last_report();
}

// A tank2 takes the first 192 pictures from its base and puts its own 96 after them, 192 + 96 =
// 288. The two sides of that border, 191 and 192, are the places compared.
TEST_F(UnitGraphics, Tank2KeepsTheBaseSpritesButItsOwn) {
  write_graphics("t34", 288, 96, 0, 0);
  write_graphics("cmd", 96, 32, 1000, 192);
  mount();
  TANK_DESC* tank = make<TANK_DESC>("t34");
  ASSERT_TRUE(line(tank, "file t34"));
  TANK2_DESC* cmd = make<TANK2_DESC>("cmd");
  ASSERT_TRUE(lines(cmd, {"file cmd", "base t34"}));
  ASSERT_EQ(tank->load_resources(), 1);
  ASSERT_EQ(cmd->load_resources(), 1);
  // Only the tank2 is told to load its graphics, yet the base's pictures are there to compare
  // with, so the load brings in the base as well.
  ASSERT_EQ(cmd->load_graphics(), 1) << last_report();
  EXPECT_EQ(cmd->graphics.sprites[191], tank->graphics.sprites[191]);
  EXPECT_NE(cmd->graphics.sprites[192], tank->graphics.sprites[192]);
  EXPECT_NE(cmd->graphics.pack, tank->graphics.pack);
  EXPECT_EQ(cmd->graphics.hot[0][5].x, tank->graphics.hot[0][5].x);
  // The tank2's file has 32 hot points, and its entry 31 lands in the second table. The base's
  // value at the same place is its entry 32 + 31 = 63, so a table copied from the base by mistake
  // would show.
  EXPECT_EQ(cmd->graphics.hot[1][31].x, 31) << "its own second hot table";
  EXPECT_EQ(tank->graphics.hot[1][31].x, 63);
  EXPECT_EQ(cmd->graphics.colours, tank->graphics.colours);
  cmd->free_resources();
  EXPECT_NE(tank->graphics.sprites[5], nullptr) << "the tank2 frees only its own";
  EXPECT_EQ(reports(), 0u) << last_report();
}

// A crate has no pictures of its own and loads those of the description named by its art line. Two
// crates and a third direct load must leave the same block in place, and the ids count up from 1
// for player 0.
TEST_F(UnitGraphics, CrateLoadsItsArtsGraphicsOnce) {
  write_bytes("crew.rs2", soldier_file());
  mount();
  ART_DESC* crew = soldier("crew", "crew");
  CRATE_DESC* crate = make<CRATE_DESC>("crate");
  ASSERT_TRUE(line(crate, "art crew"));
  ASSERT_EQ(crate->finish(), 1);
  UNIT* a = create_unit(crate, 0);
  UNIT* b = create_unit(crate, 0);
  ASSERT_NE(a, nullptr) << last_report();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(crew->graphics_loaded, 1);
  void* group = crew->graphics.groups[0];
  EXPECT_EQ(crate->load_graphics(), 1);
  EXPECT_EQ(crew->graphics.groups[0], group) << "loaded once";
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(b->id, 2);
}

// The colour block is shared by every soldier, unregistered and freed once.
TEST_F(UnitGraphics, SoldierColourBlockIsFreedOnce) {
  write_bytes("crew.rs2", soldier_file(3));
  write_bytes("rifle.rs2", soldier_file(1));
  mount();
  ART_DESC* crew = soldier("crew", "crew");
  GUNER_DESC* rifle = soldier<GUNER_DESC>("rifle", "rifle");
  // The first soldier loaded creates the colour block, and the second finds it there and keeps it.
  ASSERT_EQ(crew->load_graphics(), 1) << last_report();
  uint16_t* colours = g_soldier_colours;
  ASSERT_NE(colours, nullptr);
  ASSERT_EQ(rifle->load_graphics(), 1);
  EXPECT_EQ(g_soldier_colours, colours);
  // A soldier file has 80 groups, so 79 is the last; reaching its third sprite shows that the
  // whole file was walked. Byte 8 of a sprite is its tag.
  EXPECT_EQ(crew->graphics.counts[79], 3);
  RLE_SPRITE** sprites = soldier_group_sprites(&crew->graphics, 79);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(sprites[2])[8], RLE_TAG_OPAQUE);
  // The block goes with the first soldier freed, even though the rifle is still loaded. The global
  // pointer must be null from then on, because the rifle's own release looks at it next.
  crew->free_resources();
  EXPECT_EQ(g_soldier_colours, nullptr);
  EXPECT_EQ(pal_registry(), nullptr) << "unregistered before it was freed";
  rifle->free_resources();   // must not free the block again
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(UnitGraphics, SoldierFileRefusals) {
  std::vector<uint8_t> good = soldier_file(2);
  // Each spoil function edits a copy of the good file, so a row shows the effect of one damage
  // alone.
  struct CASE {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  auto u32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
  };
  // A group starts with its count at byte 0 and its size at byte 4, and the sprite offsets follow
  // from byte 8. In the last row, 8 + 8 skips this header and two offsets of 4 bytes to the first
  // sprite, whose bytes 9 and 10 are the first row's byte count.
  const CASE cases[] = {
      {"79 groups", [](std::vector<uint8_t>& b) { b.resize(b.size() - 20); }},
      {"size past the file", [&](std::vector<uint8_t>& b) { u32(b, 4, 0x7FFFFFF0u); }},
      {"count beyond its size", [&](std::vector<uint8_t>& b) { u32(b, 0, 1000); }},
      {"offset outside the group", [&](std::vector<uint8_t>& b) { u32(b, 8, 5000); }},
      {"broken sprite", [&](std::vector<uint8_t>& b) { b[8 + 8 + 9] = b[8 + 8 + 10] = 0xFF; }},   // a row past the data
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    write_bytes("bad.rs2", bytes);
    // The file is rewritten under the same name for each row, so it has to be mounted again before
    // it is read.
    mount();
    error_report_trace_reset();
    SOLDIER_GRAPHICS graphics;
    EXPECT_EQ(read_soldier_graphics("bad.rs2", "bad", &graphics), 0);
    // One report per refusal, and no groups left behind: even a file whose first groups were sound
    // must not leave a half-filled table for a caller to use or free.
    EXPECT_EQ(reports(), 1u) << last_report();
    EXPECT_EQ(graphics.groups[0], nullptr);
  }
}

// The file holds two sprites to a frame, so 6 sprites make 3 frames and the last index is 5. The
// fall speed is in 256ths: 1.5 x 256 = 384.
TEST_F(UnitGraphics, ParatrooperPictures) {
  std::vector<std::vector<uint8_t>> sprites;
  for (int i = 0; i < 6; ++i) sprites.push_back(sprite(i));
  const std::vector<uint8_t> good = para_pictures_encode(sprites);
  write_bytes("jumper.pck", good);
  write_bytes("jumper.col", palette_encode(std::vector<uint16_t>(256, 1)));
  mount();
  ART_DESC* crew = make<ART_DESC>("crew");
  (void)crew;
  PARA_DESC* para = make<PARA_DESC>("para");
  ASSERT_TRUE(lines(para, {"file jumper", "art crew", "fallspeed 1.5"}));
  ASSERT_EQ(para->finish(), 1);
  EXPECT_EQ(para->fall_speed, 384);
  ASSERT_EQ(para->load_graphics(), 1) << last_report();
  EXPECT_EQ(para->pictures.frames, 3);
  EXPECT_NE(para_sprites(&para->pictures)[5], nullptr);
  para->free_resources();
  EXPECT_EQ(para->pictures.block, nullptr);

  auto spoilt = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  // The four bad files have a huge first word, a second word set to 8, a third word equal to the
  // file's length, so that it points just past the end, and a length of 3 bytes, too short for one
  // 32-bit word. Each must give one report and no block.
  const std::vector<uint8_t> bad[] = {spoilt(0, 0x40000000u), spoilt(4, 8), spoilt(8, uint32_t(good.size())),
                                      std::vector<uint8_t>(good.begin(), good.begin() + 3)};
  for (const auto& bytes : bad) {
    write_bytes("bad.pck", bytes);
    mount();
    error_report_trace_reset();
    PARA_PICTURES pictures;
    EXPECT_EQ(read_para_pictures("bad.pck", &pictures), 0);
    EXPECT_EQ(reports(), 1u) << last_report();
    EXPECT_EQ(pictures.block, nullptr);
  }
}

// A .hot shorter than its class reads fails with the file layer's report.
TEST_F(UnitGraphics, ShortHotFilesFail) {
  // Each class reads a fixed number of entries. One entry less must fail and the exact number must
  // load, so the limit is pinned from both sides; for a tank that is 96 x 8 = 768 bytes.
  struct CASE {
    const char* keyword;
    int needed_entries;   // 8 bytes each
  };
  const CASE cases[] = {{"tank", 96}, {"mzenit", 288}, {"tank2", 32}, {"furg", 32}, {"samo", 64}, {"machine", 64},
                        {"jeep", 128}, {"katya", 256}, {"szenit", 160}, {"atg", 96}, {"gaub", 96}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.keyword);
    UNIT_DESC* d = static_cast<UNIT_DESC*>(g_units.create_desc(c.keyword, "probe"));
    ASSERT_TRUE(line(d, "file probe"));
    write_hot("probe", c.needed_entries - 1, [](int i) { return std::pair<int32_t, int32_t>{i, i}; });
    mount();
    error_report_trace_reset();
    // The file layer makes the report here, not the description. The description stays usable: the
    // same one loads once the full file is mounted.
    EXPECT_EQ(d->load_resources(), 0);
    EXPECT_EQ(last_tag(), "ZRFILE");
    write_hot("probe", c.needed_entries, [](int i) { return std::pair<int32_t, int32_t>{i, i}; });
    mount();
    EXPECT_EQ(d->load_resources(), 1) << last_report();
    desc_delete(d);
  }
  // Planes live in the collection g_avia, so they cannot go through the table above, which creates
  // its probes in g_units.
  PLANE_DESC* plane = make<PLANE_DESC>("plane", &g_avia);
  ASSERT_TRUE(line(plane, "file probe"));
  write_hot("probe", 127, [](int i) { return std::pair<int32_t, int32_t>{i, i}; });
  mount();
  EXPECT_EQ(plane->load_resources(), 0);
}

// A converted point is (y + h, y - h) with h = x >> 1. The shift rounds down, which matters for
// odd negative x: for (-7, 10) h is -4, giving (6, 14), while a division cut towards zero would
// give (7, 13).
TEST_F(UnitGraphics, HotPointConversions) {
  // furg: (-7, 10) -> (6, 14), (7, 10) -> (13, 7), as floats.
  write_hot("van", 32, [](int i) { return std::pair<int32_t, int32_t>{i ? 7 : -7, 10}; });
  // A towed gun's first table (32, 0) becomes (16, -16); the others stay as read.
  write_hot("gun", 96, [](int i) { return i < 32 ? std::pair<int32_t, int32_t>{32, 0} : std::pair<int32_t, int32_t>{5, 5}; });
  write_hot("mg", 64, [](int i) { return std::pair<int32_t, int32_t>{-3, i}; });
  mount();
  FURG_DESC* van = make<FURG_DESC>("van");
  ASSERT_TRUE(line(van, "file van"));
  ASSERT_EQ(van->load_resources(), 1);
  EXPECT_FLOAT_EQ(van->graphics.hitch[0][0], 6.0f);
  EXPECT_FLOAT_EQ(van->graphics.hitch[0][1], 14.0f);
  EXPECT_FLOAT_EQ(van->graphics.hitch[1][0], 13.0f);
  EXPECT_FLOAT_EQ(van->graphics.hitch[1][1], 7.0f);
  ATG_DESC* gun = make<ATG_DESC>("gun");
  ASSERT_TRUE(line(gun, "file gun"));
  ASSERT_EQ(gun->load_resources(), 1);
  // Here h is 32 >> 1 = 16 and y is 0, hence (16, -16). The second table was written as (5, 5),
  // and a conversion would have turned it into (7, 3).
  EXPECT_EQ(gun->hot[0][0].x, 16);
  EXPECT_EQ(gun->hot[0][0].y, -16);
  EXPECT_EQ(gun->hot[1][0].x, 5) << "only the first table is converted";
  // (16, -16) lies at 16 x sqrt 2; the crew distance is that minus 6.
  EXPECT_NEAR(gun->crew_distance, 16.0 * std::sqrt(2.0) - 6.0, 1e-3);
  MACHINE_DESC* mg = make<MACHINE_DESC>("mg");
  ASSERT_TRUE(line(mg, "file mg"));
  ASSERT_EQ(mg->load_resources(), 1);
  EXPECT_EQ(mg->hot[0][3].x, -3) << "the first table stays";
  // The emplacement is the other way round from the towed gun: its second table is converted and
  // its first is left as read.
  EXPECT_EQ(mg->hot[1][3].x, 33) << "entry 35: (y + h, y - h) with h = -3 >> 1 = -2";
  EXPECT_EQ(mg->hot[1][3].y, 37);
}

// With every point at the same distance, the crew distance does not depend on which entry is used:
// h = 16 >> 1 = 8 gives (8 + 8, 8 - 8) = (16, 0), at distance 16, and 16 - 6 = 10.
TEST_F(UnitGraphics, CrewDistanceAtDistanceSixteen) {
  // (16, 8) becomes (16, 0): every converted entry at distance 16.
  write_hot("gun", 96, [](int) { return std::pair<int32_t, int32_t>{16, 8}; });
  mount();
  GAUB_DESC* gun = make<GAUB_DESC>("gun");
  ASSERT_TRUE(line(gun, "file gun"));
  ASSERT_EQ(gun->load_resources(), 1);
  EXPECT_NEAR(gun->crew_distance, 10.0f, 1e-4);
}

TEST_F(UnitGraphics, BrokenSpritesAndMissingFilesFailTheLoad) {
  write_graphics_of("samo", 192, 64, 0, samo_shadow);
  write_graphics("short", 100, 64);
  mount();
  SAMO_DESC* samo = make<SAMO_DESC>("samo");
  ASSERT_TRUE(line(samo, "file samo"));
  // The good load comes first, so that the later failures are due to the files and not to the
  // description, which is used again with another file line.
  ASSERT_EQ(samo->load_graphics(), 1) << last_report();
  samo->free_resources();
  ASSERT_TRUE(line(samo, "file short"));
  error_report_trace_reset();
  EXPECT_EQ(samo->load_graphics(), 0) << "100 sprites where 192 are read";
  // The colour table must not stay in the registry after a failed load, or the registry would
  // point at a table nobody owns.
  EXPECT_EQ(pal_registry(), nullptr) << "nothing stays registered";
  // A sprite of the pack spoilt in place.
  std::vector<std::vector<uint8_t>> items;
  for (int i = 0; i < 192; ++i) items.push_back(sprite(i));
  // Sprites 0 to 6 are sound and the damage sits at 7. The check on sprites[0] below thus shows
  // that a failure clears the entries already accepted, not just the broken one.
  items[7][9] = items[7][10] = 0xFF;   // the first row's byte count runs past the sprite
  std::vector<uint8_t> pck;
  std::string error;
  ASSERT_TRUE(pck_encode(items, pck, error));
  write_bytes("short.pck", pck);
  mount();
  error_report_trace_reset();
  EXPECT_EQ(samo->load_graphics(), 0);
  EXPECT_EQ(last_tag(), "ZR_UNITS_DESC");
  EXPECT_EQ(samo->sprites[0], nullptr);
}

// The tank family's layers draw with one blit per table whatever a picture's tag says: a
// picture sound in its tag's coding but not in its layer's is refused at the load.
TEST_F(UnitGraphics, TankPicturesAreCheckedInTheCodingsTheirLayersDrawWith) {
  // The index is the one picture replaced, and shadow_coded says whether it gets the shadow coding
  // or the indexed one. The last row puts an indexed picture where one belongs, so it proves that
  // the rest of the pack loads.
  struct CASE {
    const char* what;
    int index;
    bool shadow_coded;
    bool loads;
  };
  const CASE cases[] = {{"a hull in the shadow coding", 0, true, false},
                        {"a hull shadow with index runs", 170, false, false},
                        {"a turret shadow with index runs", 260, false, false},
                        {"every table in its layer's coding", 0, false, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<uint8_t>> items;
    // Starts from a pack in which every picture has the coding of its layer, so that a refusal can
    // only come from the picture replaced next.
    for (int i = 0; i < 288; ++i) items.push_back(tank_shadow(i) ? shadow_sprite() : sprite(i));
    // An indexed picture's data bytes are further runs to a shadow row; a wide shadow's
    // runs of 127 and 73 are runs with data to the blended coding.
    items[size_t(c.index)] = sprite(c.index);
    if (c.shadow_coded) {
      // The row is 200 wide so that one run cannot cover it: 127 + 73 = 200. The two run lengths
      // are what the blended coding would take for a run and its data, which is why such a picture
      // has to be refused by its place and not by its tag.
      RleImage wide;
      wide.width = 200;
      wide.height = 1;
      wide.index.assign(200, 1);
      wide.mask.assign(200, 1);
      items[size_t(c.index)] = rle_encode(wide, RLE_TAG_SHADOW);
    }
    std::vector<uint8_t> pck;
    std::string error;
    ASSERT_TRUE(pck_encode(items, pck, error));
    write_bytes("t34.col", palette_encode(std::vector<uint16_t>(256, 0x1234)));
    write_bytes("t34.pck", pck);
    mount();
    TANK_DESC* tank = make<TANK_DESC>("t34");
    ASSERT_TRUE(line(tank, "file t34"));
    error_report_trace_reset();
    EXPECT_EQ(tank->load_graphics(), c.loads ? 1 : 0);
    if (!c.loads) {
      EXPECT_EQ(last_tag(), "ZR_UNITS_DESC");
      EXPECT_EQ(pal_registry(), nullptr) << "nothing stays registered";
    }
    // Also runs after the failed loads, so freeing a description whose load was refused has to
    // work.
    tank->free_resources();
  }
}

// A description freed with its graphics loaded leaves no colour table registered.
TEST_F(UnitGraphics, FreeingALoadedDescriptionUnregistersItsTables) {
  write_graphics_of("samo", 192, 64, 0, samo_shadow);
  write_graphics("dakota", 128, 128);
  mount();
  SAMO_DESC* samo = make<SAMO_DESC>("samo");
  ASSERT_TRUE(line(samo, "file samo"));
  ASSERT_EQ(samo->load_graphics(), 1);
  PLANE_DESC* plane = make<PLANE_DESC>("dakota", &g_avia);
  ASSERT_TRUE(line(plane, "file dakota"));
  // The plane object is freed at once, but its description keeps the graphics loaded; they belong
  // to the description and not to the object.
  PLANE* p = load_plane(plane, nullptr, 0);
  ASSERT_NE(p, nullptr);
  mem_free(p);
  // Proves that something is registered before the collections are freed; without it the last
  // check would pass even if nothing had been loaded.
  ASSERT_NE(pal_registry(), nullptr);
  free_desc_collection(&g_units);
  free_desc_collection(&g_avia);
  EXPECT_EQ(pal_registry(), nullptr);
}

// make_unit: the crew's graphics first; a failed load gives null; art makes nothing; the
// 1023rd unit of a player is refused.
TEST_F(UnitGraphics, MakeUnitAndCreateUnit) {
  // The gun's own files and its crew's file are separate. Creating one gun has to bring in both,
  // although nothing here loads the crew directly.
  write_bytes("crew.rs2", soldier_file());
  write_graphics_of("gun", 352, 96, 0, towgun_shadow);
  mount();
  ART_DESC* crew = soldier("crew", "crew");
  ATG_DESC* gun = make<ATG_DESC>("gun");
  ASSERT_TRUE(lines(gun, {"file gun", "art crew", "name \"Field gun\""}));
  ASSERT_EQ(gun->finish(), 1);
  EXPECT_EQ(create_unit(crew, 0), nullptr) << "art creates no object";
  UNIT* u = create_unit(gun, 3);
  ASSERT_NE(u, nullptr) << last_report();
  EXPECT_EQ(crew->graphics_loaded, 1) << "the crew's graphics first";
  // An id holds the player above the low 10 bits and a running number below: (3 << 10) | 1 = 3073.
  // Numbers start at 1 for each player, so no unit has the id 0.
  EXPECT_EQ(u->id, (3 << 10) | 1);
  EXPECT_EQ(u->owner, 3);
  EXPECT_EQ(u->description, gun);
  EXPECT_EQ(unit_by_id(u->id), u);
  EXPECT_EQ(g_unit_table.first, u);
  char tag[MEM_TAG_LENGTH + 1];
  // The memory block is tagged with "unit." and the display name, not the name the description is
  // found by. Those are 5 + 9 = 14 characters, and the rest of the tag is not compared.
  mem_tag(u, tag);
  EXPECT_EQ(std::string(tag).substr(0, 14), "unit.Field gun");
  // Players run from 0 to 12; the loop below uses 12, the last one.
  EXPECT_EQ(create_unit(gun, 13), nullptr) << "no player 13";
  EXPECT_EQ(create_unit_by_name("nothing", 0), nullptr);
  // The trace is not cleared in between, so this also shows that the refusals of the art
  // description and of player 13 made no report.
  EXPECT_EQ(reports(), 0u) << "an unknown name is quiet";
  EXPECT_NE(create_unit_by_name("gun", 0), nullptr);

  HOUSE_DESC* house = make<HOUSE_DESC>("house");
  // A house needs no files, which makes it a cheap unit to fill a player's numbers with. The limit
  // is per player: the units already made for players 0 and 3 do not count towards the 1022.
  for (int n = 1; n <= 1022; ++n) ASSERT_NE(create_unit(house, 12), nullptr) << n;
  EXPECT_EQ(create_unit(house, 12), nullptr);
  EXPECT_EQ(last_tag(), "UNITS");
  EXPECT_EQ(last_report(), "Units limit reached.\n");

  ATG_DESC* missing = make<ATG_DESC>("missing");
  ASSERT_TRUE(lines(missing, {"file nowhere", "art crew"}));
  EXPECT_EQ(create_unit(missing, 0), nullptr) << "a failed load";
  EXPECT_EQ(last_tag(), "ZRFILE");
}

// The pack has 448 pictures. The last 64, 384 to 447, are copied to the places 288 to 351, and the
// two checks take the first and last of that range. The copies are pointers to the same sprites,
// so they must not be freed a second time.
TEST_F(UnitGraphics, SzenitCopiesItsWreckIntoTheGunEntries) {
  write_graphics_of("flak", 448, 160, 0, szenit_shadow);
  mount();
  SZENIT_DESC* flak = make<SZENIT_DESC>("flak");
  ASSERT_TRUE(line(flak, "file flak"));
  ASSERT_EQ(flak->load_resources(), 1);
  EXPECT_EQ(flak->air_hot[0].x, 32) << "the anti-aircraft area follows the first table";
  ASSERT_EQ(flak->load_graphics(), 1) << last_report();
  EXPECT_EQ(flak->sprites[288], flak->own_sprites[384]);
  EXPECT_EQ(flak->sprites[351], flak->own_sprites[447]);
}

// The trucks', guns' and emplacement's packs alike: the places their layers draw as shadows
// must be in the shadow coding, every other picture in the blended one.
TEST_F(UnitGraphics, OtherClassesPicturesAreCheckedInTheCodingsTheirLayersDrawWith) {
  const auto in = [](int i, int first, int end) { return i >= first && i < end; };
  // Builds a pack in which each picture has the coding its place calls for, then swaps the coding
  // of one place; -1 leaves the pack good. The 256 hot points are as many as the largest of these
  // classes reads, and a longer file does no harm to the others.
  const auto load = [&](UNIT_DESC* d, const char* file, int n, const std::function<bool(int)>& shadow, int spoilt) {
    std::vector<std::vector<uint8_t>> items;
    for (int i = 0; i < n; ++i) items.push_back(shadow(i) ? shadow_sprite() : sprite(i));
    if (spoilt >= 0) items[size_t(spoilt)] = shadow(spoilt) ? sprite(spoilt) : shadow_sprite();
    std::vector<uint8_t> pck;
    std::string error;
    EXPECT_TRUE(pck_encode(items, pck, error));
    write_bytes(std::string(file) + ".col", palette_encode(std::vector<uint16_t>(256, 0x1234)));
    write_bytes(std::string(file) + ".pck", pck);
    write_hot(file, 256, [](int i) { return std::pair<int32_t, int32_t>{i, 2 * i}; });
    mount();
    EXPECT_TRUE(line(d, std::string("file ") + file));
    error_report_trace_reset();
    return d->load_graphics();
  };
  // make is a function and not a pointer, because every load needs a new description that no
  // earlier load has touched. body is a place drawn blended and shadow_place one drawn as a
  // shadow.
  struct CASE {
    const char* file;
    int n;
    std::function<UNIT_DESC*()> make;
    std::function<bool(int)> shadow;
    int body, shadow_place;
  };
  // Several rows take places at the border of a range, where an error of one would show: 95 is the
  // jeep's last body and 159 its last shadow, and for the emplacement 32 and 33 are neighbours on
  // the two sides.
  const CASE cases[] = {
      {"van", 256, [&] { return make<FURG_DESC>("van"); }, [&](int i) { return in(i, 192, 256); }, 5, 200},
      {"engineer", 160, [&] { return make<GRUZ_DESC>("engineer"); }, [&](int i) { return in(i, 96, 160); }, 40, 100},
      {"jeep", 160, [&] { return make<JEEP_DESC>("jeep"); }, [&](int i) { return in(i, 96, 160); }, 95, 159},
      {"katya", 256, [&] { return make<KATYA_DESC>("katya"); }, [&](int i) { return in(i, 160, 256); }, 159, 255},
      {"gun", 352, [&] { return make<ATG_DESC>("gun"); }, towgun_shadow, 300, 330},
      {"mg", 66, [&] { return make<MACHINE_DESC>("mg"); }, [&](int i) { return in(i, 33, 66); }, 32, 33},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.file);
    // The good pack is loaded first; only then do the two refusals show that the swapped picture,
    // and not the rest of the pack, is the reason.
    EXPECT_EQ(load(c.make(), c.file, c.n, c.shadow, -1), 1) << "every picture in its layer's coding";
    EXPECT_EQ(load(c.make(), c.file, c.n, c.shadow, c.body), 0) << "a body in the shadow coding";
    EXPECT_EQ(last_tag(), "ZR_UNITS_DESC");
    EXPECT_EQ(load(c.make(), c.file, c.n, c.shadow, c.shadow_place), 0) << "a shadow with index runs";
  }
}

}  // namespace
