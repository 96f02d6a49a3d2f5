// The command queue and the encoder: what is queued, what a full queue and an empty
// selection do, what a gone unit leaves behind, and the bytes of each entry form.
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "controls/commands/command_queue.h"
#include "controls/commands/command_stream.h"

namespace {

using namespace commands_test;
using Bytes = std::vector<uint8_t>;

class CommandQueue : public CommandsTest {
 protected:
  // The block the queue encodes now, and the check value it should start with.
  Bytes encode() {
    check_ = uint16_t(random_value_of(random_next_state(random_sync_state())));
    static uint8_t block[COMMAND_STREAM_MAX];
    const uint32_t n = cmd_stream_build(block);
    return Bytes(block, block + n);
  }
  Bytes with_check(Bytes entries) const {
    Bytes b = {uint8_t(check_), uint8_t(check_ >> 8)};
    b.insert(b.end(), entries.begin(), entries.end());
    return b;
  }
  // The queue encodes to the check value and these entries.
  void expect_encodes(const Bytes& entries) {
    const Bytes b = encode();
    EXPECT_EQ(b, with_check(entries));
  }
  uint16_t check_ = 0;
};

TEST_F(CommandQueue, TheSixtyFifthCommandIsRefusedWithTheReportAndTheFirstSixtyFourTravel) {
  select({tank(0, 10, 10)});
  for (int i = 0; i < 64; ++i) ASSERT_EQ(cmd_queue_add(15), 1) << i;
  EXPECT_EQ(error_report_trace().count, 0u);
  EXPECT_EQ(cmd_queue_add(15), 0);
  cmd_queue_pause();
  cmd_queue_save("full");
  EXPECT_EQ(error_report_trace().count, 3u) << "every refused command is reported";
  EXPECT_STREQ(error_report_trace().last_tag, "USER_CLIENT");
  EXPECT_EQ(g_user_client.count, 64u);
  const Bytes b = encode();
  // One delta (byte 0 of the set), then 64 times code 15 and its modifiers.
  ASSERT_EQ(b.size(), 2u + 4u + 64u * 2u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(b[6 + 2 * i], 15) << i;
  EXPECT_EQ(g_user_client.count, 0u);
}

TEST_F(CommandQueue, NothingIsQueuedWithoutASelectionAndEveryEntryKeepsItsOwnSet) {
  DOUBLE_UNIT* a = tank(0, 10, 10);
  DOUBLE_UNIT* b = tank(0, 11, 10);
  selection_set_unit(tank(1, 12, 10), true);   // another player's selected unit is not the local player's
  EXPECT_EQ(cmd_queue_add_xy(73, 100, 100), 0);
  EXPECT_EQ(g_user_client.count, 0u);
  EXPECT_EQ(error_report_trace().count, 0u) << "dropped silently";
  select({a});
  g_game.modifier_keys = 5;
  g_game.frame_time = 777;
  ASSERT_EQ(cmd_queue_add_xy_param(196, 300, 400, 1234), 1);
  select({b});
  ASSERT_EQ(cmd_queue_add(15), 1);
  const USER_COMMAND& first = g_user_client.entries[0];
  const UNIT_ID na = a->id & 1023, nb = b->id & 1023;
  EXPECT_TRUE(first.selection[na >> 3] >> (na & 7) & 1);
  EXPECT_FALSE(first.selection[nb >> 3] >> (nb & 7) & 1);
  EXPECT_EQ(first.has_selection, 1);
  EXPECT_EQ(first.has_param, 1);
  EXPECT_EQ(first.modifiers, 5);
  EXPECT_EQ(first.time, 777u);
  EXPECT_EQ(first.x, 300);
  EXPECT_EQ(first.param, 1234);
  EXPECT_EQ(g_user_client.entries[1].has_param, 0);
  EXPECT_TRUE(g_user_client.entries[1].selection[nb >> 3] >> (nb & 7) & 1);
}

// A gone unit of the local player leaves no target and no selected slot behind; one of
// another player only its targets and its filter bit.
TEST_F(CommandQueue, AGoneUnitIsForgottenByTheQueueAndTheFilter) {
  DOUBLE_UNIT* own = tank(0, 10, 10);
  DOUBLE_UNIT* mate = tank(0, 11, 10);
  DOUBLE_UNIT* enemy = tank(2, 20, 20);
  select({own, mate});
  ASSERT_EQ(cmd_queue_add_param(202, own->id), 1);
  ASSERT_EQ(cmd_queue_add_param(202, enemy->id), 1);
  ASSERT_EQ(cmd_queue_support_param(128, own->id), 1);   // a parameter, not a target
  const auto slot_bit = [](const USER_COMMAND& e, UNIT_ID id) {
    return (e.selection[(id & 1023) >> 3] >> (id & 7)) & 1;
  };
  const auto filter_bit = [](UNIT_ID id) { return (g_selection_filter[id >> 3] >> (id & 7)) & 1; };
  const UNIT_ID own_id = own->id, enemy_id = enemy->id;
  cmd_queue_forget_unit(own_id);
  EXPECT_EQ(g_user_client.entries[0].param, 0);
  EXPECT_EQ(g_user_client.entries[1].param, enemy_id);
  EXPECT_EQ(g_user_client.entries[2].param, own_id) << "support calls carry no target";
  EXPECT_EQ(slot_bit(g_user_client.entries[0], own_id), 0);
  EXPECT_EQ(slot_bit(g_user_client.entries[1], own_id), 0);
  EXPECT_EQ(slot_bit(g_user_client.entries[0], mate->id), 1);
  EXPECT_EQ(filter_bit(own_id), 0);
  EXPECT_EQ(filter_bit(mate->id), 1);
  // A foreign unit whose slot number the local selection shares keeps that bit.
  ASSERT_EQ(enemy_id & 1023, own_id & 1023);
  select({own, mate});
  ASSERT_EQ(cmd_queue_add_param(202, enemy_id), 1);
  cmd_queue_forget_unit(enemy_id);
  EXPECT_EQ(g_user_client.entries[1].param, 0);
  EXPECT_EQ(g_user_client.entries[3].param, 0);
  EXPECT_EQ(slot_bit(g_user_client.entries[3], own_id), 1);
  EXPECT_EQ(filter_bit(enemy_id), 0);
  // The unit table tells the queue itself when a unit changes owner or is deleted.
  select({own, mate});
  cmd_queue_clear();
  ASSERT_EQ(cmd_queue_add_param(202, mate->id), 1);
  const UNIT_ID mate_id = mate->id;
  ASSERT_EQ(transfer_unit(mate, 3), 1);
  EXPECT_EQ(g_user_client.entries[0].param, 0);
  EXPECT_EQ(slot_bit(g_user_client.entries[0], mate_id), 0);
}

TEST_F(CommandQueue, TwoSavesOfOneTurnTravelEachWithItsOwnIdentityAndName) {
  cmd_queue_save("first");
  cmd_queue_save("");
  cmd_queue_save("fifteen_bytes__");
  cmd_queue_save("second.sss");
  ASSERT_EQ(g_user_client.count, 2u) << "names of 1 to 14 bytes only";
  const Bytes b = encode();
  ASSERT_EQ(b.size(), 2u + (2 + 16 + 6) + (2 + 16 + 11));
  EXPECT_EQ(Bytes(b.begin() + 2, b.begin() + 4), (Bytes{0x23, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20])), "first");
  EXPECT_EQ(Bytes(b.begin() + 26, b.begin() + 28), (Bytes{0x23, 2}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[44])), "second.sss");
  EXPECT_NE(Bytes(b.begin() + 4, b.begin() + 20), Bytes(b.begin() + 28, b.begin() + 44));
}

TEST_F(CommandQueue, AnEmptyQueueIsTheCheckValueAloneAndStepsTheGeneratorOnce) {
  const uint32_t before = random_sync_state();
  expect_encodes({});
  EXPECT_EQ(random_sync_state(), random_next_state(before));
  expect_encodes({});
}

TEST_F(CommandQueue, UnitCommandsTravelWithTheDeltasOfTheirSelections) {
  // Units get ids 1, 2, ... in creation order; slots 5 and 700 need their own ids.
  std::vector<DOUBLE_UNIT*> units;
  for (int i = 1; i <= 5; ++i) units.push_back(tank(0, 10 + i, 10));
  DOUBLE_UNIT* five = units.back();
  ASSERT_EQ(five->id, 5);
  g_game.modifier_keys = 1;
  select({five});
  for (int i = 0; i < 3; ++i) ASSERT_EQ(cmd_queue_add(15), 1);
  expect_encodes({0x20, 0, 1, 0x20, 15, 1, 15, 1, 15, 1});   // one delta before the first

  // The encoder compares with the set its stream last carried, which only decoding sets.
  std::memset(g_command_selections[0], 0, COMMAND_SELECTION_BYTES);
  UNIT* seven_hundred = nullptr;
  for (int i = 6; i <= 700; ++i) seven_hundred = tank(0, 20, 20);
  ASSERT_EQ(seven_hundred->id, 700);
  select({five, seven_hundred});
  ASSERT_EQ(cmd_queue_add(15), 1);
  select({five});
  g_game.modifier_keys = 0;
  ASSERT_EQ(cmd_queue_add_xy_param(196, 0x1234, 0x0567, 0x0405), 1);
  ASSERT_EQ(cmd_queue_add_xy(84, 1, 0), 1);
  Bytes expected = {0x20, 0, 88, 0x20};
  expected.resize(3 + 88, 0);
  expected[3 + 87] = 0x10;   // slot 700: byte 87, bit 4
  for (uint8_t e : {15, 1, 0x20, 87, 1, 0, 0xC4, 0x34, 0x12, 0x67, 0x05, 0x05, 0x04, 0, 0x54, 1, 0, 0, 0, 0})
    expected.push_back(e);
  expect_encodes(expected);
}

TEST_F(CommandQueue, SpecialCommandsTravelInTheirOwnForms) {
  ASSERT_EQ(cmd_queue_support(3), 1);
  ASSERT_EQ(cmd_queue_support_param(128, 0x0102), 1);
  ASSERT_EQ(cmd_queue_support_xy(194, 7, 0x0304, 0x0506), 1);
  ASSERT_EQ(cmd_queue_support(4), 1);
  ASSERT_EQ(cmd_queue_support(5), 1);
  cmd_queue_pause();
  g_game.pause_flags = PAUSE_BY_PLAYER;
  cmd_queue_pause();
  cmd_queue_session(2);
  cmd_queue_quit();
  expect_encodes({0x21, 3, 0x21, 0x80, 0x02, 0x21, 0xC2, 7, 0x04, 0x03, 0x06, 0x05, 0x21, 4, 0x21, 5,
                                  0x22, 1, 0x22, 0, 0x23, 0, 2, 0x23, 1});
  EXPECT_EQ(error_report_trace().count, 0u);
}

}  // namespace
