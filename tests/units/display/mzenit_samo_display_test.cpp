// The anti-aircraft vehicle's and the self-propelled gun's drawing: layer by layer on the
// ground, in the air and as a wreck; the turret re-marked and the flashes moved to the
// air barrels when a plane is taken; the gun's layers, and no flash where its weapon's
// offset x is 0.
#include "tests/units/display/display_fixture.h"

#include <cstdio>

#include "controls/selection.h"
#include "units/classes/unit_classes.h"

namespace display_fixture {
namespace {

// The cell and the screen point belong together: 32 x (10 - 4) = 192 and 16 x (10 + 4) = 224. If
// CX or CY changes, SX and SY must follow, or the expected strings name the wrong place. MX is the
// turret's mount, to the right of the hull's point.
constexpr int CX = 10, CY = 4, SX = 192, SY = 224, MX = SX + MOUNT_X;
// The two facings differ so that an expected picture index shows which of them chose it: 160 + 3 =
// 163 is the hull's shadow, 256 + 5 = 261 the turret's.
constexpr int HULL = 3, TURRET = 5;
// Barrel b's point from the mount: ground barrels 32 pixels apart to the right, the air
// barrels the same 40 pixels higher, so that every 4 x 4 flash lies in one grid cell of
// its own.
int barrel_x(int b) { return 40 + 32 * b; }
// Tables 0 to 3 hold the ground barrels, 4 to 7 the air barrels. GROUND_Y and AIR_Y repeat these
// two offsets on the screen, 224 + 4 = 228 and 224 - 36 = 188, so the pairs must change together.
int barrel_y(int table) { return table < 4 ? 4 : -36; }
constexpr int GROUND_Y = SY + 4, AIR_Y = SY - 36;

using V = std::vector<std::string>;
std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Weapon 0 and the air weapon get different flash animations, so the name in a layer string,
// "ground" or "air", tells which weapon supplied the flash.
class MzenitDisplay : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    pictures_.fill(&mzenit_, colours_);
    std::snprintf(mzenit_.display_name, sizeof mzenit_.display_name, "zsu");
    // A table has the same offset for its 32 facings, so turning the turret changes the pictures
    // but not the barrel points. Table 6, for example, is barrel 6 & 3 = 2 at the air height: 40 +
    // 32 x 2 = 104 to the right and 36 up.
    for (int t = 0; t < 8; ++t)
      for (int f = 0; f < 32; ++f) mzenit_.air_hot[32 * t + f] = {barrel_x(t & 3), barrel_y(t)};
    mzenit_.weapons[0].animation = &gun_flash_.desc;
    mzenit_.air_weapon.animation = &air_flash_.desc;
  }
  // Both facings are set before the unit is linked and drawn, so its first screen record already
  // holds them and a later refresh finds no turn to repaint.
  MZENIT_UNIT* mzenit() {
    auto* u = armour<MZENIT_UNIT>(&mzenit_, 0, CX, CY);
    u->facing = HULL;
    u->turret_facing = TURRET;
    u->link_cell();
    return u;
  }
  V layer(MZENIT_UNIT* u, const DRAW_RECORD* node, int k) {
    return layer_calls(u, node, k, mzenit_.graphics.sprites, TANK_SPRITES, {{&gun_flash_, "ground"}, {&air_flash_, "air"}});
  }
  MZENIT_DESC mzenit_{"zsu"};
  TANK_PICTURES pictures_;
  FLASH air_flash_;
};

TEST_F(MzenitDisplay, GroundAirAndWreckLayerByLayer) {
  const std::string P = at(SX, SY), M = at(MX, SY);
  const std::string hull_shadow = "shadow " + P + " " + std::to_string(160 + HULL);
  const std::string turret_shadow = "shadow " + M + " " + std::to_string(256 + TURRET);
  // An undamaged body is two pictures, facing and 32 + facing, here 3 and 35. The wreck replaces
  // both with the single picture 96 + facing.
  const std::string hull = "picture " + P + " " + std::to_string(HULL);
  const std::string intact = "picture " + P + " " + std::to_string(32 + HULL);
  // Barrel 0 just fired (frame 0 of the turret's group), barrel 3 a tick ago (frame 1).
  const std::string f0 = std::to_string(4 * TURRET), f1 = std::to_string(4 * TURRET + 1);
  // Bit k of passes stands for layer k: 14 = 2 + 4 + 8 is layers 1 to 3, and the wreck's 15 adds
  // layer 0 for its base. The wreck keeps bit 3 although its layer 3 draws nothing.
  struct CASE {
    const char* what;
    bool air, dead;
    uint16_t passes;
    V layers[4];
  } cases[] = {
      {"ground: the ground turret and weapon 0's flashes at the ground barrels",
       false, false, 14,
       {{},
        {hull_shadow, turret_shadow},
        {hull, intact},
        {"picture " + M + " " + std::to_string(192 + TURRET), "flash " + at(MX + barrel_x(0), GROUND_Y) + " ground" + f0,
         "flash " + at(MX + barrel_x(3), GROUND_Y) + " ground" + f1}}},
      {"air: the air turret and the anti-aircraft weapon's flashes at the air barrels",
       true, false, 14,
       {{},
        {hull_shadow, turret_shadow},
        {hull, intact},
        {"picture " + M + " " + std::to_string(224 + TURRET), "flash " + at(MX + barrel_x(0), AIR_Y) + " air" + f0,
         "flash " + at(MX + barrel_x(3), AIR_Y) + " air" + f1}}},
      {"wreck: base, hull shadow and wreck body; no turret, no turret shadow, no flash",
       true, true, 15,
       {{"picture " + P + " " + std::to_string(128 + HULL)},
        {hull_shadow},
        {"picture " + P + " " + std::to_string(96 + HULL)},
        {}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    MZENIT_UNIT* u = mzenit();
    u->air_engaged = c.air;
    if (c.dead) u->flags |= UF_DEAD;
    // A timer counts down from 32, so the frame is 32 minus the timer: 32 gives frame 0 and 31
    // frame 1. Barrels 0 and 1 run on flash_timers, 2 and 3 on barrel_flash, which makes
    // barrel_flash[1] barrel 3. The wreck gets the same timers, so its missing flashes come from
    // its death.
    u->flash_timers[0] = 32;
    u->barrel_flash[1] = 31;
    clear_grid();
    u->queue_draw();
    const DRAW_RECORD* node = record_of(u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, DRAW_KIND_UNIT | c.passes);
    EXPECT_EQ(node->extra, 0);
    for (int k = 0; k < 4; ++k)
      if (c.passes & (1 << k)) {
        EXPECT_EQ(layer(u, node, k), c.layers[k]) << "layer " << k;
      }
    if (c.dead) {
      EXPECT_EQ(cell(MX, SY), 0) << "a wreck marks no turret";
    }
    // The unit leaves its cell before it is deleted, and the list is renewed so that the next case
    // finds no record of this one.
    u->unlink_cell();
    delete_unit(u);
    fresh_list();
  }
}

TEST_F(MzenitDisplay, TakingAPlaneRemarksTheTurretAndMovesTheFlashesToTheAirBarrels) {
  MZENIT_UNIT* u = mzenit();
  // The first queue_draw stores what was shown. The refresh and second draw below then have a
  // state to compare with, and marks in the grid after them would mean a change that did not
  // happen.
  u->queue_draw();
  clear_grid();
  u->refresh_screen_area();
  fresh_list();
  u->queue_draw();
  EXPECT_EQ(count_cells(0xFF), 0) << "nothing changed: nothing marked";
  // The turret's facing stays the same; only the switch from picture 192 + 5 to 224 + 5 makes the
  // refresh mark the mount's cell.
  u->air_engaged = 1;
  u->refresh_screen_area();
  EXPECT_EQ(cell(MX, SY) & MARK_CHANGED, MARK_CHANGED) << "the turret of the new set is restored and presented";
  EXPECT_EQ(cell(SX, SY), 0) << "the hull stays";
  fresh_list();
  clear_grid();
  // Timer 30 is frame 2, inside the loop of four frames. With the four barrels firing at once and
  // each flash in its own cell, the count of DIRTY_REPEAT cells must be exactly 4; a flash marked
  // twice at different points would raise it.
  u->flash_timers[0] = u->flash_timers[1] = u->barrel_flash[0] = u->barrel_flash[1] = 30;
  u->queue_draw();
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(cell(MX + barrel_x(b), AIR_Y) & MARK_RUNNING, MARK_RUNNING) << "air barrel";
    EXPECT_EQ(cell(MX + barrel_x(b), GROUND_Y) & DIRTY_REPEAT, 0) << "not the ground barrel";
  }
  EXPECT_EQ(count_cells(DIRTY_REPEAT), 4);
  // A flash that runs beyond the air weapon's loop shows nothing.
  fresh_list();
  clear_grid();
  // 32 - 28 = 4 is one past the last frame, 3, so the timers still run but there is no picture to
  // mark.
  u->flash_timers[0] = u->flash_timers[1] = u->barrel_flash[0] = u->barrel_flash[1] = 28;
  u->queue_draw();
  EXPECT_EQ(count_cells(DIRTY_REPEAT), 0);
  // Leaving the map restores the air turret's area.
  clear_grid();
  u->leave_map();
  EXPECT_EQ(cell(MX, SY), MARK_CHANGED);
  EXPECT_EQ(cell(SX, SY), MARK_CHANGED);
}

// weapon_origin takes the table number here, not a weapon: 6 is air barrel 2. It hands out the
// stored value unchanged, while drawing limits it, so a caller that adds to the result has to
// expect huge values.
TEST_F(MzenitDisplay, BarrelPointsByModeAndTurretFacing) {
  MZENIT_UNIT* u = mzenit();
  mzenit_.air_hot[32 * 6 + 7] = {0x7ffffff0, -0x7ffffff0};
  u->turret_facing = 7;
  int x = 0, y = 0;
  u->weapon_origin(6, &x, &y);
  EXPECT_EQ(x, 0x7ffffff0) << "the table's value as read";
  u->weapon_origin(8, &x, &y);
  EXPECT_EQ(x, NO_HOT) << "no ninth table";
  // Drawn, the offset is kept to 1024 pixels.
  u->air_engaged = 1;
  // barrel_flash[0] is barrel 2, and in the air that reads table 4 + 2 = 6, the one with the
  // extreme values. Entry 0 of layer 3 is the turret picture, so the flash is entry 1; its frame
  // is 4 x 7 + 0 = 28.
  u->barrel_flash[0] = 32;
  u->queue_draw();
  const DRAW_RECORD* node = record_of(u);
  ASSERT_NE(node, nullptr);
  const V drawn = layer(u, node, 3);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1], "flash " + at(MX + 1024, SY - 1024) + " air" + std::to_string(4 * 7));
}

// The class bits alone must not let the drawing code read tank pictures from a description that
// has none. A running flash timer is set so that the flash path is tried as well.
TEST_F(MzenitDisplay, AUnitWhoseDescriptionOnlyClaimsTheClassDrawsAndMarksNothing) {
  units_test::TEST_DESC odd{"odd", "mzenit"};
  odd.flags |= MZENIT_DESC_CLASS_BIT | TANK_DESC_CLASS_BIT;   // the bits, not the class
  auto* u = armour<MZENIT_UNIT>(&odd, 0, CX, CY);
  ASSERT_NE(u, nullptr);
  u->link_cell();
  u->flash_timers[0] = 32;
  u->queue_draw();
  EXPECT_EQ(record_of(u), nullptr);
  EXPECT_EQ(count_cells(0xFF), 0);
  // Nothing was queued, so there is no record to pass on. A hand-made one at the unit's point
  // shows that the layer methods check the description themselves and do not rely on queue_draw
  // having refused it.
  DRAW_RECORD node{};
  node.x = SX;
  node.y = SY;
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(layer(u, &node, k).empty()) << "layer " << k;
  calls().clear();
  u->refresh_screen_area();
  u->leave_map();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(count_cells(0xFF), 0);
}

// ---- the self-propelled gun ----

class DISPLAYED_SAMO : public SAMO_DESC {
 public:
  // The 192 pictures are six groups of 32 facings, without the turret groups of a tank. They are
  // made here, so load_graphics only reports success and graphics_loaded is set by hand.
  DISPLAYED_SAMO() : SAMO_DESC("su") {
    std::snprintf(display_name, sizeof display_name, "su");
    for (int i = 0; i < 192; ++i) {
      pictures[i].set(0, 0, 16, 8);
      sprites[i] = pictures[i].sprite();
    }
    // The weapons lie on opposite sides, (24, -8) and (-24, 8), so a flash from the wrong table
    // shows in its position. Facing 7 gives weapon 0 an x of 0, and facing 8 marks weapon 1 as
    // absent with NO_HOT.
    for (int f = 0; f < 32; ++f) {
      hot[0][f] = {f == ZERO_X_FACING ? 0 : 24, -8};
      hot[1][f] = f == NO_WEAPON1_FACING ? HOT_POINT{NO_HOT, 0} : HOT_POINT{-24, 8};
    }
    health = 300;
    selector = 16;
    ammo1 = 20;
    graphics_loaded = 1;
  }
  int load_graphics() override { return 1; }
  static constexpr int ZERO_X_FACING = 7, NO_WEAPON1_FACING = 8;
  PICTURE pictures[192];
};

class SamoDisplay : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    samo_.weapons[0].animation = &gun_flash_.desc;
    samo_.weapons[1].animation = &hull_flash_.desc;
  }
  V layer(SAMO_UNIT* u, const DRAW_RECORD* node, int k) {
    return layer_calls(u, node, k, samo_.sprites, 192, {{&gun_flash_, "gun"}, {&hull_flash_, "hull"}});
  }
  DISPLAYED_SAMO samo_;
};

// The passes are 6 = 2 + 4 for layers 1 and 2, 7 with the wreck's base, and 6 | 16 = 22 with the
// bars. Having no turret, the gun draws its flashes in layer 2, after the two body pictures.
TEST_F(SamoDisplay, IntactWreckAndSelectedNeverInLayer3) {
  const std::string P = at(SX, SY), h = std::to_string(HULL);
  struct CASE {
    const char* what;
    bool dead, selected;
    uint16_t passes;
    V layers[5];
  } cases[] = {
      {"intact, both weapons firing",
       false, false, 6,
       {{},
        {"shadow " + P + " " + std::to_string(160 + HULL)},
        {"picture " + P + " " + h, "picture " + P + " " + std::to_string(32 + HULL),
         "flash " + at(SX + 24, SY - 8) + " gun" + std::to_string(4 * HULL),
         "flash " + at(SX - 24, SY + 8) + " hull" + std::to_string(4 * HULL)},
        {},
        {}}},
      {"wreck: base in layer 0, wreck body, no flash",
       true, false, 7,
       {{"picture " + P + " " + std::to_string(128 + HULL)},
        {"shadow " + P + " " + std::to_string(160 + HULL)},
        {"picture " + P + " " + std::to_string(96 + HULL)},
        {},
        {}}},
      {"selected: see-through and the bars with its one ammunition kind",
       false, true, 6 | 16,
       {{},
        {"shadow " + P + " " + std::to_string(160 + HULL)},
        {"checker " + P + " " + h, "checker " + P + " " + std::to_string(32 + HULL),
         "flash " + at(SX + 24, SY - 8) + " gun" + std::to_string(4 * HULL),
         "flash " + at(SX - 24, SY + 8) + " hull" + std::to_string(4 * HULL)},
        {},
        {"hline 192 236", "hline 176 236", "hline 176 237", "hline 176 238", "hline 176 239"}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    auto* u = armour<SAMO_UNIT>(&samo_, 0, CX, CY);
    ASSERT_NE(u, nullptr);
    u->link_cell();
    u->facing = HULL;
    u->health = 300;
    u->ammunition[0] = 10;
    u->flash_timers[0] = u->flash_timers[1] = 32;
    if (c.dead) u->flags |= UF_DEAD;
    if (c.selected) selection_set_unit(u, true);
    u->queue_draw();
    const DRAW_RECORD* node = record_of(u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, DRAW_KIND_UNIT | c.passes);
    EXPECT_FALSE(node->flags & 8) << "no layer 3";
    // The five layers are called even where their pass bit is clear, so a layer that was not asked
    // for must also draw nothing when called directly.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(layer(u, node, k), c.layers[k]) << "layer " << k;
    u->unlink_cell();
    delete_unit(u);
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  }
}

TEST_F(SamoDisplay, AWeaponWithOffsetXZeroNeverFlashes) {
  const struct {
    int facing, weapon;
  } cases[] = {{DISPLAYED_SAMO::ZERO_X_FACING, 0}, {DISPLAYED_SAMO::NO_WEAPON1_FACING, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facing);
    auto* u = armour<SAMO_UNIT>(&samo_, 0, CX, CY);
    ASSERT_NE(u, nullptr);
    u->link_cell();
    u->facing = uint8_t(c.facing);
    // Timers 32 to 29 are frames 0 to 3. Each step starts with an empty grid and a new list, so a
    // flash in a single frame cannot hide behind the others.
    for (int t = 32; t > 28; --t) {   // through the whole loop
      u->flash_timers[c.weapon] = uint8_t(t);
      clear_grid();
      free_draw_list();
      ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
      u->queue_draw();
      EXPECT_EQ(count_cells(DIRTY_REPEAT), 0) << "nothing marked 88";
      const DRAW_RECORD* node = record_of(u);
      ASSERT_NE(node, nullptr);
      for (const std::string& call : layer(u, node, 2)) EXPECT_EQ(call.find("flash"), std::string::npos) << call;
    }
    // The start value -1 shows that weapon_origin really writes its results: for an absent weapon
    // it turns the stored NO_HOT into (0, 0).
    int x = -1, y = -1;
    u->weapon_origin(1, &x, &y);
    if (c.weapon == 1) {
      EXPECT_EQ(x, 0);
      EXPECT_EQ(y, 0) << "no weapon 1 in this facing: (0, 0)";
    }
    u->unlink_cell();
    delete_unit(u);
  }
}

TEST_F(SamoDisplay, ASecondFrameWithNoTickMarksNoCell) {
  auto* u = armour<SAMO_UNIT>(&samo_, 0, CX, CY);
  ASSERT_NE(u, nullptr);
  u->link_cell();
  u->facing = HULL;
  selection_set_unit(u, true);
  u->queue_draw();
  clear_grid();
  // The order is that of a real frame: refresh first, comparing with the last drawing, then a new
  // list, then queueing. Without the first queue_draw above, the refresh would have nothing to
  // compare with.
  u->refresh_screen_area();
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  u->queue_draw();
  EXPECT_EQ(count_cells(0xFF), 0);
  u->ammunition[0] = 5;   // the next shot changes its bar: the overlay is repainted
  u->refresh_screen_area();
  EXPECT_EQ(cell(SX - 16, SY + 12) & MARK_CHANGED, MARK_CHANGED);
  EXPECT_EQ(cell(SX, SY), 0) << "not its body";
  u->unlink_cell();
}

}  // namespace
}  // namespace display_fixture
