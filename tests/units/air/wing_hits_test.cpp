// Explosions among the planes: the linear fall-off of the damage, one shot-down report
// with the shooter, the bar's hit time.
#include "tests/units/air/air_fixture.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "units/unit_shot_seam.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"

namespace air_test {
namespace {

// Stands in as the game mode and keeps each shot-down report, so a test can check both its
// contents and how many came.
struct RECORDING_MODE : cgame {
  struct DOWN {
    int owner;
    const PLANE_DESC* plane;
    int shooter;
  };
  std::vector<DOWN> downs;
  void plane_shot_down(int owner, const PLANE_DESC* plane, int shooter) override {
    downs.push_back({owner, plane, shooter});
  }
};

class AirHits : public AirTest {
 protected:
  void SetUp() override {
    AirTest::SetUp();
    // The name tables are global, so the whole set is copied here and put back in TearDown;
    // otherwise the added hit type would leak into later tests.
    saved_types_ = g_name_tables;
    // The 100 is the range in pixels over which the damage falls off. The count is raised only if
    // needed, so that index 5 is valid and no existing type is cut off.
    g_name_tables.hit_types[5] = HIT_TYPE{"air", 100, 0, HIT_MODE_AIR, 0};
    if (g_name_tables.hit_type_count < 6) g_name_tables.hit_type_count = 6;
    flak_.hit_type = 5;
    g_game.game_mode = &mode_;
    g_game.game_tick = 500;
    stock(2, 0, &bomber_, 1, 5);
    w_ = call(2, 0, 1, 1024, 768);
    ASSERT_NE(w_, nullptr);
    p_ = w_->planes;
    p_->x = 1000.0f, p_->y = 1000.0f;
  }
  void TearDown() override {
    // mode_ dies with the fixture, so the global pointer to it must be cleared first.
    g_game.game_mode = nullptr;
    g_name_tables = saved_types_;
    AirTest::TearDown();
  }
  // Builds a loose record outside the shot pool, so no pools are needed. Targets are unsigned, and
  // the base of 1000 keeps negative offsets such as -60 in range.
  SHOT_RECORD shot_at_offset(int dx, int dy, int damage) {
    SHOT_RECORD r{};
    r.description = &flak_;
    r.target_x = uint16_t(1000 + dx);
    r.target_y = uint16_t(1000 + dy);
    r.damage = uint16_t(damage);
    r.owner = 1;
    return r;
  }
  NAME_TABLES saved_types_;
  SHOT_DESC flak_{"flak"};
  RECORDING_MODE mode_;
  WING* w_ = nullptr;
  PLANE* p_ = nullptr;
};

TEST_F(AirHits, TheDamageFallsLinearlyToNothingAtTheRange) {
  const struct {
    int dx, dy, damage, health_after;
  } cases[] = {
      {100, 0, 50, 100},   // at the range: nothing
      {0, 0, 30, 70},      // at 0: the full damage
      {40, 20, 50, 75},    // d = 40 + 20 / 2 = 50: 50 - 50 x 50 / 100 = 25
      {-60, 0, 10, 96},    // d = 60: 10 - 6 = 4
      {0, 0, 500, 0},      // never below 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dx);
    // Every case starts from a whole, flying plane, since the damage of one case would otherwise
    // carry over into the next.
    p_->health = 100;
    p_->flying = 1;
    p_->last_hit_tick = 0;
    SHOT_RECORD shot = shot_at_offset(c.dx, c.dy, c.damage);
    air_explosion_hit(&shot, 0);
    EXPECT_EQ(p_->health, c.health_after);
    // Only an explosion within the range renews the hit time. At distance 100 it keeps the 0 set
    // above, so no health bar would be triggered.
    EXPECT_EQ(p_->last_hit_tick, c.dx == 100 ? 0u : 500u);
  }
  // A non-zero skip value of the explosion does nothing.
  p_->health = 100;
  SHOT_RECORD shot = shot_at_offset(0, 0, 30);
  air_explosion_hit(&shot, 1);
  EXPECT_EQ(p_->health, 100);
}

TEST_F(AirHits, AShotDownPlaneIsReportedOnceWithTheShootersOwner) {
  SHOT_RECORD shot = shot_at_offset(0, 0, 150);
  air_explosion_hit(&shot, 0);
  EXPECT_EQ(p_->health, 0);
  EXPECT_EQ(p_->flying, 0) << "the anti-aircraft scans no longer see it";
  ASSERT_EQ(mode_.downs.size(), 1u);
  EXPECT_EQ(mode_.downs[0].owner, 2);
  EXPECT_EQ(mode_.downs[0].shooter, 1);
  EXPECT_EQ(mode_.downs[0].plane, &bomber_);
  // A later tick makes the second hit visible in last_hit_tick, although health and the number of
  // reports no longer change.
  g_game.game_tick = 600;
  air_explosion_hit(&shot, 0);
  EXPECT_EQ(mode_.downs.size(), 1u) << "not again";
  EXPECT_EQ(p_->last_hit_tick, 600u) << "but the hit time is renewed";
}

TEST_F(AirHits, AShellOfTheAirModeHitsThePlanesWhereItBursts) {
  // This test takes a real record from the pool and goes through the shell's own impact, which
  // shows that a hit type of the air mode leads to the planes.
  ASSERT_EQ(alloc_effect_pools(), 1);
  SHOT_RECORD* shot = flak_.take_record(0);
  ASSERT_NE(shot, nullptr);
  shot->target_x = 1010, shot->target_y = 1000, shot->damage = 40, shot->owner = 0;
  flak_.ground_chance = 0;
  flak_.impact(shot);
  // At distance 10 the loss is 40 - 4 = 36, leaving 64.
  EXPECT_EQ(p_->health, 100 - (40 - 40 * 10 / 100));
  free_effect_pools();
}

}  // namespace
}  // namespace air_test
