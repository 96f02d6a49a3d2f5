// The house unit over houses placed from the map: its garrison's boarding, knowledge and
// fire, hits through the windows, damage states, death, unloading, experience and bad
// site indices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/files/rs2_writer.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "game/game_mode.h"
#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "tests/support/temp_dir.h"
#include "units/classes/house_unit.h"
#include "units/classes/house_fixture.h"
#include "units/classes/small_classes_fixture.h"
#include "units/unit_save.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/buildings/building_sites_seam.h"
#include "world/land/buildings/houses_writer.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"
#include "world/players/sides.h"

namespace soldier_test {
namespace {

// Exercises the house unit on the fixture's four placed sites. Most tests walk riflemen in with
// garrison(), then advance the house with tick() or call its methods directly, and read the
// outcome from its places, owner, known_garrison bits and site state. Boarding, fire and unloading
// take several ticks, so loops that wait for them are bounded and an expectation afterwards
// decides. The fixture's game mode records losses and credit while they happen, which later reads
// of the house can't show. The last test takes a garrisoned house through a memory save and back.
typedef std::vector<uint8_t> Bytes;

TEST_F(House, PlacedNobodysAtItsSiteWithItsKindsAnswers) {
  HOUSE_UNIT* h = house(0);
  EXPECT_EQ(h->site(), 0);
  EXPECT_EQ(h->owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(h->health, 100);
  int32_t x = 0, y = 0;
  h->cell_position(&x, &y);
  EXPECT_EQ(x, 12) << "the entry cell";
  EXPECT_EQ(h->pixel_position(&x, &y), 1);
  // Site cell 10 plus the kind's centre_x of 2 is entry cell 12, and the pixel answer is that
  // cell's middle: 384 + 16 = 400.
  EXPECT_EQ(x, 12 * 32 + 16);
  EXPECT_EQ(h->command_set(), 0u);
  EXPECT_EQ(h->sight_range(), 0);
  // To the nearest firing position, an empty place counting 30 pixels farther.
  int32_t own_x = 0, own_y = 0;
  // The site's corner is pixel (320, 320) and window 0 fires from (40, 16) off it, so the point
  // lies 20 pixels east of (360, 336). All four places are empty here, and the answer is still the
  // plain 20, without the 30.
  EXPECT_EQ(h->distance_to(320 + 40 + 20, 320 + 16, &own_x, &own_y), 20);
  EXPECT_EQ(own_x, 360);
  for (int p = 0; p < 4; ++p) {
    int mx = 0, my = 0;
    h->weapon_origin(p, &mx, &my);
    EXPECT_EQ(mx, 10 * p + 1);
    EXPECT_EQ(my, 10 * p + 2);
  }
  // Place 4 is the first index past the four. Both outputs start at 0, so the large value proves
  // they were written and not just left alone.
  int mx = 0, my = 0;
  h->weapon_origin(4, &mx, &my);
  EXPECT_EQ(mx, 0x7fffffff) << "past the kind's count";
  EXPECT_EQ(my, 0x7fffffff);
}

TEST_F(House, SoldiersGarrisonItAndItBecomesTheirOwners) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  EXPECT_EQ(h->owner, 0);
  EXPECT_EQ(house_occupants(h), 1);
  EXPECT_EQ(h->command_set(), 0x800002u);
  EXPECT_EQ(h->has_occupants(), 2);
  EXPECT_TRUE(h->known_garrison & 1) << "its own side saw it enter";
  // With the first rifleman these three fill all four places. The fifth then stands on the entry
  // cell itself, so distance plays no part in the refusal.
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(garrison(h, 0));
  GUNER_UNIT* fifth = soldier(0, 12, 10, 2);
  EXPECT_EQ(h->accepts_unit(fifth), 0) << "four places";
}

TEST_F(House, AKindWithoutPlacesTakesNobodyAndAnswersFromTheUnit) {
  HOUSE_UNIT* h = house(1);
  GUNER_UNIT* s = soldier(0, 12, 20, 1);
  EXPECT_EQ(h->accepts_unit(s), 0);
  int32_t own_x = 0, own_y = 0;
  // Without firing positions the distance runs from the unit's own point, pixel (320, 640): 384 -
  // 320 = 64.
  EXPECT_EQ(h->distance_to(10 * 32 + 64, 20 * 32, &own_x, &own_y), 64);
  EXPECT_EQ(own_x, 320);
}

TEST_F(House, AnEnemyHouseStaysHiddenUntilItFiresAndASideThatLooksAwayForgets) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0, 0));
  // known_garrison has one bit per side. Bit 0 is the side of player 0, and bit 1 (value 2) is
  // side 1, to which the foe belongs.
  h->known_garrison = 1;   // only its own side
  GUNER_UNIT* foe = soldier(2, 14, 10, 0);   // side 1, about two cells from the east window
  EXPECT_EQ(h->is_attackable_by(2), 0);
  g_game.local_player = 2;
  // The two values of 2 differ in meaning: local_player is a player number, while local_side_bit
  // is the mask 1 << 1 of side 1.
  g_game.local_side_bit = 2;
  int32_t relation[3] = {};
  h->relation_to_local(relation);
  EXPECT_EQ(relation[0], 3);
  EXPECT_EQ(relation[1], 2) << "neutral";
  // Zeroing the rescan delay and the timer lets the house look for a target and fire without first
  // waiting out old delays. The loop ends as soon as side 1 learns of the garrison, or gives up
  // after 40 ticks.
  h->rescan_delay = 0;
  h->fire_timers[0].timer = 0;
  for (int i = 0; i < 40 && !(h->known_garrison & 2); ++i) tick(h);
  ASSERT_TRUE(h->known_garrison & 2) << "seen firing";
  g_sides_with_players = 0x7;
  h->update_visibility();
  EXPECT_EQ(h->team_sight, 0x7) << "every side in play sees a house";
  EXPECT_EQ(h->spotted_by, 0xF) << "the fog of its firing positions";
  EXPECT_EQ(h->is_shown(), 1);
  EXPECT_EQ(h->place_targets[0], foe);
  EXPECT_EQ(h->is_attackable_by(2), 1);
  h->relation_to_local(relation);
  EXPECT_EQ(relation[1], 3) << "an enemy now";
  // Clearing bit 1 in every map cell takes away side 1's view of the firing positions.
  // update_sight then drops that side's knowledge, and update_visibility has to run before
  // is_shown is asked again.
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.fog[i] &= uint8_t(~2);
  h->update_sight();
  EXPECT_FALSE(h->known_garrison & 2) << "forgotten";
  EXPECT_EQ(h->is_attackable_by(2), 0);
  h->update_visibility();
  EXPECT_EQ(h->is_shown(), 0) << "the local side no longer sees its windows";
  g_sides_with_players = 0;
}

TEST_F(House, ABurstRunsTheFireTimerBelowZero) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  // The burst starts with the timer at 0 and two shots to go. The first tick gives -1 and the next
  // nine finish the shot delay, so after ten ticks the timer is back at 0 and one shot is left.
  h->fire_timers[0] = WEAPON_BURST{0, 2};
  tick(h);
  EXPECT_EQ(h->fire_timers[0].timer, -1);
  for (int i = 0; i < 9; ++i) tick(h);
  EXPECT_EQ(h->fire_timers[0].timer, 0) << "at minus the shot delay";
  EXPECT_EQ(h->fire_timers[0].shots, 1);
}

TEST_F(House, ASoldierRefusedAtTheEntryTellsItsSide) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  // Resets the knowledge to side 0 alone, so that the foe's side starts out unaware whatever it
  // may have seen during boarding.
  h->known_garrison = 1;
  GUNER_UNIT* foe = soldier(2, 12, 10, 0);
  EXPECT_EQ(h->accepts_unit(foe), 1) << "its side does not know the house is held";
  // The last argument says whether the soldier is at the entry. Both calls refuse him, but only
  // the one made at the entry sets his side's bit, and that bit is what turns the accepts_unit
  // answer from 1 to 0.
  EXPECT_EQ(h->ready_to_board(foe, 0), 0);
  EXPECT_FALSE(h->known_garrison & 2) << "not at the entry";
  EXPECT_EQ(h->ready_to_board(foe, 1), 0);
  EXPECT_TRUE(h->known_garrison & 2);
  EXPECT_EQ(h->accepts_unit(foe), 0);
}

TEST_F(House, TheDamageStateChangesOnlyWithTheLevel) {
  HOUSE_UNIT* h = house(0);
  // Any tick other than 0 will do: it lets the stamp of a reaction be told from the 0 that means
  // none has happened.
  g_game.game_tick = 7;
  // Health 80 is still within the first 40 points of the fixture's hp values 40 30 20 10. The
  // second hit leaves 55, which is in the next 30, so only that one changes the state.
  damage_unit(h, -20, 0, 2);
  EXPECT_EQ(house_state(0), 0);
  EXPECT_EQ(house_last_reaction(0), 0u) << "nothing to tell";
  EXPECT_EQ(h->last_damage, 2);
  damage_unit(h, -25, 0, 2);   // 55: level 1
  EXPECT_EQ(house_state(0), 1);
  EXPECT_EQ(house_last_reaction(0), 7u);
  EXPECT_FALSE(h->flags & UF_DEAD);
}

TEST_F(House, AtItsDestroyedLevelEveryOccupantIsLostAndNobodyCredited) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  ASSERT_TRUE(garrison(h, 0));
  // Health 5 falls in the last 10 points, state 3, which is this kind's destroyed_state.
  damage_unit(h, -95, 0, 2);
  ASSERT_TRUE(h->flags & UF_DEAD);
  EXPECT_EQ(house_state(0), 3);
  EXPECT_EQ(mode_.lost.size(), 2u);
  ASSERT_EQ(mode_.destroyed_credit.size(), 1u);
  // The mode copied last_damage during its unit_destroyed call, when it held nobody. The field
  // names player 2 again once the hit is over, so the order of these steps inside the house
  // matters.
  EXPECT_EQ(mode_.destroyed_credit[0], UNIT_OWNER_NOBODY) << "credits nobody";
  EXPECT_EQ(h->last_damage, 2) << "the killer afterwards";
  EXPECT_EQ(house_occupants(h), 0);
  EXPECT_EQ(h->health, 5) << "keeps its value";
}

TEST_F(House, NearDestructionItRefusesSoldiersAndSendsItsGarrisonOut) {
  for (int site : {0, 2}) {
    HOUSE_UNIT* h = house(site);
    ASSERT_TRUE(garrison(h, 0));
    h->health = 35;   // 35 - 25 = 10: the destroyed level
    // Placed on the entry cell, two east of the site. He is deleted before the tick so that he
    // holds no quarter there when the garrison comes out.
    GUNER_UNIT* s = soldier(0, h->cell_x + 2, h->cell_y, 3);
    EXPECT_EQ(h->accepts_unit(s), 0);
    delete_unit(s);
    tick(h);
    int x = 0, y = 0;
    ASSERT_TRUE(ring_has(h, ORDER_UNLOAD, &x, &y));
    if (site == 0) {
      // Three cells from site cell (10, 10) on both axes. Site 2 stands at column 25 near the
      // map's edge, so there only a bound of 4 cells is checked.
      EXPECT_EQ(x, 13);
      EXPECT_EQ(y, 13) << "away from the house";
    } else {
      EXPECT_LE(std::abs(x - h->cell_x), 4) << "near the edge: a cell within 4";
      EXPECT_LE(std::abs(y - h->cell_y), 4);
    }
    for (int i = 0; i < 10 && house_occupants(h); ++i) tick(h);
    EXPECT_EQ(house_occupants(h), 0);
    EXPECT_EQ(h->owner, UNIT_OWNER_NOBODY);
  }
}

TEST_F(House, OccupantsLeaveOneAtATimeAndWaitForAFreeQuarter) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  ASSERT_TRUE(garrison(h, 0));
  std::vector<GUNER_UNIT*> blockers;
  // Four soldiers of another player take all four quarters of the entry cell (12, 10), leaving an
  // occupant nowhere to step out.
  for (int q = 0; q < 4; ++q) blockers.push_back(soldier(3, 12, 10, q));
  ORDER_ENTRY unload{ORDER_UNLOAD, {}};
  unload.arg.set_xy(14, 12);
  ASSERT_EQ(h->order_unload(&unload), 1);
  for (int i = 0; i < 10; ++i) tick(h);
  EXPECT_EQ(house_occupants(h), 2) << "the entry cell is full";
  delete_unit(blockers[2]);
  // Stops at the first departure, so the count below shows exactly one soldier gone.
  for (int i = 0; i < 10 && house_occupants(h) == 2; ++i) tick(h);
  EXPECT_EQ(house_occupants(h), 1);
  GUNER_UNIT* out = nullptr;
  // Occupants are held as snapshots in the house's places and not as units, so the one rifleman of
  // player 0 in the table is the one that left. The cast passes over the house, which has the same
  // owner.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit)
    if (auto* s = dynamic_cast<GUNER_UNIT*>(u); s && s->owner == 0) out = s;
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->quarter, 2) << "on the freed quarter";
  EXPECT_TRUE(ring_has(out, ORDER_ADVANCE));
  EXPECT_EQ(h->owner, 0);
}

TEST_F(House, ExperienceGoesToTheOccupantsAndAddsUp) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0, 100));
  EXPECT_EQ(h->add_experience(1000), 1000);
  // Searches for the filled place instead of assuming it is place 0. The loop ends because
  // garrison() has just succeeded.
  int p = 0;
  while (!h->places[p].description) ++p;
  EXPECT_EQ(h->places[p].experience, 1100) << "a lone occupant takes it all";
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(garrison(h, 0, 0));
  int before = 0;
  for (const UNIT_SNAPSHOT& r : h->places) before += r.experience;
  // 999 over four occupants is 249.75 each, yet the answer is 250. Four portions of 250 would make
  // 1000, so they can't all be equal, and the sum below checks that no point is gained or lost.
  EXPECT_EQ(h->add_experience(999), 250);
  int after = 0;
  for (const UNIT_SNAPSHOT& r : h->places) after += r.experience;
  EXPECT_EQ(after - before, 999) << "the portions add up to what was given";
}

TEST_F(House, ShotsHitTheOccupantsThroughTheNearestWindow) {
  HOUSE_UNIT* h = house(0);
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(garrison(h, 0));
  SHOT_RECORD shot = {};
  shot.description = &shot_;
  shot.damage = 10;
  shot.owner = 2;
  shot.target_x = uint16_t(320 + 40);   // place 0's window
  shot.target_y = uint16_t(320 + 16);
  EXPECT_EQ(h->hit_by_shot(&shot, 0), -1);
  // More than one occupant may be hurt by the shot, so the test picks the place that lost the most
  // health, measured from the rifleman's full value.
  int hurt = -1, lost_most = 0;
  for (int p = 0; p < 4; ++p) {
    const int lost = rifle_.health - h->places[p].health;
    if (lost > lost_most) lost_most = lost, hurt = p;
  }
  EXPECT_EQ(hurt, 0) << "the occupant at that window";
  EXPECT_EQ(h->health, 100 - 10) << "the house at its nearest point";
  EXPECT_EQ(h->last_damage, 2);
  EXPECT_EQ(h->take_hit(&shot, &hurt, 0), -1);
}

// Site 3's kind has destroyed_state 4, while its four hp values give states 0 to 3. Damage of 500
// therefore kills the lone occupant and exceeds the house's 100 health without ever marking the
// house dead.
TEST_F(House, AnOccupantKilledInsideIsLostAndAnEmptiedHouseIsNobodys) {
  HOUSE_UNIT* h = house(3);
  ASSERT_TRUE(garrison(h, 0));
  SHOT_RECORD shot = {};
  shot.description = &shot_;
  shot.damage = 500;
  shot.owner = 2;
  shot.target_x = uint16_t(20 * 32 + 40);
  shot.target_y = uint16_t(20 * 32 + 16);
  h->hit_by_shot(&shot, 0);
  EXPECT_EQ(house_occupants(h), 0);
  EXPECT_EQ(mode_.lost.size(), 1u);
  EXPECT_EQ(h->owner, UNIT_OWNER_NOBODY);
  EXPECT_FALSE(h->flags & UF_DEAD) << "a kind destroyed in no state stands";
}

TEST_F(House, ABadSiteIndexReadsNoSite) {
  UNIT* u = create_unit(house_desc_, UNIT_OWNER_NOBODY);
  ASSERT_NE(u, nullptr);
  auto* stray = static_cast<HOUSE_UNIT*>(u);
  // The placement's direction carries the site number. 0 is a real site, but its own house holds
  // it already, so the stray must not take it over.
  for (int32_t direction : {77, 0, 0x1FF}) {
    const PLACEMENT_RECORD r{99, 0, 100, 0, {0, 0}, 5 * 32, 5 * 32, direction};
    stray->place(&r);
    EXPECT_EQ(stray->site(), -1) << direction << ": unused, or another house's site";
  }
  stray->put_on_map();
  EXPECT_TRUE(stray->flags & UF_DEAD) << "dies at put_on_map";
  GUNER_UNIT* s = soldier(0, 5, 5);
  // The stray is dead and has no site from here on, and its methods must still answer: no
  // boarding, no muzzle position, and its own cell 160 / 32 = 5 as the entry.
  EXPECT_EQ(stray->accepts_unit(s), 0);
  int mx = 0, my = 0;
  stray->weapon_origin(0, &mx, &my);
  EXPECT_EQ(mx, 0x7fffffff);
  int32_t x = 0, y = 0;
  stray->cell_position(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(house(0)->site(), 0) << "the site's own house still reads it";
}

// A garrisoned house's save block: read into a fresh house and relocated, it writes the
// same bytes; at a site whose kind has fewer places its occupants are refused.
TEST_F(House, AGarrisonedHouseSavesItsPlacesAndRefusesOccupantsPastItsKind) {
  HOUSE_UNIT* h = house(0);
  ASSERT_TRUE(garrison(h, 0));
  ASSERT_TRUE(garrison(h, 0, 500));
  GUNER_UNIT* foe = soldier(2, 14, 14, 0);
  // Gives the block a pointer and a negative timer, so the comparison covers more than zeros.
  h->place_targets[1] = foe;
  h->fire_timers[1] = WEAPON_BURST{-3, 2};
  g_save_ids.clear();
  uint32_t n = 0;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit, ++n) g_save_ids.number(SAVE_UNITS, u);
  // Numbered in this order the descriptions get ids 1 and 2, which have to match the relocator
  // entries added below.
  g_save_ids.number(SAVE_UNIT_DESCS, &rifle_);
  g_save_ids.number(SAVE_UNIT_DESCS, house_desc_);
  const auto block = [](UNIT* u) {
    Bytes out;
    SAVE_STREAM s;
    save_stream_open_memory(&s, &out);
    u->write_state(&s);
    save_stream_close(&s);
    return out;
  };
  const Bytes first = block(h);
  ASSERT_EQ(first.size(), UNIT_COMMON_BYTES + 360);
  relocation_reset();
  relocator_create(SAVE_UNIT_DESCS, 2);
  relocator_add(SAVE_UNIT_DESCS, 1, &rifle_);
  relocator_add(SAVE_UNIT_DESCS, 2, house_desc_);
  relocator_create(SAVE_UNITS, n);
  // Each saved id leads back to the same live unit, so the copy's pointers end up equal to the
  // original's and its block can match byte for byte.
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) relocator_add(SAVE_UNITS, g_save_ids.of(SAVE_UNITS, u), u);
  const auto read = [&](const Bytes& bytes, HOUSE_UNIT** out) {
    // Made by make_unit and not create_unit, so the test destroys the copy and frees its memory
    // itself, also after a failed read.
    auto* fresh = static_cast<HOUSE_UNIT*>(house_desc_->make_unit());
    fresh->description = house_desc_;
    SAVE_READER r;
    save_reader_init(&r, bytes.data(), bytes.size());
    *out = fresh;
    return fresh->read_state(&r);
  };
  HOUSE_UNIT* fresh = nullptr;
  ASSERT_EQ(read(first, &fresh), 1) << error_report_trace().last_text;
  ASSERT_EQ(fresh->relocate_pointers(), 1);
  unit_ref_take(&fresh->next_unit);
  fresh->next_unit = h->next_unit;
  EXPECT_EQ(block(fresh), first);
  EXPECT_EQ(house_occupants(fresh), 2);
  EXPECT_EQ(fresh->place_targets[1], foe);
  fresh->~HOUSE_UNIT();
  mem_free(fresh);
  // Site 3's kind has one place.
  Bytes moved = first;
  // This byte of the house's part holds the site number. Two saved occupants now meet a kind with
  // a single place, and the read answers 0.
  moved[UNIT_COMMON_BYTES + 354] = 3;
  error_report_trace_reset();
  EXPECT_EQ(read(moved, &fresh), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  fresh->~HOUSE_UNIT();
  mem_free(fresh);
  unit_refs_reset();
  relocation_reset();
}

}  // namespace
}  // namespace soldier_test
