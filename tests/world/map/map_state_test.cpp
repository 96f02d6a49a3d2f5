// The map state: the object-record pool and its eviction, chain walks that survive
// removals, the border rule and the cell services.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "engine/maths/random.h"
#include "game/game_state.h"
#include "units/unit_services.h"
#include "world/map/land_base.h"
#include "world/map/map_state.h"
#include "world/map/unit_collections.h"
#include "tests/world/world_fixture.h"

namespace {

using world_fixture::MapTest;

// A land-object kind for the tests: its class value and its reactions are set per test,
// and it logs every call as (operation, x, y, record index).
class FakeKind : public LAND_BASE {
 public:
  struct CALL {
    char op;   // 'v' class value, 'e' record event, 'n' removal notice, 'w' wiped, 'i' entered, 'g' impact
    int x, y;
    uint16_t record;
    bool operator==(const CALL&) const = default;
  };
  explicit FakeKind(uint32_t index) : LAND_BASE("fake", index) {}
  int load_graphics() override { return 1; }
  void unload() override {}
  uint16_t make_code(int a, int, int) override { return (uint16_t)(index << 11 | (a & 0x7FF)); }
  int describe_record(int, int, MAP_OBJECT_RECORD*, uint8_t*) override { return 0; }
  uint16_t put_record(int, int, uint16_t, uint32_t) override { return MAP_NO_RECORD; }
  uint16_t place_file_record(const uint8_t*, uint32_t) override { return MAP_NO_RECORD; }
  int impact_ground(int x, int y, MAP_OBJECT_RECORD* r, SHOT_RECORD*) override {
    log('g', x, y, r);
    return impact ? impact(x, y, r) : -1;
  }
  void cell_wiped(int x, int y, MAP_OBJECT_RECORD* r, int) override { log('w', x, y, r); }
  void cell_entered(int x, int y, MAP_OBJECT_RECORD* r, UNIT*) override { log('i', x, y, r); }
  void record_event(int x, int y, MAP_OBJECT_RECORD* r, uint32_t) override {
    log('e', x, y, r);
    if (event) event(x, y, r);
  }
  int type_of(int) override { return -1; }
  void index_range(int* low, int* high) override { *low = *high = 0; }
  void draw_record(int, int, MAP_OBJECT_RECORD*) override {}
  void removal_notice(int x, int y, MAP_OBJECT_RECORD* r) override { log('n', x, y, r); }
  int class_value(int x, int y, MAP_OBJECT_RECORD* r) override {
    log('v', x, y, r);
    return value ? value(x, y, r) : 255;
  }

  std::function<int(int, int, MAP_OBJECT_RECORD*)> value;
  std::function<int(int, int, MAP_OBJECT_RECORD*)> impact;
  std::function<void(int, int, MAP_OBJECT_RECORD*)> event;
  std::vector<CALL> calls;

 private:
  void log(char op, int x, int y, MAP_OBJECT_RECORD* r) { calls.push_back(CALL{op, x, y, map_object_index(r)}); }
};

constexpr uint32_t kKind = 3;
constexpr uint16_t code_of(uint32_t kind, uint16_t low) { return (uint16_t)(kind << 11 | low); }

// Map tests with a fake kind in the registry (the registry is restored afterwards).
class MapPool : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    for (int i = 0; i < LAND_KIND_COUNT; ++i) saved_[i] = g_land_registry[i];
    kind_ = std::make_unique<FakeKind>(kKind);
  }
  void TearDown() override {
    kind_.reset();
    for (int i = 0; i < LAND_KIND_COUNT; ++i) g_land_registry[i] = saved_[i];
    MapTest::TearDown();
  }
  // Adds a record of the fake kind at the centre of cell (x, y).
  uint16_t add_at(int x, int y, uint16_t low = 0, uint32_t sides = 0xF) {
    return add_map_object(32 * x + 16, 32 * y + 16, code_of(kKind, low), sides);
  }
  // The records of the map in the order eviction walks them (rows of y, then x, chains
  // from the head).
  static std::vector<uint16_t> walk_order() {
    std::vector<uint16_t> out;
    for (int y = 0; y < g_map.height; ++y)
      for (int x = 0; x < g_map.width; ++x)
        for (uint16_t i = g_map.cells[map_cell_index(x, y)].objects; i != MAP_NO_RECORD; i = g_map.pool[i].next)
          out.push_back(i);
    return out;
  }
  std::vector<FakeKind::CALL> calls_of(char op) const {
    std::vector<FakeKind::CALL> out;
    for (const FakeKind::CALL& c : kind_->calls)
      if (c.op == op) out.push_back(c);
    return out;
  }

  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const { return error_report_trace().last_text; }
  std::string last_tag() const { return error_report_trace().last_tag; }

  std::unique_ptr<FakeKind> kind_;
  LAND_BASE* saved_[LAND_KIND_COUNT] = {};
};

TEST_F(MapPool, AllocChainsEveryRecordFree) {
  make_map(16, 16, 5);
  EXPECT_EQ(g_map.pool_capacity, 5);
  EXPECT_EQ(g_map.free_head, 0);
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g_map.pool[i].next, i < 4 ? i + 1 : MAP_NO_RECORD);
    EXPECT_EQ(g_map.pool[i].code, MAP_FREE_CODE);
  }
  EXPECT_EQ(alloc_map_objects(MAP_POOL_MAX + 1), 0);
  EXPECT_EQ(last_tag(), "ZR_MAP_OBJLIST");
  EXPECT_EQ(g_map.pool, nullptr);
  EXPECT_EQ(take_map_object(), MAP_NO_RECORD);
  EXPECT_EQ(alloc_map_objects(0), 1);
  EXPECT_EQ(add_at(2, 2), MAP_NO_RECORD);   // nothing to take, nothing to evict
  EXPECT_EQ(alloc_map_objects(MAP_POOL_MAX), 1);
  EXPECT_EQ(g_map.pool[MAP_POOL_MAX - 1].next, MAP_NO_RECORD);
}

TEST_F(MapPool, AddLinksAtTheCellHeadWithItsPosition) {
  make_map(20, 10, 8);
  uint16_t a = add_map_object(32 * 3 + 8, 32 * 4 + 24, code_of(kKind, 1), 0x15);   // sides cut to 4 bits
  uint16_t b = add_map_object(32 * 3 + 31, 32 * 4 + 0, code_of(kKind, 2), 0x2);
  ASSERT_NE(a, MAP_NO_RECORD);
  ASSERT_NE(b, MAP_NO_RECORD);
  EXPECT_EQ(g_map.cells[map_cell_index(3, 4)].objects, b);
  EXPECT_EQ(g_map.pool[b].next, a);
  EXPECT_EQ(g_map.pool[a].next, MAP_NO_RECORD);
  EXPECT_EQ(g_map.pool[a].position, 0x5 | 1 << 4 | 3 << 6);
  EXPECT_EQ(g_map.pool[b].position, 0x2 | 3 << 4 | 0 << 6);
  EXPECT_EQ(g_map.pool[a].code, code_of(kKind, 1));

  // Points off the map and the free code add nothing and take no record.
  const std::pair<int, int> off_map[] = {{-1, 40}, {40, -1}, {32 * 20, 40}, {40, 32 * 10}, {32 * 256, 0}};
  for (auto [px, py] : off_map) EXPECT_EQ(add_map_object(px, py, code_of(kKind, 0), 0xF), MAP_NO_RECORD) << px << "," << py;
  EXPECT_EQ(add_map_object(40, 40, MAP_FREE_CODE, 0xF), MAP_NO_RECORD);
  EXPECT_EQ(free_count(), 6);
}

TEST_F(MapPool, RemoveUnlinksOnlyFromItsOwnCell) {
  make_map(20, 10, 8);
  uint16_t a = add_at(5, 5, 1), b = add_at(5, 5, 2), c = add_at(5, 5, 3);
  remove_map_object(6, 5, &g_map.pool[b]);   // not in that cell's chain: left alone
  EXPECT_EQ(chain_length(5, 5), 3);
  EXPECT_TRUE(calls_of('n').empty());
  remove_map_object(5, 5, &g_map.pool[b]);
  EXPECT_EQ(chain_length(5, 5), 2);
  EXPECT_EQ(g_map.pool[c].next, a);
  EXPECT_EQ(g_map.pool[b].code, MAP_FREE_CODE);
  EXPECT_EQ(g_map.free_head, b);
  EXPECT_EQ(calls_of('n'), (std::vector<FakeKind::CALL>{{'n', 5, 5, b}}));
  remove_map_object(5, 5, &g_map.pool[b]);   // a second removal changes nothing
  EXPECT_EQ(free_count(), 6);
  EXPECT_EQ(calls_of('n').size(), 1u);
}

TEST_F(MapPool, FullPoolOfValueZeroEvictsAQuarterAtTheThreshold) {
  make_map(64, 64, 1024);
  for (int i = 0; i < 1024; ++i) ASSERT_NE(add_at(4 + i % 50, 4 + i / 50), MAP_NO_RECORD);
  kind_->value = [](int, int, MAP_OBJECT_RECORD*) { return 0; };
  std::vector<uint16_t> order = walk_order();
  ASSERT_EQ(order.size(), 1024u);

  const uint32_t seed = 0x1234567;
  random_set_states(seed, 99);
  std::set<uint16_t> expected_free;
  uint32_t state = seed;
  for (uint16_t record : order) {
    state = random_next_state(state);
    if ((state & 0x30000) == 0) expected_free.insert(record);
  }
  ASSERT_GT(expected_free.size(), 200u);
  ASSERT_LT(expected_free.size(), 320u);

  uint16_t added = add_at(10, 10, 7);
  ASSERT_NE(added, MAP_NO_RECORD);
  EXPECT_EQ(random_sync_state(), state);   // one step per record at the threshold
  EXPECT_TRUE(expected_free.count(added));
  std::set<uint16_t> now_free;
  for (uint16_t i = g_map.free_head; i != MAP_NO_RECORD; i = g_map.pool[i].next) now_free.insert(i);
  now_free.insert(added);
  EXPECT_EQ(now_free, expected_free);
  EXPECT_EQ(calls_of('n').size(), expected_free.size());
}

TEST_F(MapPool, ThresholdFromTheCountedValues) {
  struct Case {
    const char* test;
    std::vector<std::pair<int, int>> groups;   // (count, class value), in walk order
    int threshold;                             // -1: nothing evicted
  };
  const Case cases[] = {
      {"the sum reaches 1024 within value 3", {{1000, 1}, {100, 3}, {100, 40}}, 3},
      {"exactly 1024 below", {{1024, 2}, {100, 5}}, 2},
      {"fewer than 1024 countable", {{10, 5}, {20, 7}, {500, 255}}, 7},
      {"values below 0 count as 0", {{30, -4}, {600, 200}}, 0},
      {"nothing countable", {{700, 32}, {300, 255}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.test);
    int total = 0;
    for (auto [n, v] : c.groups) total += n;
    make_map(64, 64, total);
    // Group g's records take the cells of row 4 + g, so that the walk meets the groups in order.
    std::vector<int> value_of(total);
    int next = 0;
    for (size_t g = 0; g < c.groups.size(); ++g) {
      for (int k = 0; k < c.groups[g].first; ++k, ++next) {
        uint16_t r = add_at(k % 56 + 4, (int)g * 10 + 4 + k / 56, 0);
        ASSERT_NE(r, MAP_NO_RECORD);
        value_of[r] = c.groups[g].second;
      }
    }
    kind_->value = [&](int, int, MAP_OBJECT_RECORD* r) { return value_of[map_object_index(r)]; };
    const uint32_t seed = 777;
    random_set_states(seed, 1);
    uint32_t state = seed;
    std::set<uint16_t> expected_free;
    for (uint16_t r : walk_order()) {
      int v = value_of[r] < 0 ? 0 : value_of[r];
      if (v > c.threshold) continue;
      if (v == c.threshold) {
        state = random_next_state(state);
        if (state & 0x30000) continue;
      }
      expected_free.insert(r);
    }
    evict_map_objects();
    std::set<uint16_t> now_free;
    for (uint16_t i = g_map.free_head; i != MAP_NO_RECORD; i = g_map.pool[i].next) now_free.insert(i);
    EXPECT_EQ(now_free, expected_free);
    EXPECT_EQ(random_sync_state(), state);
    kind_->value = nullptr;
    free_map_objects();
  }
}

TEST_F(MapPool, FullPoolThatCannotBeEvictedRefusesTheAdd) {
  make_map(16, 16, 40);
  for (int i = 0; i < 30; ++i) ASSERT_NE(add_at(4 + i % 8, 4 + i / 8), MAP_NO_RECORD);
  // Ten records of a kind outside the registry are never asked and never evicted.
  for (int i = 0; i < 10; ++i) ASSERT_NE(add_map_object(32 * 9 + 16, 32 * 9 + 16, code_of(20, (uint16_t)i), 0xF), MAP_NO_RECORD);
  kind_->value = [](int, int, MAP_OBJECT_RECORD* r) { return 32 + (r->code & 7) * 30; };
  random_set_states(5, 5);
  kind_->calls.clear();
  EXPECT_EQ(add_at(5, 5), MAP_NO_RECORD);
  EXPECT_EQ(random_sync_state(), 5u);
  EXPECT_EQ(free_count(), 0);
  EXPECT_EQ(calls_of('v').size(), 30u);
  for (const FakeKind::CALL& c : kind_->calls) EXPECT_LT(c.record, 30);
}

TEST_F(MapPool, ChainWalkSurvivesRemovalsOfOtherRecords) {
  make_map(16, 16, 16);
  uint16_t a = add_at(6, 6, 1), b = add_at(6, 6, 2), c = add_at(6, 6, 3), d = add_at(6, 6, 4);
  uint16_t stray = add_map_object(32 * 6 + 1, 32 * 6 + 1, code_of(25, 0), 0xF);   // kind not in the registry
  ASSERT_NE(stray, MAP_NO_RECORD);
  // Chain: stray, d, c, b, a. The event of d removes c and puts a new record into the
  // cell, which takes c's index again; the event of b removes b itself.
  uint16_t added = MAP_NO_RECORD;
  kind_->event = [&](int x, int y, MAP_OBJECT_RECORD* r) {
    uint16_t i = map_object_index(r);
    if (i == d) {
      remove_map_object(x, y, &g_map.pool[c]);
      added = add_at(6, 6, 9);
    }
    if (i == b) remove_map_object(x, y, r);
  };
  notify_cell_seen(6, 6, 0x3);
  EXPECT_EQ(added, c);   // the freed record was taken again
  std::vector<FakeKind::CALL> events = calls_of('e');
  EXPECT_EQ(events, (std::vector<FakeKind::CALL>{{'e', 6, 6, d}, {'e', 6, 6, b}, {'e', 6, 6, a}}));
  EXPECT_EQ(chain_length(6, 6), 4);   // added, stray, d, a
}

TEST_F(MapPool, LongChainWalkSkipsWhatTheFirstVisitRemoved) {
  make_map(16, 16, 64);
  std::vector<uint16_t> chain;   // head first
  for (int i = 0; i < 50; ++i) chain.insert(chain.begin(), add_at(8, 8, (uint16_t)i));
  // The first record seen takes every second record of the cell off the map.
  bool first = true;
  kind_->event = [&](int x, int y, MAP_OBJECT_RECORD*) {
    if (!first) return;
    first = false;
    for (size_t k = 1; k < chain.size(); k += 2) remove_map_object(x, y, &g_map.pool[chain[k]]);
  };
  notify_cell_seen(8, 8, 0x1);
  std::vector<FakeKind::CALL> expected;
  for (size_t k = 0; k < chain.size(); k += 2) expected.push_back({'e', 8, 8, chain[k]});
  EXPECT_EQ(calls_of('e'), expected);
  EXPECT_EQ(chain_length(8, 8), 25);
}

// A walk takes a long chain in parts of 32 records, each from the live successor of
// the part before: every record still in the chain is handed out once, in chain order,
// whatever the visits remove.
TEST_F(MapPool, LongChainsAreWalkedWholeInParts) {
  const uint32_t part = CELL_RECORD_WALK::PART_ENTRIES;
  struct Case {
    const char* what;
    int length;
    // Called at the visit of chain position k (head first); returns the positions it removes.
    std::function<std::vector<int>(int k)> removes;
  };
  const Case cases[] = {
      {"one part", 31, [](int) { return std::vector<int>{}; }},
      {"exactly one part", 32, [](int) { return std::vector<int>{}; }},
      {"one past a part", 33, [](int) { return std::vector<int>{}; }},
      {"three parts", 100, [](int) { return std::vector<int>{}; }},
      {"each visit removes its record", 100, [](int k) { return std::vector<int>{k}; }},
      {"the last of a part removes its successor", 70, [&](int k) {
         return k == int(part) - 1 ? std::vector<int>{int(part)} : std::vector<int>{};
       }},
      {"the last of a part removes itself and its successor", 70, [&](int k) {
         return k == int(part) - 1 ? std::vector<int>{k, k + 1} : std::vector<int>{};
       }},
      {"the first visit removes most of the first two parts", 90, [](int k) {
         std::vector<int> out;
         if (k == 0)
           for (int j = 1; j < 50; ++j) out.push_back(j);
         return out;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    make_map(16, 16, 256);
    kind_->calls.clear();
    error_report_trace_reset();
    std::vector<uint16_t> chain;   // head first
    for (int i = 0; i < c.length; ++i) chain.insert(chain.begin(), add_at(9, 9, (uint16_t)i));
    std::vector<bool> removed(chain.size(), false);
    std::vector<uint16_t> expected;
    for (int k = 0; k < c.length; ++k) {
      if (removed[k]) continue;
      expected.push_back(chain[k]);
      for (int j : c.removes(k)) removed[j] = true;
    }
    kind_->event = [&](int x, int y, MAP_OBJECT_RECORD* r) {
      const int k = int(std::find(chain.begin(), chain.end(), map_object_index(r)) - chain.begin());
      for (int j : c.removes(k)) remove_map_object(x, y, &g_map.pool[chain[j]]);
      add_at(9, 9, 999);   // records taken meanwhile go to the head: never handed out
    };
    notify_cell_seen(9, 9, 0x1);
    std::vector<uint16_t> seen;
    for (const FakeKind::CALL& e : calls_of('e')) seen.push_back(e.record);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(reports(), 0u) << last_report();
  }
}

// When a visit removes every record of the part and the one after it, the walk cannot
// find its place again: it says so under the map's tag rather than stopping quietly.
TEST_F(MapPool, AWalkThatLosesItsPlaceReportsIt) {
  const int part = int(CELL_RECORD_WALK::PART_ENTRIES);
  make_map(16, 16, 128);
  std::vector<uint16_t> chain;
  for (int i = 0; i < 50; ++i) chain.insert(chain.begin(), add_at(9, 9, (uint16_t)i));
  kind_->event = [&](int x, int y, MAP_OBJECT_RECORD* r) {
    if (map_object_index(r) != chain[part - 1]) return;
    for (int j = 0; j <= part; ++j) remove_map_object(x, y, &g_map.pool[chain[j]]);
  };
  notify_cell_seen(9, 9, 0x1);
  EXPECT_EQ(calls_of('e').size(), size_t(part));
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZR_MAP_OBJLIST");
  EXPECT_EQ(last_report(), "Walk of cell 9,9 lost its place: its records were removed\n");
}

TEST_F(MapPool, LandWalksDispatchToEveryRecordOfTheCell) {
  make_map(16, 16, 16);
  uint16_t a = add_at(7, 7, 1), b = add_at(7, 7, 2);
  add_map_object(32 * 7, 32 * 7, code_of(31, 5), 0xF);   // never dispatched
  kind_->impact = [&](int, int, MAP_OBJECT_RECORD* r) { return map_object_index(r) == a ? 9 : 2; };
  EXPECT_EQ(land_cell_value(7, 7, nullptr, 4), 9);
  EXPECT_EQ(land_cell_value(7, 7, nullptr, 12), 12);
  check_cell_entry(7, 7, nullptr);
  wipe_cell(7, 7, 0, 0, 1);
  EXPECT_EQ(calls_of('i'), (std::vector<FakeKind::CALL>{{'i', 7, 7, b}, {'i', 7, 7, a}}));
  EXPECT_EQ(calls_of('w'), (std::vector<FakeKind::CALL>{{'w', 7, 7, b}, {'w', 7, 7, a}}));
}

TEST_F(MapPool, ImpactTypeTakesTheLargestOfGroundAndObjectsAround) {
  make_map(12, 12, 16);
  flags(5, 5) = 6u << CELL_GROUND_SHIFT;
  flags(6, 5) = 7u << CELL_GROUND_SHIFT;   // a neighbour's ground does not count
  EXPECT_EQ(map_impact_type(5, 5, nullptr), 6);
  add_at(7, 7, 1);   // two cells off: inside the square
  add_at(8, 5, 2);   // three cells off: outside
  kind_->impact = [](int, int, MAP_OBJECT_RECORD* r) { return (r->code & 7) == 1 ? 11 : 20; };
  EXPECT_EQ(map_impact_type(5, 5, nullptr), 11);
  // Around a corner only the cells on the map are asked.
  kind_->calls.clear();
  EXPECT_EQ(map_impact_type(0, 0, nullptr), 0);
  EXPECT_EQ(map_impact_type(300, 300, nullptr), 0);   // off the map: no ground to read
  for (const FakeKind::CALL& c : kind_->calls) EXPECT_TRUE(map_cell_on_map(c.x, c.y));
}

TEST_F(MapPool, SmallMapIsNeverTouchedOutsideItsSize) {
  make_map(10, 6, 64);
  // Outside the map every cell pretends to hold the first record and a unit, and has
  // every flag set; the map's own set-up must leave them alone.
  UNIT outsider{};
  outsider.id = 5;
  g_unit_table.units[5] = &outsider;
  for (int y = 0; y < MAP_SIDE; ++y) {
    for (int x = 0; x < MAP_SIDE; ++x) {
      if (map_cell_on_map(x, y)) continue;
      g_map.cells[map_cell_index(x, y)].objects = 0;
      g_map.unit_ids[map_cell_index(x, y)] = 5;
      flags(x, y) = 0xFFFFFFFFu;
    }
  }
  map_init_cells();
  map_mark_border();
  kind_->value = [](int, int, MAP_OBJECT_RECORD*) { return 0; };
  for (int i = 0; i < 63; ++i) add_at(i % 10, i / 10 % 6);   // fills the pool, then evicts
  for (int i = 0; i < 20; ++i) add_at(i % 10, 0);
  EXPECT_EQ(map_impact_type(9, 5, nullptr), 0);
  notify_cell_seen(10, 2, 1);
  set_cell_block_flag(12, 3, 0);
  wipe_cell(3, 7, 0, 0, 0);
  EXPECT_EQ(is_crossing_site(10, 2), 0);
  EXPECT_EQ(units_in_rect(-20, -20, 300, 300), nullptr);
  EXPECT_EQ(units_near_cell(9, 5, 9), nullptr);
  for (const FakeKind::CALL& c : kind_->calls) ASSERT_TRUE(map_cell_on_map(c.x, c.y)) << c.op << " " << c.x << "," << c.y;
  for (int y = 0; y < MAP_SIDE; ++y) {
    for (int x = 0; x < MAP_SIDE; ++x) {
      if (!map_cell_on_map(x, y)) {
        ASSERT_EQ(flags(x, y), 0xFFFFFFFFu) << x << "," << y;
      }
    }
  }
  g_unit_table.units[5] = nullptr;
  for (int y = 0; y < MAP_SIDE; ++y)
    for (int x = 0; x < MAP_SIDE; ++x) g_map.unit_ids[map_cell_index(x, y)] = 0;
}

TEST_F(MapPool, BorderRuleOnTheOuterRings) {
  make_map(13, 11, 1);
  for (uint32_t pattern : {0xFFFFFFFFu, 0x00000000u, 0x0000A5F0u}) {
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 13; ++x) flags(x, y) = pattern;
    map_mark_border();
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 13; ++x) {
        int ring = std::min(std::min(x, y), std::min(12 - x, 10 - y));
        uint32_t expected = pattern;
        if (ring < 4) expected = (pattern & 0xC0009FFFu) | 0x4000000Fu;
        if (ring < 3) expected |= CELL_BLOCKS_FIRE;
        ASSERT_EQ(flags(x, y), expected) << std::hex << pattern << " at " << std::dec << x << "," << y;
      }
    }
  }
}

TEST_F(MapPool, CellServicesKeepOffTheBorder) {
  make_map(12, 12, 1);
  flags(5, 6) = 0x30000;
  flags(2, 6) = 0x30000;
  struct Case {
    int x, y;
    int crossing;
    bool block_changes;
  };
  const Case cases[] = {{5, 6, 1, true}, {6, 6, 0, true}, {2, 6, 0, false}, {7, 8, 0, false}, {-1, 6, 0, false},
                        {4, 4, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(is_crossing_site(c.x, c.y), c.crossing);
    if (!map_cell_on_map(c.x, c.y)) continue;
    uint32_t before = flags(c.x, c.y);
    set_cell_block_flag(c.x, c.y, 3);   // only bit 0 of the value counts
    EXPECT_EQ(flags(c.x, c.y), c.block_changes ? before | CELL_BLOCKS_FIRE : before);
    set_cell_block_flag(c.x, c.y, 0);
    EXPECT_EQ(flags(c.x, c.y), before);
  }
  flags(6, 6) = 0xFFFFFFFFu;
  wipe_cell(6, 6, 0, 0, 2);
  EXPECT_EQ(flags(6, 6), 0xFFFFFFFFu & ~0x00F80000u);   // mine and who knows it
}

TEST_F(MapPool, AlertTimesFromTheLocalGenerator) {
  random_set_states(1, 4242);
  map_init_alert_times(100000);
  uint32_t state = 4242;
  for (uint32_t i = 0; i < MAP_AREAS; ++i) {
    state = random_next_state(state);
    ASSERT_EQ(g_map.area_alert_times[i], 100000 - ((state >> 17) & 0x3FFF)) << i;
  }
  EXPECT_EQ(random_sync_state(), 1u);
}

}  // namespace
