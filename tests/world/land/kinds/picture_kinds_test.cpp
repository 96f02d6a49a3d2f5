// The plain picture kinds, craters and unit remains against files made by the writers:
// where they accept records, what a hit, a wipe or a look does, and the remains ring.
#include <gtest/gtest.h>

#include <array>

#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tests/world/land_fixture.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/kinds/cliffs_writer.h"
#include "world/land/clipped_records.h"
#include "world/land/kinds/craters.h"
#include "world/land/kinds/destroyables_writer.h"
#include "world/land/land_kinds.h"
#include "world/land/kinds/obstacles.h"
#include "world/land/buildings/pontoons.h"
#include "engine/maths/random.h"
#include "world/land/remembered_records.h"
#include "world/map/land_unit.h"
#include "world/players/sides.h"
#include "world/view/view_sprites.h"

namespace {

using namespace land_fixture;

// The picture is one flat colour, index 7 at each pixel. The mask is 1 throughout for a shadow
// picture and 0 for the other tags, so the encoder gets a mask that agrees with its tag.
Bytes square(int side, uint8_t tag) {
  RleImage image;
  image.width = image.height = side;
  image.index.assign(size_t(side) * side, 7);
  image.mask.assign(image.index.size(), tag == RLE_TAG_SHADOW ? 1 : 0);
  return rle_encode(image, tag);
}

// The fixture writes a small data folder of palettes and picture files and mounts it, but leaves
// loading the pictures to the tests: placing and describing records work without them, so a test
// calls load_graphics just where hits, colour tables or drawing matter. The map, view, name table
// and land registry are globals, so what SetUp changes there is put back or emptied in TearDown.
class PictureKinds : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The cells are initialised at the full MAP_SIDE before the map is narrowed to 32 x 32 cells.
    // At 32 pixels a cell the map then ends at pixel 1024, which is why 1012 is still on it and
    // 1030 is not.
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 32;
    ASSERT_EQ(alloc_map_objects(3000), 1);
    saved_sides_ = g_sides_in_play;
    saved_names_ = g_name_tables;
    // Sides 0 and 1 are in play and side 0 is the local one. A destroyed record may therefore
    // leave its cell once the bits 0x1 and 0x2 are gone from its known sides, whatever sides 2 and
    // 3 remember.
    g_sides_in_play = 0x3;
    reset_view_sprites();
    // Every picture lies in the fill area: draw_record reaches the view sprites.
    saved_fill_ = {g_map_fill_area[0], g_map_fill_area[1], g_map_fill_area[2], g_map_fill_area[3]};
    g_map_fill_area[0] = g_map_fill_area[1] = -4096;
    g_map_fill_area[2] = g_map_fill_area[3] = 4096;
    std::string error;
    const Bytes pl = palette_encode(std::vector<uint16_t>(256, 0x1234));
    for (const char* name : {"fre.pl", "trop.pl", "cliff.pl", "vor.pl", "tree.pl", "lay.pl"}) write_file(std::string("data/") + name, pl);
    std::vector<Bytes> flat(4, square(4, RLE_TAG_BLEND)), craters(16);
    craters[0] = craters[1] = square(6, RLE_TAG_BLEND);   // group 0: two variants, group 1: none
    std::vector<Bytes> cliffs = {cliff_record_encode(square(4, RLE_TAG_BLEND), {})};
    STATE_PICTURE_SET set;
    set.picture[0] = set.picture[1] = square(3, RLE_TAG_OPAQUE);
    set.picture[4] = set.picture[5] = square(3, RLE_TAG_BLEND);
    std::vector<Bytes> trees = {tree_record_encode(0, 12, set)};
    std::vector<Bytes> lays = {lay_record_encode(10, square(3, RLE_TAG_BLEND), square(3, RLE_TAG_BLEND))};
    uint8_t footprint[196] = {};
    // The footprint is a 14 x 14 grid stored row by row, with the obstacle itself at row 6, column
    // 6. That makes byte 90 its own square and byte 91 the next one in x.
    footprint[6 * 14 + 6] = footprint[6 * 14 + 7] = 0x01;   // its own square and the one east
    std::vector<Bytes> stands = {stand_record_encode(5, 1, 12, footprint, set)};
    Bytes tables;
    // The obstacle palette file holds eight tables of 256 colours one after another. The obstacle
    // above is encoded with table 5, the number type_of later returns for it.
    for (int k = 0; k < 8; ++k) {
      const Bytes one = palette_encode(std::vector<uint16_t>(256, uint16_t(0x100 + k)));
      tables.insert(tables.end(), one.begin(), one.end());
    }
    write_file("data/stand.pl", tables);
    write_file("data/zabor.pl", pl);
    write_file("data/pont.pl", pl);
    std::vector<Bytes> pont(48);
    // Pontoon pictures come in groups of eight, so 8, 9 and 10 are the first three of group 1. The
    // rest stay empty, and laying a pontoon must choose among these three.
    pont[8] = pont[9] = pont[10] = square(5, RLE_TAG_BLEND);   // group 1: three variants
    std::vector<Bytes> fences(128);
    for (int i = 0; i < 128; ++i) {
      // A fence type owns 40 pictures. The first 24 are pieces, where bit 2 of the number marks a
      // broken one; 24 to 31 are intact posts and 32 to 39 broken posts. Picture 45 gives r = 5, a
      // broken piece of type 1, and picture 72 gives r = 32, a broken post of the same type.
      const int r = i % 40;
      const bool broken = r >= 24 ? r >= 32 : (r & 4) != 0;
      const Bytes main = square(3, broken ? RLE_TAG_BLEND : RLE_TAG_OPAQUE), shade = square(3, RLE_TAG_SHADOW);
      // A fence record holds two pictures back to back. The size of the main one stands in front,
      // low byte first, so that the start of the shadow picture can be found.
      Bytes record = {uint8_t(main.size()), uint8_t(main.size() >> 8), 0, 0};
      record.insert(record.end(), main.begin(), main.end());
      record.insert(record.end(), shade.begin(), shade.end());
      fences[i] = record;
    }
    Bytes b;
    for (auto& [name, records] : std::vector<std::pair<std::string, std::vector<Bytes>>>{
             {"fre.rs2", flat}, {"trop.rs2", flat}, {"vor.rs2", craters}, {"cliff.rs2", cliffs}, {"tree.rs2", trees},
             {"lay.rs2", lays}, {"stand.rs2", stands}, {"zabor.rs2", fences}, {"pont.rs2", pont}}) {
      ASSERT_TRUE(rs2_encode(records, b, error)) << error;
      write_file("data/" + name, b);
    }
    // The mount comes after the last write, so that the tests read the finished files.
    mount_data();
    shot_desc_ = desc_create<SHOT_DESC>("shot %s", "test");
    shot_desc_->hit_type = 0;
    g_name_tables.hit_type_count = 1;
    // Hit type 0 reaches 4 pixels. The obstacle test aims 8 pixels and then 3 pixels away to fall
    // on both sides of this limit.
    g_name_tables.hit_types[0].range = 4;
    shot_ = SHOT_RECORD{};
    shot_.description = shot_desc_;
    // Records refused at placing go to this file. Tests that look at it close it first and read it
    // back from the exchange folder.
    ASSERT_EQ(open_clipped_records(), 1);
  }
  void TearDown() override {
    // The kinds live in the global registry, so pictures left loaded here would still be there for
    // the next test, which may rely on a kind that is not loaded.
    for (int k : {LAND_KIND_FRE, LAND_KIND_TROP, LAND_KIND_VOR, LAND_KIND_CLIFF, LAND_KIND_TREE, LAND_KIND_LAY, LAND_KIND_STAND, LAND_KIND_ZABOR, LAND_KIND_PONTON})
      g_land_registry[k]->unload();
    // The ring keeps descriptions and record indices of this test's map. They mean nothing once
    // the map is rebuilt, so the entries are cleared and the position goes back to the start.
    for (REMAINS_ENTRY& e : g_remains) e = REMAINS_ENTRY{};
    g_remains_position = 0;
    remove_clipped_records();
    desc_delete(shot_desc_);
    g_name_tables = saved_names_;
    g_sides_in_play = saved_sides_;
    reset_view_sprites();
    for (int k = 0; k < 4; ++k) g_map_fill_area[k] = saved_fill_[k];
    ExchangeTest::TearDown();
  }
  LAND_BASE* kind(int k) { return g_land_registry[k]; }
  // Packs the eight bytes of a map file record: x and y in pixels, low byte first, then the kind,
  // two bytes whose meaning depends on the kind, and a zero. An x of 1012 becomes F4 03. By
  // default sides 0 to 3 know the record; the answer is its index, or MAP_NO_RECORD when the kind
  // refuses it.
  uint16_t place(int k, int x, int y, uint8_t a = 0, uint8_t b = 0, uint32_t sides = 0xF) {
    const uint8_t f[8] = {uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8), uint8_t(k), a, b, 0};
    return kind(k)->place_file_record(f, sides);
  }
  // Start and target are the same point, so the hit lies exactly there. The mask has one bit for a
  // land kind, counted from bit 0, and has to include the kind under test for the shot to affect
  // it.
  void aim(int x, int y, uint32_t mask) {
    shot_.start_x = shot_.target_x = uint16_t(x);
    shot_.start_y = shot_.target_y = uint16_t(y);
    shot_desc_->land_mask = mask;
  }
  // The layers (bit n: pending layer n) holding a picture of the record.
  static uint32_t drawn_layers(uint16_t index) {
    // Each pending layer is a linked list of sprites, and the walk turns the list's end mark into
    // -1 to stop. A record with a picture on layer 6 and another on layer 7 gives 0x40 | 0x80 =
    // 0xC0; one that is not drawn gives 0.
    uint32_t layers = 0;
    for (int layer = 0; layer < VIEW_PENDING_LAYERS; ++layer)
      for (int32_t s = g_view_sprites.heads[layer]; s >= 0; s = g_view_sprites.records[s].next == VIEW_SPRITE_NONE ? -1 : g_view_sprites.records[s].next)
        if (g_view_sprites.records[s].owner == map_object_owner(index)) layers |= 1u << layer;
    return layers;
  }
  // The position is a cell, not a pixel. Destroyed records that a side still remembers are counted
  // too, as they stay in the cell's list.
  int count_kind(int x, int y, int k) {
    int n = 0;
    for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) n += map_object_kind(r->code) == k;
    return n;
  }

  // Owned by the fixture. The shot below points at it, so aim() changes what that shot can hit by
  // writing the mask here.
  SHOT_DESC* shot_desc_ = nullptr;
  SHOT_RECORD shot_{};
  uint32_t saved_sides_ = 0;
  NAME_TABLES saved_names_{};
  std::array<int32_t, 4> saved_fill_{};
};

// Positions are pixels. The tree cases find both edges of the interior: x = 120 is in cell 3 and
// refused, 136 is in cell 4 and accepted, and cell 27 is the last one accepted. A border of four
// cells on a 32-cell map leaves 4 to 27.
TEST_F(PictureKinds, EachKindTakesTheAreaItAcceptsAndClipsTheRest) {
  const struct {
    int kind, x, y;
    bool placed;
  } cases[] = {
      {LAND_KIND_FRE, 12, 12, true},      // border ring: the whole map
      {LAND_KIND_TROP, 1012, 20, true},
      {LAND_KIND_FRE, 1030, 20, false},   // off the map
      {LAND_KIND_CLIFF, 0, 0, true},
      {LAND_KIND_VOR, 4, 1020, true},
      {LAND_KIND_LAY, 8, 8, true},
      {LAND_KIND_TREE, 8, 8, false},      // interior only
      {LAND_KIND_TREE, 120, 200, false},
      {LAND_KIND_TREE, 136, 200, true},
      {LAND_KIND_TREE, 27 * 32 + 8, 200, true},
      {LAND_KIND_TREE, 28 * 32 + 8, 200, false},
  };
  uint32_t clipped = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.x << "," << c.y);
    EXPECT_EQ(place(c.kind, c.x, c.y) != MAP_NO_RECORD, c.placed);
    clipped += !c.placed;
  }
  // The file is closed before it is read, so that its contents are complete. Four cases are
  // refused, and at 8 bytes a record that makes 32 bytes.
  close_clipped_records();
  EXPECT_EQ(read_file("xchng/tmpgame/clipedland").size(), 8u * clipped);
}

// The positions already lie on the grid of their kind, so they must come back unchanged. A
// position between grid points would be rounded, as the crater test below shows with 297 becoming
// 300.
TEST_F(PictureKinds, PlacedRecordsAreWrittenBackAsRead) {
  const struct {
    int kind, x, y;
    uint8_t a, b;
  } cases[] = {{LAND_KIND_FRE, 52, 92, 3, 0}, {LAND_KIND_CLIFF, 64, 96, 65, 0}, {LAND_KIND_VOR, 204, 100, 1, 0},
               {LAND_KIND_TREE, 200, 216, 0, 1}, {LAND_KIND_LAY, 40, 56, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    uint16_t index = place(c.kind, c.x, c.y, c.a, c.b);
    ASSERT_NE(index, MAP_NO_RECORD);
    uint8_t out[8];
    // describe_record takes the cell, hence the shift by 5. The record supplies the rest of the
    // position and the kind's own bytes.
    ASSERT_EQ(kind(c.kind)->describe_record(c.x >> 5, c.y >> 5, map_object(index), out), 1);
    const Bytes expected = {uint8_t(c.x), uint8_t(c.x >> 8), uint8_t(c.y), uint8_t(c.y >> 8), uint8_t(c.kind), c.a, c.b, 0};
    EXPECT_EQ(Bytes(out, out + 8), expected);
  }
}

// With stolbnum at 3, a cell stops blocking fire when a falling tree leaves two standing, and goes
// on blocking when it leaves three.
TEST_F(PictureKinds, TreesOpenTheirCellOnceFewerThanStolbnumStand) {
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "3");
  ASSERT_EQ(kind(LAND_KIND_TREE)->parse_kind_key("stolbnum", &tokens), 1);
  for (int standing : {2, 3}) {
    SCOPED_TRACE(standing);
    // A new record pool for each pass keeps the trees of the first pass from being counted in the
    // second.
    ASSERT_EQ(alloc_map_objects(100), 1);
    const int x = 10, y = 10, cell = map_cell_index(x, y);
    uint16_t first = MAP_NO_RECORD;
    // One tree more than the wanted number is placed, since the first is about to fall. Bit 0 of k
    // picks the column and bit 1 the row, which puts the trees at offsets 8 and 24, one in each
    // quarter of the cell.
    for (int k = 0; k <= standing; ++k) {
      uint16_t r = place(LAND_KIND_TREE, x * 32 + 8 + 16 * (k & 1), y * 32 + 8 + 16 * (k >> 1));
      if (k == 0) first = r;
    }
    ASSERT_EQ(kind(LAND_KIND_TREE)->load_graphics(), 1) << last_report();
    // The flags are set by hand so that the fall has something to clear. Bit 0x1 is the quarter at
    // the cell's origin, where the first tree stands.
    g_map.flags[cell] |= CELL_BLOCKS_FIRE | 0x1;
    aim(x * 32 + 8, y * 32 + 8, 0x8);
    kind(LAND_KIND_TREE)->impact_ground(x, y, map_object(first), &shot_);
    // Bit 0x80 of the code marks the tree as destroyed. Its own quarter opens whatever the number
    // left standing, while the fire flag depends on that number.
    EXPECT_TRUE(map_object(first)->code & 0x80);
    EXPECT_EQ(g_map.flags[cell] & 0x1, 0u) << "the tree's square is free";
    EXPECT_EQ((g_map.flags[cell] & CELL_BLOCKS_FIRE) != 0, standing >= 3);
  }
}

TEST_F(PictureKinds, CratersLeaveVariantsOfGroupsWithPicturesOnly) {
  ASSERT_EQ(kind(LAND_KIND_VOR)->load_graphics(), 1) << last_report();
  add_crater(300, 300, 1);   // group 1 has no pictures
  add_crater(300, 300, 16);  // no such group
  add_crater(300, 300, -1);
  EXPECT_EQ(count_kind(9, 9, LAND_KIND_VOR), 0);
  // Craters sit at 4 past a multiple of 8. Both 297 and 299 lie between 296 and 303, so both
  // become 296 + 4 = 300.
  add_crater(297, 299, 0);
  ASSERT_EQ(count_kind(9, 9, LAND_KIND_VOR), 1);
  const MAP_OBJECT_RECORD* r = map_object(g_map.cells[map_cell_index(9, 9)].objects);
  // The variant is drawn from the two pictures of group 0, so either number is right and the test
  // asks just for one below 2.
  EXPECT_LT(r->code & 0x7F, 2);
  uint8_t out[8];
  ASSERT_EQ(kind(LAND_KIND_VOR)->describe_record(9, 9, const_cast<MAP_OBJECT_RECORD*>(r), out), 1);
  EXPECT_EQ(out[0] | out[1] << 8, 300);   // rounded to the 8-pixel grid
  EXPECT_EQ(out[2] | out[3] << 8, 300);
  // A forbidding bit of the map file keeps craters away.
  g_map.flags[map_cell_index(20, 20)] |= 1u << (4 + 1 + 2);   // cells 16-31: quarter 3
  add_crater(20 * 32 + 8, 20 * 32 + 8, 0);
  EXPECT_EQ(count_kind(20, 20, LAND_KIND_VOR), 0);
}

// The value weighs how much a crater is still worth keeping: records of low value are the first to
// be evicted when the pool is full. In these cases an intact crater known to the local side counts
// more than one known to side 2, which is not in play; a destroyed one that no side remembers is
// worth 0; and a known one in sight of a side in play gets 16.
TEST_F(PictureKinds, CraterClassValuesFollowWhoKnowsAndSees) {
  const struct {
    bool destroyed;
    uint32_t known, seeing;
    int value;
  } cases[] = {{false, 0x4, 0x0, 3}, {false, 0x1, 0x0, 6}, {false, 0x1, 0x2, 16},
               {true, 0x0, 0x1, 0},  {true, 0x2, 0x4, 4},  {true, 0x2, 0x1, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destroyed << " " << c.known << " " << c.seeing);
    uint16_t index = place(LAND_KIND_VOR, 204, 204, 0, 0, c.known);
    ASSERT_NE(index, MAP_NO_RECORD);
    MAP_OBJECT_RECORD* r = map_object(index);
    if (c.destroyed) r->code |= 0x80;
    // The cell's fog holds the mask of sides that see it now, apart from the sides that know the
    // record.
    g_map.fog[map_cell_index(6, 6)] = uint8_t(c.seeing);
    EXPECT_EQ(kind(LAND_KIND_VOR)->class_value(6, 6, r), c.value);
    // The crater is taken away again so that the next case starts with an empty cell.
    remove_map_object(6, 6, r);
  }
}

TEST_F(PictureKinds, ADestroyedCraterIsRememberedAndNeverWrittenBack) {
  ASSERT_EQ(kind(LAND_KIND_VOR)->load_graphics(), 1);
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "10");
  // The radius is set for crater 0 to 10 pixels. The shot below lands 6 pixels from the centre and
  // so hits.
  ASSERT_EQ(kind(LAND_KIND_VOR)->parse_object_line("radius", &tokens, 0), 1);
  uint16_t index = place(LAND_KIND_VOR, 204, 204, 0, 0, 0x3);
  MAP_OBJECT_RECORD* r = map_object(index);
  aim(210, 204, 0x20);   // inside the radius, nobody looking
  EXPECT_EQ(kind(LAND_KIND_VOR)->impact_ground(6, 6, r, &shot_), -1);
  EXPECT_TRUE(r->code & 0x80);
  EXPECT_EQ(count_kind(6, 6, LAND_KIND_VOR), 1) << "both sides still remember it";
  uint8_t out[8];
  EXPECT_EQ(kind(LAND_KIND_VOR)->describe_record(6, 6, r, out), 0);
  // Side 0 looks and forgets the crater, but side 1 still remembers it. The look of side 1 removes
  // the record, and r must not be used after that.
  kind(LAND_KIND_VOR)->record_event(6, 6, r, 0x1);
  EXPECT_EQ(count_kind(6, 6, LAND_KIND_VOR), 1);
  kind(LAND_KIND_VOR)->record_event(6, 6, r, 0x2);
  EXPECT_EQ(count_kind(6, 6, LAND_KIND_VOR), 0);
}

TEST_F(PictureKinds, RemainsFillTheRingAndTheNextReplacesTheOldest) {
  UNIT_DESC* wreck = reinterpret_cast<UNIT_DESC*>(&shot_);   // only compared, never called: nobody knows the remains
  // The remains are spread over cells 1 to 30 in both directions. That gives 900 places for 1024
  // remains, so from k = 900 on they fall into cells already used.
  for (int k = 0; k < REMAINS_RING_SIZE; ++k) leave_remains(wreck, 40 + (k % 30) * 32, 40 + (k / 30) % 30 * 32, 0, 0);
  // The first remains took entry 1, the 1024th entry 0; the 1025th replaces entry 1.
  EXPECT_EQ(g_remains_position, 0u);
  const int x1 = g_remains[1].x >> 5, y1 = g_remains[1].y >> 5;
  // Cell 1,1 got the remains of k = 0 and of k = 900, so it is not empty after the oldest is
  // replaced. The test therefore compares with the count before instead of expecting none.
  const int before = count_kind(x1, y1, LAND_KIND_UNIT);
  leave_remains(wreck, 1000, 1000, 3, 0);
  EXPECT_EQ(g_remains_position, 1u);
  EXPECT_EQ(g_remains[1].x, 1000);
  EXPECT_EQ(g_remains[1].variant, 3);
  EXPECT_EQ(count_kind(x1, y1, LAND_KIND_UNIT), before - 1);
  EXPECT_EQ(count_kind(1000 >> 5, 1000 >> 5, LAND_KIND_UNIT), 1);
  // Remains in the map file are dropped, not clipped; a wipe frees the entry.
  EXPECT_EQ(place(LAND_KIND_UNIT, 200, 200), MAP_NO_RECORD);
  close_clipped_records();
  EXPECT_TRUE(read_file("xchng/tmpgame/clipedland").empty());
  // The entry has to be freed along with its record, or the ring would later remove a record index
  // that may belong to something else.
  kind(LAND_KIND_UNIT)->cell_wiped(1000 >> 5, 1000 >> 5, g_remains[1].record, 0);
  EXPECT_EQ(g_remains[1].description, nullptr);
  // Entry 2 was not touched by the replacement or the wipe, so its record still stands in its cell
  // and can be valued.
  EXPECT_EQ(kind(LAND_KIND_UNIT)->class_value(g_remains[2].x >> 5, g_remains[2].y >> 5, g_remains[2].record), 2);
}

TEST_F(PictureKinds, ObstaclesFallOnlyWithinTheHitRangeAndFreeTheirFootprint) {
  const int x = 10, y = 10, cell = map_cell_index(x, y);
  EXPECT_EQ(kind(LAND_KIND_STAND)->type_of(0), -1) << "not loaded";
  // The record is placed before the pictures are loaded, the order in which type_of has no colour
  // table to answer with.
  uint16_t index = place(LAND_KIND_STAND, x * 32 + 8, y * 32 + 8);
  ASSERT_EQ(kind(LAND_KIND_STAND)->load_graphics(), 1) << last_report();
  EXPECT_EQ(kind(LAND_KIND_STAND)->type_of(0), 5) << "type lines select by the colour table";
  MAP_OBJECT_RECORD* r = map_object(index);
  // The obstacle stands in the cell's first quarter and its footprint takes the next one in x as
  // well. These are the bits 0x1 and 0x2 of the same cell.
  g_map.flags[cell] |= 0x3;
  aim(x * 32 + 8 + 8, y * 32 + 8, 0x10);   // inside its radius 12, beyond the hit range 4
  kind(LAND_KIND_STAND)->impact_ground(x, y, r, &shot_);
  // Obstacles keep a two-bit state in bits 7 and 8 of the code: 0 is standing and 1 is knocked
  // down.
  EXPECT_EQ((r->code >> 7) & 3, 0) << "still standing";
  EXPECT_EQ(g_map.flags[cell] & 0x3, 0x3u);
  aim(x * 32 + 8 + 3, y * 32 + 8, 0x10);
  kind(LAND_KIND_STAND)->impact_ground(x, y, r, &shot_);
  EXPECT_EQ((r->code >> 7) & 3, 1) << "knocked down";
  EXPECT_EQ(g_map.flags[cell] & 0x3, 0u) << "both footprint squares freed";
  uint8_t out[8];
  ASSERT_EQ(kind(LAND_KIND_STAND)->describe_record(x, y, r, out), 1);
  // Byte 6 carries the state into the map file, so a knocked-down obstacle is written as one. This
  // differs from a cleared obstacle, which is not written.
  EXPECT_EQ(out[6], 1);
}

TEST_F(PictureKinds, AClearedObstacleStaysUntilEverySideInPlayKnows) {
  ASSERT_EQ(kind(LAND_KIND_STAND)->load_graphics(), 1) << last_report();
  const int32_t types[1] = {0};
  const int x = 12, y = 12;
  // The obstacle stands in the second quarter of its cell, at offset 24,8. Asking at 8,8 names the
  // same cell but another quarter and must not find it.
  uint16_t index = place(LAND_KIND_STAND, x * 32 + 24, y * 32 + 8, 0, 0, 0x3);
  EXPECT_EQ(clear_stand_object(x * 32 + 8, y * 32 + 8, 1, types), 0) << "the other half cell";
  // A count of 0 means that no type is listed, so nothing matches even at the right place.
  EXPECT_EQ(clear_stand_object(x * 32 + 24, y * 32 + 8, 0, types), 0);
  g_map.fog[map_cell_index(x, y)] = 0x1;   // only the local side sees it go
  EXPECT_EQ(clear_stand_object(x * 32 + 24, y * 32 + 8, 1, types), 1);
  MAP_OBJECT_RECORD* r = map_object(index);
  EXPECT_EQ(count_kind(x, y, LAND_KIND_STAND), 1);
  uint8_t out[8];
  EXPECT_EQ(kind(LAND_KIND_STAND)->describe_record(x, y, r, out), 0) << "removed obstacles are not written";
  // Side 0 saw the clearing and forgot the obstacle at once. Side 1 is the last in play to learn
  // of it, and its look takes the record away.
  kind(LAND_KIND_STAND)->record_event(x, y, r, 0x2);
  EXPECT_EQ(count_kind(x, y, LAND_KIND_STAND), 0);
}

TEST_F(PictureKinds, EngineersBuildObstaclesThatBlockTheirSquare) {
  ASSERT_EQ(kind(LAND_KIND_STAND)->load_graphics(), 1) << last_report();
  // Both entries name type 0, so the random choice between them cannot change the outcome.
  const int32_t types[2] = {0, 0};
  place_random_stand_object(11 * 32 + 20, 11 * 32 + 4, 0, types);   // n below 1: nothing
  EXPECT_EQ(count_kind(11, 11, LAND_KIND_STAND), 0);
  place_random_stand_object(11 * 32 + 20, 11 * 32 + 4, 2, types);
  EXPECT_EQ(count_kind(11, 11, LAND_KIND_STAND), 1);
  // Offset 20,4 lies in the second quarter of the cell, which is bit 0x2. The other three quarters
  // of this cell must stay open.
  EXPECT_EQ(g_map.flags[map_cell_index(11, 11)] & 0xF, 0x2u);
  place_random_stand_object(2 * 32, 2 * 32, 2, types);   // border ring
  EXPECT_EQ(count_kind(2, 2, LAND_KIND_STAND), 0);
}

// Fence kind bytes: picture index, type, shape x 2 + broken.
uint16_t fence(LAND_BASE* k, int x, int y, uint8_t a, uint8_t b, uint8_t c, uint32_t sides = 0xF) {
  // Fences stand at the centre of their cell, 16 pixels in from its origin.
  const int px = x * 32 + 16, py = y * 32 + 16;
  const uint8_t f[8] = {uint8_t(px), uint8_t(px >> 8), uint8_t(py), uint8_t(py >> 8), LAND_KIND_ZABOR, a, b, c};
  return k->place_file_record(f, sides);
}

// Shapes 0 to 3 are pieces that lead to one neighbouring cell: 0 towards larger x, 1 larger y, 2
// smaller x, 3 smaller y. Shape 4 is a post. Breaking the post must break the four pieces that
// point at it and no others.
TEST_F(PictureKinds, APostBrokenByAUnitFreesItsCellAndBreaksThePiecesLeadingToIt) {
  LAND_BASE* zabor = kind(LAND_KIND_ZABOR);
  ASSERT_EQ(zabor->load_graphics(), 1) << last_report();
  const int x = 10, y = 10;
  // An intact post of type 0 has picture 24 and the last byte 4 x 2 + 0 = 8.
  const uint16_t post = fence(zabor, x, y, 24, 0, 8);
  const struct {
    int dx, dy, shape;
  } around[] = {{1, 0, 2}, {0, 1, 3}, {-1, 0, 0}, {0, -1, 1}};
  uint16_t pieces[4], others[4];
  for (int k = 0; k < 4; ++k) {
    pieces[k] = fence(zabor, x + around[k].dx, y + around[k].dy, uint8_t(around[k].shape), 0, uint8_t(2 * around[k].shape));
    // The second piece in each neighbouring cell is turned by one shape and leads elsewhere. It
    // shows that sharing a cell with a broken piece is not enough to break.
    others[k] = fence(zabor, x + around[k].dx, y + around[k].dy, uint8_t((around[k].shape + 1) % 4), 0,
                      uint8_t(2 * ((around[k].shape + 1) % 4)));
  }
  g_map.flags[map_cell_index(x, y)] |= CELL_IMPASSABLE;
  land_cell_entered(x, y, nullptr);
  // Fences mark broken with bit 0x100 of the code, not the 0x80 that trees and craters use for
  // destroyed.
  EXPECT_TRUE(map_object(post)->code & 0x100);
  EXPECT_EQ(g_map.flags[map_cell_index(x, y)] & CELL_IMPASSABLE, 0u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(map_object(pieces[k])->code & 0x100) << k;
    EXPECT_FALSE(map_object(others[k])->code & 0x100) << k;
  }
  uint8_t out[8];
  ASSERT_EQ(zabor->describe_record(x, y, map_object(post), out), 1);
  EXPECT_EQ(out[5], 32);   // the broken post's picture
  // The shape stays 4 and the broken bit is added: 4 x 2 + 1 = 9. The picture likewise moves on by
  // 8, from 24 to 32.
  EXPECT_EQ(out[7], 9);
  // The flag is set again by hand. If entering the cell broke the post a second time, the flag
  // would be cleared and the codes compared below could change.
  g_map.flags[map_cell_index(x, y)] |= CELL_IMPASSABLE;
  std::vector<uint16_t> codes;
  for (uint16_t r : {post, pieces[0], pieces[1], pieces[2], pieces[3], others[0], others[1], others[2], others[3]})
    codes.push_back(map_object(r)->code);
  land_cell_entered(x, y, nullptr);
  EXPECT_NE(g_map.flags[map_cell_index(x, y)] & CELL_IMPASSABLE, 0u) << "a broken post changes nothing";
  size_t k = 0;
  for (uint16_t r : {post, pieces[0], pieces[1], pieces[2], pieces[3], others[0], others[1], others[2], others[3]})
    EXPECT_EQ(map_object(r)->code, codes[k++]) << "record " << r;
}

TEST_F(PictureKinds, AFenceBrokenUnseenKeepsItsIntactPictureUntilLookedAt) {
  LAND_BASE* zabor = kind(LAND_KIND_ZABOR);
  ASSERT_EQ(zabor->load_graphics(), 1) << last_report();
  LINE_TOKENIZER tokens;
  tokenizer_init(&tokens);
  tokenize_line(&tokens, "2");
  // Level 2 is where broken pictures are to be drawn, so they can be told apart from intact ones
  // on layer 7. Broken then means layers 2 and 6, 0x04 | 0x40 = 0x44.
  ASSERT_EQ(zabor->parse_kind_key("level", &tokens), 1);
  const int x = 10, y = 10;
  const uint16_t post = fence(zabor, x, y, 24, 0, 8), piece = fence(zabor, x + 1, y, 2, 0, 4);
  // Both records are drawn once before anything happens, so that there are sprites to follow. The
  // later changes must come from the events alone.
  zabor->draw_record(x, y, map_object(post));
  zabor->draw_record(x + 1, y, map_object(piece));
  // Intact: the main picture on the depth layer (7), the shadow on layer 6.
  EXPECT_EQ(drawn_layers(post), 0xC0u);
  EXPECT_EQ(drawn_layers(piece), 0xC0u);
  land_cell_entered(x, y, nullptr);   // nobody sees the post or the piece break
  EXPECT_TRUE(map_object(post)->code & 0x100);
  EXPECT_TRUE(map_object(piece)->code & 0x100);
  EXPECT_EQ(drawn_layers(post), 0xC0u) << "still drawn intact";
  EXPECT_EQ(drawn_layers(piece), 0xC0u);
  // Side 1 learns that the post is broken, but the screen shows what the local side knows. The
  // picture changes with the look of side 0 that follows.
  zabor->record_event(x, y, map_object(post), 0x2);   // another side looks
  EXPECT_EQ(drawn_layers(post), 0xC0u);
  zabor->record_event(x, y, map_object(post), 0x1);
  EXPECT_EQ(drawn_layers(post), 0x44u) << "broken: the draw level and the shadow";
  zabor->record_event(x + 1, y, map_object(piece), 0x1);
  EXPECT_EQ(drawn_layers(piece), 0x44u);
  uint8_t out[8];
  ASSERT_EQ(zabor->describe_record(x, y, map_object(post), out), 1);
  EXPECT_EQ(out[5], 32) << "written broken whatever was seen";
}

// A piece that is entered is removed, while one next to a broken post is just broken. Side 0
// watches and forgets it at once, so the record waits for side 1 alone.
TEST_F(PictureKinds, APieceEnteredWhileWatchedIsGoneAndLeavesOnceForgotten) {
  LAND_BASE* zabor = kind(LAND_KIND_ZABOR);
  ASSERT_EQ(zabor->load_graphics(), 1);
  const uint16_t piece = fence(zabor, 8, 8, 1, 0, 2, 0x3);
  g_map.fog[map_cell_index(8, 8)] = 0x1;
  land_cell_entered(8, 8, nullptr);
  EXPECT_EQ(count_kind(8, 8, LAND_KIND_ZABOR), 1) << "side 1 still remembers it";
  zabor->record_event(8, 8, map_object(piece), 0x2);
  EXPECT_EQ(count_kind(8, 8, LAND_KIND_ZABOR), 0);
}

TEST_F(PictureKinds, FenceCodesRoundTripAndBadOnesAreClipped) {
  LAND_BASE* zabor = kind(LAND_KIND_ZABOR);
  for (int type = 0; type < 3; ++type)
    for (int shape = 0; shape <= 4; ++shape)
      for (int variant = 0; variant < (shape == 4 ? 8 : 3); ++variant)
        for (int broken = 0; broken < 2; ++broken) {
          // Worked through for a broken piece of type 1, variant 1, shape 2: 40 + 8 + 4 + 2 = 54,
          // with the last byte 2 x 2 + 1 = 5. The highest post is type 2, variant 7, broken: 80 +
          // 24 + 8 + 7 = 119. Posts have eight variants and pieces three.
          const uint8_t a = uint8_t(shape == 4 ? 40 * type + 24 + 8 * broken + variant : 40 * type + 8 * variant + 4 * broken + shape);
          const uint8_t c = uint8_t(shape * 2 + broken);
          const uint16_t index = fence(zabor, 9, 9, a, uint8_t(type), c);
          ASSERT_NE(index, MAP_NO_RECORD);
          uint8_t out[8];
          ASSERT_EQ(zabor->describe_record(9, 9, map_object(index), out), 1);
          EXPECT_EQ(Bytes(out + 5, out + 8), (Bytes{a, uint8_t(type), c}));
          remove_map_object(9, 9, map_object(index));
        }
  EXPECT_EQ(fence(zabor, 9, 9, 0, 3, 0), MAP_NO_RECORD) << "type 3";
  EXPECT_EQ(fence(zabor, 9, 9, 0, 0, 10), MAP_NO_RECORD) << "shape 5";
  // Cell 3 is the outermost of the cells refused on this side; the codes themselves are valid.
  EXPECT_EQ(fence(zabor, 3, 9, 0, 0, 0), MAP_NO_RECORD) << "border ring";
}

TEST_F(PictureKinds, PontoonsAreLaidOnCrossingCodesAndSinkUnderPontoonShots) {
  LAND_BASE* ponton = kind(LAND_KIND_PONTON);
  ASSERT_EQ(ponton->load_graphics(), 1) << last_report();
  const int x = 14, y = 9, cell = map_cell_index(x, y);
  g_map.flags[cell] |= CELL_BLOCKED_QUARTERS;
  for (uint32_t code : {0u, 7u}) {
    g_map.flags[cell] = (g_map.flags[cell] & ~CELL_CROSSING_MASK) | code << CELL_CROSSING_SHIFT;
    // The seed is set twice, once to learn the first draw and once for the call under test. If a
    // refused pontoon drew a number, the draw after it would no longer equal the first.
    random_seed(5);
    const int before = random_sync();
    random_seed(5);
    EXPECT_EQ(build_pontoon_at(x, y), 0) << code;
    EXPECT_EQ(random_sync(), before) << "no generator step";
  }
  g_map.flags[cell] = (g_map.flags[cell] & ~CELL_CROSSING_MASK) | 2u << CELL_CROSSING_SHIFT;
  // The state after the first step is noted and the seed set again, so the pontoon's draw of a
  // variant uses the same state.
  random_seed(9);
  const uint32_t state = random_sync_step();
  random_seed(9);
  ASSERT_EQ(build_pontoon_at(x, y), 1);
  const MAP_OBJECT_RECORD* r = map_object(g_map.cells[cell].objects);
  // Fifteen bits of the state are scaled to 0, 1 or 2 and added to 8, the first picture of group
  // 1. A draw of 20000 gives 60000 >> 15 = 1 and so picture 9.
  EXPECT_EQ(r->code & 0x7F, 8 + ((3 * int((state >> 16) & 0x7FFF)) >> 15));
  EXPECT_EQ(g_map.flags[cell] & CELL_BLOCKED_QUARTERS, 0u);
  EXPECT_NE(g_map.flags[cell] & CELL_PONTOON, 0u);
  // With both sides in play watching, no one is left to remember the pontoon and its record goes
  // with the hit. The blocked quarters come back as the cell turns to water again.
  g_map.fog[cell] = 0x3;   // everybody sees it sink
  aim(x * 32 + 20, y * 32 + 16, 1u << LAND_KIND_PONTON);
  ponton->impact_ground(x, y, const_cast<MAP_OBJECT_RECORD*>(r), &shot_);
  EXPECT_EQ(count_kind(x, y, LAND_KIND_PONTON), 0);
  EXPECT_EQ(g_map.flags[cell] & CELL_BLOCKED_QUARTERS, CELL_BLOCKED_QUARTERS);
  EXPECT_EQ(g_map.flags[cell] & CELL_PONTOON, 0u);
}

// A pontoon of the map file is only its record: whether its cell carries units is the map
// file's word (flag bit 31 and open quarters, as the write-back gives a pontoon laid in
// play), never made up at placing.
TEST_F(PictureKinds, APontoonFromTheMapFileKeepsTheCellFlagsTheFileGives) {
  LAND_BASE* ponton = kind(LAND_KIND_PONTON);
  ASSERT_EQ(ponton->load_graphics(), 1) << last_report();
  // Crossing code 1 is kept in both cases and must survive the sinking, since it is what allows a
  // pontoon here again.
  const uint32_t crossing = 1u << CELL_CROSSING_SHIFT;
  const struct {
    const char* what;
    uint32_t flags;
    int enterable;
  } cases[] = {
      {"over water", crossing | CELL_BLOCKED_QUARTERS, 0},
      {"bridged", crossing | CELL_PONTOON, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int x = 14, y = 9, cell = map_cell_index(x, y);
    g_map.flags[cell] = c.flags;
    // The answer counts just as placed or refused. The flags are compared whole afterwards, so a
    // change to any bit would show.
    ASSERT_NE(place(LAND_KIND_PONTON, x * 32, y * 32, 0, 0), MAP_NO_RECORD);
    EXPECT_EQ(count_kind(x, y, LAND_KIND_PONTON), 1);
    EXPECT_EQ(g_map.flags[cell], c.flags);
    EXPECT_EQ(cell_enterable_by(x, y, 0, 0), c.enterable);
    // Sunk, a bridged cell becomes water again; water stays water.
    g_map.fog[cell] = 0x3;
    aim(x * 32 + 16, y * 32 + 16, 1u << LAND_KIND_PONTON);
    ponton->impact_ground(x, y, map_object(g_map.cells[cell].objects), &shot_);
    EXPECT_EQ(count_kind(x, y, LAND_KIND_PONTON), 0);
    EXPECT_EQ(g_map.flags[cell], crossing | CELL_BLOCKED_QUARTERS);
    EXPECT_EQ(cell_enterable_by(x, y, 0, 0), 0);
  }
}

TEST_F(PictureKinds, APontoonSunkUnseenStaysDrawnUntilLookedAtAndTheUnitsOnItDie) {
  LAND_BASE* ponton = kind(LAND_KIND_PONTON);
  ASSERT_EQ(ponton->load_graphics(), 1) << last_report();
  const int x = 14, y = 9, cell = map_cell_index(x, y);
  g_map.flags[cell] = (g_map.flags[cell] & ~CELL_CROSSING_MASK) | 2u << CELL_CROSSING_SHIFT;
  // Laid in full view, the pontoon is known to sides 0 and 1 and no others, which is the 0x3
  // expected below.
  g_map.fog[cell] = 0x3;   // laid in sight of both sides
  ASSERT_EQ(build_pontoon_at(x, y), 1);
  const uint16_t index = g_map.cells[cell].objects;
  EXPECT_EQ(land_known_sides(map_object(index)), 0x3u);
  EXPECT_EQ(drawn_layers(index), 0x1u) << "drawn at its level";
  UnitsOnCells units;
  UNIT* crossing = units.put(x, y);
  UNIT* ashore = units.put(x + 1, y);
  // The fog is cleared between laying and sinking. The sides know the pontoon but do not see it
  // go, so the record must outlive the pontoon itself.
  g_map.fog[cell] = 0;
  aim(x * 32 + 16, y * 32 + 16, 1u << LAND_KIND_PONTON);
  ponton->impact_ground(x, y, map_object(index), &shot_);
  // The unit on the sunk cell is lost and the one a cell further in x is untouched. The game state
  // changes at once, although the picture waits for a look.
  EXPECT_TRUE(units.gone(crossing));
  EXPECT_FALSE(units.dead(ashore));
  EXPECT_EQ(g_map.flags[cell] & (CELL_BLOCKED_QUARTERS | CELL_PONTOON), CELL_BLOCKED_QUARTERS) << "water again";
  ASSERT_EQ(g_map.cells[cell].objects, index) << "both sides remember it";
  EXPECT_EQ(drawn_layers(index), 0x1u) << "still drawn for the local side";
  uint8_t out[8];
  EXPECT_EQ(ponton->describe_record(x, y, map_object(index), out), 0) << "a sunk pontoon is not written";
  // Side 1 looks first and the local picture stays. The look of side 0 then removes both the
  // sprite and the record, as no side in play remembers it.
  ponton->record_event(x, y, map_object(index), 0x2);
  EXPECT_EQ(drawn_layers(index), 0x1u);
  ponton->record_event(x, y, map_object(index), 0x1);
  EXPECT_EQ(drawn_layers(index), 0u);
  EXPECT_EQ(count_kind(x, y, LAND_KIND_PONTON), 0) << "no side in play remembers it";
}

}  // namespace
