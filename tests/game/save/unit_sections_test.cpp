// The unit section over a small world of several classes: what comes back after reading
// and relocation (targets, cells, raw destinations, passengers, planes, spent orders,
// occupancy marks), the same bytes when saved again, and a table of damaged sections,
// each refused under SAVER.
#include <gtest/gtest.h>

#include <string>

#include "game/save/save_sections.h"
#include "units/classes/unit_save_fixture.h"
#include "units/unit_occupancy.h"

namespace unit_save_test {
namespace {

constexpr size_t kFirstBlock = 4 + 4 * (13 * 1024 + 1) + 4 + 8;

class UnitSection : public UnitSaveTest {
 protected:
  Bytes section() {
    number_world();
    Bytes out;
    SAVE_STREAM s;
    save_stream_open_memory(&s, &out);
    units_save(&s);
    save_stream_close(&s);
    return out;
  }
  int load(const Bytes& b) {
    relocators(false);
    SAVE_READER r;
    save_reader_init(&r, b.data(), b.size());
    return units_load(&r) && units_relocate();
  }
  // Where each unit's block starts, in list order.
  std::vector<size_t> block_starts() {
    number_world();
    std::vector<size_t> starts;
    size_t at = kFirstBlock;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      starts.push_back(at);
      at += block_of(u).size() + 8;
    }
    return starts;
  }
  // The units go (free_units would take the test's movement curves with them).
  static void clear_world() {
    for (UNIT* u = g_unit_table.first; u;) {
      UNIT* next = u->next_unit;
      u->~UNIT();
      mem_free(u);
      u = next;
    }
    g_unit_table = UNIT_TABLE{};
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    occupancy_clear_counts();
  }
  static bool layer_empty() {
    for (int i = 0; i < MAP_SIDE * MAP_SIDE; ++i)
      if (g_map.occupancy[i]) return false;
    for (int y = 0; y < MAP_SIDE; ++y)
      for (int x = 0; x < MAP_SIDE; ++x)
        for (int c = 0; c < OCCUPANCY_COUNTERS; ++c)
          if (occupancy_count(x, y, c)) return false;
    return true;
  }
};

TEST_F(UnitSection, ReferencesComeBackToTheReCreatedUnits) {
  UNIT* target = unit_of(&tank_, 2, 20, 20);
  UNIT* doomed = unit_of(&rifle_, 2, 24, 20);
  UNIT* tank = unit_of(&tank_, 0, 5, 5);
  auto* soldier = static_cast<GUNER_UNIT*>(unit_of(&rifle_, 0, 7, 5));
  auto* carrier = static_cast<APC_UNIT*>(unit_of(&apc_, 0, 10, 10));
  auto* flak = static_cast<MZENIT_UNIT*>(unit_of(&mzenit_, 0, 14, 10));
  auto* gun = static_cast<SZENIT_UNIT*>(unit_of(&szenit_desc_, 1, 17, 10));
  const UNIT_ID target_id = target->id, tank_id = tank->id, soldier_id = soldier->id, carrier_id = carrier->id;
  const UNIT_ID flak_id = flak->id, gun_id = gun->id;
  ORDER_RING& ring = tank->orders;
  ring.head = 0, ring.tail = 2;
  ring.entries[0].code = 131, ring.entries[0].arg.set_unit(target);
  ring.entries[1].code = 65, ring.entries[1].arg.set_xy(12, 13);
  auto* large = static_cast<LARGE_UNIT*>(tank);
  large->destination_kind = DESTINATION_CELL;
  large->destination.set_xy(-5, 300);
  soldier->destination_kind = DESTINATION_NONE;
  soldier->destination.set_xy(7, -8);
  carrier->passenger_count = 2;
  carrier->passengers[0] = rifleman(3);
  carrier->passengers[1] = rifleman(4, &foe_desc_);
  flak->air_target = gun->air_target = &plane_;
  // A spent slot still naming a unit that has gone since.
  delete_unit(doomed);
  ring.entries[5].code = 131, ring.entries[5].arg.set_unit(doomed);

  const Bytes saved = section();
  ASSERT_EQ(load(saved), 1) << error_report_trace().last_text;
  tank = unit_by_id(tank_id);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->orders.entries[0].arg.unit(), unit_by_id(target_id));
  EXPECT_NE(unit_by_id(target_id), nullptr);
  EXPECT_EQ(tank->orders.entries[1].arg.unit(), nullptr);
  EXPECT_EQ(tank->orders.entries[1].arg.x(), 12);
  EXPECT_EQ(tank->orders.entries[1].arg.y(), 13);
  EXPECT_EQ(tank->orders.entries[5].code, 131);
  EXPECT_EQ(tank->orders.entries[5].arg.unit(), nullptr);
  large = static_cast<LARGE_UNIT*>(tank);
  EXPECT_EQ(large->destination_kind, DESTINATION_CELL);
  EXPECT_EQ(large->destination.x(), -5);
  EXPECT_EQ(large->destination.y(), 300);
  soldier = static_cast<GUNER_UNIT*>(unit_by_id(soldier_id));
  EXPECT_EQ(soldier->destination.x(), 7);
  EXPECT_EQ(soldier->destination.y(), -8);
  carrier = static_cast<APC_UNIT*>(unit_by_id(carrier_id));
  ASSERT_EQ(carrier->passenger_count, 2);
  EXPECT_STREQ(carrier->passengers[0].description->name, "rifle");
  EXPECT_STREQ(carrier->passengers[1].description->name, "foe");
  EXPECT_EQ(carrier->passengers[1].ammunition[0], 4);
  EXPECT_EQ(static_cast<MZENIT_UNIT*>(unit_by_id(flak_id))->air_target, &plane_copy_);
  EXPECT_EQ(static_cast<SZENIT_UNIT*>(unit_by_id(gun_id))->air_target, &plane_copy_);
  EXPECT_EQ(error_report_trace().count, 0u) << error_report_trace().last_text;

  // Saved again, the section is the same bytes.
  EXPECT_EQ(section(), saved);
}

TEST_F(UnitSection, RestoredMarksCountOnceAndLiftExactly) {
  unit_of(&tank_, 0, 5, 5);
  unit_of(&gaub_desc_, 0, 8, 5);
  unit_of(&rifle_, 0, 5, 9);
  unit_of(&rifle_, 2, 5, 9);
  unit_of(&nest_, 1, 12, 12);
  unit_of(&crate_, 12, 14, 12);
  auto* wreck = static_cast<GUN_UNIT*>(unit_of(&gaub_desc_, 1, 18, 18));
  // A wreck keeps its footprint out of the layer.
  wreck->flags |= UF_DEAD;
  footprint_unmark(&wreck->footprint);
  auto* falling = static_cast<PARA_UNIT*>(create_unit(&para_, 0));
  const PLACEMENT_RECORD r{0, 0, 1, 0, {0, 0}, 200, 200, 0};
  falling->place(&r);   // in the air: on no cell yet
  ASSERT_FALSE(layer_empty());
  ASSERT_EQ(load(section()), 1) << error_report_trace().last_text;
  EXPECT_EQ(occupancy_recount(), 1);
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->leave_map();
  EXPECT_TRUE(layer_empty());
  // A nibble of the layer that the marks do not give is found.
  ASSERT_EQ(load(section()), 1);
  g_map.occupancy[map_cell_index(5, 9)] ^= 0x10;
  EXPECT_EQ(occupancy_recount(), 0);
}

// Damaged sections: each read or relocation fails with a SAVER report, the sanitizers
// watching.
TEST_F(UnitSection, DamagedSectionsAreRefused) {
  struct CASE {
    const char* what;
    int unit;        // list position of the unit patched, -1: an offset in the section
    size_t at;       // from the unit's block (or the section)
    int width;       // bytes written
    uint32_t value;  // 0xFFFFFFFF: the patched unit's own identity
  };
  constexpr uint32_t kSelf = 0xFFFFFFFFu;
  constexpr uint32_t kRifle = 13;   // the rifle's description identity
  const size_t c = UNIT_COMMON_BYTES;
  const CASE cases[] = {
      {"ring head 9", 0, 37, 1, 9},
      {"9 passengers in an apc", 0, c + 106, 1, 9},
      {"11 passengers in a van", 3, c + 224, 1, 11},
      {"5 passengers in a command car", 2, c + 80, 1, 5},
      {"an occupant past the house's places", 1, c, 4, kRifle},
      {"a soldier aboard as a crate", 0, c + 107, 4, 16},
      {"an id that disagrees with its slot", 0, 0, 2, 5},
      {"an id of player 13", 0, 0, 2, 13u << 10 | 1},
      {"a list that loops", 0, 2, 4, kSelf},
      {"a list link to nothing", 0, 2, 4, 999},
      {"a cell chain that loops", 0, 6, 4, kSelf},
      {"a target that names nothing", 0, 33, 4, 999},
      {"a unit description that names nothing", 0, size_t(-4), 4, 999},
      {"a table entry naming no unit", -1, 4 + 4 * 1000, 4, 999},
      {"a table entry naming a unit at another id", -1, 4 + 4 * 1000, 4, 1},
      {"an entry past the last id", -1, 4 + 4 * 13 * 1024, 4, 1},
      {"a unit left out of the table", -1, 4 + 4 * 4, 4, 0},
      {"a unit count past the body", -1, 4 + 4 * (13 * 1024 + 1), 4, 13000},
      {"a section cut short", -1, size_t(-1), 0, 0},
  };
  for (const CASE& k : cases) {
    SCOPED_TRACE(k.what);
    clear_world();
    unit_of(&tank_, 0, 5, 5);
    auto* van = static_cast<FURG_UNIT*>(unit_of(&furg_, 0, 8, 8));
    unit_of(&jeep_, 0, 11, 8);
    unit_of(&house_, 12, 20, 20);
    auto* carrier = static_cast<APC_UNIT*>(unit_of(&apc_, 0, 14, 14));
    ASSERT_EQ(carrier->id, 4) << "the table cases name the carrier at id 4";
    ASSERT_EQ(van->id, 2);
    Bytes b = section();
    const auto starts = block_starts();
    ASSERT_EQ(starts.size(), 5u);
    if (k.at == size_t(-1)) {
      b.resize(b.size() - 3);
    } else {
      const size_t at = k.unit < 0 ? k.at : starts[size_t(k.unit)] + k.at;
      const uint32_t value = k.value == kSelf ? g_save_ids.of(SAVE_UNITS, carrier) : k.value;
      for (int i = 0; i < k.width; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
    error_report_trace_reset();
    EXPECT_EQ(load(b), 0);
    EXPECT_GE(error_report_trace().count, 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER") << error_report_trace().last_text;
  }
  // The undamaged section of the same world loads.
  clear_world();
  unit_of(&tank_, 0, 5, 5);
  unit_of(&apc_, 0, 14, 14);
  EXPECT_EQ(load(section()), 1) << error_report_trace().last_text;
}

}  // namespace
}  // namespace unit_save_test
