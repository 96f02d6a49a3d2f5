// The stand-in bottom panel takes its size from the pack's rectangle table, which is
// outside input: a size that does not fit the screen gives no panel.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "interface/windows/hud_standins.h"
#include "interface/windows/window_manager.h"
#include "tests/interface/toolkit_fixture.h"

namespace {

class BottomPanelStandin : public toolkit_fixture::Toolkit {
 protected:
  void TearDown() override {
    bottom_panel_close();
    Toolkit::TearDown();
  }
  // Loads the interface with the panel's entry of the rectangle table replaced.
  void load_with_panel_rect(std::vector<int32_t> rect) {
    std::vector<std::vector<uint8_t>> records = interface_fixture::interface_records();
    records[0].clear();
    rect.insert(rect.end(), {16, 8, 47, 23});   // the button's entry
    for (int32_t v : rect) interface_fixture::put_i32(records[0], v);
    data_.write("intrpic.dat", interface_fixture::rs2(records));
    remount();
    load_interface();
  }
};

TEST_F(BottomPanelStandin, OpensOnlyForASizeThatFitsTheScreen) {
  const struct {
    std::vector<int32_t> rect;
    int opened;
  } cases[] = {
      {{0, 0, 159, 47}, 1},
      {{0, 0, INT_MAX, 47}, 0},                  // the width overflows 32 bits
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0},
      {{0, 0, 1000000, 47}, 0},                  // wider than the screen
      {{0, 0, 159, 100000}, 0},
      {{16, 16, 0, 47}, 0},                      // right of its left
  };
  for (const auto& c : cases) {
    load_with_panel_rect(c.rect);
    EXPECT_EQ(bottom_panel_open(), c.opened) << c.rect[2] << " x " << c.rect[3];
    bottom_panel_close();
  }
}

}  // namespace
