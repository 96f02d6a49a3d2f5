// The emplacement's and the crate's drawing: their records and layers; the emplacement's
// base marked only while highlighted; a foreign crate's ammunition bars in the colour
// scale of own units, and a change of see-through alone repainting no crate.
#include "tests/units/display/display_fixture.h"

#include <cstdio>

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/light_desc.h"

namespace display_fixture {
namespace {

constexpr int UX = 128, UY = 384;   // cell (14, 10)
// Integer division takes the 32 gun facings down to 8 crew directions: 9 / 4 = 2.
constexpr int GUN_FACING = 9, CREW_DIRECTION = GUN_FACING / 4;
constexpr int MUZZLE_X = 12, MUZZLE_Y = -10, BASE_LEFT = 40;
// The crew's offset is given in ground coordinates and turned into screen ones by difference and
// half sum: (24, 8) becomes (16, 16), so the soldier stands at (144, 400), 16 rows in front of the
// gun.
constexpr int CREW_A = 24, CREW_B = 8, CREW_DX = CREW_A - CREW_B, CREW_DY = (CREW_A + CREW_B) / 2;

// An emplacement description with its own boxes as sprites: 0 is the base, 1 + facing the weapon,
// 33 the base's shadow and 34 + facing the weapon's shadow.
class DISPLAYED_NEST : public MACHINE_DESC {
 public:
  DISPLAYED_NEST() : MACHINE_DESC("nest") {
    std::snprintf(display_name, sizeof display_name, "nest");
    for (int i = 0; i < int(MACHINE_SPRITES); ++i) {
      // The base and its shadow 40 pixels left of the point: a grid cell of their own.
      pictures[i].set(i == 0 || i == 33 ? -BASE_LEFT : 0, 0, 16, 8);
      sprites[i] = pictures[i].sprite();
    }
    // The points are the same for the 32 facings, so turning the gun changes its pictures but
    // moves neither the flash nor the crew.
    for (int f = 0; f < 32; ++f) {
      hot[0][f] = {MUZZLE_X, MUZZLE_Y};
      hot[1][f] = {CREW_A, CREW_B};
    }
    health = 100;
    selector = 8;
    ammo1 = 50;
  }
  // The inherited table is cleared while the pictures still exist, since the base class destructor
  // runs after they are gone.
  ~DISPLAYED_NEST() override {
    for (RLE_SPRITE*& s : sprites) s = nullptr;
  }
  UNIT* make_unit() override { return unit_object_create("machine", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[MACHINE_SPRITES];
};

// A crate description without pictures of its own: the crate is drawn from the soldier frames,
// with animation_group 3 choosing the sets from 8 * 3 on. The maxima are picked for easy bars: 50
// of 100 and 20 of 20 rounds give 8 and 16 pixels of 16.
class DISPLAYED_CRATE : public CRATE_DESC {
 public:
  DISPLAYED_CRATE() : CRATE_DESC("box") {
    std::snprintf(display_name, sizeof display_name, "box");
    health = 10;
    ammo1 = 100;
    ammo2 = 20;
    selector = 8;
    camouflage = 4;
    animation_group = 3;
  }
  UNIT* make_unit() override { return unit_object_create("crate", display_name); }
  int load_graphics() override { return 1; }
};

class MachineCrateDisplay : public SoldierFramesTest {
 protected:
  // The descriptions are joined after the base fixture is set up. Camouflage 5 gives the crew
  // palette 2 * 5 = 10, or 11 when highlighted.
  void SetUp() override {
    SoldierFramesTest::SetUp();
    rifle_.camouflage = 5;
    rifle_.health = 100;
    nest_.crew = &rifle_;
    nest_.weapon.animation = &gun_flash_.desc;
    box_.crew = &rifle_;
  }
  // The calls of one layer as "op x y name".
  std::vector<std::string> layer(UNIT* u, const DRAW_RECORD* node, int k) {
    // Draws one layer and turns its calls into text, adding what the picture is known as: a number
    // for an emplacement sprite, a name for a soldier frame, f and an index for a flash.
    draw_layer(u, node, k);
    std::vector<std::string> out;
    for (const CALL& c : calls()) {
      std::string what = c.op + " " + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]);
      for (int i = 0; i < int(MACHINE_SPRITES); ++i)
        if (nest_.sprites[i] == c.picture) what += " " + std::to_string(i);
      if (!soldier_pictures_.name_of(c.picture).empty()) what += " " + soldier_pictures_.name_of(c.picture);
      if (gun_flash_.index_of(c.picture) >= 0) what += " f" + std::to_string(gun_flash_.index_of(c.picture));
      // Palettes lie 256 colours apart in soldier_colours_, so the pointer's distance divided by
      // 256 is the palette number.
      if (c.palette && !soldier_pictures_.name_of(c.picture).empty())
        what += " k" + std::to_string((static_cast<const uint16_t*>(c.palette) - soldier_colours_) / 256);
      out.push_back(what);
    }
    return out;
  }
  // Makes an emplacement in cell (14, 10) and links it to the cell; the test must unlink it.
  // Unmanned, its crew record is left as created.
  MACHINE_UNIT* nest(bool manned) {
    auto* m = armour<MACHINE_UNIT>(&nest_, 0, 14, 10);
    m->health = 100;
    m->gun_facing = GUN_FACING;
    if (manned) {
      m->crew[0].snapshot.description = &rifle_;
      m->crew[0].snapshot.health = 50;
      m->crew[0].extra[0] = 1;     // animation set 1
      m->crew[0].extra[1] = 128;   // half way: frame 2 of 4
    }
    m->link_cell();
    return m;
  }
  // Makes a linked crate that the test must unlink. Facing 2 with group 3 gives set 2 + 8 * 3 =
  // 26, and phase 64 of 256 gives frame 1.
  CRATE_UNIT* crate(int owner) {
    auto* c = armour<CRATE_UNIT>(&box_, owner, 14, 10);
    c->facing = 2;
    c->anim_phase = 64;   // frame 1 of 4
    c->health = 1;
    c->ammunition[0] = 50;
    c->ammunition[1] = 20;
    c->link_cell();
    return c;
  }

  DISPLAYED_NEST nest_;
  DISPLAYED_CRATE box_;
};

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST_F(MachineCrateDisplay, EmplacementRecordsAndLayers) {
  const std::string P = at(UX, UY), weapon = std::to_string(1 + GUN_FACING);
  const std::string crew_set = std::to_string(CREW_DIRECTION + 8 * 1);
  // The passes are a bit for each layer: 6 is layers 1 and 2, and 16 adds layer 4 for a selected
  // unit. The crew's picture s10/2 is direction 2 plus 8 for animation set 1, at frame 2.
  struct CASE {
    const char* what;
    bool manned, selected, firing;
    int highlight;
    size_t records;
    int passes, palette;
    std::vector<std::string> layer1, layer2, crew_layer2;
  } cases[] = {
      {"manned and firing", true, false, true, 0, 2, 6, 0,
       {"shadow " + P + " 33", "shadow " + P + " " + std::to_string(34 + GUN_FACING)},
       {"picture " + P + " 0", "picture " + P + " " + weapon,
        "flash " + at(UX + MUZZLE_X, UY + MUZZLE_Y) + " f" + std::to_string(4 * GUN_FACING)},
       {"picture " + at(UX + CREW_DX, UY + CREW_DY) + " s" + crew_set + "/2 k10"}},
      {"manned, highlighted: both records on the highlight palettes", true, false, false, 3, 2, 6, 1,
       {"shadow " + P + " 33", "shadow " + P + " " + std::to_string(34 + GUN_FACING)},
       {"picture " + P + " 0", "picture " + P + " " + weapon},
       {"picture " + at(UX + CREW_DX, UY + CREW_DY) + " s" + crew_set + "/2 k11"}},
      {"empty and selected: no crew record", false, true, false, 0, 1, 6 | 16, 0,
       {"shadow " + P + " 33", "shadow " + P + " " + std::to_string(34 + GUN_FACING)},
       {"checker " + P + " 0", "checker " + P + " " + weapon},
       {}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    MACHINE_UNIT* m = nest(c.manned);
    if (c.selected) m->flags |= UF_SELECTED;
    // A timer of 32 is the start of the flash, so its first frame is expected: 4 * 9 = 36.
    if (c.firing) m->flash_timer = 32;
    m->flags |= uint16_t(c.highlight << UF_HIGHLIGHT_SHIFT);
    m->queue_draw();
    const auto queued = records_of(m);
    ASSERT_EQ(queued.size(), c.records);
    // The emplacement comes first because its crew stands in a lower row.
    const DRAW_RECORD* body = queued[0];
    EXPECT_EQ(body->flags, DRAW_KIND_UNIT | c.passes);
    EXPECT_EQ(body->extra, c.palette);
    EXPECT_EQ(layer(m, body, 1), c.layer1);
    EXPECT_EQ(layer(m, body, 2), c.layer2);
    if (c.records == 2) {
      const DRAW_RECORD* crew = queued[1];
      EXPECT_EQ(crew->flags, DRAW_KIND_UNIT | 4);
      // Here 8 marks the crew's record, and the palette is added to it: 8 plain, 9 highlighted.
      EXPECT_EQ(crew->extra, 8 + c.palette);
      EXPECT_EQ(crew->row_key, UY + CREW_DY) << "in its own row";
      EXPECT_EQ(layer(m, crew, 2), c.crew_layer2);
    }
    m->unlink_cell();
    delete_unit(m);
    // The next case counts records, so it must start from an empty list.
    fresh_list();
  }
}

TEST_F(MachineCrateDisplay, EmplacementBaseMarkedOnlyWhileHighlighted) {
  MACHINE_UNIT* m = nest(true);
  m->queue_draw();
  EXPECT_EQ(cell(UX - BASE_LEFT, UY), MARK_CHANGED) << "first shown: all of it";
  clear_grid();
  // Turning the weapon is a change at the unit's point alone; the base has a grid cell of its own
  // 40 pixels to the left, which makes the two distinguishable.
  m->gun_facing = GUN_FACING + 1;
  m->refresh_screen_area();
  EXPECT_EQ(cell(UX, UY) & MARK_CHANGED, MARK_CHANGED) << "the weapon turned";
  EXPECT_EQ(cell(UX - BASE_LEFT, UY), 0) << "an unchanged point never marks the base";
  m->gun_facing = GUN_FACING;
  clear_grid();
  m->flags |= 6 << UF_HIGHLIGHT_SHIFT;
  m->refresh_screen_area();
  EXPECT_EQ(cell(UX - BASE_LEFT, UY), MARK_RUNNING) << "highlighted: the base marked 88";
  clear_grid();
  // The end of the highlight must not mark a cell by itself.
  m->flags &= uint16_t(~UF_HIGHLIGHT_MASK);
  m->refresh_screen_area();
  EXPECT_EQ(count_cells(0xFF), 0);
  m->unlink_cell();
}

TEST_F(MachineCrateDisplay, CrateRecordLayerAndPalette) {
  CRATE_UNIT* c = crate(0);
  c->flags |= 3 << UF_HIGHLIGHT_SHIFT;
  c->queue_draw();
  const auto queued = records_of(c);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]->flags, DRAW_KIND_UNIT | 4);
  EXPECT_EQ(queued[0]->extra, 1);
  calls().clear();
  c->draw_layer_2(queued[0]);
  ASSERT_EQ(calls_of("picture").size(), 1u);
  // This is set 26, frame 1, compared by pointer.
  EXPECT_EQ(calls_of("picture")[0].picture, soldier_pictures_.frames[2 + 8 * 3][1]) << "set facing + 8 ani, frame 1";
  EXPECT_EQ(calls_of("picture")[0].palette, soldier_colours_ + 256 * (2 * 4 + 1)) << "its camouflage, highlighted";
  // Dead or unseen: not queued.
  fresh_list();
  c->flags |= UF_DEAD;
  c->queue_draw();
  EXPECT_TRUE(records_of(c).empty());
  c->unlink_cell();
}

TEST_F(MachineCrateDisplay, AForeignCrateShowsItsAmmunitionInTheOwnColourScale) {
  // The three owners must give identical lines, which shows that the colours do not depend on the
  // side.
  for (int owner : {12, 1, 0}) {
    SCOPED_TRACE(owner);
    CRATE_UNIT* c = crate(owner);
    ASSERT_NE(c, nullptr);
    c->flags |= UF_SELECTED;
    c->queue_draw();
    const auto queued = records_of(c);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->flags, DRAW_KIND_UNIT | 4 | 16);
    EXPECT_EQ(c->screen.ammo_bars[0], 8);
    EXPECT_EQ(c->screen.ammo_bars[1], 16);
    calls().clear();
    c->draw_layer_4(queued[0]);
    // W 8: top UY + 6, left UX - 8; ammunition 8 of 16 and 16 of 16; no experience row; health
    // 1 of 10 on two rows in the bad colour of own units; no digit.
    const int l = UX - 8, t = UY + 6;
    // The entries are x, y, width and colour, in drawing order. A partly filled bar draws its
    // empty rest first and then its filled part: the first ammunition bar is 8 pixels of 1001 from
    // l + 8, then 8 of 1005 from l. The full second bar has no rest to draw. Health 1 of 10 fills
    // 1 pixel of 16, on two rows.
    const std::vector<std::vector<int>> want = {{l + 8, t, 8, 1001},     {l, t, 8, 1005},         {l, t + 1, 16, 1005},
                                                {l + 1, t + 2, 15, 1001}, {l, t + 2, 1, 1004},     {l + 1, t + 3, 15, 1001},
                                                {l, t + 3, 1, 1004}};
    const auto lines = calls_of("hline");
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i].args, want[i]) << i;
    EXPECT_TRUE(calls_of("glyph").empty());
    c->unlink_cell();
    delete_unit(c);
    fresh_list();
  }
}

TEST_F(MachineCrateDisplay, SeeThroughAloneDoesNotRepaintACrate) {
  CRATE_UNIT* c = crate(12);
  c->queue_draw();
  // The marks of the crate's first appearance are dropped, so that what is counted later comes
  // from the pointer alone.
  clear_grid();
  g_pointer_x = UX;   // the pointer on it: see-through now
  g_pointer_y = UY;
  c->refresh_screen_area();
  fresh_list();
  c->queue_draw();
  // Bit 0x80 shows that the crate did notice the pointer; without this check an empty grid could
  // also mean that nothing had changed.
  EXPECT_TRUE(c->screen.sprite_bits & 0x80);
  EXPECT_EQ(count_cells(0xFF), 0) << "not repainted";
  calls().clear();
  c->draw_layer_2(records_of(c)[0]);
  EXPECT_EQ(calls_of("checker").size(), 1u) << "but drawn see-through";
  // Phase 128 is frame 2 where 64 was frame 1, so the picture really changes.
  c->anim_phase = 128;   // the next frame change repaints it
  c->refresh_screen_area();
  EXPECT_EQ(cell(UX, UY - 16) & MARK_CHANGED, MARK_CHANGED);
  c->unlink_cell();
}

TEST_F(MachineCrateDisplay, ASecondFrameWithNoTickMarksNoCell) {
  MACHINE_UNIT* m = nest(true);
  m->flags |= UF_SELECTED;
  CRATE_UNIT* c = armour<CRATE_UNIT>(&box_, 12, 20, 10);
  ASSERT_NE(c, nullptr);
  c->link_cell();
  c->flags |= UF_SELECTED;
  for (UNIT* u : {static_cast<UNIT*>(m), static_cast<UNIT*>(c)}) {
    SCOPED_TRACE(u->description->name);
    u->queue_draw();
    clear_grid();
    // The order is that of a frame: the unit compares itself with what it last showed, the list is
    // renewed, then it is queued again. The grid was cleared after the first queueing, so a mark
    // found now would be a needless repaint.
    u->refresh_screen_area();
    fresh_list();
    u->queue_draw();
    EXPECT_EQ(count_cells(0xFF), 0);
  }
  m->unlink_cell();
  c->unlink_cell();
}

}  // namespace
}  // namespace display_fixture
