// Test helpers of the land objects and the map files: a land-object kind whose answers a
// test sets, the registry restored after each test, and a working folder holding the
// exchange folders and a mounted data folder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "game/game_state.h"
#include "tests/support/temp_dir.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/expl_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/effects/effect_pools.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"
#include "world/map/mission_files_writer.h"

namespace land_fixture {

namespace fs = std::filesystem;
typedef std::vector<uint8_t> Bytes;

// A kind whose operations a test sets; it logs description keys as "key index value".
class TestKind : public LAND_BASE {
 public:
  explicit TestKind(uint32_t index, const char* name = "test") : LAND_BASE(name, index) {}
  int load_graphics() override { return graphics_ok; }
  void unload() override { ++unloads; }
  uint16_t make_code(int a, int, int) override { return (uint16_t)(index << 11 | (a & 0x7FF)); }
  int describe_record(int x, int y, MAP_OBJECT_RECORD* r, uint8_t* out) override {
    if (describe) return describe(x, y, r, out);
    return 0;
  }
  uint16_t put_record(int px, int py, uint16_t code, uint32_t sides) override {
    return add_map_object(px, py, code, sides);
  }
  uint16_t place_file_record(const uint8_t* f, uint32_t sides) override {
    if (place) return place(f, sides);
    int16_t x = (int16_t)(f[0] | f[1] << 8), y = (int16_t)(f[2] | f[3] << 8);
    return add_map_object(x, y, make_code(f[5], f[6], f[7]), sides);
  }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* r, SHOT_RECORD*) override {
    return impact ? impact(x, y, r) : -1;
  }
  void cell_wiped(int, int, MAP_OBJECT_RECORD*, int) override {}
  void cell_entered(int, int, MAP_OBJECT_RECORD*, UNIT*) override {}
  void record_event(int x, int y, MAP_OBJECT_RECORD* r, uint32_t sides) override {
    if (event) event(x, y, r, sides);
  }
  int type_of(int i) override { return i < high ? i % 2 : -1; }
  void index_range(int* l, int* h) override { *l = 0, *h = high; }
  void draw_record(int, int, MAP_OBJECT_RECORD*) override {}
  int class_value(int x, int y, MAP_OBJECT_RECORD* r) override { return value ? value(x, y, r) : 255; }
  int parse_kind_key(const char* key, LINE_TOKENIZER* t) override {
    log.push_back(std::string(key) + " n" + std::to_string(t->count) + (t->count ? " " + std::string(t->raw_text[0]) : ""));
    return strcmp(key, "bad") != 0;
  }
  int parse_object_line(const char* key, LINE_TOKENIZER* t, int i) override {
    if (strcmp(key, "bad") == 0) return 0;
    values[std::string(key)].resize(high, "");
    values[std::string(key)][i] = t->count ? t->raw_text[0] : "";
    return 1;
  }

  int graphics_ok = 1;
  int unloads = 0;
  int high = 4;
  std::vector<std::string> log;
  std::map<std::string, std::vector<std::string>> values;
  std::function<int(int, int, MAP_OBJECT_RECORD*, uint8_t*)> describe;
  std::function<uint16_t(const uint8_t*, uint32_t)> place;
  std::function<int(int, int, MAP_OBJECT_RECORD*)> impact;
  std::function<int(int, int, MAP_OBJECT_RECORD*)> value;
  std::function<void(int, int, MAP_OBJECT_RECORD*, uint32_t)> event;
};

// Keeps the registry as it was and restores it at the end; kinds made through it replace
// the entries of their indices meanwhile.
class RegistryGuard {
 public:
  RegistryGuard() { memcpy(saved_, g_land_registry, sizeof saved_); }
  ~RegistryGuard() {
    kinds_.clear();
    memcpy(g_land_registry, saved_, sizeof saved_);
  }
  TestKind* add(uint32_t index, const char* name = "test") {
    kinds_.push_back(std::make_unique<TestKind>(index, name));
    return kinds_.back().get();
  }

 private:
  LAND_BASE* saved_[LAND_KIND_COUNT];
  std::vector<std::unique_ptr<TestKind>> kinds_;
};

// The explosion "blast" in the explosions collection, with the effect pools: each time it
// goes off it leaves one fragment shot waiting, so a test counts how often a clause fired.
// Needs the map's cells set up.
class CountedBlast {
 public:
  CountedBlast() {
    blast_ = desc_create<EXPL_DESC>("expl %s", "blast");
    fragment_ = desc_create<SHOT_DESC>("shot %s", "fragment");
    blast_->fragment_shot = fragment_;
    blast_->fragment_chance = 255;
    blast_->fragment_count = {1, 0};
    blast_->collection = &g_explosions;
    blast_->next = g_explosions.first;
    g_explosions.first = blast_;
    ok_ = alloc_effect_pools() == 1;
  }
  ~CountedBlast() {
    free_effect_pools();
    free_desc_collection(&g_explosions);
    desc_delete(fragment_);
  }
  bool ok() const { return ok_; }
  // How many times the blast went off so far.
  int count() const {
    int n = 0;
    for (uint16_t s = g_shot_pool.waiting_head; s != SHOT_NONE; s = shot_at(s)->next) n += shot_at(s)->description == fragment_;
    return n;
  }

 private:
  EXPL_DESC* blast_ = nullptr;
  SHOT_DESC* fragment_ = nullptr;
  bool ok_ = false;
};

// The kind managers outlive a test: this clears the on-hit and on-damage explosions of an
// object's four state records at the end, so no later test fires a freed explosion.
class ClausesCleared {
 public:
  ClausesCleared(LAND_BASE* kind, int object) : kind_(kind), object_(object) {}
  ~ClausesCleared() {
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    for (const char* key : {"ondmg_addexplosion", "onhit_addexplosion"}) {
      tokenize_line(&tokens, "none ; none ; none ; none");
      EXPECT_EQ(kind_->parse_object_line(key, &tokens, object_), 1);
    }
  }

 private:
  LAND_BASE* kind_;
  int object_;
};

// Units of player 0 standing on cells, as the map finds them (the cell's first unit and
// its chain), in blocks of the module heap so that a wipe may delete them; the unit table
// is restored at the end.
class UnitsOnCells {
 public:
  UnitsOnCells() : saved_(std::make_unique<UNIT_TABLE>(g_unit_table)) {}
  ~UnitsOnCells() {
    for (const PUT& p : units_) {
      if (!present(p)) continue;
      p.unit->unlink_cell();
      g_unit_table.units[p.id] = nullptr;
      p.unit->~UNIT();
      mem_free(p.unit);
    }
    g_unit_table = *saved_;
  }
  // A unit at the head of the cell's units.
  UNIT* put(int x, int y) {
    void* block = mem_alloc(sizeof(UNIT), "unit.on the cell");
    UNIT* u = new (block) UNIT();
    u->description = &description_;
    u->id = UNIT_ID(units_.size() + 1);
    u->cell_x = int16_t(x), u->cell_y = int16_t(y);
    g_unit_table.units[u->id] = u;
    uint16_t& head = g_map.unit_ids[map_cell_index(x, y)];
    u->next_on_cell = unit_by_id(head);
    head = u->id;
    units_.push_back({u, u->id});
    return u;
  }
  // Deleted (a wipe removes the units of its cell), or dead.
  bool gone(const UNIT* u) const { return !present(find(u)); }
  bool dead(const UNIT* u) const {
    const PUT& p = find(u);
    return !present(p) || (p.unit->flags & UNIT_FLAG_DEAD) != 0;
  }

 private:
  // Units die with their description's health.
  class Description : public UNIT_DESC {
   public:
    Description() : UNIT_DESC("on the cell") { health = 100; }
    UNIT* make_unit() override { return nullptr; }
    int load_graphics() override { return 1; }
  };
  struct PUT {
    UNIT* unit;
    UNIT_ID id;
  };
  static bool present(const PUT& p) { return p.unit && unit_by_id(p.id) == p.unit; }
  const PUT& find(const UNIT* u) const {
    static const PUT none{nullptr, 0};
    for (const PUT& p : units_)
      if (p.unit == u) return p;
    return none;
  }
  std::unique_ptr<UNIT_TABLE> saved_;
  Description description_;
  std::vector<PUT> units_;
};

// A test that runs in a folder of its own (the exchange folders lie below it) with a data
// folder mounted in the file layer.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    fs::create_directories("XCHNG/TOGAME");
    fs::create_directories("XCHNG/FROMGAME");
    fs::create_directories("xchng/tmpgame");
    fs::create_directories("data");
    vfs_reset();
    pal_test_reset();
    error_report_trace_reset();
    saved_game_ = g_game;
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
  }
  void TearDown() override {
    free_map_objects();
    pal_test_reset();
    vfs_shutdown();
    g_game = saved_game_;
    fs::current_path(previous_);
  }
  static void write_file(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static void write_text(const std::string& path, const std::string& text) { write_file(path, Bytes(text.begin(), text.end())); }
  static Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void togame(const std::string& name, const Bytes& bytes) { write_file("XCHNG/TOGAME/" + name, bytes); }
  static Bytes fromgame(const std::string& name) { return read_file("XCHNG/FROMGAME/" + name); }
  void mount_data() { ASSERT_EQ(vfs_mount_dir((folder_.path() / "data").string().c_str()), 1); }

  // Writes every map file of the map, the names and records, with no phrases.
  static void write_mission(const MISSION_MAP& map, const std::vector<std::string>& names,
                            const std::vector<MAP_FILE_RECORD>& records) {
    std::string error;
    Bytes b;
    ASSERT_TRUE(map_info_encode(map, b, error)) << error;
    togame("map_info", b);
    ASSERT_TRUE(map_rhombs_encode(map, b, error)) << error;
    togame("map_rhombs", b);
    ASSERT_TRUE(map_flags_encode(map, b, error)) << error;
    togame("map_flags", b);
    ASSERT_TRUE(mis_zones_encode(map, b, error)) << error;
    togame("mis_zones", b);
    ASSERT_TRUE(map_mines_encode(map, b, error)) << error;
    togame("map_mines", b);
    ASSERT_TRUE(map_mini_encode(map, b, error)) << error;
    togame("map_mini", b);
    ASSERT_TRUE(map_landnames_encode(names, b, error)) << error;
    togame("map_landnames", b);
    ASSERT_TRUE(map_objects_encode(records, map.width, map.height, b, error)) << error;
    togame("map_objects", b);
    togame("mis_phrases", {});
  }
  // A map of width by height cells: tile (x + y) % 5 with height y % 32, ground type x % 8.
  static MISSION_MAP plain_map(int width, int height) {
    MISSION_MAP map;
    map.width = width, map.height = height;
    size_t n = size_t(width) * height;
    map.terrain.resize(n), map.flags.resize(n), map.zones.assign(n, 0), map.mines.assign(n, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        map.terrain[size_t(y) * width + x] = uint16_t((x + y) % 5 | (y % 32) << 11);
        map.flags[size_t(y) * width + x] = uint32_t(x % 8) << 8;
      }
    int32_t columns = 0, rows = 0;
    mission_minimap_size(width, height, columns, rows);
    map.minimap.resize(size_t(columns) * rows);
    for (size_t i = 0; i < map.minimap.size(); ++i) map.minimap[i] = uint16_t(i + 1);
    return map;
  }
  static MAP_FILE_RECORD record(int x, int y, uint8_t land, uint8_t a = 0, uint8_t b = 0, uint8_t c = 0) {
    MAP_FILE_RECORD r;
    r.x = int16_t(x), r.y = int16_t(y), r.land = land, r.bytes = {a, b, c};
    return r;
  }
  static Bytes record_bytes(const MAP_FILE_RECORD& r) {
    return Bytes{uint8_t(r.x), uint8_t(uint16_t(r.x) >> 8), uint8_t(r.y), uint8_t(uint16_t(r.y) >> 8),
                 r.land, r.bytes[0], r.bytes[1], r.bytes[2]};
  }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_tag() const { return error_report_trace().last_tag; }
  std::string last_report() const { return error_report_trace().last_text; }

  TempDir folder_{"exchange"};
  fs::path previous_;
  GAME_STATE saved_game_{};
};

}  // namespace land_fixture
