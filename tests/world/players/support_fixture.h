// A small world for the start units, the support groups and the mines: a 64 x 64 map
// with fresh cells, three players on three sides, descriptions of the unit classes in the
// units collection (made with the class bits, capacities and graphics the test wants),
// the names table of the exchange files, and an exchange folder as the current directory.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/module/error_report.h"
#include "game/game_state.h"
#include "tests/support/temp_dir.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/map/map_state.h"
#include "world/map/mission_files_writer.h"
#include "world/map/zones.h"
#include "world/players/players.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace support_test {

namespace fs = std::filesystem;
typedef std::vector<uint8_t> Bytes;

// A unit description of a class keyword with the class bits of its chain. Its record is
// an armour description's (no weapon shots), so that the armour classes read their weapon
// blocks from it whatever bits it claims.
class CLASS_DESC : public ARMOUR_DESC {
 public:
  CLASS_DESC(const char* name, const char* keyword, uint32_t bits, int capacity = 0)
      : ARMOUR_DESC(name), keyword_(keyword), capacity_(capacity) {
    flags = UNIT_DESC_CLASS_BIT | bits;
    health = 30000;
    ammo1 = 3;
    ammo2 = 60000;
    std::snprintf(display_name, sizeof display_name, "%s", name);
  }
  UNIT* make_unit() override { return keyword_ ? unit_object_create(keyword_, display_name) : nullptr; }
  int load_graphics() override { return graphics; }
  int capacity() override { return capacity_; }
  int may_take(UNIT_DESC* other) override { return capacity_ && other && (other->flags & SOLDIER_DESC_CLASS_BIT); }
  int can_be_queued() override { return 1; }
  int can_return(int contained) override { return returns_with < 0 || contained == returns_with; }

  int graphics = 1;
  int returns_with = -1;   // the contained count can_return asks for; -1 any

 private:
  const char* keyword_;
  int capacity_;
};

constexpr uint32_t VEHICLE = VEHICLE_DESC_CLASS_BIT | ENGINE_DESC_CLASS_BIT | TURN_DESC_CLASS_BIT;
constexpr uint32_t SOLDIER = INFANTRY_DESC_CLASS_BIT | SOLDIER_DESC_CLASS_BIT;

class SupportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    fs::create_directories("XCHNG/TOGAME");
    error_report_trace_reset();
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    g_unit_table = UNIT_TABLE{};
    g_map.width = g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = g_map.height = 64;
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    std::memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    std::memset(g_map.fog, 0, sizeof g_map.fog);
    for (int z = 0; z < MAP_ZONE_RECORDS; ++z) g_map_zones[z] = MAP_ZONE{};
    for (int p = 0; p < PLAYER_RECORDS; ++p) g_players[p] = PLAYER_RECORD{};
    std::memset(g_side_bits, 0, sizeof g_side_bits);
    for (int p = 0; p < 3; ++p) {
      g_players[p].state = 1;
      g_players[p].side = uint8_t(p);
      g_players[p].vehicle_mask = 0xFFFF0000u;
      g_side_bits[p] = uint8_t(1u << p);
    }
    g_misc_desc.reinforcement_flagbusy_wait = 5;
    saved_units_ = g_units.first;
    for (CLASS_DESC* d : {&tank, &gun, &van, &jeep, &machine, &soldier, &crew, &crate, &house, &plane_like}) {
      d->next = g_units.first;
      g_units.first = d;
    }
  }
  void TearDown() override {
    free_units();
    g_units.first = saved_units_;
    fs::current_path(previous_);
  }

  // The names table as mis_unitnames writes it.
  UNIT_NAMES names(const std::vector<std::string>& list) {
    std::string error;
    EXPECT_TRUE(mis_unitnames_encode(list, names_block_, error)) << error;
    return UNIT_NAMES{names_block_.data(), uint32_t(names_block_.size() / UNIT_NAME_FIELD)};
  }
  static void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static uint32_t reports() { return error_report_trace().count; }
  static std::string last_tag() { return error_report_trace().last_tag; }
  static std::string last_report() { return error_report_trace().last_text; }
  static int unit_count() {
    int n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) ++n;
    return n;
  }
  // The units newest last, as the files list them.
  static std::vector<UNIT*> units_in_order() {
    std::vector<UNIT*> list;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) list.insert(list.begin(), u);
    return list;
  }
  // Every quarter and side counter of the cell taken, as a large unit at rest marks it.
  static void take_cell(int x, int y) { g_map.occupancy[map_cell_index(x, y)] = 0x11110000u | 0x1111u; }

  CLASS_DESC tank{"tank", "tank", VEHICLE | ARMOUR_DESC_CLASS_BIT | TANK_DESC_CLASS_BIT};
  CLASS_DESC gun{"gun", "atg", TOWGUN_DESC_CLASS_BIT | ATG_DESC_CLASS_BIT, 2};
  CLASS_DESC van{"van", "furg", VEHICLE | FURG_DESC_CLASS_BIT, 4};
  CLASS_DESC jeep{"jeep", "jeep", VEHICLE | JEEP_DESC_CLASS_BIT, 4};
  CLASS_DESC machine{"mg", "machine", STATIC_DESC_CLASS_BIT | MACHINE_DESC_CLASS_BIT, 1};
  CLASS_DESC soldier{"rifle", "guner", SOLDIER | GUNER_DESC_CLASS_BIT};
  CLASS_DESC crew{"crew", nullptr, SOLDIER | ART_DESC_CLASS_BIT};
  CLASS_DESC crate{"crate", "crate", STATIC_DESC_CLASS_BIT | CRATE_DESC_CLASS_BIT};
  CLASS_DESC house{"house", "house", STATIC_DESC_CLASS_BIT | HOUSE_DESC_CLASS_BIT};
  // A unit of no class the entry points know (a paratrooper's bits).
  CLASS_DESC plane_like{"jumper", "para", INFANTRY_DESC_CLASS_BIT | PARA_DESC_CLASS_BIT};

 private:
  TempDir folder_{"support"};
  fs::path previous_;
  DESC* saved_units_ = nullptr;
  Bytes names_block_;
};

}  // namespace support_test
