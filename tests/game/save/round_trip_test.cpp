// A save of a busy game, loaded and saved again with no tick between, keeps its units
// and wings byte for byte; that save loaded and saved once more is the same file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

#include "controls/commands/command_queue.h"
#include "game/mission/mission_groups.h"
#include "game/save/save_sections.h"
#include "save_fixture.h"
#include "units/air/air.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/players/players.h"

namespace {

using namespace save_fixture;
using Bytes = std::vector<uint8_t>;

constexpr int kUnitsPart = 11, kWingsPart = 13;   // in save_body_to_memory's ends
constexpr uint8_t kMoveCommand = 73;

class RoundTrip : public SaveSession {
 protected:
  // Seventeen soldiers of player 0 sent to one quarter of one cell: more than its nibble
  // counts.
  void crowd_one_quarter() {
    for (int i = 0; i < 17; ++i) {
      UNIT* u = create_unit_by_name("rifle", 0);
      ASSERT_NE(u, nullptr);
      const PLACEMENT_RECORD r{0, 0, 100, 0, {10, 10}, (10 + i % 4) * 32 + 16, (44 + i / 4) * 32 + 16, 0};
      place(u, &r);
      put_on_map(u);
      u->flags |= UF_SELECTED;
    }
    cmd_queue_add_xy(kMoveCommand, 14 * 32 + 8, 40 * 32 + 8);
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) u->flags &= uint16_t(~UF_SELECTED);
  }
  // A wing of every kind for both players.
  static void call_every_wing() {
    const SUPPORT_POINT points[2] = {{ROUTE_TARGET, 30 * 32, 30 * 32}, {ROUTE_WAYPOINT, 36 * 32, 24 * 32}};
    for (int player = 0; player < 2; ++player)
      for (int kind = 0; kind < PLANE_KIND_COUNT; ++kind) air_wing_launch(player, kind, 8, 2, points);
  }
  // The body of an unpacked single-play save: after the menu block.
  static Bytes body_of(const Bytes& save) {
    const size_t menu = u32_at(save, 0);
    return Bytes(save.begin() + ptrdiff_t(4 + menu), save.end());
  }
  static Bytes part(const Bytes& body, const std::vector<uint32_t>& ends, int p) {
    return Bytes(body.begin() + ptrdiff_t(ends[p - 1]), body.begin() + ptrdiff_t(ends[p]));
  }
};

TEST_F(RoundTrip, ABusyGameSavedLoadedAndSavedAgainKeepsItsUnitsAndWings) {
  start_mission();
  crowd_one_quarter();
  call_every_wing();
  play(200);
  // Saved in the first tick of a think cycle: the computer groups' sums are gathered and
  // not yet divided.
  for (int i = 0; i < 64 && (g_game.game_tick & 15) != 1; ++i) play(1);
  ASSERT_EQ(g_game.game_tick & 15, 1u);
  // A computer group's sums past the i16 range (engagements near x = 250).
  for (int i = 0; i < 150; ++i) {
    g_mis_groups[7].point_x += 250;
    g_mis_groups[7].point_y -= 250;
    ++g_mis_groups[7].member_count;
  }
  std::set<std::string> classes;
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) classes.insert(typeid(*u).name());
  EXPECT_GE(classes.size(), 16u);
  std::set<int> kinds;
  for (const WING* w = g_wings; w; w = w->next)
    if (w->planes) kinds.insert(w->kind);
  EXPECT_EQ(kinds.size(), size_t(PLANE_KIND_COUNT));

  Bytes live;
  std::vector<uint32_t> ends_a, ends_b;
  save_body_to_memory(&live, 0, &ends_a);
  ASSERT_EQ(save_game_single("A.sss"), 1) << last_report();
  prepare(save_path("A.sss"));
  ASSERT_EQ(start_saved(), 1) << last_report();
  save_body_to_memory(&live, 0, &ends_b);
  ASSERT_EQ(save_game_single("B.sss"), 1) << last_report();
  prepare(save_path("B.sss"));
  ASSERT_EQ(start_saved(), 1) << last_report();
  ASSERT_EQ(save_game_single("C.sss"), 1) << last_report();

  const Bytes a = body_of(unpacked(save_path("A.sss"))), b = body_of(unpacked(save_path("B.sss")));
  const Bytes c = body_of(unpacked(save_path("C.sss")));
  ASSERT_EQ(a.size(), ends_a.back());
  ASSERT_EQ(b.size(), ends_b.back());
  EXPECT_EQ(part(b, ends_b, kUnitsPart), part(a, ends_a, kUnitsPart));
  EXPECT_EQ(part(b, ends_b, kWingsPart), part(a, ends_a, kWingsPart));
  ASSERT_EQ(c.size(), b.size());
  size_t first = 0;
  while (first < b.size() && b[first] == c[first]) ++first;
  EXPECT_EQ(first, b.size()) << "C differs from B first at byte " << first;
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
