// The soldier's, the paratrooper's and the soldier remains' drawing: layers by posture
// and death, anchors and bars, palettes, hidden soldiers, bad animation sets, the
// paratrooper's layers by fall height, the crew soldiers and bars of a gun.
#include "tests/units/display/display_fixture.h"

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/view/view_sprites.h"
#include "units/unit_services.h"

#include <cstdio>
#include <functional>

namespace display_fixture {
namespace {

// An anti-tank gun kind with 16 x 8 pictures, its crew drawn from the rifleman's frames.
class DISPLAYED_ATG : public ATG_DESC {
 public:
  // The constructor fills the whole picture table, so whichever index a facing, wreck or shadow
  // selects finds a real 16 x 8 picture.
  DISPLAYED_ATG() : ATG_DESC("atg") {
    std::snprintf(display_name, sizeof display_name, "atg");
    for (uint32_t i = 0; i < TOWGUN_SPRITES; ++i) {
      pictures[i].set(0, 0, 16, 8);
      sprites[i] = pictures[i].sprite();
    }
    health = 80;
    selector = 8;
  }
  UNIT* make_unit() override { return unit_object_create("atg", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[TOWGUN_SPRITES];
};

class SoldierDisplay : public SoldierFramesTest {
 protected:
  void SetUp() override {
    SoldierFramesTest::SetUp();
    // A soldier's palette is number 2 x camouflage, so camouflage 2 is the palette 4 that the
    // posture cases expect.
    rifle_.camouflage = 2;
    rifle_.selector = 8;
    rifle_.health = 100;
  }
  // Places a soldier at rest in one quarter of the cell: bit 0 selects the right half, bit 1 the
  // lower half. Offsets are in 1/256 pixel, so quarter 1 is (24 << 8, 8 << 8) = (6144, 2048). The
  // result is null if no unit could be made, and callers check that before use.
  GUNER_UNIT* soldier(int x, int y, int quarter) {
    auto* s = armour<GUNER_UNIT>(&rifle_, 0, x, y);
    if (!s) return nullptr;
    s->quarter = uint8_t(quarter);
    s->offset_x = int16_t(((quarter & 1) ? 24 : 8) << 8);
    s->offset_y = int16_t(((quarter & 2) ? 24 : 8) << 8);
    s->health = 100;
    s->link_cell();
    return s;
  }
  // The palettes lie one after another, 256 entries each, so palette 4 starts at entry 1024.
  const uint16_t* palette(int k) { return soldier_colours_ + 256 * k; }
  // A remains request at (100, 50), the view sprites emptied and the fill area from -4096
  // to 4096 on both axes.
  static VIEW_SPRITE remains_request() {
    // The view sprites are shared by the whole program, so they are emptied first; a head found
    // afterwards belongs to this request. The wide fill area keeps the request from being dropped
    // for lying outside it.
    reset_view_sprites();
    for (int32_t& v : g_map_fill_area) v = 0;
    g_map_fill_area[0] = g_map_fill_area[1] = -4096;
    g_map_fill_area[2] = g_map_fill_area[3] = 4096;
    VIEW_SPRITE request{};
    request.x = 100;
    request.y = 50;
    return request;
  }
};

// A set is heading + 8 x group, with heading 3 throughout: 3 for standing, 3 + 8 = 11 crouched, 3
// + 64 = 67 dying upright, 3 + 72 = 75 dying crouched. Passes 4 is layer 2 and passes 1 is layer
// 0, where soldiers on the ground lie under the others.
TEST_F(SoldierDisplay, LayerPaletteAndPictureByPostureAndDeath) {
  const struct {
    const char* name;
    uint8_t anim, posture, phase;
    bool dead, seen;
    int passes;   // -1: not queued
    int set;      // -1: nothing drawn
    int palette;
  } cases[] = {
      {"standing", SOLDIER_STAND, 0, 0, false, true, 4, 0 + 8 * 0 + 3, 4},
      {"crouching", SOLDIER_STAND, 1, 0, false, true, 1, 3 + 8 * 1, 4},
      {"dying at 48", SOLDIER_DIE, 0, 48, true, true, 4, 3 + 8 * 8, 4},
      {"dying at 49", SOLDIER_DIE, 0, 49, true, true, 1, 3 + 8 * 8, 4},
      {"dying crouched", SOLDIER_DIE, 1, 10, true, true, 1, 3 + 8 * 9, 4},
      {"dead and unseen", SOLDIER_DIE, 0, 255, true, false, -1, -1, 0},
      {"animation 7", 7, 0, 0, false, true, 4, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GUNER_UNIT* s = soldier(10, 10, 0);
    ASSERT_NE(s, nullptr);
    s->heading = 3;
    s->anim = c.anim;
    s->posture = c.posture;
    s->anim_phase = c.phase;
    if (c.dead) s->flags |= UF_DEAD;
    // Sight decides the dead soldier's case: with team_sight 0 he gets no record and no marks, so
    // the set and palette columns are not looked at.
    s->team_sight = c.seen ? 1 : 0;
    clear_grid();
    s->queue_draw();
    const auto records = records_of(s);
    if (c.passes < 0) {
      EXPECT_TRUE(records.empty());
      EXPECT_EQ(count_cells(0xFF), 0);
    } else {
      ASSERT_EQ(records.size(), 1u);
      // The low six bits are the layers 0 to 5; the mask leaves out the kind bits above them.
      EXPECT_EQ(records[0]->flags & 0x3F, c.passes);
      calls().clear();
      // The test calls the one layer the record asks for, as the draw list would. For animation 7
      // the record still exists, and it is the layer method that finds no such set and draws
      // nothing.
      if (c.passes == 1) s->draw_layer_0(records[0]); else s->draw_layer_2(records[0]);
      const auto drawn = calls_of("picture");
      if (c.set < 0) {
        EXPECT_TRUE(drawn.empty());
        EXPECT_EQ(count_cells(0xFF), 0) << "nothing marked for a set that does not exist";
      } else {
        ASSERT_EQ(drawn.size(), 1u);
        // The phase runs over 256 steps for four frames: phases 48 and 49 give 192 >> 8 = 0 and
        // 196 >> 8 = 0. The dying soldier therefore changes layer between them without changing
        // his picture.
        const int frame = (4 * c.phase) >> 8;
        EXPECT_EQ(drawn[0].picture, soldier_pictures_.frames[c.set][frame]);
        EXPECT_EQ(drawn[0].palette, palette(c.palette));
      }
    }
    s->unlink_cell();
    delete_unit(s);
    fresh_list();
  }
}

TEST_F(SoldierDisplay, RunningSoldierDrawnAtItsQuarterAnchorWithBarsAtItsTruePoint) {
  GUNER_UNIT* s = soldier(10, 10, 1);
  ASSERT_NE(s, nullptr);
  // The quarter already names the goal while the offset is still the start. The goal (24, 8) lies
  // on the screen at (24 - 8, (24 + 8) / 2) = (16, 16), the true point (8, 8) at (0, 8). That is
  // why the bars are 16 left of the body and 8 above it.
  s->offset_x = int16_t(8 << 8);   // running from quarter 0 toward quarter 1: 16 pixels to go
  s->flags |= UF_SELECTED;
  s->queue_draw();
  const auto records = records_of(s);
  ASSERT_EQ(records.size(), 2u);
  // The body and the bars are separate records in no promised order, so the layer 2 bit picks out
  // the body.
  const DRAW_RECORD* body = (records[0]->flags & 4) ? records[0] : records[1];
  const DRAW_RECORD* bars = body == records[0] ? records[1] : records[0];
  EXPECT_EQ(body->x, screen_x(10, 10) + 16);
  EXPECT_EQ(body->y, screen_y(10, 10) + 16);
  EXPECT_EQ(bars->flags & 0x3F, 16);
  EXPECT_EQ(bars->x, body->x - 16) << "the bars follow the true point";
  EXPECT_EQ(bars->y, body->y - 8);
  EXPECT_EQ(bars->row_key, body->row_key) << "sorted by the anchor's row";
  s->unlink_cell();
}

TEST_F(SoldierDisplay, SecondFrameWithoutATickMarksNothing) {
  GUNER_UNIT* s = soldier(14, 10, 2);
  ASSERT_NE(s, nullptr);
  s->flags |= UF_SELECTED;
  // This first call stores the shown state. A refresh with the same values must then leave the
  // grid empty, and the turn to heading 5 below must break the match.
  s->queue_draw();
  EXPECT_GT(count_cells(MARK_CHANGED), 0) << "first shown: its area is marked";
  clear_grid();
  s->refresh_screen_area();
  fresh_list();
  s->queue_draw();
  EXPECT_EQ(count_cells(0xFF), 0);
  clear_grid();
  s->heading = 5;
  s->refresh_screen_area();
  EXPECT_GT(count_cells(MARK_CHANGED), 0) << "turned: repainted";
  s->unlink_cell();
}

TEST_F(SoldierDisplay, RemainsShowTheLastDieFrameInTheCamouflagesPalette) {
  VIEW_SPRITE request = remains_request();
  request.depth = 50;
  request.owner = 7;
  // camouflage 5, heading 6, crouched: the last frame of set 6 + 8 x 9
  rifle_.draw_remains(&request, 5 * 256 + 6 * 2 + 1, 3);
  ASSERT_GE(g_view_sprites.heads[3], 0);
  const VIEW_SPRITE& added = g_view_sprites.records[g_view_sprites.heads[3]];
  EXPECT_EQ(added.picture, soldier_pictures_.frames[6 + 8 * 9][3]);
  EXPECT_EQ(added.palette, palette(2 * 5));
  EXPECT_EQ(added.x, 100);
  EXPECT_EQ(added.owner, 7u);
  reset_view_sprites();
}


class DISPLAYED_PARA : public PARA_DESC {
 public:
  // The pack counts 2 frames although its block holds 4 sprites. Canopy frame 2 would thus find a
  // sprite in memory and still has to be refused, because the limit is the frame count.
  DISPLAYED_PARA() : PARA_DESC("para") {
    std::snprintf(display_name, sizeof display_name, "para");
    for (int i = 0; i < 4; ++i) {
      canopies[i].set(-8, -24, 16, 24);
      sprites[i] = canopies[i].sprite();
    }
    pictures.frames = 2;
    pictures.block = sprites;
  }
  // The block points into this object's own array. Clearing the pack here keeps the base
  // destructor from finding a pointer to memory it did not allocate.
  ~DISPLAYED_PARA() override { pictures = PARA_PICTURES{}; }
  UNIT* make_unit() override { return unit_object_create("para", display_name); }
  int load_graphics() override { return 1; }
  PICTURE canopies[4];
  RLE_SPRITE* sprites[4];
};

// Passes 34 = 2 + 32 is layers 1 and 5, above the units, and 6 = 2 + 4 is layers 1 and 2. Height
// 20 is the first of the lower range and 21 the last of the upper.
TEST_F(SoldierDisplay, ParatrooperAboveEveryUnitUntilTwentyAndRepaintedEveryFrame) {
  DISPLAYED_PARA para;
  para.crew = &rifle_;
  rifle_.para_animation = 8;
  const struct {
    uint32_t height;
    uint8_t canopy;
    int passes;
    size_t pictures;   // soldier and canopy
  } cases[] = {{21, 0, 34, 2}, {20, 0, 6, 2}, {5000, 1, 34, 2}, {5000, 2, 34, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " canopy " << int(c.canopy));
    auto* p = armour<PARA_UNIT>(&para, 0, 14, 10);
    ASSERT_NE(p, nullptr);
    p->landing.description = &rifle_;
    p->fall_height = c.height;
    p->canopy_frame = c.canopy;
    p->link_cell();
    // Two rounds are needed: a first showing is marked anyway, and only the second shows that an
    // unchanged paratrooper is marked again.
    for (int frame = 0; frame < 2; ++frame) {
      clear_grid();
      p->queue_draw();
      EXPECT_GT(count_cells(MARK_RUNNING), 0) << "marked 88 every frame";
      const auto records = records_of(p);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0]->flags & 0x3F, c.passes);
      calls().clear();
      if (c.passes & 32) p->draw_layer_5(records[0]); else p->draw_layer_2(records[0]);
      EXPECT_EQ(calls_of("picture").size(), c.pictures) << "no canopy for a frame at or above n";
      p->refresh_screen_area();
      fresh_list();
    }
    p->unlink_cell();
    delete_unit(p);
  }
}

TEST_F(SoldierDisplay, GunCrewInTheirOwnRowsWithBarsAndBadSetsDrawNothing) {
  DISPLAYED_ATG atg;
  atg.crew = &rifle_;
  auto* g = armour<GUN_UNIT>(&atg, 0, 14, 10);
  ASSERT_NE(g, nullptr);
  g->link_cell();
  for (int i = 0; i < 2; ++i) {
    g->crew[i].snapshot.description = &rifle_;
    g->crew[i].snapshot.health = 50;
    g->crew[i].extra[0] = 0;
    g->crew[i].extra[1] = 0;
  }
  g->crew[1].extra[0] = 200;   // a crew animation set far beyond the 80
  rifle_.health = 0;           // a maximum of 0 counts as 1
  g->flags |= UF_SELECTED;
  // The gun makes one record for itself and one for each crew soldier. An extra of 8 or more is
  // the gun's own; below that, extra >> 1 is the crew index.
  g->queue_draw();
  auto records = records_of(g);
  ASSERT_EQ(records.size(), 3u) << "the gun and its two crew soldiers";
  int crews = 0;
  for (const DRAW_RECORD* n : records) {
    if (n->extra >= 8) {
      // 7 | 16 is layers 0 to 2 and the bars. A crew soldier asks for layer 2 alone, and his row
      // comes from his own offset dy, so he can be sorted before or behind the gun.
      EXPECT_EQ(n->flags & 0x3F, 7 | 16);
      continue;
    }
    ++crews;
    const CREW_MARK& m = g->screen.crew[n->extra >> 1];
    EXPECT_EQ(n->flags & 0x3F, 4);
    EXPECT_EQ(n->row_key, g->screen.y + m.dy) << "sorted by its own row";
    // Health 50 against a maximum counted as 1 would be far over full, and the bar stops at its
    // largest value, 15.
    EXPECT_EQ(m.bar, 15);
    calls().clear();
    g->draw_layer_2(n);
    // Both crew soldiers have a record, but only index 0 has a real set; index 1, with set 200, is
    // refused when drawn.
    EXPECT_EQ(calls_of("checker").size(), (n->extra >> 1) == 0 ? 1u : 0u) << "selected: see-through";
  }
  EXPECT_EQ(crews, 2);
  // Towed: nobody shown.
  fresh_list();
  UNIT* tractor = make_kind(&desc_, 0);
  ASSERT_NE(tractor, nullptr);
  tractor->team_sight = 1;
  g->tractor = tractor;
  g->queue_draw();
  EXPECT_EQ(records_of(g).size(), 1u);
  // The gun is released from its tractor before it leaves its cell, and the rifleman's maximum
  // returns to its normal value.
  g->tractor = nullptr;
  rifle_.health = 100;
  g->unlink_cell();
}

// Values from data or from the remains ring that index nothing: what they would draw is
// neither drawn nor marked; divisors from data below 1 count as 1.
TEST_F(SoldierDisplay, BadValuesDrawAndMarkNothingAndZeroMaximaCountAsOne) {
  DISPLAYED_ATG atg;
  atg.crew = &rifle_;
  DISPLAYED_PARA para;
  para.crew = &rifle_;
  rifle_.para_animation = 8;
  // Counts the view sprites by following each layer's list from its head. The index test stops the
  // walk at the end of a list and at a number outside the record array.
  const auto view_sprites = [] {
    int n = 0;
    for (int layer = 0; layer < VIEW_LAYERS; ++layer)
      for (int32_t i = g_view_sprites.heads[layer]; i >= 0 && i < VIEW_SPRITE_COUNT; i = g_view_sprites.records[i].next)
        ++n;
    return n;
  };
  struct RESULT {
    int drawn;   // pictures drawn (or view sprites added)
    int marked;  // grid cells marked
  };
  struct CASE {
    const char* what;
    std::function<RESULT()> run;
    RESULT want;
  };
  // The lambdas hold references to atg, para and the fixture, so they must run inside this test.
  // The grid and the draw list are renewed before each one.
  const CASE cases[] = {
      {"soldier animation 7: set beyond the 80",
       [&] {
         GUNER_UNIT* s = soldier(10, 10, 0);
         s->anim = 7;
         s->queue_draw();
         calls().clear();
         // Index 0 is valid because a soldier with a bad set is still queued; the refusal tested
         // here happens in the layer method and in the marking.
         s->draw_layer_2(records_of(s)[0]);
         return RESULT{int(calls().size()), count_cells(0xFF)};
       },
       {0, 0}},
      {"crew animation 200: the crew soldier neither drawn nor marked",
       [&] {
         // The cells a first shown gun marks, with a crew soldier of set crew_anim or none.
         const auto first_frame = [&](int crew_anim, int* crew_calls) {
           // Runs a new gun through one first frame. A crew_anim of -1 leaves the crew place
           // without a description, which gives the gun's own marks as a base value.
           auto* g = armour<GUN_UNIT>(&atg, 0, 14, 10);
           g->link_cell();
           if (crew_anim >= 0) {
             g->crew[0].snapshot.description = &rifle_;
             g->crew[0].snapshot.health = 50;
             g->crew[0].extra[0] = uint8_t(crew_anim);
           }
           clear_grid();
           fresh_list();
           g->queue_draw();
           const int cells = count_cells(0xFF);
           calls().clear();
           for (const DRAW_RECORD* n : records_of(g))
             if (n->extra < 8) g->draw_layer_2(n);
           *crew_calls = int(calls().size());
           g->unlink_cell();
           delete_unit(g);
           return cells;
         };
         int shown = 0, bad = 0, none = 0;
         const int with_crew = first_frame(0, &shown), bad_set = first_frame(200, &bad), alone = first_frame(-1, &none);
         EXPECT_GT(with_crew, alone) << "a crew soldier of a real set marks its picture";
         EXPECT_EQ(shown, 1);
         // The gun marks cells too, so only the difference counts. A bad set must add 0 cells to
         // those of the gun alone, while set 0 must add some, which shows that the comparison can
         // detect a soldier.
         return RESULT{bad, bad_set - alone};
       },
       {0, 0}},
      {"canopy frame n: no canopy and no canopy shadow",
       [&] {
         auto* p = armour<PARA_UNIT>(&para, 0, 14, 10);
         p->landing.description = &rifle_;
         p->fall_height = 5000;
         p->canopy_frame = 2;   // the pack holds n = 2
         p->link_cell();
         calls().clear();
         p->queue_draw();
         const DRAW_RECORD* n = records_of(p)[0];
         // Layer 1 would hold the canopy's shadow and layer 5 the canopy and the soldier. One call
         // from both together means that only the soldier was drawn. The marks are not measured
         // here, so the result carries a plain 0.
         p->draw_layer_1(n);
         p->draw_layer_5(n);
         const int drawn = int(calls().size());
         p->unlink_cell();
         return RESULT{drawn, 0};
       },
       {1, 0}},   // the soldier alone
      {"gun wreck value 40 from the remains ring",
       [&] {
         VIEW_SPRITE request = remains_request();
         atg.draw_remains(&request, 40, 3);
         const int added = view_sprites();
         // The same request with the value 31 has to add a sprite. Without this check, a request
         // refused for its position would look just like a refused value 40.
         atg.draw_remains(&request, 31, 3);
         const int with_last = view_sprites();
         reset_view_sprites();
         EXPECT_GT(with_last, added) << "31, the last wreck, is drawn";
         return RESULT{added, 0};
       },
       {0, 0}},
      {"crew maximum health 0: the bar full, as of a maximum of 1",
       [&] {
         rifle_.health = 0;
         auto* g = armour<GUN_UNIT>(&atg, 0, 14, 10);
         g->link_cell();
         g->crew[0].snapshot.description = &rifle_;
         g->crew[0].snapshot.health = 1;
         g->flags |= UF_SELECTED;
         g->queue_draw();
         // The bar is read before the maximum is set back. Health 1 of a maximum counted as 1 is
         // full, 15, and no division by 0 takes place.
         const int bar = g->screen.crew[0].bar;
         rifle_.health = 100;
         g->unlink_cell();
         return RESULT{bar, 0};
       },
       {15, 0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    clear_grid();
    fresh_list();
    const RESULT r = c.run();
    EXPECT_EQ(r.drawn, c.want.drawn);
    EXPECT_EQ(r.marked, c.want.marked);
  }
}

}  // namespace
}  // namespace display_fixture
