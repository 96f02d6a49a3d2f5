// The guns' weapons: the command answers, reach, the howitzer's shell check and fire cost,
// the conditions of a shot, the muzzle points, engaging a tank in the arc, the shell's
// scatter where the side cannot see, and the anti-aircraft gun leading its planes.
#include "units/classes/gun_fixture.h"

#include "controls/commands/command_dispatch.h"
#include "controls/commands/order_costs.h"
#include "controls/commands/order_executors.h"
#include "units/air/air.h"
#include "world/effects/effect_pools.h"

namespace gun_test {
namespace {

// A shot description that keeps what the shooter handed its scatter.
class SCATTER_SHOT : public SHOT_DESC {
 public:
  explicit SCATTER_SHOT(const char* name) : SHOT_DESC(name) {}
  // Keeps the arguments and leaves the record as it is, so the target set by a test is still in
  // place for its next case.
  void scatter_shot(SHOT_RECORD*, int speed, int accuracy, int range, int) override {
    last_speed = speed, last_accuracy = accuracy, last_range = range;
  }
  // -1 marks a value that has not been handed over yet, which a real 0 could not.
  int last_speed = -1, last_accuracy = -1, last_range = -1;
};

TEST_F(GunTest, CommandSetByClassCrewAmmunitionAndTowing) {
  struct CASE {
    const char* name;
    int kind;   // 0 atg, 1 gaub, 2 szenit
    int crew;
    bool ammo, towed;
    uint32_t set;
  };
  // For the anti-tank gun the second soldier adds 0x08 (0x1216 to 0x121E) and ammunition adds 0x10
  // (0x1206 to 0x1216). The howitzer lacks 0x02 and 0x10 and has 0x40 in its place when it can
  // fire. Towing overrides crew and ammunition and leaves 0.
  const CASE cases[] = {
      {"atg two crew", 0, 2, true, false, 0x121E}, {"atg one crew", 0, 1, true, false, 0x1216},
      {"atg spent", 0, 1, false, false, 0x1206},   {"atg towed", 0, 2, true, true, 0},
      {"gaub two crew", 1, 2, true, false, 0x124C}, {"gaub spent", 1, 1, false, false, 0x1204},
      {"gaub towed", 1, 2, true, true, 0},          {"szenit one crew", 2, 1, true, false, 0x1216},
  };
  FURG_UNIT* t = tractor(0, 20, 20);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The three descriptions have different types, and the conditional needs one common type,
    // hence the casts to their base.
    TOWGUN_DESC* d = c.kind == 0 ? static_cast<TOWGUN_DESC*>(&atg_desc_)
                     : c.kind == 1 ? static_cast<TOWGUN_DESC*>(&gaub_desc_)
                                   : static_cast<TOWGUN_DESC*>(&szenit_desc_);
    GUN_UNIT* g = gun<GUN_UNIT>(d, 0, 10, 10, c.crew);
    if (!c.ammo) g->ammunition[0] = 0;
    // Only the gun's side of the link is set, which is enough for the answers asked here; it is
    // undone before the gun is deleted, as the van knows nothing of it.
    if (c.towed) g->tractor = t;
    EXPECT_EQ(g->command_set(), c.set);
    EXPECT_EQ(g->can_move_to(12, 12), !c.towed && c.crew == 2 ? 2 : 0);
    g->tractor = nullptr;
    delete_unit(g);
  }
}

// Both limits belong to the reach: 40 and 200 pixels are accepted, 39 and 201 are not.
TEST_F(GunTest, AttackReachAtDeadZoneRangeAndBeyond) {
  ATG_UNIT* g = atg(0, 10, 10, 1);
  const int32_t gx = g->pixel_x(), gy = g->pixel_y();
  struct CASE {
    int dx;
    int answer;
  };
  // Dead zone 40, range 200 (octagonal pixels); a point one beyond either is refused.
  for (const CASE& c : {CASE{39, 0}, CASE{40, 2}, CASE{200, 2}, CASE{201, 0}}) {
    SCOPED_TRACE(c.dx);
    EXPECT_EQ(g->can_attack_point(gx + c.dx, gy), c.answer);
  }
  // Three cells off is about 96 pixels, well between the limits, so the later refusal of this
  // soldier can come only from its sight being taken away.
  GUNER_UNIT* near_foe = soldier(2, 13, 10);
  GUNER_UNIT* far_foe = soldier(2, 17, 10);   // about 230 pixels off
  EXPECT_EQ(g->can_attack_unit(near_foe), 2);
  EXPECT_EQ(g->can_attack_unit(far_foe), 0);
  far_foe->team_sight = 0;
  // team_sight says which sides see the unit. At 0 none does, and a target in reach is refused.
  near_foe->team_sight = 0;
  EXPECT_EQ(g->can_attack_unit(near_foe), 0) << "unseen";
  GAUB_UNIT* h = gaub(0, 20, 20, 1);
  EXPECT_EQ(h->can_attack_unit(near_foe), 0);
  // The point is 100 pixels off, so distance is not the reason for the refusal. The howitzer
  // answers can_shell_point() instead.
  EXPECT_EQ(h->can_attack_point(h->pixel_x() + 100, h->pixel_y()), 0) << "the howitzer only shells";
}

// The shell under way and the shells ordered both count against the ammunition, and a further
// point is accepted only if one is left over. Two shells with one firing leave 1, so the answer is
// 2; two shells with two queued leave none.
TEST_F(GunTest, ShellCheckCountsTheShellsPromised) {
  GAUB_UNIT* h = gaub(0, 10, 10, 1);
  const int32_t x = h->pixel_x() + 100, y = h->pixel_y();
  struct CASE {
    const char* name;
    int ammo;
    bool firing;
    int queued;
    int answer;
  };
  const CASE cases[] = {
      {"one shot", 1, false, 0, 2},          {"two shots", 2, false, 0, 2},
      {"one shot, firing", 1, true, 0, 0},   {"two shots, firing", 2, true, 0, 2},
      {"two shots, two queued", 2, false, 2, 0}, {"none", 0, false, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    h->ammunition[0] = uint16_t(c.ammo);
    h->action = c.firing ? ACTION_ATTACK_POINT : ACTION_STAND;
    // The same howitzer serves all rows, so the ring is emptied before each, or the queued orders
    // would add up.
    unit_init_orders(&h->orders);
    // The goal (1, 1) does not matter, as no tick runs here and the orders are only counted.
    for (int i = 0; i < c.queued; ++i) unit_push_order_xy(&h->orders, ORDER_ATTACK_POINT, 1, 1);
    EXPECT_EQ(h->can_shell_point(x, y), c.answer);
  }
  EXPECT_EQ(h->can_shell_point(h->pixel_x() + 20, y), 0) << "inside the dead zone";
  // One shot left: a point may still be shelled, but a unit is offered nothing.
  unit_init_orders(&h->orders);
  h->action = ACTION_STAND;
  h->ammunition[0] = 1;
  GUNER_UNIT* foe = soldier(2, 13, 10);
  TARGET_QUERY q{int16_t(foe->pixel_x()), int16_t(foe->pixel_y()), foe, 0};
  EXPECT_EQ(h->target_actions(&q), 0u);
  h->ammunition[0] = 2;
  // With two shells the unit is offered as a point to shell, not as a unit to attack.
  EXPECT_EQ(h->target_actions(&q), uint32_t(TARGET_ACTION_SHELL_POINT));
}

// The cost is a waiting time, so the order goes first to the howitzer that can fire soonest. The
// large values put a gun with a full ring behind every loaded one, and a towed gun behind that.
TEST_F(GunTest, FireCostPrefersTheReadyHowitzer) {
  FURG_UNIT* t = tractor(0, 20, 20);
  struct CASE {
    const char* name;
    int target_facing;   // direction of the point from the gun
    int work_timer;
    int queued;
    bool towed;
    int32_t cost;
  };
  // Arc 3, turn delay 1, reload 8.
  const CASE cases[] = {
      {"ready, in the arc", 2, 0, 0, false, 0}, {"loading", 0, 5, 0, false, 5},
      {"outside the arc", 8, 0, 0, false, 5},   {"queued", 0, 0, 2, false, 16},
      {"ring full", 0, 0, 7, false, 1000000},   {"towed", 0, 0, 0, true, 10000000},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    GAUB_UNIT* h = gaub(0, 10, 10, 1);
    h->work_timer = int16_t(c.work_timer);
    for (int i = 0; i < c.queued; ++i) unit_push_order_xy(&h->orders, ORDER_ATTACK_POINT, 1, 1);
    if (c.towed) h->tractor = t;
    // One facing is a 32nd of the circle, or pi/16. The point lies 100 pixels out, inside the
    // howitzer's reach, so only direction and state make the difference.
    const double a = c.target_facing * MATH_PI / 16;
    const int32_t x = h->pixel_x() + int32_t(100 * math_cos(a)), y = h->pixel_y() + int32_t(100 * math_sin(a));
    EXPECT_EQ(gaub_fire_cost(h, x, y), c.cost);
    // The group order goes through this table entry, so it must give the same result as the direct
    // call.
    EXPECT_EQ(HOWITZER_FIRE_COST.cost(h, x, y, HOWITZER_FIRE_COST.kind, 1), c.cost) << "the dispatch's query";
    h->tractor = nullptr;
    delete_unit(h);
  }
  ATG_UNIT* g = atg(0, 12, 12, 1);
  EXPECT_EQ(gaub_fire_cost(g, 0, 0), ORDER_COST_NONE) << "only a howitzer fires on the group order";
}

TEST_F(GunTest, NoShotWhileLoadingOrLimbered) {
  ATG_UNIT* g = atg(0, 10, 10, 1);
  const int32_t x = g->pixel_x() + 100, y = g->pixel_y();
  as_shooter(g);
  struct CASE {
    int work_timer, limber, barrel;
    bool may_fire;
  };
  // The first row is a loaded, deployed and aligned gun; each later row spoils one of the three,
  // and one step is already enough to forbid the shot.
  for (const CASE& c : {CASE{0, 0, 0, true}, CASE{1, 0, 0, false}, CASE{0, 1, 0, false}, CASE{0, 0, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.work_timer << " " << c.limber << " " << c.barrel);
    g->work_timer = int16_t(c.work_timer);
    g->limber = uint8_t(c.limber);
    g->barrel_facing = uint8_t(c.barrel);
    const int f = gun_aim_point(g, x, y, gun_weapon(g));
    EXPECT_EQ((f & SHOT_MAY_FIRE) != 0, c.may_fire);
    // The alignment flag speaks of the barrel alone and stays clear while the gun is loading or
    // limbered.
    EXPECT_EQ((f & SHOT_NOT_ALIGNED) != 0, c.barrel != 0);
  }
}

TEST_F(GunTest, MuzzlePointByRecoilBarrelAndAirPose) {
  // Each entry holds 100 times its row plus its column, so the x that comes back tells which one
  // was read: 131 is row 1, facing 31.
  for (int t = 0; t < 3; ++t)
    for (int i = 0; i < 32; ++i) atg_desc_.hot[t][i] = HOT_POINT{100 * t + i, -(100 * t + i)};
  for (int i = 0; i < 128; ++i) szenit_desc_.air_hot[i] = HOT_POINT{1000 + i, 0};
  struct CASE {
    bool szenit;
    int fire_anim, barrel, elevation;
    int x;
  };
  // For the ground guns a fire_anim of 24 or more reads row 2 and less reads row 1; 23 and 24 are
  // the two sides of the limit. The anti-aircraft table is a single run of blocks of 32 facings: a
  // lowered barrel adds 32 and the firing pose adds 64, so facing 5 lowered and firing is 5 + 32 +
  // 64 = 101.
  const CASE cases[] = {
      {false, 0, 0, 0, 100},    {false, 0, 31, 0, 131},   {false, 24, 0, 0, 200},  {false, 23, 31, 0, 131},
      {false, 32, 31, 0, 231},  {true, 0, 5, 4, 1005},    {true, 0, 5, 0, 1037},   {true, 30, 5, 4, 1069},
      {true, 30, 5, 0, 1101},
  };
  ATG_UNIT* a = atg(0, 10, 10, 1);
  SZENIT_UNIT* z = szenit(0, 14, 14, 1);
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.szenit << " " << c.fire_anim << " " << c.barrel << " " << c.elevation);
    GUN_UNIT* g = c.szenit ? static_cast<GUN_UNIT*>(z) : a;
    g->fire_anim = uint8_t(c.fire_anim);
    g->barrel_facing = uint8_t(c.barrel);
    z->elevation = uint8_t(c.elevation);
    int x = 0, y = 0;
    g->weapon_origin(1, &x, &y);
    EXPECT_EQ(x, c.x);
  }
}

TEST_F(GunTest, AntiTankGunEngagesAnEnemyInItsArc) {
  ATG_UNIT* g = atg(0, 10, 10, 2, 0);
  // Four cells east and two south is about 27 degrees, between facings 2 and 3, so the barrel can
  // reach it while the carriage stays at 0.
  GUNER_UNIT* foe = soldier(2, 14, 12);
  // Lets the gun look for a target in its first tick rather than wait for the delay to run out.
  g->rescan_delay = 0;
  for (int i = 0; i < 60 && g->ammunition[0] == 10; ++i) tick_one(g);
  EXPECT_EQ(g->ammunition[0], 9);
  EXPECT_EQ(g->fire_target, foe);
  EXPECT_EQ(g->barrel_facing, vector_facing(foe->pixel_x() - g->pixel_x(), foe->pixel_y() - g->pixel_y()))
      << "the barrel turned to it first";
  EXPECT_EQ(g->facing, 0) << "within the arc the carriage stays";
}

// The accuracy of 12 is doubled to 24 for a point that is fogged. The point at x 9000 is doubled
// as well, although the fog bytes are all set to seen.
TEST_F(GunTest, ShellScattersTwiceAsMuchWhereTheSideCannotSee) {
  SCATTER_SHOT shell("shell");
  gaub_desc_.weapon.shot = &shell;
  gaub_desc_.weapon.accuracy = {12, 0};
  GAUB_UNIT* h = gaub(0, 10, 10, 1);
  SHOT_RECORD* r = shot_.take_record(0);
  ASSERT_NE(r, nullptr);
  r->description = &shell;
  struct CASE {
    int x, y;
    bool fogged;
    int accuracy;
  };
  for (const CASE& c : {CASE{500, 300, false, 12}, CASE{500, 300, true, 24}, CASE{9000, 300, false, 24}}) {
    SCOPED_TRACE(c.x);
    // A zero byte hides the cell from every side and 0x0F shows it, so one fill sets the whole
    // map.
    std::memset(g_map.fog, c.fogged ? 0 : 0x0F, sizeof g_map.fog);
    r->target_x = uint16_t(c.x);
    r->target_y = uint16_t(c.y);
    EXPECT_EQ(h->weapon_for_target(r), 1);
    EXPECT_EQ(shell.last_accuracy, c.accuracy);
    EXPECT_EQ(shell.last_range, 200);
  }
  r->description = &shot_;
  // The answer is 1 only for a record whose description is the weapon's own shot; with the other
  // one the howitzer declines.
  EXPECT_EQ(h->weapon_for_target(r), 0) << "a shot it does not make";
}

TEST_F(GunTest, HowitzerFiresItsShellCommand) {
  GAUB_UNIT* h = gaub(0, 10, 10, 1);
  ASSERT_TRUE(unit_push_order_xy(&h->orders, ORDER_ATTACK_POINT, int16_t(h->pixel_x() + 120), int16_t(h->pixel_y())));
  for (int i = 0; i < 40 && h->ammunition[0] == 10; ++i) tick_one(h);
  EXPECT_EQ(h->ammunition[0], 9);
  // The loop stops in the very tick of the shot, so the counter is still at its full value.
  EXPECT_EQ(h->fire_anim, FLASH_TICKS) << "the flash starts with the shot";
}

// A wing of the enemy with one plane, on the test's stack.
class AirGunTest : public GunTest {
 protected:
  // The base sets up the world first, then the wing is hung into the global list. Wing and plane
  // are members of the fixture and are not created by the game.
  void SetUp() override {
    GunTest::SetUp();
    wing_.owner = 2;
    plane_.wing = &wing_;
    plane_.flying = 1;
    plane_.health = 10;
    wing_.planes = &plane_;
    g_wings = &wing_;
  }
  void TearDown() override {
    // The links are cut before the base cleans up, so that nothing there can reach the fixture's
    // own wing and plane.
    g_wings = nullptr;
    wing_.planes = nullptr;
    GunTest::TearDown();
  }
  // The plane at (x, y) flying at the heading's facing with the speed.
  void fly(float x, float y, int facing, float speed) {
    plane_.x = x, plane_.y = y;
    plane_.heading = float(facing * MATH_PI / 16);
    plane_.speed = speed;
  }
  // A gun with its barrel raised and turned toward the point it will aim at.
  SZENIT_UNIT* raised_gun() {
    SZENIT_UNIT* z = szenit(0, 10, 10, 1);
    z->elevation = 4;
    // The look for planes is due at once, while the look for ground targets is put off for 100
    // ticks and cannot interfere.
    z->air_rescan_delay = 0;
    z->rescan_delay = 100;
    return z;
  }
  WING wing_;
  PLANE plane_{};
};

TEST_F(AirGunTest, PlaneStopsGroundFireAtOnce) {
  SZENIT_UNIT* z = szenit(0, 10, 10, 2);
  soldier(2, 14, 10);
  z->rescan_delay = 0;
  fly(float(z->pixel_x() + 200), float(z->pixel_y()), 16, 2.0f);
  // A plane that is not flying is no target, so the gun first takes on the soldier. Setting it to
  // fly later brings in the plane while ground fire is already under way.
  plane_.flying = 0;
  for (int i = 0; i < 30 && !z->fire_target; ++i) tick_one(z);
  ASSERT_NE(z->fire_target, nullptr) << "ground fire without a plane";
  plane_.flying = 1;
  z->air_rescan_delay = 0;
  // Element 0 is the ground ammunition, and it must not drop in the 40 ticks that follow.
  const uint16_t ground = z->ammunition[0];
  for (int i = 0; i < 40; ++i) tick_one(z);
  EXPECT_EQ(z->air_target, &plane_);
  EXPECT_EQ(z->ammunition[0], ground) << "no ground shot once a plane is in sight";
  EXPECT_EQ(z->elevation, 4);
}

TEST_F(AirGunTest, LeadByFlightTimeAndSpeed) {
  struct CASE {
    const char* name;
    int heading;
    float speed;
    int shot_speed;
    int32_t dx, dy;   // of the aim point from the plane
  };
  // The plane 160 pixels east of the gun: shell speed 16 gives 10 ticks of flight.
  const CASE cases[] = {
      {"head-on", 16, 3.0f, 16, -30, 0},
      {"crossing", 8, 3.0f, 16, 0, 30},
      {"standing", 8, 0.0f, 16, 0, 0},
      {"shot speed 0 counts as 1", 8, 1.0f, 0, 0, 160},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    szenit_desc_.air_weapon.speed = {c.shot_speed, 0};
    SZENIT_UNIT* z = raised_gun();
    fly(float(z->pixel_x() + 160), float(z->pixel_y()), c.heading, c.speed);
    // The aim point is read from g_current_shot after act_stand() is called directly, so the gun
    // has to be made the current shooter first.
    as_shooter(z);
    z->act_stand();
    EXPECT_EQ(z->air_target, &plane_);
    // A heading off the axis by the float's rounding may truncate one pixel short.
    EXPECT_NEAR(g_current_shot.aim_x - int32_t(plane_.x), c.dx, 1);
    EXPECT_NEAR(g_current_shot.aim_y - int32_t(plane_.y), c.dy, 1);
    delete_unit(z);
  }
}

TEST_F(AirGunTest, RemovedPlaneIsForgotten) {
  SZENIT_UNIT* z = raised_gun();
  fly(float(z->pixel_x() + 160), float(z->pixel_y()), 8, 1.0f);
  as_shooter(z);
  z->act_stand();
  ASSERT_EQ(z->air_target, &plane_);
  // The announced removal clears the target at once. The plane is still in the wing here, so the
  // next act_stand() finds it again and the second case can begin.
  z->on_plane_removed(&plane_);
  EXPECT_EQ(z->air_target, nullptr);
  z->act_stand();
  ASSERT_EQ(z->air_target, &plane_);
  // This time nobody tells the gun. The tick has to find that the plane is no longer in the list
  // and drop its pointer.
  wing_.planes = nullptr;   // gone from the wings without a word
  tick_one(z);
  EXPECT_EQ(z->air_target, nullptr);
}

}  // namespace
}  // namespace gun_test

namespace gun_test {
namespace {

// The gun has an owner, ammunition and a point 100 pixels off within its reach, so the missing
// crew is the one thing that keeps it from firing.
TEST_F(GunTest, GunNobodyServesCarriesOutNoOrder) {
  ATG_UNIT* g = atg(0, 10, 10, 0);
  g->owner = 0;   // as a resumed game brings a gun back without its crew places
  ORDER_ENTRY fire{ORDER_ATTACK_POINT, {}};
  fire.arg.set_xy(int16_t(g->pixel_x() + 100), int16_t(g->pixel_y()));
  // The action is set directly, without passing the check that accepts orders, so the refusal must
  // come while the action is carried out.
  g->action = ACTION_ATTACK_POINT;
  g->action_arg = fire.arg;
  for (int i = 0; i < 20; ++i) tick_one(g);
  EXPECT_EQ(g->ammunition[0], 10);
  EXPECT_EQ(g->fire_anim, 0);
}

}  // namespace
}  // namespace gun_test
