// The turreted armour's display through the row draw list: layer by layer for an intact,
// immobile, wrecked and selected tank, its flashes, what it marks frame after frame, the
// tank2's turret palette, the carrier's pips, refused rows and the muzzle points.
#include "controls/selection.h"
#include "tests/units/display/display_fixture.h"

#include "units/classes/unit_classes.h"

namespace {

using namespace display_fixture;

// The test tank stands at cell (10, 4): screen point (192, 224), one cell-aligned 16 x 8
// picture at (12, 28) in grid cells, its turret 64 pixels right at (16, 28).
constexpr int CX = 10, CY = 4, SX = 192, SY = 224;
constexpr int HULL = 3, TURRET = 5;

class TankDisplay : public DisplayTest {
 protected:
  // Builds and links a tank with known facings; without a description it is the plain test tank.
  // Callers that pass another kind use the same cell and the same expected points.
  TURRET_UNIT* tank(UNIT_DESC* d = nullptr, int player = 0) {
    TURRET_UNIT* u = armour(d ? d : &tank_, player, CX, CY);
    u->facing = HULL;
    u->turret_facing = TURRET;
    u->link_cell();
    return u;
  }

  // One drawn frame of the list: refresh, queue the visible cells, the six passes.
  void frame() {
    // Earlier calls are dropped first, so after a frame the record of calls holds this frame
    // alone. Collecting has to come before the two passes, which draw what it queued.
    calls().clear();
    field_collect_draw_items();
    draw_list_pass1();
    draw_list_pass2();
  }

  // Queues the unit and hands back its node (null when none was queued).
  const DRAW_RECORD* queued(TURRET_UNIT* u) {
    u->queue_draw();
    return record_of(u);
  }

  // The calls one layer makes, as "op x y picture-index" strings (flash frames as "gunN"
  // and "hullN").
  std::vector<std::string> layer(TURRET_UNIT* u, const DRAW_RECORD* node, int k) {
    // The sprite table comes from the unit's own description, so picture indices are right for the
    // test tank and for other tank kinds alike.
    const TANK_DESC* d = static_cast<const TANK_DESC*>(u->description);
    return layer_calls(u, node, k, d->graphics.sprites, TANK_SPRITES, {{&gun_flash_, "gun"}, {&hull_flash_, "hull"}});
  }
};

TEST_F(TankDisplay, LayerByLayer) {
  using V = std::vector<std::string>;
  const std::string P = std::to_string(SX) + " " + std::to_string(SY), M = std::to_string(SX + 64) + " " + std::to_string(SY);
  // Bit k of passes stands for layer k: 14 is layers 1 to 3, 15 adds the wreck's base in layer 0,
  // and 30 = 14 + 16 adds the selection overlay in layer 4.
  struct CASE {
    const char* what;
    bool immobile, dead, selected;
    int flash0, flash1;
    uint16_t passes;
    V layers[5];
  };
  const std::string hull = std::to_string(HULL), turret = std::to_string(TURRET);
  // The state selects a picture group: the second body picture is 32 + facing, or 64 + facing when
  // immobile, and a wreck has the single body 96 + facing. The turret goes from 192 + facing to
  // 224 + facing. The gun's flash is drawn with the turret in layer 3, the hull weapon's with the
  // body in layer 2.
  const CASE cases[] = {
      {"intact",
       false, false, false, 0, 0, 14,
       {{},
        {"shadow " + P + " " + std::to_string(160 + HULL), "shadow " + M + " " + std::to_string(256 + TURRET)},
        {"picture " + P + " " + hull, "picture " + P + " " + std::to_string(32 + HULL)},
        {"picture " + M + " " + std::to_string(192 + TURRET)},
        {}}},
      {"immobile, both weapons just fired",
       true, false, false, 32, 31, 14,
       {{},
        {"shadow " + P + " " + std::to_string(160 + HULL), "shadow " + M + " " + std::to_string(256 + TURRET)},
        {"picture " + P + " " + hull, "picture " + P + " " + std::to_string(64 + HULL),
         "flash " + std::to_string(SX - 8) + " " + std::to_string(SY) + " hull" + std::to_string(4 * HULL + 1)},
        {"picture " + M + " " + std::to_string(192 + TURRET),
         "flash " + std::to_string(SX + 80) + " " + std::to_string(SY + TURRET) + " gun" + std::to_string(4 * TURRET)},
        {}}},
      {"wreck: base, shadows, body, wrecked turret, no hull flash",
       false, true, false, 0, 31, 15,
       {{"picture " + P + " " + std::to_string(128 + HULL)},
        {"shadow " + P + " " + std::to_string(160 + HULL), "shadow " + M + " " + std::to_string(256 + TURRET)},
        {"picture " + P + " " + std::to_string(96 + HULL)},
        {"picture " + M + " " + std::to_string(224 + TURRET)},
        {}}},
      {"selected: see-through and the overlay",
       false, false, true, 0, 0, 30,
       {{},
        {"shadow " + P + " " + std::to_string(160 + HULL), "shadow " + M + " " + std::to_string(256 + TURRET)},
        {"checker " + P + " " + hull, "checker " + P + " " + std::to_string(32 + HULL)},
        {"checker " + M + " " + std::to_string(192 + TURRET)},
        {"hline 176 236", "hline 176 237", "hline 176 238", "hline 176 239", "hline 176 240"}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TURRET_UNIT* u = tank();
    u->immobile = c.immobile;
    if (c.dead) u->flags |= UF_DEAD;
    if (c.selected) selection_set_unit(u, true);
    // The frame is 32 minus the timer, added to 4 x facing: turret gun 4 x 5 + 0 = 20, hull weapon
    // 4 x 3 + 1 = 13. The wreck also has a running hull timer, so the missing flash there is due
    // to its death.
    u->flash_timers[0] = uint8_t(c.flash0);
    u->flash_timers[1] = uint8_t(c.flash1);
    u->ammunition[0] = 40;
    u->ammunition[1] = 400;
    const DRAW_RECORD* node = queued(u);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->flags, DRAW_KIND_UNIT | c.passes);
    // Rows are sorted by the hull's screen y; the turret, though drawn 64 pixels away, has no row
    // of its own.
    EXPECT_EQ(node->row_key, SY);
    EXPECT_TRUE(u->flags & UF_DRAW_QUEUED);
    for (int k = 0; k < 5; ++k) {
      // Layers without a pass bit are skipped, and their lists in the table stay empty.
      if (!(c.passes & (1 << k))) continue;
      EXPECT_EQ(layer(u, node, k), c.layers[k]) << "layer " << k;
    }
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    u->unlink_cell();
    delete_unit(u);
  }
}

TEST_F(TankDisplay, FlashesAreMarkedWhereTheyWillBeDrawnAndNoneForAMissingHullWeapon) {
  TURRET_UNIT* u = tank();
  u->flash_timers[0] = 30;
  u->flash_timers[1] = 30;
  queued(u);
  // Turret gun at (SX + 80, SY + 5), hull weapon at (SX - 8, SY); frames 4 x 4 from -2.
  EXPECT_EQ(cell(SX + 78, SY + 3) & MARK_RUNNING, MARK_RUNNING);
  EXPECT_EQ(cell(SX - 10, SY - 2) & MARK_RUNNING, MARK_RUNNING);
  clear_grid();
  // With the hull weapon gone but its timer still at 30, both steps have to refuse it: queue_draw
  // marks nothing at the old point, and layer 2 draws no flash.
  u->facing = NO_HULL_WEAPON_FACING;
  const DRAW_RECORD* node = queued(u);
  EXPECT_EQ(cell(SX - 10, SY - 2), 0) << "no hull weapon in this facing: nothing marked";
  for (const std::string& call : layer(u, node, 2)) EXPECT_EQ(call.find("flash"), std::string::npos) << call;
}

// Steps through changes in a fixed order, with the grid emptied between frames. Each step relies
// on the screen record that the frame before it left, so the steps cannot be reordered freely.
TEST_F(TankDisplay, AStandingTankMarksNothingAndATurretChangeOnlyTheTurret) {
  TURRET_UNIT* u = tank();
  frame();
  EXPECT_EQ(cell(SX, SY) & MARK_CHANGED, MARK_CHANGED) << "first shown: its whole area";
  EXPECT_EQ(cell(SX + 64, SY) & MARK_CHANGED, MARK_CHANGED);
  clear_grid();
  frame();
  EXPECT_EQ(count_cells(MARK_CHANGED), 0) << "nothing changed";
  // An exact comparison: the cell has the drawn and shadow bits and no change bit, so the tank is
  // painted into the picture but its area is not restored.
  EXPECT_EQ(cell(SX, SY), DIRTY_DRAWN | DIRTY_SHADOW) << "but drawn again";
  clear_grid();
  u->turret_facing = TURRET + 1;
  frame();
  EXPECT_EQ(cell(SX + 64, SY) & MARK_CHANGED, MARK_CHANGED);
  EXPECT_EQ(cell(SX, SY) & MARK_CHANGED, 0) << "the hull stays as it was";
  clear_grid();
  u->facing = HULL + 1;   // the body changes: the turret on it is marked too
  frame();
  EXPECT_EQ(cell(SX, SY) & MARK_CHANGED, MARK_CHANGED);
  EXPECT_EQ(cell(SX + 64, SY) & MARK_CHANGED, MARK_CHANGED);
  clear_grid();
  u->flags |= 15 << UF_HIGHLIGHT_SHIFT;   // highlighted: marked every frame, the new areas 88
  frame();
  EXPECT_EQ(cell(SX, SY) & MARK_RUNNING, MARK_RUNNING);
  clear_grid();
  // Selection starts as the highlight ends, so the body goes from a highlight palette to the
  // see-through picture, and its cell changes along with the bars.
  selection_set_unit(u, true);
  u->flags &= uint16_t(~UF_HIGHLIGHT_MASK);
  frame();
  EXPECT_EQ(cell(SX - 16, SY + 12) & MARK_CHANGED, MARK_CHANGED) << "the bars appear";
  EXPECT_EQ(cell(SX, SY) & MARK_CHANGED, MARK_CHANGED) << "and the body turns see-through";
}

TEST_F(TankDisplay, AnUnseenTankIsNeitherQueuedNorRefreshedAndMarkedWholeWhenSeenAgain) {
  TURRET_UNIT* u = tank();
  frame();
  clear_grid();
  // Losing sight restores the old area and sets the record to SCREEN_HIDDEN. The next frame then
  // has nothing left to restore, and when sight returns the hidden record makes the whole area
  // count as new.
  u->team_sight = 0;
  frame();
  EXPECT_EQ(cell(SX, SY), MARK_CHANGED) << "its last area is restored once";
  EXPECT_EQ(u->screen.y, SCREEN_HIDDEN);
  EXPECT_FALSE(u->flags & UF_DRAW_QUEUED);
  EXPECT_EQ(draw_list_after_draw(), nullptr) << "not queued";
  clear_grid();
  frame();
  EXPECT_EQ(count_cells(0xFF), 0) << "not refreshed, not drawn";
  u->team_sight = 1;
  frame();
  EXPECT_EQ(cell(SX, SY) & MARK_CHANGED, MARK_CHANGED);
  EXPECT_EQ(cell(SX + 64, SY) & MARK_CHANGED, MARK_CHANGED);
}

TEST_F(TankDisplay, ATankLeavingTheMapHasItsLastAreaRepainted) {
  TURRET_UNIT* u = tank();
  selection_set_unit(u, true);
  frame();
  clear_grid();
  // No frame follows: leave_map itself marks the hull, the turret and the bars from the stored
  // record, before the tank can no longer be asked.
  u->leave_map();
  EXPECT_EQ(cell(SX, SY), MARK_CHANGED);
  EXPECT_EQ(cell(SX + 64, SY), MARK_CHANGED);
  EXPECT_EQ(cell(SX - 16, SY + 12), MARK_CHANGED) << "and its bars";
}

TEST_F(TankDisplay, RowsOutsideTheBucketsAreNotDrawn) {
  struct CASE {
    int camera_y;
    bool drawn;
  };
  // A row is SY minus the camera's y: the cases give -161, -160, 863 and 864. Rows from -160 to
  // 863 are accepted, both ends included, which is 1024 rows.
  const CASE cases[] = {{SY + 161, false}, {SY + 160, true}, {SY - 863, true}, {SY - 864, false}};
  TURRET_UNIT* u = tank();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.camera_y);
    g_field_view.camera_y = c.camera_y;
    // An empty screen record removes what the previous case left, so SCREEN_HIDDEN below can only
    // have been set by this call.
    u->screen = SCREEN_RECORD{};
    clear_grid();
    const DRAW_RECORD* node = queued(u);
    EXPECT_EQ(node != nullptr, c.drawn);
    EXPECT_EQ((u->flags & UF_DRAW_QUEUED) != 0, c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(u->screen.y, SCREEN_HIDDEN) << "marked whole when it is drawn again";
    }
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  }
}

TEST_F(TankDisplay, Tank2DrawsItsTurretInItsOwnPalette) {
  TURRET_UNIT* u = tank(&tank2_);
  // The highlight selects the second palette of a group, 256 entries on. Using it shows that the
  // blink step is applied to the turret's own colours and to the base's colours alike, and not
  // just the first palette of each.
  u->flags |= 3 << UF_HIGHLIGHT_SHIFT;   // blink 1: the highlight palettes
  const DRAW_RECORD* node = queued(u);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->extra, 1);
  calls().clear();
  u->draw_layer_3(node);
  ASSERT_EQ(calls_of("picture").size(), 1u);
  // Layer 3 reads the description's own colours and layer 2 the shared ones, so the same blink
  // offset leads to two different addresses.
  EXPECT_EQ(calls_of("picture")[0].palette, tank2_.own_colours + 256);
  calls().clear();
  u->draw_layer_2(node);
  ASSERT_EQ(calls_of("picture").size(), 2u);
  EXPECT_EQ(calls_of("picture")[0].palette, colours_ + 256) << "the hull keeps the base's palette";
}

TEST_F(TankDisplay, ACarrierShowsItsPassengersAsPipsToItsOwner) {
  APC_UNIT* u = static_cast<APC_UNIT*>(tank(&apc_));
  u->passengers[0].description = &tank_;
  u->passengers[2].description = &tank_;
  u->passengers[3].description = &tank_;   // beyond its stock of 3
  selection_set_unit(u, true);
  const DRAW_RECORD* node = queued(u);
  // Each place takes two bits: place 0 gives 1 and place 2 gives 1 << 4 = 0x10, together 0x11.
  // Place 3 would add 0x40, but the stock of 3 leaves it out.
  EXPECT_EQ(u->screen.pips, 0x11u);
  calls().clear();
  u->draw_layer_4(node);
  // Three frames for three places, but two fills for the occupied ones. Pips are 4 pixels apart,
  // so place 0 is filled at 1 and place 2 at 1 + 2 x 4 = 9 from the row's left end.
  EXPECT_EQ(calls_of("rect").size(), 3u);
  const std::vector<CALL> fills = calls_of("fill");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].args[0], SX - 6 + 1);
  EXPECT_EQ(fills[1].args[0], SX - 6 + 9);
  EXPECT_EQ(fills[0].args[4], 1000 + USER_HEALTH_GOOD);
  // A passenger leaving changes the overlay: the pip row is marked.
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  clear_grid();
  // The pips are part of the stored screen record, so emptying a place is enough for the refresh
  // to mark their row, 5 pixels above the bars.
  u->passengers[2].description = nullptr;
  u->refresh_screen_area();
  EXPECT_EQ(cell(SX - 6, SY + 12 - 5) & MARK_CHANGED, MARK_CHANGED);
  // Another player's carrier shows no pips.
  APC_UNIT* other = static_cast<APC_UNIT*>(armour(&apc_, 1, CX + 4, CY));
  other->passengers[0].description = &tank_;
  selection_set_unit(other, true);
  // This carrier is selected and has a passenger, so only its owner, player 1, can be the reason
  // for the empty pips.
  node = queued(other);
  EXPECT_EQ(other->screen.pips, 0u);
  calls().clear();
  other->draw_layer_4(node);
  EXPECT_TRUE(calls_of("rect").empty());
}

TEST_F(TankDisplay, MuzzlePointsComeFromTheHotTables) {
  TURRET_UNIT* u = tank();
  struct CASE {
    int weapon, facing, turret, x, y;
  };
  // Weapon 0 adds the mount for the hull's facing and the muzzle for the turret's facing: x = 64 +
  // 16 = 80, y = 0 + 7. Weapon 1 depends on the hull alone and gives (0, 0) where it is absent.
  // Facings wrap at 32, so 35 and 39 read the entries 3 and 7.
  const CASE cases[] = {{0, 3, 7, MOUNT_X + MUZZLE_X, 7},
                        {1, 3, 7, HULL_WEAPON_X, 0},
                        {1, NO_HULL_WEAPON_FACING, 7, 0, 0},
                        {0, 35, 39, MOUNT_X + MUZZLE_X, 7}};
  for (const CASE& c : cases) {
    u->facing = uint8_t(c.facing);
    u->turret_facing = uint8_t(c.turret);
    int x = -1, y = -1;
    u->weapon_origin(c.weapon, &x, &y);
    EXPECT_EQ(x, c.x) << c.weapon << " " << c.facing;
    EXPECT_EQ(y, c.y) << c.weapon << " " << c.facing;
  }
  // Table values from a file are kept to 1024 pixels: their sums never overflow.
  tank_.graphics.hot[0][3] = {0x7ffffff0, -0x7ffffff0};
  // The turret's facing is still 39 from the last case, entry 7. The mount is limited before the
  // muzzle is added, so the sums go past the limit: 1024 + 16 = 1040 and -1024 + 7 = -1017.
  u->facing = 3;
  int x = 0, y = 0;
  u->weapon_origin(0, &x, &y);
  EXPECT_EQ(x, 1024 + MUZZLE_X);
  EXPECT_EQ(y, -1024 + 7);
}

}  // namespace
