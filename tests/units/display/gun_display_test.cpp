// The crewed guns' drawing until their own display: the carriage picture of the facing,
// packed while limbered, queued for layer 0 while the local side sees the gun.
#include "tests/units/display/display_fixture.h"

#include "units/classes/unit_classes.h"
#include "world/descriptions/units/gun_desc.h"

namespace display_fixture {
namespace {

class GUN_PICTURE_DESC : public ATG_DESC {
 public:
  GUN_PICTURE_DESC() : ATG_DESC("atg") {
    health = 80;
    for (uint32_t i = 0; i < TOWGUN_SPRITES; ++i) {
      pictures[i].set(0, 0, 16, 8);
      sprites[i] = pictures[i].sprite();
    }
  }
  int load_graphics() override { return 1; }
  PICTURE pictures[TOWGUN_SPRITES];
};

class GunDisplay : public DisplayTest {
 protected:
  int drawn_index(GUN_UNIT* g) {
    g->queue_draw();
    const DRAW_RECORD* node = nullptr;
    for (int b = 0; b < DRAW_BUCKETS; ++b)
      for (const DRAW_RECORD* n = draw_list_bucket(b); n; n = n->next)
        if (n->id == g->id) node = n;
    if (!node) return -1;
    EXPECT_EQ(node->flags & 0x3F, 1) << "layer 0 only";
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
  free_draw_list();
  ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
  g->team_sight = 0;
  EXPECT_EQ(drawn_index(g), -1) << "unseen: not queued";
  g->unlink_cell();
}

}  // namespace
}  // namespace display_fixture
