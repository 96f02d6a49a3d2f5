// The mission map files: reading an exchange folder into the map state, refusing damaged
// ones, and the single-play write-back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/world/land_fixture.h"
#include "world/land/clipped_records.h"
#include "world/map/map_files.h"

namespace {

using namespace land_fixture;

// Puts the lowest byte first, so 01 02 00 00 gives 0x0201 = 513. There is no bounds check: at + 3
// must lie inside b, which is why callers assert the size first.
uint32_t u32_at(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Each test writes an exchange folder, loads it with load_map and compares g_map or the
// written-back files with values worked out here. The map is freed before the base fixture's own
// clean-up.
class MapFiles : public ExchangeTest {
 protected:
  void TearDown() override {
    free_map();
    ExchangeTest::TearDown();
  }
  // Built once, in registry order, so a record's name index under this table equals its kind index
  // and needs no translation in the expected bytes.
  static const std::vector<std::string>& registry_names() {
    static const std::vector<std::string> names(LAND_KIND_NAMES, LAND_KIND_NAMES + LAND_KIND_COUNT);
    return names;
  }
  // The map file's flag words after the border rule.
  static uint32_t bordered(const MISSION_MAP& map, int x, int y) {
    uint32_t f = map.flags[size_t(y) * map.width + x];
    // The distance to the nearest edge, 0 on the outermost cells. On a 12 by 10 map cell (6, 5)
    // gives min(6, 5, 5, 4) = 4, just inside the border.
    int ring = std::min(std::min(x, y), std::min(map.width - 1 - x, map.height - 1 - y));
    if (ring >= 4) return f;
    // Border cells keep bits 0 to 12, 30 and 31 and the water flag. Everything else goes,
    // including crossing codes, mine bits and zone number, before the border bits are set.
    f = (f & (0xC0001FFFu | CELL_WATER)) | CELL_BORDER | CELL_BLOCKED_QUARTERS;
    // Ring 3 gets no fire block from the rule, though one already in the file's word stays, since
    // bit 11 is within the kept mask.
    return ring < 3 ? f | CELL_BLOCKS_FIRE : f;
  }
  // As a member it is destroyed only after TearDown has returned, so after free_map has run.
  RegistryGuard registry_;
};

TEST_F(MapFiles, SmallMapFillsOnlyItsPartOfTheRows) {
  // Stands in for a larger map loaded earlier. The marker values fill every cell, so any write
  // outside the new 12 by 10 part shows up below.
  g_map.width = g_map.height = MAP_SIDE;
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.flags[i] = 0xA5A50000u, g_map.cells[i].terrain = 0x1234;
  MISSION_MAP map = plain_map(12, 10);
  // Cell (6, 5) is in ring 4, so the border rule must leave both added flags alone.
  map.flags[size_t(5) * 12 + 6] |= CELL_WATER | CELL_IMPASSABLE;
  write_mission(map, registry_names(), {});
  ASSERT_EQ(load_map(), 1) << last_report();
  EXPECT_EQ(reports(), 0u) << last_report();
  EXPECT_EQ(g_map.width, 12);
  EXPECT_EQ(g_map.height, 10);
  for (int y = 0; y < MAP_SIDE; ++y) {
    for (int x = 0; x < MAP_SIDE; ++x) {
      // The map state uses its own fixed row layout, while the file arrays are packed at the map's
      // width: hence map_cell_index here and y * 12 + x for the file.
      const int i = map_cell_index(x, y);
      if (x < 12 && y < 10) {
        ASSERT_EQ(g_map.cells[i].terrain, map.terrain[size_t(y) * 12 + x]) << x << "," << y;
        ASSERT_EQ(g_map.flags[i], bordered(map, x, y)) << x << "," << y;
        ASSERT_EQ(g_map.cells[i].objects, MAP_NO_RECORD);
      } else {
        ASSERT_EQ(g_map.flags[i], 0xA5A50000u) << "touched " << x << "," << y;
        ASSERT_EQ(g_map.cells[i].terrain, 0x1234) << "touched " << x << "," << y;
      }
    }
  }
}

TEST_F(MapFiles, BorderFlagsAreWrittenBackAsLoaded) {
  MISSION_MAP map = plain_map(20, 16);
  // Sets bits the border rule treats differently: the crossing codes in bits 16 to 18 must vanish
  // on the border, while 0x30 lies in the kept mask and must survive.
  for (uint32_t& f : map.flags) f |= 0x7u << 16 | CELL_BLOCKS_SIGHT | 0x30;   // crossing codes, map-file bits
  write_mission(map, registry_names(), {});
  ASSERT_EQ(load_map(), 1) << last_report();
  ASSERT_EQ(save_map(), 1) << last_report();
  const Bytes flags = fromgame("map_flags");
  ASSERT_EQ(flags.size(), 4u * 20 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(u32_at(flags, 4 * (size_t(y) * 20 + x)), bordered(map, x, y)) << x << "," << y;
  // Cell (0, 0) is in ring 0. The crossing bits are part of the mask but not of the expected
  // value, so this also proves they were cleared.
  EXPECT_EQ(u32_at(flags, 0) & (CELL_BORDER | CELL_BLOCKS_FIRE | 0xF | (7u << 16)), CELL_BORDER | CELL_BLOCKS_FIRE | 0xF);
  EXPECT_EQ(u32_at(flags, 4 * (3 * 20 + 8)) & CELL_BLOCKS_FIRE, 0u) << "the fourth ring has no bit 11";
  const Bytes names = fromgame("map_landnames");
  // Each name has a fixed slot of 16 bytes, zero-terminated within it, so name k starts at 16 * k.
  ASSERT_EQ(names.size(), 12u * 16);
  for (int k = 0; k < 12; ++k) EXPECT_STREQ(reinterpret_cast<const char*>(&names[16 * k]), LAND_KIND_NAMES[k]);
}

TEST_F(MapFiles, DamagedMapInfoIsRefused) {
  // The width sits at byte 12 and the height at byte 16, lowest byte first: 01 01 is 257, and four
  // FF bytes are 0xFFFFFFFF. A whole file has 20 bytes, so 19 is one too few.
  const struct {
    const char* what;
    Bytes info;   // empty: no file
  } cases[] = {
      {"missing", {}},
      {"short", Bytes(19, 0)},
      {"257 wide", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0, 0, 10, 0, 0, 0}},
      {"huge height", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A whole mission is written anew for each case, so map_info is the only thing wrong with it.
    write_mission(plain_map(10, 10), registry_names(), {});
    fs::remove("XCHNG/TOGAME/map_info");
    if (!c.info.empty()) togame("map_info", c.info);
    // A size unlike the mission's 10 by 10: a refused load must leave the old size in place.
    g_map.width = 7, g_map.height = 5;
    error_report_trace_reset();
    EXPECT_EQ(load_map(), 0);
    EXPECT_EQ(last_tag(), "MAP_LOAD");
    EXPECT_EQ(g_map.width, 7);
    EXPECT_EQ(g_map.height, 5);
  }
  fs::remove("XCHNG/TOGAME/map_info");
  load_map();
  EXPECT_EQ(last_report(), "can't open togame.map_info");
}

TEST_F(MapFiles, PoolHoldsTheRecordsAndRoomForMore) {
  write_mission(plain_map(16, 16), registry_names(), {});
  ASSERT_EQ(load_map(), 1);
  EXPECT_EQ(g_map.pool_capacity, 8192);
  // 60,000 records of a name no kind has: the pool is capped, the records dropped.
  Bytes many(60000 * 8, 0);
  // Byte 4 of each 8-byte record is its name index; 30 is past the names written above, so it
  // resolves to no kind.
  for (size_t i = 0; i < 60000; ++i) many[8 * i + 4] = 30;
  togame("map_objects", many);
  ASSERT_EQ(load_map(), 1);
  // Record indices are 16 bits wide, so the pool cannot simply grow with the file.
  EXPECT_EQ(g_map.pool_capacity, 65530);
  // Records of unknown kinds are not kept as clipped ones. The file must still exist, though
  // empty, because file_size throws on a missing file.
  EXPECT_EQ(fs::file_size(fs::path("xchng/tmpgame/clipedland")), 0u);
  fs::remove("XCHNG/TOGAME/map_objects");
  ASSERT_EQ(load_map(), 1) << "a missing object file holds no records";
  EXPECT_EQ(g_map.pool_capacity, 8192);
}

TEST_F(MapFiles, MineBytesRoundTrip) {
  MISSION_MAP map = plain_map(16, 16);
  // The five low bits of a mine byte go to flag bits 19 to 23: 0x1F << 19 = 0x00F80000.
  map.mines[size_t(6) * 16 + 6] = 0x1F;
  map.mines[size_t(6) * 16 + 7] = 0x05;
  map.mines[size_t(1) * 16 + 1] = 0x1F;   // on the border: cleared
  write_mission(map, registry_names(), {});
  ASSERT_EQ(load_map(), 1);
  EXPECT_EQ(g_map.flags[map_cell_index(6, 6)] & 0x00F80000u, 0x00F80000u);
  // Bit 0 of the byte is the mine itself and the bits above it tell who knows of it, so 0x05
  // without the mine is written back as 0x04.
  g_map.flags[map_cell_index(7, 6)] &= ~CELL_MINE;   // gone, still believed by side 1
  ASSERT_EQ(save_map(), 1);
  const Bytes mines = fromgame("map_mines");
  ASSERT_EQ(mines.size(), 256u);
  EXPECT_EQ(mines[6 * 16 + 6], 0x1F);
  EXPECT_EQ(mines[6 * 16 + 7], 0x04);
  EXPECT_EQ(mines[1 * 16 + 1], 0x00);
}

TEST_F(MapFiles, LandNamesMapRecordsToTheirKinds) {
  TestKind* tree = registry_.add(LAND_KIND_TREE, "tree");
  std::vector<Bytes> placed;
  // Copies the eight bytes it is handed and reports that no record was made; the test judges only
  // what reached the kind.
  tree->place = [&](const uint8_t* f, uint32_t sides) {
    placed.emplace_back(f, f + 8);
    EXPECT_EQ(sides, 0xFu);
    return (uint16_t)MAP_NO_RECORD;
  };
  // "tree" appears twice and both indices must resolve to the same kind. "Tree" and "treehouse"
  // must not: a name matches whole and case-sensitively.
  const std::vector<std::string> names = {"tree", "vor", "tree", "bunker", "Tree", "treehouse"};
  const std::vector<MAP_FILE_RECORD> records = {record(200, 200, 0, 1), record(210, 200, 2, 2), record(220, 200, 3),
                                                record(230, 200, 4), record(240, 200, 5)};
  write_mission(plain_map(16, 16), names, records);
  // A record naming index 32, past the table.
  Bytes objects = fromgame("../TOGAME/map_objects");
  Bytes past = record_bytes(record(260, 200, 0));
  past[4] = 32;
  objects.insert(objects.end(), past.begin(), past.end());
  // A crater off the map (the writer refuses one, so its bytes are appended).
  Bytes off = record_bytes(record(600, 200, 1, 9));
  // A 16-cell map is 16 * 32 = 512 points wide, so x = 600 is off it.
  objects.insert(objects.end(), off.begin(), off.end());
  togame("map_objects", objects);
  ASSERT_EQ(load_map(), 1);
  const int8_t expected[6] = {LAND_KIND_TREE, LAND_KIND_VOR, LAND_KIND_TREE, -1, -1, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g_land_name_kinds[i], expected[i]) << i;
  // Entries past the six names must be -1 as well, so that a record naming an unused index finds
  // no kind.
  for (int i = 6; i < 32; ++i) EXPECT_EQ(g_land_name_kinds[i], -1) << i;
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0][4], LAND_KIND_TREE) << "the name index becomes the registry index";
  EXPECT_EQ(placed[0][5], 1);
  EXPECT_EQ(placed[1][5], 2);
  // The crater off the map went to the crater kind, which keeps it as a clipped record;
  // the rest is dropped.
  Bytes crater = record_bytes(record(600, 200, LAND_KIND_VOR, 9));
  EXPECT_EQ(read_file("xchng/tmpgame/clipedland"), crater);
}

TEST_F(MapFiles, WideMapReadsHalvedMinimap) {
  // A marker in every slot shows which ones the load leaves alone.
  for (uint16_t& c : g_map.minimap) c = 0xBEEF;
  write_mission(plain_map(200, 150), registry_names(), {});
  ASSERT_EQ(load_map(), 1);
  ASSERT_EQ(load_minimap(), 1);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // The 200 by 150 map halves to 100 by 75, packed in the file but stored in rows of 128.
      // Pixel (3, 2) holds 2 * 100 + 3 + 1 = 204 and lands in slot 2 * 128 + 3 = 259.
      const uint16_t expected = (y < 75 && x < 100) ? uint16_t(y * 100 + x + 1) : 0xBEEF;
      ASSERT_EQ(g_map.minimap[y * 128 + x], expected) << x << "," << y;
    }
  fs::remove("XCHNG/TOGAME/map_mini");
  error_report_trace_reset();
  EXPECT_EQ(load_minimap(), 0);
  EXPECT_EQ(reports(), 1u) << "a missing minimap fails the start, so it is reported";
  EXPECT_STREQ(error_report_trace().last_tag, "MAP_LOAD");
}

TEST_F(MapFiles, SameMissionLoadsTheSameTwice) {
  TestKind* tree = registry_.add(LAND_KIND_TREE, "tree");
  (void)tree;
  MISSION_MAP map = plain_map(30, 20);
  map.zones[size_t(8) * 30 + 9] = 5;
  map.mines[size_t(8) * 30 + 10] = 3;
  std::vector<MAP_FILE_RECORD> records;
  // The largest point is at k = 39: 40 + 663 = 703 and 40 + 507 = 547, inside the 960 by 640
  // points of the map, so no record is clipped.
  for (int k = 0; k < 40; ++k) records.push_back(record(40 + 17 * k % 800, 40 + 13 * k % 560, 3, uint8_t(k)));
  write_mission(map, registry_names(), records);
  ASSERT_EQ(load_map(), 1);
  // The copies span the whole arrays, not just the 30 by 20 map, so stray writes outside it would
  // also show as a difference.
  std::vector<CELL_RECORD> cells(g_map.cells, g_map.cells + MAP_CELLS);
  std::vector<uint32_t> flags(g_map.flags, g_map.flags + MAP_CELLS);
  Bytes pool(reinterpret_cast<uint8_t*>(g_map.pool), reinterpret_cast<uint8_t*>(g_map.pool + g_map.pool_capacity));
  const uint16_t free_head = g_map.free_head;
  EXPECT_EQ(g_map.flags[map_cell_index(9, 8)] >> 24 & 63, 5u);
  // Loads again without free_map in between, so leftovers of the first load must not affect the
  // second.
  ASSERT_EQ(load_map(), 1);
  EXPECT_EQ(memcmp(cells.data(), g_map.cells, sizeof g_map.cells), 0);
  EXPECT_EQ(memcmp(flags.data(), g_map.flags, sizeof g_map.flags), 0);
  // A record takes 5 bytes. The sizes must agree before the memcmp, which also covers free records
  // and so needs them set up identically.
  ASSERT_EQ(size_t(g_map.pool_capacity) * 5, pool.size());
  EXPECT_EQ(memcmp(pool.data(), g_map.pool, pool.size()), 0);
  EXPECT_EQ(g_map.free_head, free_head);
}

// The write-back: clipped records first and unchanged, then the kinds' records in cell
// order, never a remains record.
TEST_F(MapFiles, WriteBackOrdersTheRecords) {
  TestKind* unit = registry_.add(LAND_KIND_UNIT, "unit");
  TestKind* tree = registry_.add(LAND_KIND_TREE, "tree");
  auto describe = [](int x, int y, MAP_OBJECT_RECORD* r, uint8_t* out) {
    // Bits 4-5 and 6-7 of the position hold the x and y steps of 8 points within the cell. Point
    // 168 is cell 5, step 1, and comes back as 160 + 8.
    const int px = 32 * x + ((r->position >> 4) & 3) * 8, py = 32 * y + ((r->position >> 6) & 3) * 8;
    const uint8_t bytes[8] = {uint8_t(px), uint8_t(px >> 8), uint8_t(py), uint8_t(py >> 8),
                              uint8_t(map_object_kind(r->code)), uint8_t(r->code & 0xFF), 0, 0};
    memcpy(out, bytes, 8);
    return (r->code & 0xFF) != 99;   // type 99 is not written
  };
  unit->describe = describe;
  tree->describe = describe;
  const std::vector<MAP_FILE_RECORD> records = {
      record(5 * 32 + 8, 5 * 32, LAND_KIND_TREE, 1), record(9 * 32, 3 * 32 + 16, LAND_KIND_TREE, 2),
      record(1000, 100, LAND_KIND_VOR, 7, 8, 9),      record(6 * 32, 6 * 32, LAND_KIND_UNIT, 3),
      record(2 * 32, 7 * 32, LAND_KIND_TREE, 4),     record(8 * 32, 8 * 32, LAND_KIND_TREE, 99),
      record(3000, 40, LAND_KIND_CLIFF, 65),
  };
  // The crater and the cliff lie off the map, which the writer refuses: their bytes are
  // appended in the file's order.
  std::vector<MAP_FILE_RECORD> on_map = records;
  // The higher index is erased first; the other way round, the cliff would have moved to index 5.
  on_map.erase(on_map.begin() + 6);
  on_map.erase(on_map.begin() + 2);
  write_mission(plain_map(16, 16), registry_names(), on_map);
  Bytes objects = fromgame("../TOGAME/map_objects");
  for (int k : {2, 6}) {
    const Bytes b = record_bytes(records[k]);
    objects.insert(objects.end(), b.begin(), b.end());
  }
  togame("map_objects", objects);
  ASSERT_EQ(load_map(), 1);
  ASSERT_EQ(save_map(), 1) << last_report();
  Bytes expected;
  // The clipped crater and cliff lead in file order, then cells row by row: (9, 3), (5, 5), (2,
  // 7). Record 3 is left out as a unit kind, although its describe accepts it, and record 5
  // because describe returns 0 for type 99.
  for (const MAP_FILE_RECORD& r : {records[2], records[6], records[1], records[0], records[4]}) {
    const Bytes b = record_bytes(r);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(fromgame("map_objects"), expected);
  remove_clipped_records();
  EXPECT_FALSE(fs::exists("xchng/tmpgame/clipedland"));
}

TEST_F(MapFiles, UnwritableFileIsReportedAndTheOthersWritten) {
  write_mission(plain_map(16, 16), registry_names(), {record(100, 100, LAND_KIND_VOR, 7)});
  ASSERT_EQ(load_map(), 1);
  fs::create_directories("XCHNG/FROMGAME/map_landnames");   // a folder in the file's place
  EXPECT_EQ(save_map(), 0);
  EXPECT_EQ(last_tag(), "MAP_LOAD");
  EXPECT_NE(last_report().find("map_landnames"), std::string::npos) << last_report();
  // One output that cannot be opened makes save_map return 0 but does not stop the rest: the flags
  // still hold 4 bytes for each of the 256 cells.
  EXPECT_EQ(fromgame("map_flags").size(), 4u * 256);
  EXPECT_EQ(fromgame("map_objects"), record_bytes(record(100, 100, LAND_KIND_VOR, 7)));
  EXPECT_EQ(fromgame("map_mines").size(), 256u);
}

TEST_F(MapFiles, ClippedRecordsFileThatCannotBeMadeFailsTheLoad) {
  write_mission(plain_map(16, 16), registry_names(), {});
  // Relies on a case-sensitive file system, where this folder is separate from XCHNG and the
  // mission files survive its removal.
  fs::remove_all("xchng");
  // The temporary stream closes at the end of the statement, so the plain file is on disk before
  // load_map tries to use the path as a folder.
  std::ofstream("xchng") << "a file where the folder belongs";
  EXPECT_EQ(load_map(), 0);
  EXPECT_EQ(last_tag(), "MAP_LOAD");
  // Frees the name again so that the folder can be created later.
  fs::remove("xchng");
}

}  // namespace

namespace {

// Every map file cut short or grown: the load still answers, keeping what it read.
TEST_F(MapFiles, DamagedLayerFilesNeverBreakTheLoad) {
  // map_info is not in the list because a damaged one is refused; damage to these must still let
  // the load succeed without a report.
  const char* const files[] = {"map_rhombs", "map_flags", "map_landnames", "map_objects", "mis_zones", "map_mines",
                               "map_mini",   "mis_objects"};
  TestKind* tree = registry_.add(LAND_KIND_TREE, "tree");
  (void)tree;
  for (const char* name : files) {
    // 7 is one byte short of an object record, so map_objects then holds no whole one. 333 cuts
    // only the larger files: the two records take 16 bytes and stay whole.
    for (size_t cut : {size_t(0), size_t(1), size_t(7), size_t(333)}) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(cut));
      MISSION_MAP map = plain_map(24, 18);
      // The second point is the last one on the map: 24 * 32 - 1 = 767 and 18 * 32 - 1 = 575.
      std::vector<MAP_FILE_RECORD> records = {record(100, 100, 3, 1), record(767, 575, 3, 2)};
      write_mission(map, registry_names(), records);
      Bytes bytes = read_file(std::string("XCHNG/TOGAME/") + name);
      bytes.resize(std::min(cut, bytes.size()));
      togame(name, bytes);
      error_report_trace_reset();
      ASSERT_EQ(load_map(), 1) << last_report();
      EXPECT_EQ(reports(), 0u) << last_report();
      // The result is left unchecked, since it may differ with the file cut; the call only has to
      // return.
      load_minimap();
    }
  }
  // Records whose points lie off the map, negative or past its size, are not placed.
  Bytes wild;
  // One point for each side of the map. 24 * 32 = 768 and 18 * 32 = 576 are the first coordinates
  // past the right and bottom edges.
  for (const MAP_FILE_RECORD& r : {record(-40, 10, 0), record(10, -1, 0), record(24 * 32, 10, 0), record(10, 18 * 32, 0)}) {
    const Bytes b = record_bytes(r);
    wild.insert(wild.end(), b.begin(), b.end());
  }
  togame("map_objects", wild);
  ASSERT_EQ(load_map(), 1);
  // A fresh pool chains its free records from index 0, so taking even one would have moved the
  // head.
  EXPECT_EQ(g_map.free_head, 0) << "nothing was placed";
}

}  // namespace
