// The rocket truck: deploying while standing and stowing to drive or turn, firing only
// deployed to 240 and pointing exactly, the wider scatter at an unseen point, immobility
// shared by the deployed and the disabled truck, the salvo cost, and off-map points.
#include "controls/commands/order_costs.h"
#include "units/classes/vehicle_fixture.h"

namespace vehicle_test {
namespace {

// Counts the rockets launched and the accuracy each was scattered with.
class ROCKET_DESC : public SHOT_DESC {
 public:
  ROCKET_DESC() : SHOT_DESC("rocket") {}
  // Notes the accuracy and then passes the call on unchanged, so the shot is scattered as usual.
  void scatter_shot(SHOT_RECORD* record, int speed, int accuracy, int range, int first_step) override {
    accuracies.push_back(accuracy);
    SHOT_DESC::scatter_shot(record, speed, accuracy, range, first_step);
  }
  // Kept in call order; a test can compare the whole sequence.
  std::vector<int> accuracies;
};

// Gives the truck's weapon the recording rocket and a known accuracy. Both are set after the base
// SetUp, which prepares the description they change.
class Katya : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    katya_.weapon.shot = &rocket_;
    katya_.weapon.accuracy = {40, 0};
  }
  // Orders a salvo at a map pixel point.
  static int salvo_at(KATYA_UNIT* k, int x, int y) {
    // Goes through the general order entry, so the result is the acceptor's answer: 1 taken, 0
    // refused.
    ORDER_ENTRY e{ORDER_ATTACK_POINT, {}};
    e.arg.set_xy(int16_t(x), int16_t(y));
    return unit_accept_order(k, &e);
  }
  ROCKET_DESC rocket_;
};

TEST_F(Katya, ItFiresOnlyDeployedTo240) {
  KATYA_UNIT* k = katya(0, 6, 10);
  // The point lies straight along facing 0 and within the range of 400, so the truck needs neither
  // to drive nor to turn.
  ASSERT_EQ(salvo_at(k, k->pixel_x() + 300, k->pixel_y()), 1);
  int first_shot_level = -1, immobile_from = -1;
  // Twelve steps of 20 reach 240, so twenty ticks leave room to spare.
  for (int t = 0; t < 20 && first_shot_level < 0; ++t) {
    tick(k);
    if (k->immobile && immobile_from < 0) immobile_from = k->deploy_level;
    if (shots_waiting() > 0) first_shot_level = k->deploy_level;
  }
  // Eight steps give 160, one short of the threshold; the ninth gives 180.
  EXPECT_EQ(immobile_from, 180) << "immobile from 161: the ninth step of 20";
  EXPECT_EQ(first_shot_level, 240);
  EXPECT_EQ(k->weapon_burst.shots, 1) << "the first rocket of the salvo";
  EXPECT_EQ(k->ammunition[0], 9);
}

TEST_F(Katya, BeyondRangeItDrivesStowedThenDeploysAndFires) {
  KATYA_UNIT* k = katya(0, 5, 10);
  ASSERT_EQ(salvo_at(k, 22 * 32 + 16, 10 * 32 + 16), 1);   // 17 cells: beyond the 400 range
  bool moved = false, moved_deployed = false;
  int first_shot_level = -1;
  for (int t = 0; t < 400 && first_shot_level < 0; ++t) {
    world_ticks(1);
    if (k->flags & UF_MOVING) {
      moved = true;
      // Any level above zero while moving counts, not just a fully deployed one.
      if (k->deploy_level) moved_deployed = true;
    }
    // Either sign will do, since a whole world tick may already have taken the rocket off the
    // waiting list.
    if (shots_waiting() > 0 || k->weapon_burst.shots) first_shot_level = k->deploy_level;
  }
  EXPECT_TRUE(moved);
  // The point is at pixel 720, so the range of 400 begins at pixel 320, in cell 10. The bounds of
  // 8 and 16 leave room for the stopping distance.
  EXPECT_LT(k->cell_x, 16) << "it stopped once the point came into range";
  EXPECT_GT(k->cell_x, 8);
  EXPECT_FALSE(moved_deployed) << "it drives stowed";
  EXPECT_GE(first_shot_level, 240);
  EXPECT_TRUE(k->immobile);
}

TEST_F(Katya, OneFacingOffItStowsTurnsAndRedeploys) {
  KATYA_UNIT* k = katya(0, 6, 10);
  // Level, wish, flag and become_immobile() together make a truck that is already deployed;
  // setting the level alone would leave it mobile.
  k->deploy_level = k->deploy_wish = 255;
  k->immobile = 1;
  k->become_immobile();
  // 11 degrees off the nose: facing 1.
  ASSERT_EQ(salvo_at(k, k->pixel_x() + 256, k->pixel_y() + 51), 1);
  bool turned_deployed = false;
  int mobile_at = -1, shot_facing = -1;
  for (int t = 0; t < 60 && shot_facing < 0; ++t) {
    tick(k);
    // The unit is ticked by itself here, so the game clock is moved on by hand.
    ++g_game.game_tick;
    // Must come before mobile_at is updated. Once the truck has been mobile, a new facing at a
    // high level is just the redeployment and must not count.
    if (k->facing != 0 && k->deploy_level >= 80 && mobile_at < 0) turned_deployed = true;
    if (!k->immobile && mobile_at < 0) mobile_at = k->deploy_level;
    if (shots_waiting() > 0) shot_facing = k->facing;
  }
  EXPECT_FALSE(turned_deployed) << "it turns only once stowed";
  // From 255 in steps of 20, the eighth step gives 95 and the ninth 75, the first level below 80.
  EXPECT_LT(mobile_at, 80);
  EXPECT_EQ(shot_facing, 1);
  EXPECT_GE(k->deploy_level, 240);
}

TEST_F(Katya, AnUnseenPointScattersHalfAsMuchAgain) {
  KATYA_UNIT* k = katya(0, 6, 10);
  for (int seen = 1; seen >= 0; --seen) {
    SCOPED_TRACE(seen);
    const int x = k->pixel_x() + 200, y = k->pixel_y();
    // The fog is looked up by cell: a pixel shifted right by 5 is divided by 32.
    g_map.fog[map_cell_index(x >> 5, y >> 5)] = uint8_t(seen ? 0x0F : 0);
    SHOT_RECORD shot{};
    shot.description = &rocket_;
    shot.target_x = uint16_t(x);
    shot.target_y = uint16_t(y);
    EXPECT_EQ(k->weapon_for_target(&shot), 1);
  }
  // The seen point comes first with the plain 40; the unseen one gets 40 plus half of it, 60.
  EXPECT_EQ(rocket_.accuracies, (std::vector<int>{40, 60}));
  SHOT_RECORD other{};
  other.description = &shot_;
  EXPECT_EQ(k->weapon_for_target(&other), 0) << "a shot of another weapon is dropped";
}

// Between 80 and 160 the truck keeps the state it came with, so 120 can be either mobile or
// immobile. Only reaching 161 or falling below 80 changes it, which stops it flickering around a
// single threshold.
TEST_F(Katya, Level120KeepsWhatItWas) {
  const struct {
    const char* what;
    int level, wish, immobile;
    int immobile_after;
  } cases[] = {
      {"from below it stays mobile", 100, 255, 0, 0},
      {"from above it stays immobile", 140, 0, 1, 1},
      {"161 from below deploys", 141, 255, 0, 1},
      {"below 80 from above stows", 99, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KATYA_UNIT* k = katya(0, 6, 10);
    k->deploy_level = uint8_t(c.level), k->deploy_wish = uint8_t(c.wish);
    if (c.immobile) k->immobile = 1, k->become_immobile();
    heard_.clear();
    tick(k);
    // A tick moves the level by one step of 20 towards the wish, here up for 255 and down for 0.
    EXPECT_EQ(k->deploy_level, c.level + (c.wish ? 20 : -20));
    EXPECT_EQ(k->immobile, c.immobile_after);
    // The trucks all use the same cell, so each goes before the next is placed.
    delete_unit(k);
  }
}

TEST_F(Katya, ADisabledTruckStaysImmobileAndARepairedDeployedOneStaysDeployed) {
  // Two separate objects, so that heard_ can tell the sounds apart by address.
  SOUND_SCHEME siege{}, unsiege{};
  katya_.siege_sound.scheme = &siege;
  katya_.unsiege_sound.scheme = &unsiege;
  KATYA_UNIT* k = katya(0, 6, 10);
  g_damaged_unit = k;
  damage_unit(k, -80, 0, 2);   // below the threshold of 30
  ASSERT_EQ(k->immobile, 1);
  heard_.clear();
  for (int t = 0; t < 5; ++t) tick(k);
  // Damage and deployment share one flag; a stowed level must not clear it while the truck is
  // disabled.
  EXPECT_EQ(k->immobile, 1) << "stowed, disabled: the deploy step does not make it mobile";
  EXPECT_TRUE(heard_.empty()) << "and no unsiege sound";

  KATYA_UNIT* d = katya(0, 12, 10);
  d->deploy_level = d->deploy_wish = 200;
  d->immobile = 1;
  d->become_immobile();
  damage_unit(d, -80, 0, 2);
  damage_unit(d, 60, 0, 12);
  EXPECT_GE(d->health, 30);
  EXPECT_EQ(d->immobile, 1) << "repaired at level 80 or more it stays deployed";
  d->deploy_wish = 0;
  heard_.clear();
  // From 200 the sixth step gives 80, which still holds it, and the seventh 60, which frees it;
  // eight ticks are enough.
  for (int t = 0; t < 8 && d->immobile; ++t) tick(d);
  EXPECT_EQ(d->immobile, 0) << "stowed below 80 with its health back it moves again";
  EXPECT_EQ(heard_, (std::vector<SOUND_SCHEME*>{&unsiege}));
}

TEST_F(Katya, TheSalvoCost) {
  KATYA_UNIT* k = katya(0, 6, 10);
  const int x = k->pixel_x(), y = k->pixel_y();
  const struct {
    const char* what;
    int action, immobile, ammo, dx;
    int32_t cost;
  } cases[] = {
      {"standing, in range", ACTION_STAND, 0, 10, 300, 0},
      {"moving, in range", ACTION_MOVE, 0, 10, 300, 500},
      {"already firing", ACTION_ATTACK_POINT, 0, 10, 300, 10000},
      {"deployed", ACTION_MOVE, 1, 10, 300, 10000},
      {"standing, 112 beyond the range at 512", ACTION_STAND, 0, 10, 512, 112 * 256 / 512},
      {"without ammunition", ACTION_STAND, 0, 0, 300, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One truck serves all the cases, so each sets every field that the previous one may have
    // changed.
    k->action = uint8_t(c.action), k->immobile = uint8_t(c.immobile), k->ammunition[0] = uint16_t(c.ammo);
    // Beyond the range the cost is the excess times 256 over the speed: 112 * 256 / 512 is 56. An
    // immobile truck costs 10000 even when its action is a move.
    EXPECT_EQ(katya_salvo_cost(k, x + c.dx, y, 0), c.cost);
  }
  katya_.move_speed = {0, 0};
  k->immobile = 0, k->ammunition[0] = 10, k->action = ACTION_STAND;
  // One pixel too far at a speed taken as 1 gives 1 * 256 / 1. Without that floor the division
  // would be by zero.
  EXPECT_EQ(katya_salvo_cost(k, x + 401, y, 0), 256) << "a speed below 1 counts as 1";
  EXPECT_EQ(katya_salvo_cost(soldier(0, 3, 3), x, y, 0), ORDER_COST_NONE) << "not a rocket truck";
}

TEST_F(Katya, AnOffMapPointIsRefused) {
  KATYA_UNIT* k = katya(0, 6, 10);
  EXPECT_EQ(k->can_salvo_point(-40, k->pixel_y()), 0);
  EXPECT_EQ(k->can_salvo_point(k->pixel_x(), 32 * 32 + 5), 0);
  EXPECT_EQ(salvo_at(k, -40, k->pixel_y()), 0);
  // 30 is inside the dead zone and refused, 400 is the last distance in range, and 401 is accepted
  // as a point to drive towards.
  const struct {
    int dx, answer;
  } reach[] = {{30, 0}, {64, 2}, {400, 2}, {401, 1}};
  for (const auto& r : reach) EXPECT_EQ(k->can_salvo_point(k->pixel_x() + r.dx, k->pixel_y()), r.answer) << r.dx;
  // Ammunition adds 128 to the basic 12, and the set falls back to 12 when it runs out.
  EXPECT_EQ(k->command_set(), 140u);
  k->ammunition[0] = 0;
  EXPECT_EQ(k->can_salvo_point(k->pixel_x() + 100, k->pixel_y()), 0);
  EXPECT_EQ(k->command_set(), 12u);
}

}  // namespace
}  // namespace vehicle_test
