// The path-request pass and the planner over the vehicles and soldiers of the test map.
#include "movement_fixture.h"

#include <algorithm>
#include <string>

#include "engine/maths/random.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/map/mines.h"
#include "units/pathfind/path_plan.h"
#include "units/pathfind/path_requests.h"
#include "units/classes/unit_classes.h"
#include "world/map/unit_collections.h"

namespace movement_test {
namespace {

// A vehicle whose planning gathers every unit of the map through an area query, as code
// reached from the pass (a mine's explosion) may do.
std::vector<UNIT*> g_served;
struct GATHERING_JEEP : JEEP_UNIT {
  int plan_path(int32_t x, int32_t y) override {
    g_served.push_back(this);
    int gathered = 0;
    for (UNIT* u = units_in_rect(0, 0, g_map.width - 1, g_map.height - 1); u; u = u->collection_link) ++gathered;
    EXPECT_GT(gathered, 0);
    return JEEP_UNIT::plan_path(x, y);
  }
};
class GATHERING_DESC : public VEHICLE_TEST_DESC {
 public:
  GATHERING_DESC() : VEHICLE_TEST_DESC("gatherer", "jeep") {}
  UNIT* make_unit() override {
    void* block = mem_alloc(sizeof(GATHERING_JEEP), "unit.%s", display_name);
    return block ? new (block) GATHERING_JEEP() : nullptr;
  }
};

class PathRequests : public MovementTest {
 protected:
  MOVING_UNIT* requester(int x, int y, int gx, int gy, VEHICLE_TEST_DESC* desc = nullptr) {
    MOVING_UNIT* u = vehicle(desc ? desc : &truck_, 0, x, y);
    unit_set_destination_point(u, DESTINATION_CELL, int16_t(gx), int16_t(gy));
    u->path.status = PATH_REQUESTED;
    return u;
  }
  static bool planning_empty() {
    for (uint8_t b : g_map.planning)
      if (b) return false;
    return true;
  }
};

TEST_F(PathRequests, AFirstRequestSearchesTwiceALaterOneOnce) {
  MOVING_UNIT* u = requester(6, 10, 20, 10);
  serve_path_requests();
  EXPECT_EQ(u->path.status, PATH_NEW);
  EXPECT_EQ(u->path.base_length, 14);
  EXPECT_EQ(u->path.search_count, 1u);
  EXPECT_EQ(path_ring_length(&u->path), 14);
  u->path.status = PATH_REQUESTED;
  serve_path_requests();
  EXPECT_EQ(u->path.search_count, 2u);
  EXPECT_TRUE(planning_empty());
}

TEST_F(PathRequests, OneBucketsRequestersAreServedInReverseListOrderBlindToEachOther) {
  // Both in bucket 512 >> 3 = 64, side by side, each heading through the other's cell.
  MOVING_UNIT* a = requester(10, 10, 14, 10);
  MOVING_UNIT* b = requester(12, 10, 8, 10);
  random_set_states(77, 1);
  serve_path_requests();
  EXPECT_EQ(a->path.status, PATH_NEW);
  EXPECT_EQ(b->path.status, PATH_NEW);
  EXPECT_EQ(path_ring_peek(&a->path), 0) << "straight through b's marks";
  EXPECT_EQ(path_ring_peek(&b->path), 4);
  // Served b first (it is nearer the list's head): its r8 is the first draw.
  EXPECT_EQ(random_sync_state(), random_next_state(random_next_state(random_next_state(random_next_state(77)))));
  // A faster unit plans after both and sees their footprints.
  truck_.move_speed = {1024, 0};
  VEHICLE_TEST_DESC fast("fast", "jeep");
  fast.move_speed = {1024, 0};
  fast.track_type = 1;
  MOVING_UNIT* c = requester(10, 7, 10, 13, &fast);
  truck_.move_speed = {512, 0};
  a->path.status = b->path.status = PATH_IDLE;
  serve_path_requests();
  EXPECT_EQ(c->path.status, PATH_NEW);
  int x = 10, y = 7;
  for (int i = c->path.ring_head; i != c->path.ring_tail; i = (i + 1) & 63) {
    const int d = path_ring_get(&c->path, i);
    x += MOVE_DX[d], y += MOVE_DY[d];
    EXPECT_FALSE(x == 10 && y == 10) << "through the truck of a lower bucket";
  }
  EXPECT_EQ(y, 13);
  EXPECT_TRUE(planning_empty());
}

// The pass keeps its buckets in links of its own: a plan that runs an area query breaks
// no chain, every requester is served once, plans against the same marks as without the
// query, and every planning mark is taken back.
TEST_F(PathRequests, APlanThatGathersUnitsLeavesThePassIntact) {
  GATHERING_DESC gatherer;
  gatherer.move_speed = truck_.move_speed;
  gatherer.track_type = truck_.track_type;
  auto run = [&](VEHICLE_TEST_DESC* desc) {
    while (g_unit_table.first) delete_unit(g_unit_table.first);
    std::memset(g_map.occupancy, 0, sizeof g_map.occupancy);
    occupancy_clear_counts();
    std::vector<MOVING_UNIT*> requesters;
    for (int i = 0; i < 4; ++i) {
      vehicle(&truck_, 0, 7 + 3 * i, 11);   // standing units of bucket 0 that every plan sees
      requesters.push_back(requester(6 + 3 * i, 8 + (i & 1) * 6, 8 + 3 * i, 20, desc));
    }
    requesters.push_back(requester(20, 6, 6, 20, &tank_));   // a slower bucket of its own
    random_set_states(5, 1);
    g_served.clear();
    serve_path_requests();
    std::vector<std::vector<int>> rings;
    for (MOVING_UNIT* u : requesters) {
      std::vector<int> ring;
      for (int i = u->path.ring_head; i != u->path.ring_tail; i = (i + 1) & 63) ring.push_back(path_ring_get(&u->path, i));
      rings.push_back(ring);
      if (desc == &gatherer && u->description == desc) {
        EXPECT_EQ(std::count(g_served.begin(), g_served.end(), static_cast<UNIT*>(u)), 1) << u->id;
      }
    }
    EXPECT_TRUE(planning_empty());
    return rings;
  };
  tank_.move_speed = {256, 0};
  const auto plain = run(&truck_);
  const auto gathering = run(&gatherer);
  EXPECT_EQ(g_served.size(), 4u);
  EXPECT_EQ(gathering, plain);
}

TEST_F(PathRequests, DelayedDeadVanishedAndUnitGoals) {
  MOVING_UNIT* delayed = requester(6, 6, 20, 6);
  delayed->path.retry_delay = 2;
  path_ring_append(&delayed->path, 0);
  MOVING_UNIT* dead = requester(6, 8, 20, 8);
  dead->flags |= UF_DEAD;
  MOVING_UNIT* target = vehicle(&truck_, 0, 25, 20);
  MOVING_UNIT* chaser = vehicle(&truck_, 0, 6, 20);
  unit_set_destination_unit(chaser, DESTINATION_UNIT, target);
  chaser->path.status = PATH_REQUESTED;
  MOVING_UNIT* unseen = vehicle(&truck_, 2, 25, 24);
  MOVING_UNIT* blind = vehicle(&truck_, 0, 6, 24);
  unit_set_destination_unit(blind, DESTINATION_UNIT, unseen);
  blind->path.status = PATH_REQUESTED;
  target->team_sight = 1;   // side 0 sees it
  serve_path_requests();
  EXPECT_EQ(delayed->path.status, PATH_REQUESTED);
  EXPECT_TRUE(path_ring_is_empty(&delayed->path));
  EXPECT_EQ(delayed->path.search_count, 0u);
  EXPECT_EQ(dead->path.status, PATH_REQUESTED) << "a wreck is not served";
  EXPECT_EQ(chaser->path.status, PATH_NEW);
  EXPECT_EQ(path_ring_length(&chaser->path), PATH_UNIT_GOAL_STEPS);
  EXPECT_EQ(blind->path.status, PATH_FAILED) << "a goal its side does not see";
  delete_unit(target);
  EXPECT_EQ(chaser->destination_kind, DESTINATION_NONE);
}

TEST_F(PathRequests, BucketsFollowTheSpeedAndTheWaitingCount) {
  MOVING_UNIT* u = requester(6, 6, 20, 6);
  EXPECT_EQ(u->plan_priority(), 64);
  u->path.wait_count = 40;
  EXPECT_EQ(u->plan_wait_priority(), 66);
  truck_.move_speed = {2600, 0};
  EXPECT_EQ(u->plan_priority(), 255);
  EXPECT_EQ(u->plan_wait_priority(), 255);
  u->path.retry_delay = 3;
  EXPECT_EQ(u->plan_priority(), 0) << "a one-cell footprint with a delayed request";
  unit_clear_destination(u);
  EXPECT_EQ(u->plan_priority(), 0);
}

// The mine's shot goes nowhere: the test watches the mine, not the hit.
class QuietMineShot : public SHOT_DESC {
 public:
  QuietMineShot() : SHOT_DESC("mine") {}
  void scatter_shot(SHOT_RECORD*, int, int, int, int) override {}
};

TEST_F(PathRequests, AVehicleOnAMineSetsItOffASoldierDoesNot) {
  ASSERT_EQ(alloc_effect_pools(), 1);
  QuietMineShot shot;
  g_mines_desc = MINES_DESC{0, &shot, 50, 1, 0, 12};
  flags(10, 10) = CELL_MINE;
  flags(10, 14) = CELL_MINE;
  requester(10, 10, 20, 10);
  GUNER_UNIT* s = soldier(0, 10, 14);
  soldier_set_destination_point(s, DESTINATION_CELL, 20, 14);
  s->path.status = PATH_REQUESTED;
  serve_path_requests();
  EXPECT_EQ(flags(10, 10) & CELL_MINE, 0u);
  EXPECT_EQ(flags(10, 14) & CELL_MINE, CELL_MINE);
  EXPECT_EQ(s->path.status, PATH_NEW);
  g_mines_desc = MINES_DESC{};
  free_effect_pools();
}

TEST_F(PathRequests, ASuccessfulVehiclePlanDrawsForTheExhaustWithoutAPuff) {
  MOVING_UNIT* u = requester(10, 10, 20, 10);
  u->path.base_length = 10;   // not a first request: one search
  random_set_states(5, 9);
  EXPECT_EQ(u->plan_path(20, 10), 1);
  EXPECT_EQ(random_sync_state(), random_next_state(random_next_state(5))) << "r8, then the exhaust";
  EXPECT_EQ(random_local_state(), 9u) << "no smoke animation: no variant drawn";
}

TEST_F(PathRequests, ThePlannerWaitsBehindAMovingUnitAndKeepsItsPath) {
  MOVING_UNIT* u = requester(10, 10, 20, 10);
  u->path.base_length = 10;
  path_ring_append(&u->path, 0);
  path_ring_append(&u->path, 0);
  g_map.occupancy[map_cell_index(11, 10)] = 0x11111111u;   // a unit not in the planning layer
  random_set_states(1, 1);
  const int r8 = int((random_next_state(1) >> 16) & 0xFF);
  EXPECT_EQ(path_step_truck(u, 10, 10, 20, 10), 1);
  EXPECT_EQ(u->path.status, PATH_REQUESTED);
  EXPECT_EQ(u->path.wait_count, r8 & 3);
  EXPECT_EQ(path_ring_length(&u->path), 2);
  EXPECT_EQ(u->path.search_count, 0u);
  g_map.planning[map_cell_index(11, 10)] = 0xFF;   // now reserved: plan around it
  EXPECT_EQ(path_step_truck(u, 10, 10, 20, 10), 1);
  EXPECT_EQ(u->path.wait_count, 0);
  EXPECT_EQ(u->path.status, PATH_NEW);
  EXPECT_NE(path_ring_peek(&u->path), 0);
}

TEST_F(PathRequests, PoorPathsAreRetriedWithGrowingPausesUntilTheBudgetIsSpent) {
  // A wall across the way with its gap far south: over 100 cells against a base of 10.
  g_map.width = g_map.height = 96;
  std::memset(g_map.flags, 0, sizeof g_map.flags);
  map_mark_border();
  MOVING_UNIT* u = requester(10, 20, 20, 20);
  for (int y = 4; y < 90; ++y) flags(15, y) = CELL_BLOCKED_QUARTERS;
  u->path.base_length = 10;
  u->path.base_progress = 0.1;
  EXPECT_EQ(path_step_truck(u, 10, 20, 20, 20), 1);
  EXPECT_EQ(u->path.status, PATH_REQUESTED);
  EXPECT_TRUE(path_ring_is_empty(&u->path)) << "a retry never keeps the poor path";
  EXPECT_EQ(u->path.retry_count, 11) << "ratio below one half";
  EXPECT_LE(u->path.retry_delay, 3);
  // A short path making too little progress costs one point; from 20 the pauses grow.
  std::memset(g_map.flags, 0, sizeof g_map.flags);
  map_mark_border();
  u->path.base_progress = 10.0;
  u->path.retry_count = 20;
  bool long_pause = false;
  for (int k = 0; k < 40 && u->path.retry_count <= 80; ++k) {
    const int before = u->path.retry_count;
    EXPECT_EQ(path_step_truck(u, 10, 20, 20, 20), 1);
    EXPECT_EQ(u->path.retry_count, before + 1);
    long_pause |= u->path.retry_delay > 3;
    EXPECT_LE(u->path.retry_delay, 15);
  }
  EXPECT_TRUE(long_pause);
  u->path.retry_count = 128;
  EXPECT_EQ(path_step_truck(u, 10, 20, 20, 20), 0);
  EXPECT_EQ(u->path.status, PATH_FAILED);
}

TEST_F(PathRequests, APathTwiceAsLongAsTheBaseWithTheMarginIsRejectedForElevenPoints) {
  // A free line of L cells against a measured base: accepted while (base + 32) / (L + 32)
  // stays at least one half, else 11 points and a short pause.
  const struct {
    int length, base;
    bool accepted;
  } cases[] = {{60, 10, false}, {53, 10, false}, {52, 10, true}, {60, 14, true}};
  g_map.width = g_map.height = 96;
  std::memset(g_map.flags, 0, sizeof g_map.flags);
  map_mark_border();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " cells against " + std::to_string(c.base));
    MOVING_UNIT* u = requester(10, 20, 10 + c.length, 20);
    u->path.base_length = c.base;
    u->path.base_progress = 1.0;   // a straight line makes full progress
    EXPECT_EQ(path_step_truck(u, 10, 20, 10 + c.length, 20), 1);
    if (c.accepted) {
      EXPECT_EQ(u->path.status, PATH_NEW);
      EXPECT_EQ(u->path.retry_count, 0);
      EXPECT_EQ(path_ring_length(&u->path), c.length);
    } else {
      EXPECT_EQ(u->path.status, PATH_REQUESTED);
      EXPECT_EQ(u->path.retry_count, 11);
      EXPECT_LE(u->path.retry_delay, 3);
      EXPECT_TRUE(path_ring_is_empty(&u->path));
    }
    u->leave_map();
  }
}

TEST_F(PathRequests, TheOwnCellFailsAndTheEntryGivesItsCellBack) {
  MOVING_UNIT* u = requester(10, 10, 10, 10);
  flags(10, 10) = 0x3 | CELL_IMPASSABLE;
  g_map.planning[map_cell_index(10, 10)] = 0x5A;
  const uint32_t occupancy = g_map.occupancy[map_cell_index(10, 10)];
  EXPECT_EQ(path_step_tank(u, 10, 10, 10, 10), 0);
  EXPECT_EQ(u->path.status, PATH_FAILED);
  EXPECT_EQ(u->path.base_length, PATH_NO_BASE);
  EXPECT_EQ(flags(10, 10), 0x3u | CELL_IMPASSABLE);
  EXPECT_EQ(g_map.planning[map_cell_index(10, 10)], 0x5A);
  EXPECT_EQ(g_map.occupancy[map_cell_index(10, 10)], occupancy);
}

TEST_F(PathRequests, AGiveUpNearABlockedGoal) {
  MOVING_UNIT* u = requester(10, 10, 13, 10);
  for (int d = 0; d < 8; ++d) flags(13 + MOVE_DX[d], 10 + MOVE_DY[d]) = CELL_BLOCKED_QUARTERS;
  flags(12, 10) = 0;
  g_map.occupancy[map_cell_index(13, 10)] = 0x11111111u;   // the goal is taken
  g_map.planning[map_cell_index(13, 10)] = 0xFF;
  u->path.base_length = 3;
  u->path.base_progress = 10.0;   // whatever it finds is poor
  EXPECT_EQ(path_step_truck(u, 10, 10, 13, 10), 0);
  EXPECT_EQ(u->path.status, PATH_FAILED);
}

TEST_F(PathRequests, ASoldierStoppedBesideItsGoalTakesTheLastStep) {
  GUNER_UNIT* s = soldier(0, 10, 10, 8, 8);
  // The goal's quarters toward the soldier are planned by a standing unit: the search
  // stops beside it, the units test still passes.
  g_map.planning[map_cell_index(11, 10)] = 0x0F;
  soldier_set_destination_point(s, DESTINATION_CELL, 11, 10);
  s->path.status = PATH_REQUESTED;
  EXPECT_EQ(s->plan_path(11, 10), 1);
  EXPECT_EQ(s->path.status, PATH_NEW);
  ASSERT_EQ(path_ring_length(&s->path), 1);
  EXPECT_EQ(path_ring_peek(&s->path), 0);
}

}  // namespace
}  // namespace movement_test
