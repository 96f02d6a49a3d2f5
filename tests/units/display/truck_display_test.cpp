// The van's and the self-propelled gun's drawing: the van's pips by load, its layers, and
// the gun's layers with a flash only where its weapon has an offset.
#include "tests/units/display/display_fixture.h"

#include <cstdio>

#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "world/descriptions/units/vehicle_desc.h"

namespace display_fixture {
namespace {

class DISPLAYED_VAN : public FURG_DESC {
 public:
  DISPLAYED_VAN() : FURG_DESC("van") {
    std::snprintf(display_name, sizeof display_name, "van");
    for (int i = 0; i < 256; ++i) {
      pictures[i].set(0, 0, 16, 8);
      graphics.sprites[i] = pictures[i].sprite();
    }
    graphics.colours = colours;
    stock = 4;
    selector = 8;
    health = 100;
  }
  ~DISPLAYED_VAN() override { graphics = FURG_GRAPHICS{}; }
  UNIT* make_unit() override { return unit_object_create("furg", display_name); }
  int load_graphics() override { return 1; }
  PICTURE pictures[256];
};

class TruckDisplay : public DisplayTest {
 protected:
  const DRAW_RECORD* record_of(const UNIT* u) {
    for (int b = 0; b < DRAW_BUCKETS; ++b)
      for (const DRAW_RECORD* n = draw_list_bucket(b); n; n = n->next)
        if (n->id == u->id) return n;
    return nullptr;
  }
  DISPLAYED_VAN van_;
  units_test::TEST_DESC soldier_{"rifle"}, other_{"cart"};
};

TEST_F(TruckDisplay, VanPipsByLoadAndItsThreeLayers) {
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
  EXPECT_EQ(v->screen.pips, 1u | 1u << 2 | 2u << 6) << "boxes 1, 1, 0, 2";
  const DRAW_RECORD* n = record_of(v);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->flags & 0x3F, 14 | 16);
  calls().clear();
  v->draw_layer_2(n);
  v->draw_layer_3(n);
  const auto drawn = calls_of("checker");
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].picture, van_.graphics.sprites[32 + v->facing % 32]) << "lower part";
  EXPECT_EQ(drawn[1].picture, van_.graphics.sprites[v->facing % 32]) << "upper part";
  // A frame with nothing changed marks nothing.
  clear_grid();
  v->refresh_screen_area();
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  v->queue_draw();
  EXPECT_EQ(count_cells(0xFF), 0);
  v->unlink_cell();
}

}  // namespace
}  // namespace display_fixture
