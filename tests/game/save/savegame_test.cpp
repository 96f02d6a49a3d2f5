// The whole round of a save: written by the save command's writer, prepared by the front
// end, loaded by the session start and saved again.
#include <gtest/gtest.h>

#include "save_fixture.h"

namespace {

using namespace save_fixture;

class Savegame : public SaveSession {};

TEST_F(Savegame, ASaveLoadedAndSavedAgainIsTheSameBytes) {
  start_mission();
  play(120);
  ASSERT_EQ(save_game_single("A.sss"), 1) << last_report();
  prepare(save_path("A.sss"));
  ASSERT_EQ(start_saved(), 1) << last_report();
  ASSERT_EQ(save_game_single("B.sss"), 1) << last_report();
  const std::vector<uint8_t> a = unpacked(save_path("A.sss")), b = unpacked(save_path("B.sss"));
  ASSERT_EQ(a.size(), b.size());
  size_t first = 0;
  while (first < a.size() && a[first] == b[first]) ++first;
  EXPECT_EQ(first, a.size()) << "first difference at byte " << first;
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
