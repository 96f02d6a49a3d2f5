// The trucks' drawing: one table of the van, the engineer truck with 0, 1 and 2 workers,
// the command car and the rocket truck, stowed, deployed and wrecked, to their records and
// layers; the van's pips by load; a worker sorted in its own row; a passenger without a
// firing position; a second frame that marks nothing.
#include "tests/units/display/display_fixture.h"

#include <cstdio>
#include <functional>

#include "controls/selection.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace display_fixture {
namespace {

// Stands in for a loaded van description. Its 256 sprites point into its own pictures array, and
// load_graphics reports success without reading anything, so a sprite pointer in a recorded call
// identifies exactly one table index.
class DISPLAYED_VAN : public FURG_DESC {
 public:
  DISPLAYED_VAN() : FURG_DESC("van") {
    std::snprintf(display_name, sizeof display_name, "van");
    for (int i = 0; i < 256; ++i) {
      pictures[i].set(0, 0, 16, 8);
      graphics.sprites[i] = pictures[i].sprite();
    }
    graphics.colours = colours;
    // Gives the van four pip boxes. The load test fills places 0, 1 and 3 and leaves place 2
    // empty.
    stock = 4;
    selector = 8;
    health = 100;
  }
  // Clears the borrowed pointers before the pictures member is destroyed, because the base part is
  // destroyed last and would otherwise still hold pointers to dead pictures.
  ~DISPLAYED_VAN() override { graphics = FURG_GRAPHICS{}; }
  UNIT* make_unit() override { return unit_object_create("furg", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[256];
};

// The engineer truck, the command car and the rocket truck with 16 x 8 pictures.
template <class DESC, int N>
class DISPLAYED_TRUCK : public DESC {
 public:
  // The name goes both to the base description and to display_name, which make_unit passes on. The
  // keyword is kept as a bare pointer, so it must outlive the description; the fixture passes
  // string literals.
  DISPLAYED_TRUCK(const char* name, const char* keyword) : DESC(name), keyword_(keyword) {
    std::snprintf(this->display_name, sizeof this->display_name, "%s", name);
    for (int i = 0; i < N; ++i) {
      pictures[i].set(0, 0, 16, 8);
      sprite_table()[i] = pictures[i].sprite();
    }
    this->selector = 8;
    this->health = 100;
    this->ammo1 = this->ammo2 = 0;
  }
  ~DISPLAYED_TRUCK() override {
    for (int i = 0; i < N; ++i) sprite_table()[i] = nullptr;
    // The requires test is settled at compile time, so the assignment exists just for descriptions
    // that have graphics.colours, and the template still compiles for those without it.
    if constexpr (requires(DESC& d) { d.graphics.colours; }) this->graphics.colours = nullptr;
  }
  UNIT* make_unit() override { return unit_object_create(keyword_, this->display_name); }
  int load_graphics() override { return 1; }
  // Finds the sprite array wherever the description keeps it: inside graphics for the command car,
  // directly in the description for the engineer and rocket trucks. The branch not chosen is
  // discarded at compile time, so it need not be valid for that DESC.
  RLE_SPRITE** sprite_table() {
    if constexpr (requires(DESC& d) { d.graphics.sprites; })
      return this->graphics.sprites;
    else
      return this->sprites;
  }
  PICTURE pictures[N];
  const char* keyword_;
};

// Holds one description of each truck class, with soldier pictures and the gun flash taken from
// the base fixtures. Tests make units from these descriptions and compare recorded sprite pointers
// with the tables here.
class TruckDisplay : public SoldierFramesTest {
 protected:
  void SetUp() override {
    SoldierFramesTest::SetUp();
    // The rifle's camouflage differs from the truck's 1 on purpose for the worker test: a worker
    // drawn with palette set 3 would show that the soldier's own value was used instead of the
    // truck's.
    rifle_.camouflage = 3;
    rifle_.weapons[0].animation = &gun_flash_.desc;
    gruz_.crew = &rifle_;
    gruz_.camouflage = 1;
    jeep_.graphics.colours = colours_;
    jeep_.stock = 4;
    // Fills 32 facings per passenger with the same point, so the expected flash position does not
    // depend on the facing. Passenger 0 fires from (10, -6) and passenger 2 would from (50, -6),
    // while passenger 1 has no position.
    for (int w = 0; w < JEEP_PASSENGERS; ++w)
      for (int f = 0; f < 32; ++f)
        jeep_.graphics.hot[32 * w + f] = w == 1 ? HOT_POINT{NO_HOT, 0} : HOT_POINT{10 + 20 * w, -6};
  }
  // "op x y name": the index in the truck's own pictures, a soldier frame or a flash frame.
  std::string name_call(const CALL& c, RLE_SPRITE* const* sprites, int count) {
    // Just the first two arguments enter the text. Palette and depth are left out and must be
    // checked separately, as the record fields and the worker test do.
    std::string what = c.op + " " + std::to_string(c.args[0]) + " " + std::to_string(c.args[1]);
    for (int i = 0; i < count; ++i)
      if (sprites[i] == c.picture) what += " " + std::to_string(i);
    const std::string soldier = soldier_pictures_.name_of(c.picture);
    if (!soldier.empty()) what += " " + soldier;
    if (gun_flash_.index_of(c.picture) >= 0) what += " f" + std::to_string(gun_flash_.index_of(c.picture));
    return what;
  }
  // Relies on draw_layer leaving the calls of layer k alone in calls(); calls left over from an
  // earlier layer would break the comparison with the expected list.
  std::vector<std::string> layer(UNIT* u, const DRAW_RECORD* node, int k, RLE_SPRITE* const* sprites, int count) {
    draw_layer(u, node, k);
    std::vector<std::string> out;
    for (const CALL& c : calls()) out.push_back(name_call(c, sprites, count));
    return out;
  }
  DISPLAYED_VAN van_;
  units_test::TEST_DESC soldier_{"rifle"}, other_{"cart"};
  DISPLAYED_TRUCK<GRUZ_DESC, 160> gruz_{"truck", "gruz"};
  DISPLAYED_TRUCK<JEEP_DESC, 160> jeep_{"car", "jeep"};
  DISPLAYED_TRUCK<KATYA_DESC, 256> katya_{"rockets", "katya"};
};

TEST_F(TruckDisplay, VanPipsByLoadAndItsThreeLayers) {
  // This bit makes the van count the passenger as a soldier, pip value 1. The cart lacks it and
  // gets 2.
  soldier_.flags |= SOLDIER_DESC_CLASS_BIT;
  auto* v = armour<FURG_UNIT>(&van_, 0, 14, 10);
  ASSERT_NE(v, nullptr);
  v->link_cell();
  v->passengers[0].description = &soldier_;
  v->passengers[1].description = &soldier_;
  v->passengers[3].description = &other_;
  v->passenger_count = 3;
  v->flags |= UF_SELECTED;
  v->queue_draw();
  // Two bits per box, box 0 lowest: 1 + 4 + 0 + 128 = 133. The empty place 2 keeps its position as
  // a 0, so the cart's value stays in box 3.
  EXPECT_EQ(v->screen.pips, 1u | 1u << 2 | 2u << 6) << "boxes 1, 1, 0, 2";
  const DRAW_RECORD* n = record_of(v);
  ASSERT_NE(n, nullptr);
  // Bits 1 to 3 stand for layers 1 to 3, which gives 14. Bit 4 adds layer 4, the overlay, because
  // the van is selected.
  EXPECT_EQ(n->flags & 0x3F, 14 | 16);
  calls().clear();
  v->draw_layer_2(n);
  v->draw_layer_3(n);
  // The selected van's parts arrive as checker calls, whereas the unselected van in the table
  // below gets picture calls.
  const auto drawn = calls_of("checker");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].picture, van_.graphics.sprites[32 + v->facing % 32]) << "lower part";
  EXPECT_EQ(drawn[1].picture, van_.graphics.sprites[v->facing % 32]) << "upper part";
  // A frame with nothing changed marks nothing.
  clear_grid();
  // Stores the current screen state before the list is replaced, so the next queue_draw has
  // something equal to compare with. The record n belongs to the list freed next and is not used
  // again.
  v->refresh_screen_area();
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  v->queue_draw();
  EXPECT_EQ(count_cells(0xFF), 0);
  v->unlink_cell();
}


// Trucks stand at cell (14, 10): screen point (128, 384).
constexpr int TX = 128, TY = 384, FACING = 6;

TEST_F(TruckDisplay, RecordsAndLayersByClassAndState) {
  using V = std::vector<std::string>;
  // Text of the truck's own point, "128 384", shared by the expected shadow and body calls.
  const std::string P = std::to_string(TX) + " " + std::to_string(TY);
  const auto pic = [&](const char* op, int index) { return std::string(op) + " " + P + " " + std::to_string(index); };
  struct RECORD {
    // passes is a bit mask in which bit k means layer k: 14 is layers 1, 2 and 3, 6 is layers 1
    // and 2, and 4 is layer 2 alone. dx and dy are measured from the truck's point.
    int passes, palette, dx, dy;
    V layers[3];   // layers 1, 2, 3
  };
  struct CASE {
    const char* what;
    // A function rather than a ready unit, so that a unit comes into being when its case runs and
    // is deleted before the next one.
    std::function<UNIT*()> make;
    RLE_SPRITE* const* sprites;
    int count;
    std::vector<RECORD> records;
  };
  // Worker i of an engineer truck at map offset (a, b), kind 2, half way through.
  const auto worker = [](GRUZ_UNIT* g, int i, int a, int b) {
    g->worker_anim[i][0] = 2;
    g->worker_anim[i][1] = 128;
    g->worker_offset[i][0] = int16_t(a);
    g->worker_offset[i][1] = int16_t(b);
    g->worker_direction[i] = uint8_t(9 + i);   // kept to 0 .. 7
  };
  // The map offset turns into screen distance as dx = a - b and dy = (a + b) / 2, so (40, 8) gives
  // (32, 24). Directions 9 and 10 are cut to 1 and 2, which with two rows of eight frames gives
  // s17 and s18.
  const auto crew = [&](int i, int dx, int dy) {
    return "picture " + std::to_string(TX + dx) + " " + std::to_string(TY + dy) + " s" + std::to_string((1 + i) + 8 * 2) +
           "/2";
  };
  const CASE cases[] = {
      {"van: shadow, lower and upper part",
       [&] { return armour<FURG_UNIT>(&van_, 0, 14, 10); }, van_.graphics.sprites, 256,
       {{14, 0, 0, 0, {{pic("shadow", 192 + FACING)}, {pic("picture", 32 + FACING)}, {pic("picture", FACING)}}}}},
      {"van wreck: the wreck shadow and row 2",
       [&] {
         auto* v = armour<FURG_UNIT>(&van_, 0, 14, 10);
         v->flags |= UF_DEAD;
         return v;
       },
       van_.graphics.sprites, 256,
       {{14, 0, 0, 0, {{pic("shadow", 224 + FACING)}, {pic("picture", 128 + 32 + FACING)}, {pic("picture", 128 + FACING)}}}}},
      {"engineer truck without workers",
       [&] {
         auto* g = armour<GRUZ_UNIT>(&gruz_, 0, 14, 10);
         // Both workers must be hidden explicitly to get a single record. Its palette value 8 lies
         // above the values 0 to 3 that the worker records use.
         g->worker_anim[0][0] = g->worker_anim[1][0] = GRUZ_WORKER_HIDDEN;
         return g;
       },
       gruz_.sprites, 160, {{6, 8, 0, 0, {{pic("shadow", 96 + FACING)}, {pic("picture", FACING)}, {}}}}},
      {"engineer truck with one worker: a record of its own",
       [&] {
         auto* g = armour<GRUZ_UNIT>(&gruz_, 0, 14, 10);
         g->worker_anim[0][0] = GRUZ_WORKER_HIDDEN;
         worker(g, 1, 40, 8);
         // The blink adds 1 to both records: the body goes from 8 to 9 and worker 1 from 2 to 3. A
         // worker's palette value is thus twice its index plus the blink.
         g->flags |= 3 << UF_HIGHLIGHT_SHIFT;   // blink 1
         return g;
       },
       gruz_.sprites, 160,
       {{6, 9, 0, 0, {{pic("shadow", 96 + FACING)}, {pic("picture", FACING)}, {}}},
        {4, 3, 32, 24, {{}, {crew(1, 32, 24)}, {}}}}},
      {"engineer truck with two workers, immobile",
       [&] {
         auto* g = armour<GRUZ_UNIT>(&gruz_, 0, 14, 10);
         worker(g, 0, -8, 24);
         worker(g, 1, 40, 8);
         // An immobile truck takes its body from the second picture row, 32 + 6 = 38, while its
         // shadow stays at 96 + 6 = 102.
         g->immobile = 1;
         return g;
       },
       gruz_.sprites, 160,
       {{6, 8, 0, 0, {{pic("shadow", 96 + FACING)}, {pic("picture", 32 + FACING)}, {}}},
        {4, 0, -32, 8, {{}, {crew(0, -32, 8)}, {}}},
        {4, 2, 32, 24, {{}, {crew(1, 32, 24)}, {}}}}},
      {"command car with a passenger firing",
       [&] {
         auto* j = armour<JEEP_UNIT>(&jeep_, 0, 14, 10);
         j->passengers[0].description = &rifle_;
         j->passenger_count = 1;
         // Timer 32 selects the first frame of the flash. With four frames to a direction,
         // direction 9 gives frame 4 * 9 = 36, drawn after the body in the same layer.
         j->window_timers[0] = 32;
         j->fire_directions[0] = 9;
         return j;
       },
       jeep_.graphics.sprites, 160,
       {{6, 0, 0, 0,
         {{pic("shadow", 96 + FACING)},
          {pic("picture", FACING), "flash " + std::to_string(TX + 10) + " " + std::to_string(TY - 6) + " f36"},
          {}}}}},
      {"rocket truck stowed",
       [&] { return armour<KATYA_UNIT>(&katya_, 0, 14, 10); }, katya_.sprites, 256,
       {{14, 0, 0, 0, {{pic("shadow", 160 + FACING)}, {pic("picture", 32 + FACING)}, {pic("picture", FACING)}}}}},
      {"rocket truck deployed: the condition-1 body and launcher",
       [&] {
         auto* k = armour<KATYA_UNIT>(&katya_, 0, 14, 10);
         // Deploying moves all three pictures: the shadow from 166 to 198, the body from 38 to 102
         // and the launcher from 6 to 70.
         k->immobile = 1;
         return k;
       },
       katya_.sprites, 256,
       {{14, 0, 0, 0, {{pic("shadow", 192 + FACING)}, {pic("picture", 96 + FACING)}, {pic("picture", 64 + FACING)}}}}},
      {"rocket truck wreck: its shadow and one wreck picture, no layer 3",
       [&] {
         auto* k = armour<KATYA_UNIT>(&katya_, 0, 14, 10);
         k->flags |= UF_DEAD;
         return k;
       },
       katya_.sprites, 256, {{6, 0, 0, 0, {{pic("shadow", 224 + FACING)}, {pic("picture", 128 + FACING)}, {}}}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    UNIT* u = c.make();
    ASSERT_NE(u, nullptr);
    // The cast is unchecked, so a new case must make a MOVING_UNIT. The facing has to be set
    // before queue_draw, since the expected picture indexes are built from FACING.
    static_cast<MOVING_UNIT*>(u)->facing = FACING;
    u->link_cell();
    u->queue_draw();
    const auto queued = records_of(u);
    // Must stop the test on a mismatch, because the loop below indexes c.records by the number of
    // queued records.
    ASSERT_EQ(queued.size(), c.records.size());
    for (size_t i = 0; i < queued.size(); ++i) {
      SCOPED_TRACE(i);
      // The crew records lie in the buckets of their own rows, after the body.
      const DRAW_RECORD* n = queued[i];
      const RECORD& want = c.records[i];
      // Compares the whole flags word, so an extra layer such as the overlay of a selected unit
      // would fail here too.
      EXPECT_EQ(n->flags, DRAW_KIND_UNIT | want.passes);
      EXPECT_EQ(n->extra, want.palette);
      EXPECT_EQ(n->x, TX + want.dx);
      EXPECT_EQ(n->row_key, TY + want.dy);
      // Layers whose bit is missing from passes are skipped, so the empty lists in the table for
      // them are placeholders and are not compared.
      for (int k = 1; k <= 3; ++k)
        if (want.passes & (1 << k)) {
          EXPECT_EQ(layer(u, n, k, c.sprites, c.count), want.layers[k - 1]) << "layer " << k;
        }
    }
    // The order matters: the unit leaves its cell before it is deleted, and the fresh list drops
    // the records made for it before the next case queues its own.
    u->unlink_cell();
    delete_unit(u);
    fresh_list();
  }
}

TEST_F(TruckDisplay, WorkersUseTheCamouflagePaletteAndAreSortedInTheirOwnRows) {
  auto* g = armour<GRUZ_UNIT>(&gruz_, 0, 14, 10);
  ASSERT_NE(g, nullptr);
  g->facing = FACING;
  g->worker_anim[0][0] = GRUZ_WORKER_HIDDEN;
  g->worker_anim[1][0] = 2;
  g->worker_anim[1][1] = 0;
  // Equal offsets cancel sideways and add up downwards: dx = 48 - 48 = 0, dy = 96 / 2 = 48.
  g->worker_offset[1][0] = g->worker_offset[1][1] = 48;   // 48 rows in front of the truck
  g->worker_direction[1] = 0;
  g->link_cell();
  // A tank between the truck and its worker: one cell further down, 32 rows lower.
  TURRET_UNIT* t = armour(&tank_, 0, 15, 11);
  ASSERT_NE(t, nullptr);
  // With both facings at 0 the hull is sprite 0, which the loop below looks for.
  t->facing = t->turret_facing = 0;
  t->link_cell();
  calls().clear();
  // Collecting works from the units linked into cells, so both link_cell calls must come first.
  // The two passes then draw what was collected.
  field_collect_draw_items();
  draw_list_pass1();
  draw_list_pass2();
  // Holds positions in the call order, with -1 for not found. Row keys are 384 for the body, 416
  // for the tank and 432 for the worker, and the drawing order has to follow them.
  int body = -1, tank = -1, worker = -1;
  for (size_t i = 0; i < calls().size(); ++i) {
    const CALL& c = calls()[i];
    if (c.op != "picture") continue;
    if (c.picture == gruz_.sprites[FACING]) body = int(i);
    if (c.picture == tank_.graphics.sprites[0]) tank = int(i);
    if (!soldier_pictures_.name_of(c.picture).empty()) {
      worker = int(i);
      // A camouflage set takes 2 * 256 colours, so set 1 starts at 512. The rifle's own camouflage
      // 3 would give 1536.
      EXPECT_EQ(c.palette, soldier_colours_ + 256 * 2 * 1) << "camouflage 1, normal";
      EXPECT_EQ(c.args[2], TY + 48) << "at its own depth";
    }
  }
  ASSERT_GE(body, 0);
  ASSERT_GE(tank, 0);
  ASSERT_GE(worker, 0);
  EXPECT_LT(body, tank);
  EXPECT_LT(tank, worker) << "the worker in front of the tank is drawn after it";
  // Offsets beyond a signed byte are cut to one, as the record keeps them.
  fresh_list();
  g->worker_offset[1][0] = 300;
  g->worker_offset[1][1] = 0;
  g->queue_draw();
  // The offset (300, 0) gives dx 300 and dy 150, which as signed bytes become 44 and -106.
  EXPECT_EQ(g->screen.crew[1].dx, int8_t(300));
  EXPECT_EQ(g->screen.crew[1].dy, int8_t(150));
  g->unlink_cell();
  t->unlink_cell();
}

TEST_F(TruckDisplay, CommandCarPipsAndAPassengerWithoutAFiringPositionShowsNoFlash) {
  auto* j = armour<JEEP_UNIT>(&jeep_, 0, 14, 10);
  ASSERT_NE(j, nullptr);
  j->facing = FACING;
  j->link_cell();
  units_test::TEST_DESC cart{"cart"};
  j->passengers[0].description = &cart;   // no soldier: no flash, still a pip of 1
  j->passengers[1].description = &rifle_;
  j->passenger_count = 2;
  // Both timers run, so a missing flash can come just from the passenger: the cart is no soldier,
  // and the rifleman sits at the place without a position.
  j->window_timers[0] = j->window_timers[1] = 32;
  // Selected before queue_draw, so that the pips are worked out and the record gets its overlay
  // layer.
  selection_set_unit(j, true);
  j->queue_draw();
  // Unlike the van, the command car gives the cart 1 as well, so the value is 1 + 4 = 5.
  EXPECT_EQ(j->screen.pips, 1u | 1u << 2) << "any passenger is 1";
  EXPECT_EQ(count_cells(DIRTY_REPEAT), 0) << "passenger 1's position is 0x7fffffff: nothing marked";
  const auto queued = records_of(j);
  ASSERT_EQ(queued.size(), 1u);
  calls().clear();
  j->draw_layer_2(queued[0]);
  EXPECT_TRUE(calls_of("flash").empty());
  calls().clear();
  j->draw_layer_4(queued[0]);
  EXPECT_EQ(calls_of("rect").size(), 4u) << "its stock of four boxes";
  // The two empty places have value 0 and get an outline but no fill.
  EXPECT_EQ(calls_of("fill").size(), 2u);
  j->unlink_cell();
}

TEST_F(TruckDisplay, ASecondFrameWithNoTickMarksNoCell) {
  std::vector<UNIT*> units = {armour<FURG_UNIT>(&van_, 0, 14, 10), armour<GRUZ_UNIT>(&gruz_, 0, 18, 10),
                              armour<JEEP_UNIT>(&jeep_, 0, 22, 10), armour<KATYA_UNIT>(&katya_, 0, 26, 10)};
  // Depends on the order of the list above, where index 1 is the engineer truck.
  auto* g = static_cast<GRUZ_UNIT*>(units[1]);
  g->worker_anim[0][0] = 2;
  g->worker_anim[0][1] = 100;
  g->worker_offset[0][0] = 20;
  g->worker_anim[1][0] = GRUZ_WORKER_HIDDEN;
  for (UNIT* u : units) {
    ASSERT_NE(u, nullptr);
    u->link_cell();
    // Selecting the units brings their bars and pips into the comparison as well as their bodies.
    selection_set_unit(u, true);
  }
  const auto frame = [] {
    field_collect_draw_items();
    draw_list_pass1();
    draw_list_pass2();
  };
  // The first frame stores the state of each unit and may mark cells as new. The grid is then
  // cleared, so the count below belongs to the second frame alone.
  frame();
  clear_grid();
  frame();
  // Counts the change mark alone, not any flag as the van's test does with 0xFF.
  EXPECT_EQ(count_cells(MARK_CHANGED), 0);
  for (UNIT* u : units) u->unlink_cell();
}
}  // namespace
}  // namespace display_fixture
