// The save blocks of the seventeen classes: a unit in a busy state written, read into a
// fresh object, relocated and written again gives the same block of the class's size;
// values outside a class's ranges and held units a container cannot take are refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "units/classes/unit_save_fixture.h"

namespace unit_save_test {
namespace {

// Fills a unit of each class with values unlike those a placement gives, writes it with block_of,
// reads the block into a second object and compares the two. ClassBlocks keeps two units, a_ and
// b_, for the pointers to name, and its table gives each class a size and a filler. The order
// matters throughout: units are made, number_world numbers them, block_of writes, relocators
// builds its maps from that numbering, then read_state runs and, where it succeeds,
// relocate_pointers. The later tests take the same path with a plane, a stale pointer, damaged
// bytes or unfit held units.
struct CLASS_CASE {
  const char* keyword;
  UNIT_DESC* desc;
  size_t block;   // bytes after the common block
  // Casts the unit without a check, so desc must make the class the cast names; keyword is only
  // the label in the trace.
  std::function<void(UNIT*)> busy;
};

class ClassBlocks : public UnitSaveTest {
 protected:
  void SetUp() override {
    UnitSaveTest::SetUp();
    // Both belong to player 2 and stand well away from the cells where the tests put player 0's
    // units. They have to be in the unit table before number_world runs, or the pointers to them
    // would have no number to be saved under.
    a_ = unit_of(&tank_, 2, 20, 20);
    b_ = unit_of(&rifle_, 2, 22, 20);
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
  }

  void busy_armour(ARMOUR_UNIT* t) {
    busy_large(t, a_);
    t->weapon_target[0] = a_, t->weapon_target[1] = b_;
    t->weapon_burst[0] = WEAPON_BURST{-3, 2}, t->weapon_burst[1] = WEAPON_BURST{5, 1};
    t->rescan_timer = 17, t->ai_state = 1, t->ai_start_delay = 2, t->ai_zone_delay = 3, t->ai_wander_delay = 400;
    t->flash_timers[0] = 4, t->flash_timers[1] = 5;
    // TURRET_FOLLOWS_HULL is a wish that is not a facing: the reader has to let it through while
    // it refuses a wish of 40. The guns' BARREL_FOLLOWS_CARRIAGE is the same kind of value.
    t->turret_facing = 12, t->turret_wanted = TURRET_FOLLOWS_HULL, t->turret_hold = 3;
  }
  void busy_gun(GUN_UNIT* g) {
    busy_large(g, a_);
    // record takes the experience from the health, so 60 gives 180 here; a held unit with its own
    // numbers shows up if it lands in another place or is dropped.
    g->crew[0].snapshot = record(60), g->crew[0].extra[0] = 3, g->crew[0].extra[1] = 1;
    g->tractor = a_;
    g->fire_anim = 3, g->barrel_facing = 10, g->wanted_barrel = BARREL_FOLLOWS_CARRIAGE, g->barrel_delay = 2;
    g->work_timer = -4, g->burst_left = 2, g->limber = GUN_LIMBERED, g->step_dir[0] = 1, g->step_dir[1] = 8;
    g->tow_x = 100.25f, g->tow_y = -3.5e-3f, g->ai_tractor_wait = 5, g->ai_pick_delay = 6;
  }

  // The fillers capture the fixture and the table points at its descriptions, so it is good only
  // while the test runs. Each size is written out as a number, not summed from the classes' own
  // constants, so a field added to or dropped from a block fails the size check.
  std::vector<CLASS_CASE> cases() {
    return {
        {"tank", &tank_, 106, [&](UNIT* u) { busy_armour(static_cast<ARMOUR_UNIT*>(u)); }},
        {"tank2", &tank2_, 106, [&](UNIT* u) { busy_armour(static_cast<ARMOUR_UNIT*>(u)); }},
        {"samo", &samo_, 103, [&](UNIT* u) { busy_armour(static_cast<ARMOUR_UNIT*>(u)); }},
        {"mzenit", &mzenit_, 115,
         [&](UNIT* u) {
           auto* m = static_cast<MZENIT_UNIT*>(u);
           busy_armour(m);
           // The pointer comes back as &plane_copy_, not &plane_. The second block still matches
           // because number_world gives both planes one number.
           m->air_rescan_timer = 9, m->air_target = &plane_, m->air_engaged = 1;
           m->barrel_flash[0] = 6, m->barrel_flash[1] = 7;
         }},
        {"apc", &apc_, 219,
         [&](UNIT* u) {
           auto* c = static_cast<APC_UNIT*>(u);
           busy_armour(c);
           // Three are aboard, yet the block has room for all eight places: 106 bytes as in the
           // tank, 1 for the count and 8 x 14 for the records make 219.
           c->passenger_count = 3;
           for (int i = 0; i < 3; ++i) c->passengers[i] = record(uint16_t(50 + i));
         }},
        {"furg", &furg_, 230,
         [&](UNIT* u) {
           auto* v = static_cast<FURG_UNIT*>(u);
           busy_large(v, a_);
           // b_ is a soldier, not a gun. Only the identity travels through the block here, so any
           // numbered unit serves.
           v->towed_gun = b_;
           v->passengers[0] = record(40), v->passengers[1] = record(41);
           v->passenger_count = 2, v->heal_countdown = 4;
           v->ai = FURG_AI{1, 2, 300};
         }},
        {"gruz", &gruz_, 109,
         [&](UNIT* u) {
           auto* g = static_cast<GRUZ_UNIT*>(u);
           busy_large(g, a_);
           g->serve_target = a_, g->scan_delay = 3, g->work_timer = -500;
           g->worker_offset[0][0] = 10, g->worker_offset[0][1] = -12, g->worker_offset[1][0] = 3;
           g->worker_direction[0] = 3, g->worker_direction[1] = 5;
           g->worker_anim[0][0] = 1, g->worker_anim[0][1] = 40, g->worker_anim[1][0] = GRUZ_WORKER_HIDDEN;
           // 2 is still accepted; the range test below shows 3 refused.
           g->build_kind = 2;
           g->ai = GRUZ_AI{1, 2, 700};
         }},
        {"jeep", &jeep_, 180,
         [&](UNIT* u) {
           auto* j = static_cast<JEEP_UNIT*>(u);
           busy_large(j, a_);
           j->passenger_count = 2, j->passengers[0] = record(30), j->passengers[1] = record(31);
           // Only the second slot is set, so a timer or direction read back into its neighbour's
           // place changes the second block.
           j->window_timers[1] = 32, j->fire_directions[1] = 17;
           j->fire_timers[0] = WEAPON_BURST{-7, 3}, j->place_targets[0] = a_, j->place_targets[1] = b_;
           j->rescan_delay = 8, j->ai = JEEP_AI{1, 2, 3, 900};
         }},
        {"katya", &katya_, 90,
         [&](UNIT* u) {
           auto* k = static_cast<KATYA_UNIT*>(u);
           busy_large(k, a_);
           k->immobile = 1, k->weapon_burst = WEAPON_BURST{-10, 4}, k->deploy_level = 200, k->deploy_wish = 255;
           k->ai = KATYA_AI{600, 3, 800};
         }},
        {"gaub", &gaub_desc_, 132, [&](UNIT* u) { busy_gun(static_cast<GUN_UNIT*>(u)); }},
        {"atg", &atg_desc_, 138,
         [&](UNIT* u) {
           auto* g = static_cast<ATG_UNIT*>(u);
           busy_gun(g);
           g->fire_target = b_, g->rescan_delay = 6;
         }},
        {"szenit", &szenit_desc_, 145,
         [&](UNIT* u) {
           auto* g = static_cast<SZENIT_UNIT*>(u);
           busy_gun(g);
           g->fire_target = b_, g->rescan_delay = 6, g->air_rescan_delay = 5, g->air_target = &plane_;
           g->elevation = 3;
         }},
        {"guner", &rifle_, 91,
         [&](UNIT* u) {
           auto* s = static_cast<GUNER_UNIT*>(u);
           // The kind decides how the slot is saved: with DESTINATION_UNIT it goes out as the
           // unit's identity, with a cell kind as coordinates. Setting the unit without the kind
           // would lose it.
           s->destination_kind = DESTINATION_UNIT, s->destination.set_unit(a_);
           busy_path(s->path);
           s->heading = 5, s->posture = 1, s->wanted_posture = 1, s->anim = SOLDIER_RUN, s->anim_phase = 100;
           s->chosen_target = b_, s->rescan_delay = 4, s->work_timer = -2, s->burst_left = 1;
           s->ai_state = 1, s->ai_start_delay = 2, s->ai_enter_near_delay = 3, s->ai_enter_delay = 4;
           s->ai_enter_far_delay = 5, s->ai_zone_delay = 6, s->ai_wander_delay = 1000;
         }},
        {"para", &para_, 30,
         [&](UNIT* u) {
           auto* p = static_cast<PARA_UNIT*>(u);
           p->landing = record(90), p->fall_height = 5000, p->canopy_frame = 2, p->canopy_delay = 3;
           p->facing = 6, p->anim_phase = 9;
         }},
        {"machine", &nest_, 38,
         [&](UNIT* u) {
           auto* m = static_cast<MACHINE_UNIT*>(u);
           m->crew[0].snapshot = record(70), m->crew[0].extra[0] = 2, m->crew[0].extra[1] = 9;
           // GUN_FACING_NONE stands for no wish and has to survive the read, though a gun facing
           // of 32 is refused.
           m->flash_timer = 3, m->gun_facing = 20, m->wanted_gun_facing = GUN_FACING_NONE, m->gun_turn_delay = 2;
           m->weapon_timer = WEAPON_BURST{-1, 2}, m->rescan_delay = 5, m->chosen_target = a_, m->ai_pick_delay = 4;
         }},
        {"crate", &crate_, 8, [](UNIT*) {}},
        {"house", &house_, 360,
         [&](UNIT* u) {
           auto* h = static_cast<HOUSE_UNIT*>(u);
           h->window_countdowns[3] = 12, h->fire_timers[5] = WEAPON_BURST{-2, 1}, h->place_targets[0] = a_;
           h->rescan_delay = 11, h->site_index = 3, h->known_garrison = 5, h->spotted_by = 6;
           h->unload_countdown = 2, h->ai_pressure = 1, h->ai_pick_delay = 2;
         }},
    };
  }

  UNIT* a_ = nullptr;
  UNIT* b_ = nullptr;
};

TEST_F(ClassBlocks, EveryClassReadsBackWhatItWrote) {
  const auto table = cases();
  // Without this, a class dropped from the table would go untested in silence.
  ASSERT_EQ(table.size(), 17u);
  for (const CLASS_CASE& c : table) {
    SCOPED_TRACE(c.keyword);
    UNIT* u = unit_of(c.desc, 0, 5, 5);
    ASSERT_NE(u, nullptr);
    busy_common(u, a_, b_);
    c.busy(u);
    // The units of earlier rounds stay in the table, so the numbering is made anew for each class.
    // It has to follow the unit's creation and precede block_of, which saves pointers by these
    // numbers.
    number_world();
    const Bytes first = block_of(u);
    EXPECT_EQ(first.size(), UNIT_COMMON_BYTES + c.block);

    relocators(true);
    UNIT* fresh = c.desc->make_unit();
    ASSERT_NE(fresh, nullptr);
    fresh->description = c.desc;
    // The placement gives full health and ammunition at 0, 0, unlike the busy state's health of 77
    // and ammunition of 3 and 4. A field that read_state skips keeps its placement value and makes
    // the second block differ.
    const PLACEMENT_RECORD neutral{0, 0, 100, 100, {100, 100}, 0, 0, 0};
    fresh->place(&neutral);
    SAVE_READER r;
    save_reader_init(&r, first.data(), first.size());
    EXPECT_EQ(fresh->read_state(&r), 1) << error_report_trace().last_text;
    // A read that stops short of the end would leave the next unit in a save starting at the wrong
    // byte.
    EXPECT_EQ(save_reader_left(&r), 0u);
    EXPECT_EQ(fresh->relocate_pointers(), 1) << error_report_trace().last_text;
    // The list link is the section's: it relinks the list from the identities it keeps.
    EXPECT_EQ(unit_ref_take(&fresh->next_unit), g_save_ids.of(SAVE_UNITS, u->next_unit));
    // The link is part of the block, so it is set by hand to the original's neighbour before the
    // second block is written.
    fresh->next_unit = u->next_unit;
    EXPECT_EQ(block_of(fresh), first);
    // With head 6 and tail 2 in a ring of eight, the live orders are 6, 7, 0 and 1. Entry 3 lies
    // outside them, so its unit is dropped although its code is the same 131 as in the live entry
    // 6.
    EXPECT_EQ(fresh->orders.entries[3].arg.unit(), nullptr) << "a spent order's unit is not kept";
    EXPECT_EQ(fresh->collection_link, nullptr);
    // The object was never put in the unit table, so it is destroyed by hand and its memory given
    // back with mem_free, not through delete_unit.
    fresh->~UNIT();
    mem_free(fresh);
    // Drops identities still held for fields of the object just freed, before the next class reads
    // its own.
    unit_refs_reset();
  }
  EXPECT_EQ(error_report_trace().count, 0u) << error_report_trace().last_text;
}

TEST_F(ClassBlocks, APlaneTargetMapsThroughThePlaneRelocator) {
  auto* m = static_cast<MZENIT_UNIT*>(unit_of(&mzenit_, 0, 5, 5));
  auto* z = static_cast<SZENIT_UNIT*>(unit_of(&szenit_desc_, 0, 8, 5));
  m->air_target = z->air_target = &plane_;
  number_world();
  relocators(true);
  for (UNIT* u : {static_cast<UNIT*>(m), static_cast<UNIT*>(z)}) {
    const Bytes block = block_of(u);
    UNIT* fresh = u->description->make_unit();
    fresh->description = u->description;
    SAVE_READER r;
    save_reader_init(&r, block.data(), block.size());
    ASSERT_EQ(fresh->read_state(&r), 1);
    ASSERT_EQ(fresh->relocate_pointers(), 1);
    // Each fresh object is of one of the two classes, so one of these branches checks it and the
    // other is passed over.
    if (auto* fm = dynamic_cast<MZENIT_UNIT*>(fresh)) {
      EXPECT_EQ(fm->air_target, &plane_copy_);
    }
    if (auto* fz = dynamic_cast<SZENIT_UNIT*>(fresh)) {
      EXPECT_EQ(fz->air_target, &plane_copy_);
    }
    fresh->~UNIT();
    mem_free(fresh);
  }
  // A plane the save does not hold fails the relocation.
  const Bytes block = block_of(m);
  relocators(true);
  // Replaces the plane relocator with an empty one. The block itself is sound, so read_state still
  // succeeds; the plane's number is looked up only in relocate_pointers, which is where the
  // failure must appear.
  relocator_create(SAVE_PLANES, 0);
  UNIT* fresh = m->description->make_unit();
  fresh->description = m->description;
  SAVE_READER r;
  save_reader_init(&r, block.data(), block.size());
  ASSERT_EQ(fresh->read_state(&r), 1);
  EXPECT_EQ(fresh->relocate_pointers(), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  fresh->~UNIT();
  mem_free(fresh);
}

// A destination cleared to kind 0 or 1 may still hold its unit: it saves as the cell 0, 0,
// never as the pointer's bits, and reads back as that cell.
TEST_F(ClassBlocks, ACellSlotStillHoldingAUnitSavesTheCellZero) {
  auto* t = static_cast<LARGE_UNIT*>(unit_of(&tank_, 0, 5, 5));
  t->destination_kind = DESTINATION_NONE;
  t->destination.set_unit(a_);
  t->action_arg.set_unit(b_);
  number_world();
  const Bytes block = block_of(t);
  // The destination follows the common block, 3 bytes of facing and turning, 6 more that end in
  // the footprint's direction and mode, and the path. Its first byte is the kind and the next four
  // are the value.
  const size_t dest = UNIT_COMMON_BYTES + 3 + 6 + UNIT_PATH_BYTES;
  EXPECT_EQ(block[dest], DESTINATION_NONE);
  // Byte 29 is where the common block keeps action_arg. The four bytes are joined with OR, so the
  // result is 0 only if each of them is.
  for (size_t at : {dest + 1, size_t(29)})
    EXPECT_EQ(block[at] | block[at + 1] | block[at + 2] | block[at + 3], 0) << at;
  relocators(true);
  UNIT* fresh = tank_.make_unit();
  fresh->description = &tank_;
  SAVE_READER r;
  save_reader_init(&r, block.data(), block.size());
  ASSERT_EQ(fresh->read_state(&r), 1);
  ASSERT_EQ(fresh->relocate_pointers(), 1);
  auto* l = static_cast<LARGE_UNIT*>(fresh);
  EXPECT_EQ(l->destination.unit(), nullptr);
  EXPECT_EQ(l->destination.x(), 0);
  EXPECT_EQ(l->action_arg.unit(), nullptr);
  fresh->~UNIT();
  mem_free(fresh);
}

// One field of a block out of its range, or a held unit of the wrong kind: the read fails
// with a SAVER report naming the unit.
TEST_F(ClassBlocks, ValuesOutsideTheirRangesAreRefused) {
  struct BAD {
    const char* what;
    UNIT_DESC* desc;
    size_t at;   // from the start of the block
    std::vector<uint8_t> bytes;
  };
  const size_t c = UNIT_COMMON_BYTES;
  const size_t path = c + 3 + 6;
  // The tank's block is 106 bytes after the common part, so this marks its last five, with the
  // turret's facing and wish at 1 and 2.
  const size_t armour_tail = c + 101;
  // Offsets are spelled as sums of the parts before the field. For the guns, 76 bytes come first,
  // then 32 for two crew places of 16 each (a 14-byte record and 2 extra bytes), then 4 more. The
  // description number 200 is unknown because descriptions() lists only 18.
  const std::vector<BAD> bad = {
      {"ring head 9", &tank_, 37, {9}},
      {"ring tail 8", &tank_, 38, {8}},
      {"a cell off the map", &tank_, 79, {0, 1}},
      {"an id of player 13", &tank_, 0, {1, 13 << 2}},
      {"a facing of 32", &tank_, c, {32}},
      {"a footprint direction of 9", &tank_, c + 7, {9}},
      {"a footprint mode of 3", &tank_, c + 8, {3}},
      {"a path status of 4", &tank_, path, {4}},
      {"a path ring head of 64", &tank_, path + 15, {64}},
      {"a path mark of 64", &tank_, path + 17, {64}},
      {"a step history of 9", &tank_, c + 77, {9}},
      {"a turret facing of 32", &tank_, armour_tail + 1, {32}},
      {"a turret wish of 40", &tank_, armour_tail + 2, {40}},
      {"9 passengers in an apc", &apc_, c + 106, {9}},
      {"11 in a van", &furg_, c + 224, {11}},
      {"5 in a command car", &jeep_, c + 80, {5}},
      {"a build kind of 3", &gruz_, c + 104, {3}},
      {"a worker heading of 8", &gruz_, c + 98, {8}},
      {"a barrel facing of 32", &gaub_desc_, c + 76 + 32 + 4 + 1, {32}},
      {"a limber of 5", &gaub_desc_, c + 76 + 32 + 4 + 7, {5}},
      {"a gun step of 9", &gaub_desc_, c + 76 + 32 + 4 + 8, {9}},
      {"an elevation of 5", &szenit_desc_, c + 144, {5}},
      {"a soldier heading of 8", &rifle_, c + 69, {8}},
      {"a posture of 2", &rifle_, c + 70, {2}},
      {"an animation of 5", &rifle_, c + 72, {5}},
      {"a spot quarter of 5", &rifle_, c + 4, {5}},
      {"a gun facing of 32", &nest_, c + 8 + 16 + 1, {32}},
      {"a paratrooper facing of 8", &para_, c + 8 + 14 + 4 + 2, {8}},
      {"an occupant past the house's places", &house_, c, {13}},
      {"an unknown description in an apc", &apc_, c + 107, {200}},
  };
  for (const BAD& b : bad) {
    SCOPED_TRACE(b.what);
    UNIT* u = unit_of(b.desc, 0, 5, 5);
    number_world();
    Bytes block = block_of(u);
    // Keeps the patch inside the block: a wrong offset in the table stops the test here and does
    // not write past the vector.
    ASSERT_LE(b.at + b.bytes.size(), block.size());
    std::memcpy(block.data() + b.at, b.bytes.data(), b.bytes.size());
    relocators(true);
    UNIT* fresh = b.desc->make_unit();
    fresh->description = b.desc;
    SAVE_READER r;
    save_reader_init(&r, block.data(), block.size());
    // Reset just before the read, so the single report counted below can only come from it.
    error_report_trace_reset();
    EXPECT_EQ(fresh->read_state(&r), 0);
    EXPECT_EQ(error_report_trace().count, 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
    fresh->~UNIT();
    mem_free(fresh);
    unit_refs_reset();
  }
}

TEST_F(ClassBlocks, HeldUnitsMustBeOnesTheContainerTakes) {
  auto* c = static_cast<APC_UNIT*>(unit_of(&apc_, 0, 5, 5));
  c->passenger_count = 1;
  c->passengers[0] = rifleman();
  c->passengers[0].description = &crate_;   // a crate is nobody's passenger
  auto* g = static_cast<GUN_UNIT*>(unit_of(&gaub_desc_, 0, 9, 5));
  // The bad record goes in the second crew place, so a check of the first place alone would not
  // catch it.
  g->crew[1].snapshot = rifleman();
  g->crew[1].snapshot.description = &tank_;
  number_world();
  for (UNIT* u : {static_cast<UNIT*>(c), static_cast<UNIT*>(g)}) {
    SCOPED_TRACE(u->description->name);
    const Bytes block = block_of(u);
    relocators(true);
    UNIT* fresh = u->description->make_unit();
    fresh->description = u->description;
    SAVE_READER r;
    save_reader_init(&r, block.data(), block.size());
    error_report_trace_reset();
    EXPECT_EQ(fresh->read_state(&r), 0);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
    // Crate and tank are both numbered descriptions, so the lookup succeeds and the refusal has to
    // come from the container's own check. The text tells it apart from an unknown description.
    EXPECT_NE(std::string(error_report_trace().last_text).find("cannot take"), std::string::npos);
    fresh->~UNIT();
    mem_free(fresh);
  }
}

}  // namespace
}  // namespace unit_save_test
