// The target scans, the air scan, noting attackers and the alarm around a unit.
#include "combat_fixture.h"

namespace combat_test {
namespace {

using TargetScan = CombatTest;

// Puts a placed unit at another pixel point. It is unlinked while it still holds its old cell and
// linked once the new one is set. Offsets are in 256ths of a pixel: x = 380 gives cell 11 and
// offset 28 << 8 = 7168.
void move_to(UNIT* u, int x, int y) {
  u->unlink_cell();
  u->cell_x = int16_t(x >> 5);
  u->cell_y = int16_t(y >> 5);
  u->offset_x = int16_t((x & 31) << 8);
  u->offset_y = int16_t((y & 31) << 8);
  u->link_cell();
}

// Both enemies stand 100 pixels away, so only the order of creation decides. The scan returns 1
// when the shooter gains a target and 0 when it already had one.
TEST_F(TargetScan, EqualTargetsGoToTheNewerWhichKeepsItsBonus) {
  FIRE_UNIT* shooter = shooter_at(0, 300, 300);
  FIRE_UNIT* older = shooter_at(2, 400, 300);
  FIRE_UNIT* newer = shooter_at(2, 300, 400);
  UNIT* current = nullptr;
  uint16_t timer = 0;
  EXPECT_EQ(weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0), 1);
  EXPECT_EQ(current, newer);
  EXPECT_GE(timer, 10);
  EXPECT_LE(timer, 25) << "scan delay 10 + bits 16 to 19";
  // The older one comes 20 pixels closer: less than the eighth more, so the current holds.
  move_to(older, 380, 300);
  // A timer above 0 would suppress the scan, so it is cleared before each new try. Measured as
  // pixels left to the limit of 320, the current target has 220 and an eighth more, 247, against
  // 240 for the older one at 80 pixels.
  timer = 0;
  EXPECT_EQ(weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0), 0) << "it had a target";
  EXPECT_EQ(current, newer);
  // Without the bonus it would lose.
  UNIT* none = nullptr;
  timer = 0;
  weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &none, 0);
  EXPECT_EQ(none, older);
}

TEST_F(TargetScan, BeyondRangeWithinTheExtraOnlyWhenAloneAndThenOutOfReach) {
  FIRE_UNIT* shooter = shooter_at(0, 300, 300);
  FIRE_UNIT* far = shooter_at(2, 630, 300);   // 330: past range 320, within + 20
  UNIT* current = nullptr;
  uint16_t timer = 0;
  EXPECT_EQ(weapon_choose_target(&timer, shooter, &desc_.weapons[0], &current, 20), 1);
  EXPECT_EQ(current, far);
  // The aiming works on the shot state of the unit being updated, so the shooter is entered there
  // first. The extra 20 pixels helped the choice only: against the weapon's own range of 320, a
  // target 330 away ends in flag value 4.
  as_shooter(shooter);
  weapon_aim_at_unit(0, 0, current, &desc_.weapons[0]);
  EXPECT_EQ(int(g_current_shot.flags), 4);
  FIRE_UNIT* edge = shooter_at(2, 300, 620);   // exactly at range
  timer = 0;
  // Without this the far target would enter the scan as the current one, with its bonus.
  current = nullptr;
  weapon_choose_target(&timer, shooter, &desc_.weapons[0], &current, 20);
  EXPECT_EQ(current, edge);
}

TEST_F(TargetScan, NothingFoundAndTheNoEnemyFlag) {
  FIRE_UNIT* shooter = shooter_at(0, 100, 100);
  FIRE_UNIT* enemy = shooter_at(2, 100, 500);   // 400: past 320, within 640
  shooter_at(3, 120, 100);                      // an ally is never a target
  UNIT* current = enemy;
  enemy->flags |= UF_DEAD;
  // The timer still runs at 7, yet the dead current target is dropped at once instead of being
  // kept until the timer ends.
  uint16_t timer = 7;
  EXPECT_EQ(weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0), 0);
  EXPECT_EQ(current, nullptr) << "an unattackable current target is dropped and the scan runs";
  enemy->flags &= uint16_t(~UF_DEAD);
  timer = 0;
  weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0);
  EXPECT_EQ(current, nullptr);
  EXPECT_FALSE(shooter->flags & UF_NO_ENEMY_NEAR);
  EXPECT_LE(timer, 25);
  // The flag depends on twice the limit, 640: an enemy at 400 is out of range but keeps the flag
  // off, one at 700 lets it be set and the wait grow from 10 or more to 20 or more.
  move_to(enemy, 100, 800);   // 700: beyond twice the limit
  timer = 0;
  weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0);
  EXPECT_TRUE(shooter->flags & UF_NO_ENEMY_NEAR);
  EXPECT_GE(timer, 20) << "twice the scan delay";
  EXPECT_LE(timer, 51);
}

// The scan itself does not count the timer down, it stays 3. The random state must stay too, since
// a draw here would shift the synchronised draws that follow.
TEST_F(TargetScan, ARunningTimerScansNothingAndDrawsNothing) {
  FIRE_UNIT* shooter = shooter_at(0, 100, 100);
  shooter_at(2, 150, 100);
  UNIT* current = nullptr;
  uint16_t timer = 3;
  const uint32_t state = random_sync_state();
  EXPECT_EQ(weapon_choose_target_plain(&timer, shooter, 0, 320, 0, &current, 0), 0);
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(timer, 3);
  EXPECT_EQ(random_sync_state(), state);
}

TEST_F(TargetScan, LimitsOfZeroOrLessScoreNobodyAndNegativeDelaysNeverWrap) {
  FIRE_UNIT* shooter = shooter_at(0, 100, 100);
  shooter_at(2, 100, 100);   // on the very spot
  desc_.scan_delay = -100;
  // The limit is the maximum plus the extra, so 10 and -10 make 0 as well. The delay of -100 plus
  // at most 15 is still -85, which would become 65451 in the 16-bit timer; the timer therefore
  // stays 0, and the arc scan can follow without a reset.
  for (const auto& [maximum, extra] : {std::pair{0, 0}, {-5, 0}, {10, -10}}) {
    UNIT* current = nullptr;
    uint16_t timer = 0;
    weapon_choose_target_plain(&timer, shooter, 0, maximum, 0, &current, extra);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(timer, 0) << "a negative delay leaves the timer";
    weapon_choose_target_arc(&timer, shooter, 0, maximum, 0, 0, 16, &current, extra);
    EXPECT_EQ(current, nullptr);
  }
}

TEST_F(TargetScan, TheArcScanDrawsTwiceAndAdmitsItsArcOnly) {
  FIRE_UNIT* shooter = shooter_at(0, 300, 300);
  FIRE_UNIT* east = shooter_at(2, 500, 300);    // facing 0
  FIRE_UNIT* south = shooter_at(2, 300, 450);   // facing 8, nearer
  UNIT* current = nullptr;
  uint16_t timer = 0;
  // The expected state is worked out before the scan, by stepping a copy twice.
  uint32_t expected = random_next_state(random_next_state(random_sync_state()));
  EXPECT_EQ(weapon_choose_target_arc(&timer, shooter, 0, 320, 0, 0, 4, &current, 0), 1);
  EXPECT_EQ(current, east) << "south is 8 steps off a half width of 4";
  EXPECT_EQ(random_sync_state(), expected);
  timer = 0;
  current = nullptr;
  // Around centre 4 both enemies are 4 steps off, within a half width of 5, so distance decides:
  // 150 to the south against 200 to the east.
  weapon_choose_target_arc(&timer, shooter, 0, 320, 0, 4, 5, &current, 0);
  EXPECT_EQ(current, south) << "both 4 off the centre 4: the nearer wins";
  timer = 0;
  current = nullptr;
  weapon_choose_target_arc(&timer, shooter, 0, 320, 0, 4, 4, &current, 0);
  EXPECT_EQ(current, nullptr) << "a difference equal to the half width is out";
}

TEST_F(TargetScan, TheLineTestSkipsBlockedTargets) {
  FIRE_UNIT* shooter = shooter_at(0, 80, 80);
  FIRE_UNIT* behind_wall = shooter_at(2, 300, 80);
  FIRE_UNIT* open = shooter_at(2, 80, 360);
  (void)behind_wall;
  // The marked cell (5, 2) lies between the shooter in cell (2, 2) and the enemy in cell (9, 2).
  // That enemy is 220 pixels away and the open one 280, so only the line test, switched on by the
  // argument 1, can make the farther one win.
  g_map.flags[map_cell_index(5, 2)] |= 1u << 11;
  UNIT* current = nullptr;
  uint16_t timer = 0;
  weapon_choose_target_plain(&timer, shooter, 0, 320, 1, &current, 0);
  EXPECT_EQ(current, open);
}

TEST_F(TargetScan, TheAirScanScoresEnemyWingsFlyingPlanes) {
  FIRE_UNIT* shooter = shooter_at(0, 300, 300);
  PLANE planes[4] = {};
  WING enemy{}, own{};
  enemy.owner = 2;
  own.owner = 1;
  auto add = [](WING* w, PLANE* p, float x, float y, int flying) {
    p->x = x, p->y = y, p->flying = uint8_t(flying);
    p->next = w->planes;
    w->planes = p;
  };
  add(&enemy, &planes[0], 300.0f + 100.9f, 300.0f, 0);   // on the ground
  add(&enemy, &planes[1], 300.0f + 150.9f, 300.0f, 1);
  add(&own, &planes[2], 310.0f, 300.0f, 1);              // a friend, very near
  add(&enemy, &planes[3], 300.0f - 320.0f, 300.0f, 1);   // exactly at the limit: score 0
  // Both wings are in the walked list, so the friend 10 pixels away has to be refused for its
  // owner: players 0 and 1 are on one side.
  enemy.next = &own;
  g_wings = &enemy;
  PLANE* current = nullptr;
  uint16_t timer = 0;
  const uint32_t expected = random_next_state(random_sync_state());
  weapon_choose_air_target(&timer, shooter, 0, 320, &current, 0);
  EXPECT_EQ(current, &planes[1]);
  EXPECT_EQ(random_sync_state(), expected) << "one draw";
  EXPECT_GE(timer, 10);
  // Truncated differences: 150.9 counts as 150, exactly at range 150 it may be scored.
  planes[1].flying = 0;
  timer = 0;
  weapon_choose_air_target(&timer, shooter, 0, 320, &current, 0);
  EXPECT_EQ(current, nullptr) << "the plane at the limit scores 0, not above";
  planes[1].flying = 1;
  timer = 0;
  weapon_choose_air_target(&timer, shooter, 151, 320, &current, 0);
  EXPECT_EQ(current, nullptr) << "150.9 truncates to 150, below the minimum 151";
  timer = 0;
  weapon_choose_air_target(&timer, shooter, 0, 0, &current, 0);
  EXPECT_EQ(current, nullptr) << "limit 0";
  // The wings and planes are locals of this test, so the global list must let go of them before it
  // ends.
  g_wings = nullptr;
}

TEST_F(TargetScan, AnUnseenAttackerIsNeverNoted) {
  FIRE_UNIT* victim = shooter_at(0, 300, 300);
  FIRE_UNIT* attacker = shooter_at(2, 400, 300);
  FIRE_UNIT* friendly = shooter_at(1, 400, 400);
  // 0x0E lacks bit 0, the bit of the victim's side. With 0x01 below the same attacker is noted.
  attacker->team_sight = 0x0E;   // side 0 does not see it
  victim->note_attacker(nullptr, attacker);
  EXPECT_EQ(victim->retaliation_target, nullptr);
  victim->note_attacker(nullptr, friendly);
  EXPECT_EQ(victim->retaliation_target, nullptr) << "not an enemy";
  attacker->team_sight = 0x01;
  // An age of 50 makes the reset visible. A newly noted attacker starts with age 0 and damage 0;
  // noting the same one again resets the age alone.
  victim->retaliation_age = 50;
  victim->note_attacker(nullptr, attacker);
  EXPECT_EQ(victim->retaliation_target, attacker);
  EXPECT_EQ(victim->retaliation_age, 0);
  EXPECT_EQ(victim->retaliation_damage, 0);
  victim->retaliation_damage = 40;
  victim->retaliation_age = 9;
  victim->note_attacker(nullptr, attacker);
  EXPECT_EQ(victim->retaliation_damage, 40) << "the same attacker keeps its damage";
  EXPECT_EQ(victim->retaliation_age, 0);
}

TEST_F(TargetScan, TheAlertSquareIsClippedToTheInterior) {
  // Unit at cell (5, 5) of the 32 x 32 map: columns 3 to 7, of which 3 is a border ring.
  FIRE_UNIT* attacked = shooter_at(0, 5 * 32 + 16, 5 * 32 + 16);
  FIRE_UNIT* attacker = shooter_at(2, 20 * 32, 5 * 32);
  // The square reaches two cells each way from column 5, so 3 to 7, and the border takes away 3.
  // The pairs test the first and last column on either side of both edges.
  std::vector<std::pair<int, bool>> cells = {{3, false}, {4, true}, {7, true}, {8, false}};
  std::vector<FIRE_UNIT*> around;
  for (const auto& [x, noted] : cells) around.push_back(shooter_at(1, x * 32 + 16, 5 * 32 + 16));
  // This one stands in cell (6, 6), well inside the square, so only its death can keep it from
  // noting the attacker.
  FIRE_UNIT* dead = shooter_at(1, 6 * 32 + 16, 6 * 32 + 16);
  dead->flags |= UF_DEAD;
  alert_units_near(attacked, attacker);
  for (size_t i = 0; i < cells.size(); ++i)
    EXPECT_EQ(around[i]->retaliation_target == attacker, cells[i].second) << "column " << cells[i].first;
  EXPECT_EQ(attacked->retaliation_target, attacker) << "the unit itself is in its square";
  EXPECT_EQ(dead->retaliation_target, nullptr);
}

}  // namespace
}  // namespace combat_test
