// The world hash over a small scene: what the game state is changes it, what only one
// machine has does not, a shot or an armour field is seen through its unit ids, and the
// air wings and the planes at base count.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "controls/field/field_view.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "game/world_hash.h"
#include "units/units_fixture.h"
#include "world/effects/effect_pools.h"
#include "world/descriptions/plane_desc.h"
#include "world/players/players.h"

namespace {

using units_test::TEST_DESC;
using units_test::UnitsTest;

// Holds a small fixed scene: a plain unit and a tank for player 0, a plain unit and a soldier for
// player 2, so that the target rows can point from one side to the other. The tests poke single
// fields of it and compare world_state_hash before and after.
class WorldHash : public UnitsTest {
 protected:
  void SetUp() override {
    UnitsTest::SetUp();
    // Both generators start from fixed states. The first is the shared one that random_sync_step
    // advances; the second is local, and a row below reseeds it alone and expects the hash to
    // stay.
    random_set_states(7, 7);
    a_ = make(0, 5, 5);
    b_ = make(2, 9, 9);
    tank_ = static_cast<ARMOUR_UNIT*>(make_kind(&tank_desc_, 0));
    // 12 * 32 + 16 is 400, the middle of cell 12 at 32 to the cell. The soldier below stands at
    // 456, 392, two cells along and 8 into its cell.
    const PLACEMENT_RECORD r{0, 0, 100, 0, {5, 0}, 12 * 32 + 16, 12 * 32 + 16, 0};
    tank_->place(&r);
    tank_->put_on_map();
    soldier_ = static_cast<GUNER_UNIT*>(make_kind(&soldier_desc_, 2));
    const PLACEMENT_RECORD rs{0, 0, 100, 0, {5, 0}, 14 * 32 + 8, 12 * 32 + 8, 0};
    soldier_->place(&rs);
    soldier_->put_on_map();
  }
 public:
  // Public from here on: the rows' lambdas reach the scene through a WorldHash pointer, which
  // protected access would not allow from the derived test class.
  TEST_DESC tank_desc_{"t", "tank"};
  UNIT* a_ = nullptr;
  UNIT* b_ = nullptr;
  ARMOUR_UNIT* tank_ = nullptr;
  TEST_DESC soldier_desc_{"s", "guner"};
  GUNER_UNIT* soldier_ = nullptr;
};

// Runs every row on the same world without undoing it, so a row starts from what the earlier ones
// left and is judged only against the hash taken just before it.
TEST_F(WorldHash, TheGameStateChangesItAndEachMachinesOwnViewDoesNot) {
  struct CASE {
    const char* what;
    std::function<void(WorldHash*)> change;
    bool changes;
  };
  const CASE cases[] = {
      {"a unit's health", [](WorldHash* t) { t->a_->health -= 1; }, true},
      {"one generator step", [](WorldHash*) { random_sync_step(); }, true},
      {"one occupancy word", [](WorldHash*) { g_map.occupancy[map_cell_index(20, 20)] ^= 1; }, true},
      {"the game tick", [](WorldHash*) { ++g_game.game_tick; }, true},
      {"a target by id", [](WorldHash* t) { t->a_->target = t->b_; }, true},
      {"a weapon target", [](WorldHash* t) { t->tank_->weapon_target[1] = t->b_; }, true},
      {"the turret", [](WorldHash* t) { t->tank_->turret_facing ^= 1; }, true},
      {"a burst state", [](WorldHash* t) { t->tank_->weapon_burst[0].shots += 1; }, true},
      {"a flash timer", [](WorldHash* t) { t->tank_->flash_timers[1] = FLASH_TICKS; }, true},
      {"the scan timer", [](WorldHash* t) { t->tank_->rescan_timer += 1; }, true},
      {"a soldier's chosen target", [](WorldHash* t) { t->soldier_->chosen_target = t->a_; }, true},
      {"a soldier's heading", [](WorldHash* t) { t->soldier_->heading ^= 1; }, true},
      {"a soldier's posture", [](WorldHash* t) { t->soldier_->posture ^= 1; }, true},
      {"a soldier's run phase", [](WorldHash* t) { t->soldier_->anim_phase += 1; }, true},
      {"a soldier's work timer", [](WorldHash* t) { t->soldier_->work_timer += 1; }, true},
      {"a soldier's path", [](WorldHash* t) { path_ring_append(&t->soldier_->path, 3); }, true},
      {"a soldier's waiting value", [](WorldHash* t) { t->soldier_->ai_wander_delay += 1; }, true},
      {"a soldier's screen record", [](WorldHash* t) { t->soldier_->screen.x += 1; }, false},
      // Chosen again in the tick that takes it, so not saved.
      {"a soldier's chosen step",
       [](WorldHash* t) {
         // Both the ready bit and the step itself are altered, so neither may reach the hash.
         t->soldier_->move_state ^= SOLDIER_STEP_READY;
         t->soldier_->step.x += 1;
       },
       false},
      {"a cleared destination still holding a unit",
       [](WorldHash* t) {
         // The kind says there is no destination while the value still names a unit; the hash must
         // go by the kind and leave the stale value out.
         t->tank_->destination_kind = DESTINATION_NONE;
         t->tank_->destination.set_unit(t->b_);
       },
       false},
      {"hold fire", [](WorldHash* t) { t->a_->flags ^= UF_HOLD_FIRE; }, true},
      {"a selection", [](WorldHash* t) { t->a_->flags ^= UF_SELECTED; }, false},
      {"a draw record", [](WorldHash* t) { t->b_->flags ^= UF_DRAW_QUEUED; }, false},
      {"a highlight", [](WorldHash* t) { t->b_->flags ^= 5u << UF_HIGHLIGHT_SHIFT; }, false},
      {"the local player", [](WorldHash*) { g_game.local_player = 2; }, false},
      {"the camera", [](WorldHash*) { g_field_view.camera_x += 64; }, false},
      {"another local seed", [](WorldHash*) { random_set_states(random_sync_state(), 12345); }, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = world_state_hash();
    // A second call on an untouched world must agree, or a side effect of hashing would pass for
    // the row's change.
    EXPECT_EQ(world_state_hash(), before) << "computing it changes nothing";
    c.change(this);
    EXPECT_EQ(world_state_hash() != before, c.changes);
  }
}

TEST_F(WorldHash, TheListOrderAndTheShotsInFlightCount) {
  const uint64_t before = world_state_hash();
  // The same units, the newest moved to the end of the list.
  UNIT* first = g_unit_table.first;
  // Needs at least two units, as the new head is followed at once. The old head's link is read
  // here before it is cleared below; left uncleared, the list would loop and a walk over it would
  // not end.
  g_unit_table.first = first->next_unit;
  UNIT* last = g_unit_table.first;
  while (last->next_unit) last = last->next_unit;
  last->next_unit = first;
  first->next_unit = nullptr;
  EXPECT_NE(world_state_hash(), before);

  ASSERT_EQ(alloc_effect_pools(), 1);
  // Taken after the pools exist, so that allocating them cannot account for the difference the
  // shot makes.
  const uint64_t no_shots = world_state_hash();
  SHOT_RECORD* shot = shot_at(g_shot_pool.free_head);
  ASSERT_NE(shot, nullptr);
  // The record is unlinked by hand: the free head moves on before next is overwritten, or the rest
  // of the free list would be lost. SHOT_NONE then ends a flying list of one.
  g_shot_pool.free_head = shot->next;
  shot->next = SHOT_NONE;
  shot->shooter = a_->id;
  shot->target = b_->id;
  g_shot_pool.flying_head = shot_index(shot);
  const uint64_t flying = world_state_hash();
  EXPECT_NE(flying, no_shots);
  // Only the target differs from the flying hash, so this shows that the field counts by itself
  // and not just the presence of a shot.
  shot->target = a_->id;
  EXPECT_NE(world_state_hash(), flying) << "its target";
  free_effect_pools();
}


TEST_F(WorldHash, TheWingsTheirPlanesAndThePlanesAtBaseCount) {
  PLANE_DESC type("plane");
  type.graphics_loaded = 1;   // no pictures to load
  type.speed = 4.0f, type.turn = 0.05f, type.health = 100;
  PLANE_SLOT& slot = g_players[1].planes[1];
  slot = PLANE_SLOT{1, &type, 40, 5, nullptr};
  // Three planes are added and two are asked for in the launch, so one stays at base for the
  // countdown row, which follows slot.planes.
  add_planes(&slot, 3);
  const SUPPORT_POINT point = {1, 500, 400};
  WING* w = air_wing_launch(1, 1, 2, 1, &point);
  ASSERT_NE(w, nullptr);
  PLANE* p = w->planes;
  struct CASE {
    const char* what;
    std::function<void()> change;
  };
  // The first row moves x by the smallest step a float has, about 0.00003 for a value near 400, so
  // a hash of rounded positions would miss it.
  const CASE cases[] = {
      {"a plane's x by one bit", [p] { p->x = std::nextafter(p->x, 1e9f); }},
      {"its heading", [p] { p->heading += 0.5f; }},
      {"its hold", [p] { p->hold += 1; }},
      {"its fuel", [p] { p->fuel -= 1; }},
      {"its state", [p] { p->state ^= 1; }},
      {"the wing's route", [w] { w->route[1].x += 1; }},
      {"the wing's owner", [w] { w->owner = 2; }},
      {"a plane at base counting down", [&slot] { slot.planes->countdown = 7; }},
      {"the slot's limit", [&slot] { slot.limit -= 1; }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = world_state_hash();
    c.change();
    EXPECT_NE(world_state_hash(), before);
  }
  // The slot points at type, a local of this test, so the planes must go before it does.
  free_air_wings();
  free_player_planes();
}

}  // namespace
