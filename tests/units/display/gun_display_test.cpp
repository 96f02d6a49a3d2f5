// The crewed guns' drawing: the carriage picture of the facing, packed while limbered,
// queued for layers 0 to 2 while the local side sees the gun; one table of the anti-tank
// gun deployed, packed, towed and firing and the anti-aircraft gun on the ground and in
// the air, their flashes at the muzzles of the right set; crew in front of and behind.
#include "tests/units/display/display_fixture.h"

#include <cstdio>
#include <functional>

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/gun_desc.h"

namespace display_fixture {
namespace {

// An anti-tank gun description that needs no graphics files: its sprite table points at boxes held
// in the object itself, and load_graphics reports success at once. As the boxes are separate
// objects, a test can tell from the pointer in a drawing call which index the gun chose.
class GUN_PICTURE_DESC : public ATG_DESC {
 public:
  GUN_PICTURE_DESC() : ATG_DESC("atg") {
    health = 80;
    for (uint32_t i = 0; i < TOWGUN_SPRITES; ++i) {
      pictures[i].set(0, 0, 16, 8);
      sprites[i] = pictures[i].sprite();
    }
    // The 32 facings share one point per set, so a flash position tells the recoil state and not
    // the facing. For a gun at (128, 384) the recoiling muzzle puts the flash at (144, 382).
    for (int f = 0; f < 32; ++f) {
      hot[1][f] = {20, -4};   // the muzzle, and recoiling
      hot[2][f] = {16, -2};
    }
    std::snprintf(display_name, sizeof display_name, "atg");
  }
  UNIT* make_unit() override { return unit_object_create("atg", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[TOWGUN_SPRITES];
};

// The anti-aircraft gun: its muzzle table's sets air, ground, air recoiling, ground
// recoiling (the opposite order to its barrel pictures').
class DISPLAYED_SZENIT : public SZENIT_DESC {
 public:
  DISPLAYED_SZENIT() : SZENIT_DESC("flak") {
    health = 80;
    std::snprintf(display_name, sizeof display_name, "flak");
    for (uint32_t i = 0; i < SZENIT_SPRITES; ++i) {
      pictures[i].set(0, 0, 16, 8);
      own_sprites[i] = pictures[i].sprite();
    }
    // Four different points, so that a flash taken from the wrong set shows in its coordinates: a
    // shot on the ground must use set 3, (22, 0), and one in the air set 2, (28, -28).
    const HOT_POINT sets[4] = {{30, -30}, {25, 0}, {28, -28}, {22, 0}};
    for (int s = 0; s < 4; ++s)
      for (int f = 0; f < 32; ++f) air_hot[32 * s + f] = sets[s];
  }
  // The pictures are members and are destroyed before the base class destructor runs, while
  // own_sprites is inherited and still exists then. Clearing it here leaves that destructor no
  // pointers into dead pictures.
  ~DISPLAYED_SZENIT() override {
    for (RLE_SPRITE*& p : own_sprites) p = nullptr;
  }
  UNIT* make_unit() override { return unit_object_create("szenit", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[SZENIT_SPRITES];
};

class GunDisplay : public DisplayTest {
 protected:
  // Queues the gun, draws layer 0 from its last record and looks the picture up by pointer in
  // desc_.sprites. Returns its index, -1 if nothing was queued, -2 if the layer did not draw
  // exactly one picture, -3 if the picture is not in the table. It does not renew the draw list,
  // so the caller must do so between two calls.
  int drawn_index(GUN_UNIT* g) {
    g->queue_draw();
    const std::vector<const DRAW_RECORD*> queued = records_of(g);
    if (queued.empty()) return -1;
    const DRAW_RECORD* node = queued.back();
    EXPECT_EQ(node->flags & 0x3F, 7) << "layers 0, 1 and 2";
    calls().clear();
    g->draw_layer_0(node);
    const std::vector<CALL> pictures = calls_of("picture");
    if (pictures.size() != 1) return -2;
    for (uint32_t i = 0; i < TOWGUN_SPRITES; ++i)
      if (desc_.sprites[i] == pictures[0].picture) return int(i);
    return -3;
  }
  GUN_PICTURE_DESC desc_;
  units_test::TEST_DESC crew_{"crew"};
  units_test::TEST_DESC desc_units_{"tractor"};
};

TEST_F(GunDisplay, CarriageOfTheFacingPackedWhileLimbered) {
  desc_.crew = &crew_;
  auto* g = armour<GUN_UNIT>(&desc_, 0, 10, 10);
  ASSERT_NE(g, nullptr);
  g->link_cell();
  g->facing = 5;
  g->limber = 0;
  EXPECT_EQ(drawn_index(g), 32 + 5);
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  g->limber = 3;
  EXPECT_EQ(drawn_index(g), 64 + 5) << "packed";
  // A new list drops the record of the previous call; with that record still there the unseen gun
  // could not give -1.
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  g->team_sight = 0;
  EXPECT_EQ(drawn_index(g), -1) << "unseen: not queued";
  g->unlink_cell();
}

TEST_F(GunDisplay, AntiTankAndAntiAircraftGunsLayerByLayer) {
  using V = std::vector<std::string>;
  DISPLAYED_SZENIT flak;
  desc_.weapon.animation = &gun_flash_.desc;
  flak.weapon.animation = &gun_flash_.desc;
  flak.air_weapon.animation = &hull_flash_.desc;
  desc_.crew = flak.crew = &crew_;
  // The point fits the cell as (14 - 10) * 32 and (14 + 10) * 16, so another cell needs another X
  // and Y. F and B differ so that a picture chosen by the wrong facing gets a wrong index.
  constexpr int X = 128, Y = 384, F = 5, B = 9;   // cell (14, 10), facing, barrel facing
  // Writes an expected call in the text form the loop below builds from the recorded ones:
  // at("flash", 16, -2, 36) gives "flash 144 382 36".
  const auto at = [](const char* op, int dx, int dy, int index) {
    return std::string(op) + " " + std::to_string(X + dx) + " " + std::to_string(Y + dy) + " " + std::to_string(index);
  };
  struct CASE {
    const char* what;
    bool szenit;
    int limber, fire_anim, elevation;
    bool towed;
    V layers[3];
  };
  // An index is the start of a block of 32 plus a facing: F for carriage and base, B for the
  // barrel. The anti-aircraft barrel blocks start at 128 and their shadows at 256, in the order
  // ground, air, ground recoiling, air recoiling. Firing in the air is therefore picture 128 + 96
  // + 9 = 233 with shadow 361, while its flash comes from muzzle set 2. Flashes have four frames a
  // direction, so 4 * B = 36 is the first frame for barrel facing 9.
  const CASE cases[] = {
      {"anti-tank gun deployed", false, 0, 0, 0, false,
       {{at("picture", 0, 0, 32 + F)}, {at("shadow", 0, 0, 96 + F), at("shadow", 0, 0, 224 + B)},
        {at("picture", 0, 0, F), at("picture", 0, 0, 160 + B)}}},
      {"anti-tank gun packed", false, 3, 0, 0, false,
       {{at("picture", 0, 0, 64 + F)}, {at("shadow", 0, 0, 128 + F), at("shadow", 0, 0, 224 + B)},
        {at("picture", 0, 0, F), at("picture", 0, 0, 160 + B)}}},
      {"anti-tank gun towed: no crew", false, 4, 0, 0, true,
       {{at("picture", 0, 0, 64 + F)}, {at("shadow", 0, 0, 128 + F), at("shadow", 0, 0, 224 + B)},
        {at("picture", 0, 0, F), at("picture", 0, 0, 160 + B)}}},
      {"anti-tank gun firing: recoiling barrel, flash at the recoil muzzle", false, 0, 32, 0, false,
       {{at("picture", 0, 0, 32 + F)}, {at("shadow", 0, 0, 96 + F), at("shadow", 0, 0, 256 + B)},
        {at("picture", 0, 0, F), at("picture", 0, 0, 192 + B), at("flash", 16, -2, 4 * B)}}},
      {"anti-aircraft gun deployed on the ground, firing", true, 0, 32, 0, false,
       {{at("picture", 0, 0, 32 + F), at("picture", 0, 0, F)},
        {at("shadow", 0, 0, 64 + 32 + F), at("shadow", 0, 0, 256 + 64 + B)},
        {at("picture", 0, 0, 128 + 64 + B), at("flash", 22, 0, 4 * B)}}},
      {"anti-aircraft gun in the air, firing: the air set and the air weapon's flash", true, 0, 32, 2, false,
       {{at("picture", 0, 0, 32 + F), at("picture", 0, 0, F)},
        {at("shadow", 0, 0, 64 + 32 + F), at("shadow", 0, 0, 256 + 96 + B)},
        {at("picture", 0, 0, 128 + 96 + B), at("air", 28, -28, 4 * B)}}},
      {"anti-aircraft gun in the air at rest", true, 0, 0, 1, false,
       {{at("picture", 0, 0, 32 + F), at("picture", 0, 0, F)},
        {at("shadow", 0, 0, 64 + 32 + F), at("shadow", 0, 0, 256 + 32 + B)},
        {at("picture", 0, 0, 128 + 32 + B)}}},
      {"anti-aircraft gun packed: no base", true, 3, 0, 0, false,
       {{at("picture", 0, 0, 32 + F)}, {at("shadow", 0, 0, 64 + F), at("shadow", 0, 0, 256 + B)},
        {at("picture", 0, 0, 128 + B)}}},
  };
  UNIT* tractor = make_kind(&desc_units_, 0);
  ASSERT_NE(tractor, nullptr);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TOWGUN_DESC* d = c.szenit ? static_cast<TOWGUN_DESC*>(&flak) : &desc_;
    RLE_SPRITE* const* sprites = c.szenit ? flak.own_sprites : desc_.sprites;
    const int count = c.szenit ? int(SZENIT_SPRITES) : int(TOWGUN_SPRITES);
    auto* g = armour<GUN_UNIT>(d, 0, 14, 10);
    ASSERT_NE(g, nullptr);
    g->link_cell();
    g->facing = F;
    g->barrel_facing = B;
    g->limber = uint8_t(c.limber);
    g->fire_anim = uint8_t(c.fire_anim);
    // Elevation belongs to SZENIT_UNIT, so the cast is valid just for guns made from flak. The
    // table has both 1 and 2 as values that select the air set.
    if (c.szenit) static_cast<SZENIT_UNIT*>(g)->elevation = uint8_t(c.elevation);
    // Living crew with a description get records of their own, which makes three with the gun's;
    // the towed case has the same crew but must queue the gun alone.
    for (CREW_RECORD& r : g->crew) {
      r.snapshot.description = &crew_;
      r.snapshot.health = 50;
    }
    g->tractor = c.towed ? tractor : nullptr;
    g->queue_draw();
    const std::vector<const DRAW_RECORD*> queued = records_of(g);
    const DRAW_RECORD* body = nullptr;
    // The gun's record is told from its crew's by an extra of 8 or more.
    for (const DRAW_RECORD* n : queued)
      if (n->extra >= 8) body = n;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(queued.size(), c.towed ? 1u : 3u) << "the gun and its crew";
    EXPECT_EQ(body->flags, DRAW_KIND_UNIT | 7);
    for (int k = 0; k < 3; ++k) {
      draw_layer(g, body, k);
      V drawn;
      for (const CALL& call : calls()) {
        // Both weapons draw with the same "flash" call; renaming those whose picture belongs to
        // hull_flash_ shows that the air weapon's animation was used.
        std::string what = call.op == "flash" && hull_flash_.index_of(call.picture) >= 0 ? "air" : call.op;
        what += " " + std::to_string(call.args[0]) + " " + std::to_string(call.args[1]);
        for (int i = 0; i < count; ++i)
          if (sprites[i] == call.picture) what += " " + std::to_string(i);
        for (const FLASH* f : {&gun_flash_, &hull_flash_})
          if (f->index_of(call.picture) >= 0) what += " " + std::to_string(f->index_of(call.picture));
        drawn.push_back(what);
      }
      EXPECT_EQ(drawn, c.layers[k]) << "layer " << k;
    }
    // A second frame with no tick between marks no cell, unless a flash runs.
    clear_grid();
    g->refresh_screen_area();
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    g->queue_draw();
    // The equality tests both directions: a gun at rest must leave the grid empty, and a firing
    // one must mark at least one cell again.
    EXPECT_EQ(count_cells(0xFF) == 0, c.fire_anim == 0);
    // The tractor is shared by the rounds of the loop, so the gun lets go of it before it is
    // deleted.
    g->tractor = nullptr;
    g->unlink_cell();
    delete_unit(g);
    free_draw_list();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  }
}

TEST_F(GunDisplay, CrewInFrontOfTheGunIsDrawnOverItAndBehindUnderIt) {
  desc_.crew = &crew_;
  auto* g = armour<GUN_UNIT>(&desc_, 0, 14, 10);
  ASSERT_NE(g, nullptr);
  g->link_cell();
  g->limber = 0;
  for (CREW_RECORD& r : g->crew) {
    r.snapshot.description = &crew_;
    r.snapshot.health = 50;
  }
  // Barrel facing 28: the crew at angles 47 and 42 sixteenths of pi round it, one a few
  // rows above the gun's row, one below it.
  g->barrel_facing = 28;
  g->queue_draw();
  std::vector<int> rows;
  // The gun's record counts as 0 and a crew record as its distance in rows from the gun's point,
  // so the list shows the order in which the records are walked.
  for (const DRAW_RECORD* n : records_of(g)) rows.push_back(n->extra >= 8 ? 0 : n->row_key - g->screen.y);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_LT(rows[0], 0) << "a crew soldier behind the gun is walked first";
  EXPECT_EQ(rows[1], 0) << "then the gun";
  EXPECT_GT(rows[2], 0) << "then the one in front of it";
  g->unlink_cell();
}

}  // namespace
}  // namespace display_fixture
