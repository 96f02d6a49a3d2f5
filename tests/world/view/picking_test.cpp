// Picking: the distance bounds with and without a house, the four filters, the view's
// edges and the depth read through the ring.
#include "tests/world/view/view_fixture.h"
#include "world/descriptions/units/vehicle_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/view/picking.h"

namespace {

using namespace view_fixture;

// Checks which unit or house a view pixel picks. Units are measured by their distance on the map,
// while a house is hit through its sprite in the merged object layer, the depth stored at the
// pixel and the unit at its site. The tests therefore place units by map position, and build
// houses from a map object, a merged sprite, a site and a depth value that must agree.
class Picking : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // put_house needs a pool to add its record to, and the test of a free record needs index 60 to
    // lie within it.
    ASSERT_EQ(alloc_map_objects(64), 1);
  }
  // A unit whose pixel position lies dx, dy from map point (320, 320), the map point of
  // view pixel (0, 320) under camera (0, 0).
  static void place(TEST_UNIT& u, int dx, int dy) {
    // Position is cell * 32 plus an offset in 1/256 pixel. For dx = 23, 343 gives cell 10 and
    // offset 23 << 8 = 5888. The sums must not be negative, as / and % round towards zero.
    u.unit.cell_x = int16_t((320 + dx) / 32);
    u.unit.cell_y = int16_t((320 + dy) / 32);
    u.unit.offset_x = int16_t(((320 + dx) % 32) << 8);
    u.unit.offset_y = int16_t(((320 + dy) % 32) << 8);
  }
  // A house picture of layer 15 over view (0, 320) at depth 300, its site 3 held by house.
  void put_house(UNIT* house, int depth_at_pixel = 300) {
    // Static, because the sprite keeps a pointer to it after this method returns. Around (0, 320)
    // it covers columns -10 to 9 and rows 310 to 329.
    static PICTURE picture(-10, -10, 20, 20, RLE_OPAQUE);
    const uint16_t index = add_map_object(320, 320, uint16_t(7 << 11 | 3), 1);
    ASSERT_NE(index, MAP_NO_RECORD);
    VIEW_SPRITE s = view_sprite(0, 320, 300, picture, map_object_owner(index));
    ASSERT_GE(insert_view_sprite(7, &s), 0);
    // Without the merge the sprite would stay pending in layer 7, and picking looks in layer 15.
    merge_view_layers();
    set_house_site_unit(3, house);
    // Depth is stored plus 64 and shifted left by 5: 300 becomes 364 << 5 = 11648. Another
    // depth_at_pixel makes the pixel disagree with the sprite.
    g_draw_interface->depth[320 * 1024 + 0] = uint16_t((depth_at_pixel + 64) << 5);
  }
};

// The distance is the longer axis plus half the shorter, less half the radius, and must stay below
// 24: (20, 6) gives 23 and is picked, (20, 8) gives 24 and is not. With radius 10, 28 - 5 = 23
// passes and 29 - 5 = 24 fails.
TEST_F(Picking, AUnitIsPickedBelowTheFarLimitLessHalfItsRadius) {
  TANK_DESC desc("tank");   // only its radius is read
  const struct {
    int dx, dy, radius;
    bool picked;
  } cases[] = {{23, 0, 0, true}, {24, 0, 0, false}, {0, -23, 0, true}, {20, 6, 0, true},   // 20 + 3
               {20, 8, 0, false}, {28, 0, 10, true}, {29, 0, 10, false}, {28, 0, 11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " r" + std::to_string(c.radius));
    // Each case starts from an empty table, so the unit of the case before cannot be picked.
    g_unit_table = UNIT_TABLE{};
    TEST_UNIT u(5);
    desc.radius = c.radius;
    u.unit.description = &desc;
    place(u, c.dx, c.dy);
    EXPECT_EQ(pick_view_object(0, 320, 4, PICK_FAR_LIMIT, PICK_NEAR_LIMIT), c.picked ? 5 : 0);
  }
}

// Both units are at distance 10. A later unit replaces the first only if it is strictly nearer.
TEST_F(Picking, OfEqualUnitsTheFirstInTheListStays) {
  TEST_UNIT a(5), b(6);   // b is the head of the list
  place(a, 10, 0);
  place(b, 0, 10);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), 6);
}

// The near limit of 12 is exclusive: at distance 12 the house wins, at 11 the unit does.
TEST_F(Picking, WithAHouseHitAUnitIsPreferredOnlyBelowTheNearLimit) {
  TEST_UNIT house(12 << 10 | 1), near_unit(5);
  house.unit.team_sight = 1;
  put_house(&house.unit);
  place(near_unit, 12, 0);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), house.unit.id);
  place(near_unit, 11, 0);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), 5);
}

TEST_F(Picking, AHouseCountsOnlyAtItsDepthInItsPictureAndSeenByTheLocalSide) {
  TEST_UNIT house(12 << 10 | 1);
  house.unit.team_sight = 1;
  put_house(&house.unit);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), house.unit.id);
  // One step away from the sprite's depth of 300 is enough to lose the hit.
  g_draw_interface->depth[320 * 1024] = uint16_t((301 + 64) << 5);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), 0) << "another depth";
  g_draw_interface->depth[320 * 1024] = uint16_t((300 + 64) << 5);
  house.unit.team_sight = 2;
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), 0) << "not seen by the local side";
  house.unit.team_sight = 1;
  const VIEW_SPRITE& s = g_view_sprites.records[g_view_sprites.heads[VIEW_OBJECT_LAYER]];
  EXPECT_EQ(hit_house_sprite(10, 320, 300, &s), nullptr) << "right of the picture";
  EXPECT_EQ(hit_house_sprite(9, 310, 300, &s), &house.unit) << "the picture's last column and top row";
  VIEW_SPRITE other = s;
  // The owner must be recognised as no map object before it is used as an index.
  other.owner = 0x12345678;   // a mine mark or a wreck: no map object record is read
  EXPECT_EQ(hit_house_sprite(0, 320, 300, &other), nullptr);
  other.owner = map_object_owner(60);   // a record of the pool, but free
  EXPECT_EQ(hit_house_sprite(0, 320, 300, &other), nullptr);
}

// Filter 0 asks is_seen_by; 1 asks is_visible_to and wants an allied owner; 2 wants visible,
// pickable and the local side's bit in team_sight; 3 asks is_shown. The values 4 and -1 let the
// unit through.
TEST_F(Picking, TheFourFiltersAskTheUnitWithTheLocalPlayer) {
  // Static, so that the lambdas can read it without a capture and still convert to plain function
  // pointers.
  static int answers[4];
  UNIT_DRAW_DOUBLES d = recording_doubles();
  // For a player other than 2 the answer is 0, so a filter that passes the wrong player fails its
  // positive cases.
  d.is_seen_by = [](UNIT*, int player) { return player == 2 ? answers[0] : 0; };
  d.is_visible_to = [](UNIT*, int player) { return player == 2 ? answers[1] : 0; };
  d.is_pickable = [](UNIT*) { return answers[2]; };
  d.is_shown = [](UNIT*) { return answers[3]; };
  set_unit_draw_doubles(&d);
  g_game.local_player = 2;
  g_game.local_side_bit = 4;
  // Makes owner 7 an ally of player 2, while owner 8 is not.
  g_ally_masks[2] = 1 << 7;
  TEST_UNIT u(7 << 10 | 1);
  u.unit.owner = 7;
  const struct {
    int filter;
    int seen, visible, pickable, shown;
    uint8_t owner, sight;
    int passes;
  } cases[] = {
      {0, 1, 0, 0, 0, 7, 0, 1}, {0, 0, 1, 1, 1, 7, 4, 0},
      {1, 0, 1, 0, 0, 7, 0, 1}, {1, 0, 1, 0, 0, 8, 0, 0}, {1, 1, 0, 1, 1, 7, 4, 0},
      {2, 0, 1, 1, 0, 7, 4, 1}, {2, 0, 1, 1, 0, 7, 1, 0}, {2, 0, 1, 0, 0, 7, 4, 0}, {2, 0, 0, 1, 0, 7, 4, 0},
      {3, 0, 0, 0, 1, 7, 0, 1}, {3, 1, 1, 1, 0, 7, 4, 0},
      {4, 0, 0, 0, 0, 7, 0, 1}, {-1, 0, 0, 0, 0, 7, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("filter " + std::to_string(c.filter) + " owner " + std::to_string(c.owner));
    answers[0] = c.seen, answers[1] = c.visible, answers[2] = c.pickable, answers[3] = c.shown;
    u.unit.owner = c.owner;
    u.unit.team_sight = c.sight;
    EXPECT_EQ(field_object_filter(&u.unit, c.filter), c.passes);
    // At distance 0 the limits cannot reject the unit, so the filter alone decides the pick.
    place(u, 0, 0);
    EXPECT_EQ(pick_view_object(0, 320, c.filter, 24, 12), c.passes ? u.unit.id : 0);
  }
  // The mask is global and would otherwise outlast this test.
  g_ally_masks[2] = 0;
}

TEST_F(Picking, APointOutsideTheViewPicksNothing) {
  TEST_UNIT u(5);
  for (auto p : {std::pair{-1, 0}, {0, -1}, {1024, 0}, {0, 768}}) {
    // Turns the view pixel back into a map point, x = vx / 2 + vy and y = vy - vx / 2, so the unit
    // lies at or next to the point and only the view's bounds can refuse it. Pixel (1024, 0) gives
    // map (512, -512), cell (16, -16).
    u.unit.cell_x = int16_t(((p.first >> 1) + p.second) / 32);
    u.unit.cell_y = int16_t((p.second - (p.first >> 1)) / 32);
    EXPECT_EQ(pick_view_object(p.first, p.second, 4, 24, 12), 0) << p.first << "," << p.second;
  }
  // The same unit is picked at a point on the view's left edge, so the refusals above come from
  // the bounds.
  place(u, 0, 0);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), 5);
}

TEST_F(Picking, TheDepthIsReadThroughTheRingsWrap) {
  TEST_UNIT house(12 << 10 | 1);
  house.unit.team_sight = 1;
  put_house(&house.unit, 999);   // the unwrapped address holds another depth
  DRAW_INTERFACE* draw = g_draw_interface;
  // The origin counts bytes, two for each depth value, hence the factor 2.
  draw->ring_origin = 2 * (68 * 1024);   // screen row 0 at layer row 68; row 700 wraps to 0
  draw->ring_rows = 700;
  draw->depth[(320 + 68) * 1024] = uint16_t((300 + 64) << 5);
  EXPECT_EQ(pick_view_object(0, 320, 4, 24, 12), house.unit.id);
  // A point below the wrap: row 750 lies at layer row 50.
  VIEW_SPRITE& s = g_view_sprites.records[g_view_sprites.heads[VIEW_OBJECT_LAYER]];
  // Moves the stored sprite itself through the reference; its depth stays 300, so that value is
  // needed at the wrapped row 750 - 700 = 50.
  s.y = 750;
  draw->depth[50 * 1024] = uint16_t((300 + 64) << 5);
  EXPECT_EQ(pick_view_object(0, 750, 4, 24, 12), house.unit.id);
}

}  // namespace
