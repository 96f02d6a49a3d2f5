// The unit table: numbers per player, the update walk with deletions and creations in it,
// transfers, kills and deletions with every holder told, hand-overs, selection sets and
// a repeated script that must give the same table.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/maths/random.h"
#include "units_fixture.h"

namespace units_test {
namespace {

// Exercises the unit table, where a unit is found both by its id, owner << 10 | number, and along
// the list that starts at g_unit_table.first with the newest unit. The tests create, update,
// transfer, kill and delete units, then check that the id slots, the list, the cell layer and the
// pointers held by other units still agree. Killing leaves a wreck in the table, while deleting
// takes the unit out. Callbacks on the test units change the table during a walk, which is where a
// stale next pointer would show.
class UnitTable : public UnitsTest {};

TEST_F(UnitTable, NumbersAreThePlayersLowestFreeOnes) {
  TEST_UNIT* a = make(3);
  TEST_UNIT* b = make(3);
  ASSERT_TRUE(a && b);
  // Player 3's ids start at 3 << 10 = 3072. Number 0 is not handed out, so the first unit gets
  // 3073.
  EXPECT_EQ(a->id, 3 << 10 | 1);
  EXPECT_EQ(b->id, 3 << 10 | 2);
  EXPECT_EQ(g_unit_table.first, b) << "newest first";
  EXPECT_EQ(unit_by_id(a->id), a);
  delete_unit(a);
  EXPECT_EQ(unit_by_id(3 << 10 | 1), nullptr);
  TEST_UNIT* c = make(3);
  EXPECT_EQ(c->id, 3 << 10 | 1) << "a freed number is reused";
  // Owner 12 is nobody and has a number range like a player. 13 is the first owner outside the
  // table.
  TEST_UNIT* nobody = make(12);
  EXPECT_EQ(nobody->id, 12 << 10 | 1);
  EXPECT_EQ(nobody->owner, 12);
  EXPECT_EQ(create_unit(&desc_, 13), nullptr);
  EXPECT_EQ(create_unit(&desc_, -1), nullptr);
  EXPECT_EQ(free_unit_number(13), 0);
  EXPECT_EQ(unit_by_id(0), nullptr);
  // 65535 >> 10 is 63, far beyond the owners, so the lookup must check its range before it
  // indexes.
  EXPECT_EQ(unit_by_id(65535), nullptr) << "a shot's no-unit id";
  // A bad owner is refused silently, unlike a full range, which is reported.
  EXPECT_EQ(error_report_trace().count, 0u);
}

TEST_F(UnitTable, The1023rdUnitOfAPlayerIsReportedAndRefused) {
  // Usable numbers run from 1 to 1022, so this loop fills the range of player 5 exactly. The next
  // request would need 1023.
  for (int n = 1; n <= 1022; ++n) ASSERT_NE(create_unit(&desc_, 5), nullptr) << n;
  EXPECT_EQ(g_unit_table.units[5 << 10 | 1022]->id, 5 << 10 | 1022);
  EXPECT_EQ(error_report_trace().count, 0u);
  EXPECT_EQ(create_unit(&desc_, 5), nullptr);
  EXPECT_EQ(error_report_trace().count, 1u);
  EXPECT_STREQ(error_report_trace().last_tag, "UNITS");
  EXPECT_STREQ(error_report_trace().last_text, "Units limit reached.\n");
  // The refused request must leave the slot for number 1023 empty.
  EXPECT_EQ(g_unit_table.units[5 << 10 | 1023], nullptr);
  EXPECT_NE(create_unit(&desc_, 6), nullptr) << "another player's range is free";
}

// What the third unit of the list (C in D, C, B, A) does in its tick.
enum class TICK_DEED { NOTHING, DELETES_ITSELF, DELETES_NEXT, DELETES_EARLIER, CREATES, IS_KILLED };

// The four units are made in the order A to D and walked from newest to oldest. When C acts, D has
// been visited, B is next and A comes last, so each deed hits a different position relative to the
// walk.
TEST_F(UnitTable, TheUpdateWalkGoesOnWhateverAUnitDoesInItsTick) {
  struct CASE {
    TICK_DEED deed;
    std::vector<char> visited;   // by name: A B C D, E the created one
    std::vector<char> left;      // in the list afterwards, newest first
    std::vector<char> second_tick;
  };
  const CASE cases[] = {
      {TICK_DEED::NOTHING, {'D', 'C', 'B', 'A'}, {'D', 'C', 'B', 'A'}, {'D', 'C', 'B', 'A'}},
      {TICK_DEED::DELETES_ITSELF, {'D', 'C', 'B', 'A'}, {'D', 'B', 'A'}, {'D', 'B', 'A'}},
      {TICK_DEED::DELETES_NEXT, {'D', 'C', 'A'}, {'D', 'C', 'A'}, {'D', 'C', 'A'}},
      {TICK_DEED::DELETES_EARLIER, {'D', 'C', 'B', 'A'}, {'C', 'B', 'A'}, {'C', 'B', 'A'}},
      {TICK_DEED::CREATES, {'D', 'C', 'B', 'A'}, {'E', 'D', 'C', 'B', 'A'}, {'E', 'D', 'C', 'B', 'A'}},
      {TICK_DEED::IS_KILLED, {'D', 'C', 'B', 'A'}, {'D', 'C', 'B', 'A'}, {'D', 'B', 'A'}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(int(c.deed));
    free_units();
    // Visits are kept as ids and turned into letters through this map, because a deleted unit can
    // no longer be read when the walk has ended.
    std::map<UNIT_ID, char> names;
    TEST_UNIT* u[4];
    for (int i = 0; i < 4; ++i) {
      u[i] = make(1);
      names[u[i]->id] = char('A' + i);
    }
    // Limits the deed to the first update, so the second one shows just its lasting effect.
    bool done = false;
    u[2]->on_tick = [&](TEST_UNIT* self) {
      if (done) return;
      done = true;
      switch (c.deed) {
        case TICK_DEED::NOTHING: break;
        case TICK_DEED::DELETES_ITSELF: delete_unit(self); break;
        // B is the unit the walk would go to next. The walk has to move on to A, or it would
        // continue from a deleted unit.
        case TICK_DEED::DELETES_NEXT: delete_unit(u[1]); break;
        case TICK_DEED::DELETES_EARLIER: delete_unit(u[3]); break;
        // A new unit goes to the head of the list, behind the walk's position, so E is first
        // visited in the second update.
        case TICK_DEED::CREATES: names[make(1)->id] = 'E'; break;
        // The wreck of C stays in the list, but its tick is not recorded in the second update.
        case TICK_DEED::IS_KILLED: kill_unit(self, 0, 2); break;
      }
    };
    std::vector<UNIT_ID> visits;
    TEST_UNIT::visits = &visits;
    update_units();
    std::vector<char> visited, left, second;
    for (UNIT_ID id : visits) visited.push_back(names[id]);
    for (UNIT* x = g_unit_table.first; x; x = x->next_unit) left.push_back(names[x->id]);
    visits.clear();
    update_units();
    for (UNIT_ID id : visits) second.push_back(names[id]);
    // The pointer is static and the vector local to this pass, so it is reset before the vector is
    // destroyed.
    TEST_UNIT::visits = nullptr;
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(second, c.second_tick);
    // A finished walk leaves no current unit behind that a later deletion might try to step past.
    EXPECT_EQ(unit_walk_current(), nullptr);
  }
}

// The tick of c starts a second walk that removes d, already visited, and b, which the outer walk
// would take next. The outer walk must still reach a.
TEST_F(UnitTable, ANestedWalkThatDeletesMovesTheUpdateWalkOn) {
  TEST_UNIT* a = make(1);
  TEST_UNIT* b = make(2);
  TEST_UNIT* c = make(1);
  TEST_UNIT* d = make(2);   // list: d, c, b, a
  std::vector<UNIT_ID> visits;
  TEST_UNIT::visits = &visits;
  // The ids are taken before the update, because d no longer exists afterwards.
  const UNIT_ID ids[] = {d->id, c->id, a->id};
  c->on_tick = [](TEST_UNIT*) { destroy_player_units(2); };
  update_units();
  TEST_UNIT::visits = nullptr;
  EXPECT_EQ(visits, std::vector<UNIT_ID>(std::begin(ids), std::end(ids))) << "b went in c's tick";
  EXPECT_EQ(unit_count(), 2);
  EXPECT_EQ(g_unit_table.first, c);
  EXPECT_EQ(c->next_unit, a);
  (void)b;
}

TEST_F(UnitTable, KillingACellKillsItsLivingUnitsThroughKillUnit) {
  TEST_UNIT* wreck = make(1, 6, 6);
  TEST_UNIT* a = make(1, 6, 6);
  TEST_UNIT* b = make(2, 6, 6);
  TEST_UNIT* elsewhere = make(1, 7, 6);
  TEST_UNIT* watcher = make(3, 9, 9);
  // The wreck is made before the callbacks are set, so its own death is not counted. Health 3 then
  // serves as a marker, since a second kill would put it back to the maximum.
  kill_unit(wreck, 0, 12);
  wreck->health = 3;
  watcher->target = a;
  int deaths = 0;
  for (TEST_UNIT* u : {wreck, a, b}) u->on_death = [&](TEST_UNIT*) { ++deaths; };
  kill_units_on_cell(6, 6, 4, 0, 2);
  EXPECT_EQ(deaths, 2) << "the wreck does not die again";
  EXPECT_EQ(wreck->health, 3);
  // The bitwise AND of both flag words holds UF_DEAD only if both units died.
  EXPECT_TRUE(a->flags & b->flags & UF_DEAD);
  EXPECT_EQ(a->last_damage, 2);
  EXPECT_FALSE(elsewhere->flags & UF_DEAD);
  EXPECT_EQ(watcher->target, nullptr);
  // A cell outside the map has to be tolerated. The call must return without using it as an index.
  kill_units_on_cell(-1, 300, 4, 0, 2);
}

TEST_F(UnitTable, TheSightPassFollowsThePhaseAndHighlightsCountDown) {
  TEST_UNIT* u = make(1);
  u->sight_phase = 5;
  u->sight_updates = 0;   // the look of put_on_map
  // The highlight is a small counter inside the flag word. It drops by one per update, from 3 to
  // 2, 1 and 0, and then stays at 0 without borrowing from other bits.
  u->flags |= uint16_t(3u << UF_HIGHLIGHT_SHIFT);
  // Looks happen when the tick matches the phase modulo 64: 5, 5 + 64 = 69 and 5 + 128 = 133.
  // Ticks 4 and 6 are the neighbours that must not trigger one.
  const uint32_t ticks[] = {4, 5, 6, 69, 133};
  const int sights[] = {0, 1, 1, 2, 3};
  const int highlight[] = {2, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    g_game.game_tick = ticks[i];
    update_units();
    EXPECT_EQ(u->sight_updates, sights[i]) << ticks[i];
    EXPECT_EQ((u->flags & UF_HIGHLIGHT_MASK) >> UF_HIGHLIGHT_SHIFT, highlight[i]) << ticks[i];
  }
}

// The counters start one step before their limits, so two updates cover both sides of each. The
// age goes 199, 200, 201 and the hit counter 65534, 65535, 65535; wrapping to 0 would make an old
// hit look fresh.
TEST_F(UnitTable, CommonTickDropsOldRetaliationAndHoldsTheHitCounter) {
  TEST_UNIT* u = make(1);
  TEST_UNIT* attacker = make(2);
  u->retaliation_target = attacker;
  u->retaliation_damage = 40;
  u->retaliation_age = 199;
  u->ticks_since_hit = 65534;
  u->flags |= UF_RESUPPLIED;
  g_game.game_tick = 1;
  update_units();
  EXPECT_EQ(u->retaliation_target, attacker) << "age 200 keeps it";
  EXPECT_EQ(u->ticks_since_hit, 65535);
  EXPECT_TRUE(u->flags & UF_RESUPPLIED) << "odd tick";
  g_game.game_tick = 2;
  update_units();
  EXPECT_EQ(u->retaliation_target, nullptr) << "dropped at age 201";
  EXPECT_EQ(u->retaliation_age, 0);
  EXPECT_EQ(u->retaliation_damage, 0);
  EXPECT_EQ(u->ticks_since_hit, 65535) << "held";
  EXPECT_FALSE(u->flags & UF_RESUPPLIED) << "cleared on an even tick";
}

TEST_F(UnitTable, TransferKeepsTheTableAndTheCellLayerInStep) {
  TEST_UNIT* u = make(1, 4, 5);
  u->sight_updates = 0;   // the look of put_on_map
  const UNIT_ID old_id = u->id;
  EXPECT_EQ(g_map.unit_ids[map_cell_index(4, 5)], old_id);
  // A transfer to the present owner succeeds without taking a new number.
  EXPECT_EQ(transfer_unit(u, 1), 1);
  EXPECT_EQ(u->id, old_id) << "to its own owner: same id";
  u->flags |= UF_SELECTED | UF_COMMAND_MARK;
  // The unit gets the lowest free number of player 3. The old id slot must be emptied and the id
  // on the cell replaced, or lookups through the map would find nothing.
  ASSERT_EQ(transfer_unit(u, 3), 1);
  EXPECT_EQ(u->id, 3 << 10 | 1);
  EXPECT_EQ(u->owner, 3);
  EXPECT_EQ(unit_by_id(old_id), nullptr);
  EXPECT_EQ(unit_by_id(u->id), u);
  EXPECT_EQ(g_map.unit_ids[map_cell_index(4, 5)], u->id);
  EXPECT_FALSE(u->flags & (UF_SELECTED | UF_COMMAND_MARK));
  EXPECT_EQ(u->sight_updates, 1) << "set_owner looks again";
  EXPECT_EQ(transfer_unit(u, 13), 0);
  EXPECT_EQ(transfer_unit(u, -1), 0);

  // With player 7's range full the transfer must fail before it changes anything: id, owner and
  // table slot all stay as they were.
  for (int n = 1; n <= 1022; ++n) ASSERT_NE(create_unit(&desc_, 7), nullptr);
  const UNIT_ID id = u->id;
  EXPECT_EQ(transfer_unit(u, 7), 0) << "no free number";
  EXPECT_EQ(u->id, id);
  EXPECT_EQ(u->owner, 3);
  EXPECT_EQ(unit_by_id(id), u);
}

// What counts is whether the observer's enmity towards the unit changes. Player 2 to 1 turns an
// enemy of 0 into a friend, so the target is dropped; 2 to 12 keeps it an enemy of 0, so the
// target stays. For observer 1 the same move drops it, since 12 is no enemy of 1.
TEST_F(UnitTable, TransferDropsTargetsOnlyWhenEnmityChanges) {
  struct CASE {
    int observer, from, to;
    bool dropped;
  };
  // 0 and 1 friends, 2 their enemy, 3 allied with 0; 12 is 0's enemy only.
  const CASE cases[] = {
      {0, 2, 1, true},  {0, 1, 2, true},  {0, 1, 3, false}, {0, 2, 12, false},
      {1, 2, 12, true}, {2, 0, 1, false}, {2, 0, 12, true}, {3, 1, 3, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.observer << ": " << c.from << " -> " << c.to);
    free_units();
    TEST_UNIT* x = make(c.from);
    TEST_UNIT* o = make(c.observer);
    o->target = x;
    o->retaliation_target = x;
    // The order sits in entry 2 and not at the start of the queue, so the search has to cover more
    // than the first entry.
    o->orders.entries[2].code = 131;
    o->orders.entries[2].arg.set_unit(x);
    ASSERT_EQ(transfer_unit(x, c.to), 1);
    EXPECT_EQ(o->target == nullptr, c.dropped);
    EXPECT_EQ(o->retaliation_target == nullptr, c.dropped);
    EXPECT_EQ(o->orders.entries[2].code == 0, c.dropped);
    if (c.dropped) {
      EXPECT_EQ(o->orders.entries[2].arg.unit(), nullptr);
    }
  }
}

// Both ways of losing a unit run against the same holders. Three kinds of unit hold the victim
// because the soldier and the vehicle also keep a destination, which the plain unit does not.
TEST_F(UnitTable, KillAndDeleteLeaveNoHolderOfTheUnit) {
  TEST_DESC guner("soldier", "guner"), tank("tank", "tank");
  for (bool deleting : {false, true}) {
    SCOPED_TRACE(deleting ? "delete" : "kill");
    free_units();
    TEST_UNIT* victim = make(2);
    TEST_UNIT* plain = make(1);
    auto* soldier = static_cast<GUNER_UNIT*>(make_kind(&guner, 1));
    auto* vehicle = static_cast<LARGE_UNIT*>(make_kind(&tank, 1));
    for (UNIT* o : {static_cast<UNIT*>(plain), static_cast<UNIT*>(soldier), static_cast<UNIT*>(vehicle)}) {
      o->target = o->retaliation_target = o->ai_target = victim;
      o->retaliation_age = 9;
      o->retaliation_damage = 30;
      o->orders.entries[0].code = 135;
      o->orders.entries[0].arg.set_unit(victim);
      // The second order points at a cell and serves as the control. Clearing the whole queue
      // would pass the other checks but fail on this one.
      o->orders.entries[1].code = 65;
      o->orders.entries[1].arg.set_xy(3, 4);
    }
    soldier->destination_kind = vehicle->destination_kind = DESTINATION_UNIT;
    soldier->destination.set_unit(victim);
    vehicle->destination.set_unit(victim);
    victim->flags |= UF_SELECTED;
    victim->group_key = 4;
    if (deleting) {
      delete_unit(victim);
      EXPECT_EQ(unit_count(), 3);
      // The victim and the plain unit share cell (1, 1), so the deletion must relink the chain as
      // well as the id stored on the cell.
      EXPECT_EQ(g_map.unit_ids[map_cell_index(1, 1)], plain->id) << "the cell chain lost it";
      EXPECT_EQ(plain->next_on_cell, nullptr);
    } else {
      // A killed unit stays in the table, so the count remains 4, but its selection and group are
      // given up at once.
      kill_unit(victim, 0, 1);
      EXPECT_TRUE(victim->flags & UF_DEAD);
      EXPECT_FALSE(victim->flags & UF_SELECTED);
      EXPECT_EQ(victim->group_key, 0);
      EXPECT_EQ(victim->last_damage, 1);
      EXPECT_EQ(victim->health, 100) << "a wreck starts at the maximum";
      EXPECT_EQ(unit_count(), 4);
    }
    for (UNIT* o : {static_cast<UNIT*>(plain), static_cast<UNIT*>(soldier), static_cast<UNIT*>(vehicle)}) {
      EXPECT_EQ(o->target, nullptr);
      EXPECT_EQ(o->retaliation_target, nullptr);
      EXPECT_EQ(o->retaliation_age, 0);
      EXPECT_EQ(o->retaliation_damage, 0);
      EXPECT_EQ(o->ai_target, nullptr);
      EXPECT_EQ(o->orders.entries[0].code, 0);
      EXPECT_EQ(o->orders.entries[0].arg.unit(), nullptr);
      EXPECT_EQ(o->orders.entries[1].code, 65) << "a cell order stays";
    }
    EXPECT_EQ(soldier->destination_kind, DESTINATION_NONE);
    EXPECT_EQ(vehicle->destination_kind, DESTINATION_NONE);
  }
}

TEST_F(UnitTable, DestroyingLeavesNoWreckAndOneDeathMayDeleteTheNext) {
  TEST_UNIT* a = make(2);
  TEST_UNIT* b = make(2);
  TEST_UNIT* keep = make(1);
  TEST_UNIT* c = make(2);   // list: c, keep, b, a
  // The death of c deletes the unit that follows it in the list, and the death of b does the same
  // to a. A walk that had saved its next pointer before the death would go on from freed memory.
  c->on_death = [&](TEST_UNIT*) { delete_unit(keep); };
  b->on_death = [&](TEST_UNIT*) { delete_unit(a); };
  destroy_player_units(2);
  EXPECT_EQ(g_unit_table.first, nullptr) << "no wrecks, and the walk stepped past the deleted units";
  // Slots are checked as well as the list, since a unit could be unlinked and still be found by
  // its id. Slot 0 is skipped because id 0 means no unit.
  for (UNIT_ID id = 1; id < UNIT_TABLE_SIZE; ++id) ASSERT_EQ(g_unit_table.units[id], nullptr) << id;
  EXPECT_EQ(g_damaged_unit, nullptr);

  TEST_UNIT* mine = make(1);
  TEST_UNIT* other = make(3);
  other->target = mine;
  mine->destroy_if_owned_by(3);
  EXPECT_EQ(unit_by_id(mine->id), mine) << "not its owner";
  // Player 13 is outside the table, so this call must leave both units alone. The call after it
  // removes the unit of player 1.
  destroy_player_units(13);
  destroy_player_units(1);
  EXPECT_EQ(unit_count(), 1);
  EXPECT_EQ(other->target, nullptr);
}

// A unit destroyed with its owner dies as nobody's, under a number of player 12, after an
// enemy that aimed at it has let it go.
TEST_F(UnitTable, AUnitDestroyedWithItsOwnerDiesAsNobodys) {
  TEST_UNIT* mine = make(1);
  TEST_UNIT* enemy = make(2);
  enemy->target = mine;
  int owner = -1, id_player = -1;
  // Starts as the unit itself, so it turns null only if the callback ran and found the target
  // already dropped.
  UNIT* enemy_target = mine;
  // The values are copied during the death, because the unit is gone once the call returns.
  mine->on_death = [&](TEST_UNIT* u) {
    owner = u->owner;
    id_player = u->id >> 10;
    enemy_target = enemy->target;
  };
  // Used for comparison alone and not dereferenced, since the unit it pointed to has been removed.
  const UNIT* gone = mine;
  mine->destroy_if_owned_by(1);
  EXPECT_EQ(owner, UNIT_OWNER_NOBODY);
  EXPECT_EQ(id_player, UNIT_OWNER_NOBODY);
  EXPECT_EQ(enemy_target, nullptr) << "dropped before the death";
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) EXPECT_NE(u, gone) << "no wreck stays";
}

TEST_F(UnitTable, HandOverGoesToTheNearestTeamMate) {
  // Players 0 and 1 are side 0; make player 4 side 0 too for two team-mates of 1.
  g_players[4].state = 2;
  g_players[4].side = 0;
  // The side bit is kept separately from the side number, so both must be set: side 0 has bit 1 <<
  // 0 = 1.
  g_side_bits[4] = 1;
  struct CASE {
    const char* name;
    bool point0, point4;
    int x0, x4;         // the points' cell x (y 10)
    int expected;       // owner of the unit at cell (10, 10); -1 destroyed
  };
  // The unit stands at cell x 10 and the points share its y. Points at 2 and 12 are 8 and 2 cells
  // away, so player 4 wins; points at 8 and 12 are both 2 away, so the earlier player 0 does. A
  // team-mate without a point loses to one that has a point.
  const CASE cases[] = {
      {"nearer 4", true, true, 2, 12, 4},
      {"nearer 0", true, true, 9, 20, 0},
      {"tie: first in order", true, true, 8, 12, 0},
      {"4 without a point", true, false, 30, 0, 0},
      {"neither with a point", false, false, 0, 0, 0},
  };
  static const CASE* current = nullptr;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    free_units();
    current = &c;
    no_entry_points();
    // Player 0 is given the higher first argument, so a tie settled by the lower one would go to
    // player 4 and fail the case.
    if (current->point0) own_entry_point(3, 0, current->x0, 10);
    if (current->point4) own_entry_point(1, 4, current->x4, 10);
    TEST_UNIT* u = make(1, 10, 10);
    TEST_UNIT* dead = make(1, 3, 3);
    kill_unit(dead, 0, 2);
    hand_over_units_to_team(1, 0);
    EXPECT_EQ(u->owner, c.expected);
    EXPECT_EQ(dead->owner, 1) << "a wreck is neither handed over nor destroyed";
    EXPECT_EQ(unit_count(), 2);
  }
  free_units();
  // State 3 takes both team-mates out of play, which leaves player 1 with nobody to receive its
  // units.
  g_players[0].state = g_players[4].state = 3;
  make(1);
  hand_over_units_to_team(1, 0);
  EXPECT_EQ(unit_count(), 0) << "no team-mate: all destroyed";
  make(1);
  hand_over_units_to_team(12, 0);
  hand_over_units_to_team(1, 4);
  EXPECT_EQ(unit_count(), 1) << "player 12 and side 4 are refused";
}

TEST_F(UnitTable, SelectionSetsAndCommandMarks) {
  g_game.local_player = 1;
  TEST_UNIT* a = make(1);
  TEST_UNIT* b = make(1);
  TEST_UNIT* dead = make(1);
  TEST_UNIT* other = make(2);
  a->flags |= UF_SELECTED;
  other->flags |= UF_SELECTED;
  uint8_t set[SELECTION_SET_BYTES];
  // Filling the set with ones shows that the call clears every byte and does not just add bits.
  std::memset(set, 0xFF, sizeof set);
  EXPECT_EQ(get_selection_bitmap(set), 1);
  // The bit index is the unit's number within its player's range. Unit a has number 1, so it is
  // bit 1 of byte 0. The selected unit of player 2 is left out because it is not the local
  // player's.
  EXPECT_EQ(set[0], 1u << 1);
  for (uint32_t i = 1; i < SELECTION_SET_BYTES; ++i) ASSERT_EQ(set[i], 0) << i;

  kill_unit(dead, 0, 2);
  std::memset(set, 0xFF, sizeof set);
  b->flags |= UF_COMMAND_MARK;
  mark_units_from_bitmap(1, set);
  EXPECT_TRUE(a->flags & UF_COMMAND_MARK);
  EXPECT_TRUE(b->flags & UF_COMMAND_MARK);
  EXPECT_FALSE(dead->flags & UF_COMMAND_MARK) << "only living units";
  EXPECT_FALSE(other->flags & UF_COMMAND_MARK) << "only the player's";
  // The mark of b must now go: a new set replaces the earlier marks and does not add to them. The
  // other bytes stay 0xFF, which is harmless because the units here have numbers 1 to 3.
  set[0] = 1u << 1;
  mark_units_from_bitmap(1, set);
  EXPECT_TRUE(a->flags & UF_COMMAND_MARK);
  EXPECT_FALSE(b->flags & UF_COMMAND_MARK);
  mark_units_from_bitmap(13, set);
  mark_units_from_bitmap(-1, set);

  std::memset(set, 0xFF, sizeof set);
  // Marks a and b again, but not the wreck, which is why it stays with player 1 in the transfer.
  mark_units_from_bitmap(1, set);
  transfer_marked_units(1, 3);
  EXPECT_EQ(a->owner, 3);
  EXPECT_EQ(b->owner, 3);
  EXPECT_EQ(dead->owner, 1);
  g_players[5].state = 3;
  other->flags |= UF_COMMAND_MARK;
  transfer_marked_units(2, 5);
  EXPECT_EQ(other->owner, 2) << "the receiver does not play";
  transfer_marked_units(2, 13);
  EXPECT_EQ(other->owner, 2);
}

// Each run resets the units, the generator and the ticks, so a difference between the runs could
// come only from state left over or from a dependence on addresses.
TEST_F(UnitTable, AScriptRunTwiceGivesTheSameTable) {
  auto run = [&] {
    free_units();
    random_set_states(12345, 678);   // wrecks decay by synchronised draws
    std::vector<std::tuple<UNIT_ID, int, int, int, int, int>> state;
    std::vector<TEST_UNIT*> u;
    for (int i = 0; i < 12; ++i) u.push_back(make(i % 4, i, 2 * i % 32));
    // This deletion happens inside the update walk, while the ones in the loop below happen
    // between updates.
    u[3]->on_tick = [&](TEST_UNIT* self) {
      if (g_game.game_tick == 4) delete_unit(self);
    };
    for (uint32_t t = 0; t < 10; ++t) {
      g_game.game_tick = t;
      if (t == 2) transfer_unit(u[5], 0);
      if (t == 3) kill_unit(u[7], 0, 2);
      // This unit is killed here and its wreck deleted at tick 7, so both steps of a unit's end
      // are covered.
      if (t == 6) damage_unit(u[8], -150, 0, 1);
      if (t == 7) delete_unit(u[7]);
      if (t == 8) make(2, 9, 9);
      update_units();
    }
    // The list order is part of the result. Pointers are left out because addresses may differ
    // between runs.
    for (UNIT* x = g_unit_table.first; x; x = x->next_unit)
      state.emplace_back(x->id, x->owner, x->flags, x->health, x->cell_x, x->ticks_since_hit);
    return state;
  };
  const auto first = run();
  EXPECT_EQ(first.size(), 11u) << "13 made, 2 deleted, 1 wreck";
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace units_test
