// Units of every class on the vehicles' test map, in the states a save must carry (on a
// path, firing, towing, deployed, crewed, carrying, falling), with the save's numbering and
// relocators set up over them, and the blocks their write_state gives.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/module/memory.h"
#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "units/air/air.h"
#include "units/classes/gun_fixture.h"
#include "units/classes/small_classes_fixture.h"
#include "units/classes/vehicle_fixture.h"
#include "units/unit_save.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"

namespace unit_save_test {

using Bytes = std::vector<uint8_t>;

// A description of class D making the keyword's class, with nothing to load.
template <class D>
class KEYWORD_DESC : public D {
 public:
  KEYWORD_DESC(const char* name, const char* keyword) : D(name), keyword_(keyword) {
    this->health = 100;
    this->ammo1 = 10;
    this->ammo2 = 10;
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, this->display_name); }
  int load_graphics() override { return 1; }

 private:
  const char* keyword_;
};

inline Bytes block_of(UNIT* u) {
  Bytes out;
  SAVE_STREAM s;
  save_stream_open_memory(&s, &out);
  u->write_state(&s);
  save_stream_close(&s);
  return out;
}

inline void put_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

class UnitSaveTest : public vehicle_test::VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    gaub_desc_.crew = atg_desc_.crew = szenit_desc_.crew = &rifle_;
    para_.crew = crate_.crew = &rifle_;
    std::memset(&plane_, 0, sizeof plane_);
    std::memset(&plane_copy_, 0, sizeof plane_copy_);
  }
  void TearDown() override {
    unit_refs_reset();
    relocation_reset();
    g_save_ids.clear();
    VehicleTest::TearDown();
  }

  std::vector<UNIT_DESC*> descriptions() {
    return {&tank_,      &tank2_,     &samo_,  &mzenit_, &apc_,  &furg_,  &gruz_, &jeep_, &katya_,
            &gaub_desc_, &atg_desc_,  &szenit_desc_, &rifle_, &para_, &nest_, &crate_, &house_, &foe_desc_};
  }

  // A unit of the description on the centre of cell (x, y), seen by every side.
  UNIT* unit_of(UNIT_DESC* d, int player, int x, int y) {
    UNIT* u = create_unit(d, player);
    if (!u) return nullptr;
    const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, x * 32 + 8, y * 32 + 8, 0};
    u->place(&r);
    u->put_on_map();
    u->team_sight = 0x0F;
    return u;
  }

  // The save's numbering of the units (list order), the descriptions and the plane.
  void number_world() {
    g_save_ids.clear();
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) g_save_ids.number(SAVE_UNITS, u);
    for (UNIT_DESC* d : descriptions()) g_save_ids.number(SAVE_UNIT_DESCS, d);
    g_save_ids.number(SAVE_PLANES, &plane_);
    // A load maps the plane to its copy, which saves as the same plane again.
    g_save_ids.set(SAVE_PLANES, &plane_copy_, g_save_ids.of(SAVE_PLANES, &plane_));
  }
  // Relocators as a load gives them: descriptions to themselves, the plane to its copy,
  // and (units) each saved unit to itself.
  void relocators(bool units) {
    relocation_reset();
    const auto descs = descriptions();
    relocator_create(SAVE_UNIT_DESCS, uint32_t(descs.size()));
    for (UNIT_DESC* d : descs) relocator_add(SAVE_UNIT_DESCS, g_save_ids.of(SAVE_UNIT_DESCS, d), d);
    relocator_create(SAVE_PLANES, 1);
    relocator_add(SAVE_PLANES, g_save_ids.of(SAVE_PLANES, &plane_), &plane_copy_);
    if (!units) return;
    uint32_t n = 0;
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) ++n;
    relocator_create(SAVE_UNITS, n);
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) relocator_add(SAVE_UNITS, g_save_ids.of(SAVE_UNITS, u), u);
  }

  // The busy state every class shares: orders of both kinds (and a spent one naming a
  // unit), targets, timers and counters away from their placement values.
  static void busy_common(UNIT* u, UNIT* a, UNIT* b) {
    u->flags |= UF_MOVING | UF_HOLD_FIRE;
    u->retaliation_target = a;
    u->retaliation_age = 9, u->retaliation_damage = 40, u->ticks_since_hit = 50;
    u->sight_phase = 33;
    u->action = 5;
    u->action_arg.set_xy(-3, 400);
    u->target = b;
    u->orders.head = 6, u->orders.tail = 2;
    u->orders.entries[6].code = 131, u->orders.entries[6].arg.set_unit(a);
    u->orders.entries[7].code = 65, u->orders.entries[7].arg.set_xy(5, 7);
    u->orders.entries[0].code = 140, u->orders.entries[0].arg.set_unit(b);
    u->orders.entries[1].code = 3, u->orders.entries[1].arg.set_xy(-1, 9);
    u->orders.entries[3].code = 131, u->orders.entries[3].arg.set_unit(a);
    u->health = 77, u->ammunition[0] = 3, u->ammunition[1] = 4, u->experience = 1234;
    u->return_count = 2, u->group_key = 3, u->last_damage = 2, u->last_hit_tick = 99999;
    for (int i = 0; i < 5; ++i) u->sound_cooldowns[i] = uint32_t(1000 * i + 7);
    u->mis_group = 7, u->ai_flags = 0x12345;
    u->ai_target = a;
  }
  static void busy_path(PATH_STATE& p) {
    p.status = PATH_NEW, p.wait_count = 3, p.base_length = 100, p.base_progress = 12.75;
    p.ring_head = 2, p.ring_tail = 9, p.ring_mark = 5;
    for (int i = 0; i < PATH_RING_SIZE / 2; ++i) p.steps[i] = uint8_t(i * 17);
    p.retry_count = 1, p.retry_delay = 2, p.search_count = 77;
  }
  static void busy_large(LARGE_UNIT* l, UNIT* a) {
    l->facing = 7, l->wanted_facing = 9, l->turn_delay = 1;
    busy_path(l->path);
    l->destination_kind = DESTINATION_UNIT;
    l->destination.set_unit(a);
    l->waypoint_x = 300, l->waypoint_y = -20, l->crush_meter = 5;
    if (auto* m = dynamic_cast<MOVING_UNIT*>(l)) m->step_history[0] = 2, m->step_history[1] = 3, m->step_history[2] = 4;
  }
  UNIT_SNAPSHOT record(uint16_t health) {
    UNIT_SNAPSHOT s = rifleman();
    s.health = health;
    s.experience = uint16_t(health * 3);
    s.state[0] = 4, s.state[1] = 1;
    return s;
  }

  vehicle_test::VEHICLE_DESC_OF<TANK_DESC> tank_{"tanktest", "tank"};
  vehicle_test::VEHICLE_DESC_OF<TANK_DESC> tank2_{"tank2test", "tank2"};
  vehicle_test::VEHICLE_DESC_OF<FURG_DESC> furg_{"vantest", "furg"};
  vehicle_test::VEHICLE_DESC_OF<GRUZ_DESC> gruz_{"engineertest", "gruz"};
  gun_test::GAUB_TEST_DESC gaub_desc_{"howitzer"};
  gun_test::ATG_TEST_DESC atg_desc_{"antitank"};
  gun_test::SZENIT_TEST_DESC szenit_desc_{"flak"};
  soldier_test::TEST_MACHINE_DESC nest_;
  soldier_test::TEST_CRATE_DESC crate_;
  soldier_test::TEST_PARA_DESC para_;
  KEYWORD_DESC<HOUSE_DESC> house_{"barn", "house"};
  PLANE plane_;
  PLANE plane_copy_;
};

}  // namespace unit_save_test
