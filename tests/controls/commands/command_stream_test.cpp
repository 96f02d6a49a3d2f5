// Decoding: what a block does to the players' selections and marks, which codes and
// sub-kinds are passed over, and the blocks refused whole on every machine alike.
#include <gtest/gtest.h>

#include "commands_fixture.h"
#include "controls/commands/command_stream.h"
#include "engine/net/net_session_calls.h"

namespace {

using namespace commands_test;
using Bytes = std::vector<uint8_t>;

// Feeds hand-written and encoder-built blocks to cmd_stream_execute and checks what they leave in
// the selection sets, unit flags, order rings and game mode counters. Entries run in sequence, and
// a delta changes the player's set that later entries and later blocks build on. Skipped codes are
// tested by a probe entry placed behind them, refused blocks by comparing a whole snapshot from
// before and after. The snapshot must cover everything a block could change, or a half-run block
// would go unnoticed.
class CommandStream : public CommandsTest {
 protected:
  // The two leading bytes fill the place of the check value, low byte first, so the given entries
  // start at offset 2.
  static void execute(int player, Bytes entries) {
    Bytes b = {0x34, 0x12};
    b.insert(b.end(), entries.begin(), entries.end());
    cmd_stream_execute(player, b.data(), uint32_t(b.size()));
  }
  // What a block may change, compared whole.
  struct STATE {
    std::vector<uint8_t> selections;
    std::vector<uint16_t> flags;
    uint32_t results, saves;
    std::vector<std::vector<ORDER>> rings;
    bool operator==(const STATE&) const = default;
  };
  static STATE state() {
    STATE s;
    s.selections.assign(&g_command_selections[0][0], &g_command_selections[0][0] + sizeof g_command_selections);
    // Flags and rings are gathered in table order, so two snapshots compare unit by unit only
    // while no unit is created or deleted between them.
    for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
      s.flags.push_back(u->flags);
      s.rings.push_back(orders(u));
    }
    s.results = g_mode_calls.side_results;
    s.saves = g_mode_calls.saves;
    return s;
  }
};

TEST_F(CommandStream, ADeltaMarksThePlayersOwnLivingUnitsOfTheSet) {
  DOUBLE_UNIT* a = tank(1, 10, 10);   // id 1025: slot 1
  DOUBLE_UNIT* b = tank(1, 11, 10);   // slot 2
  DOUBLE_UNIT* c = tank(1, 12, 10);   // slot 3
  execute(1, {});
  EXPECT_EQ(state().flags, (std::vector<uint16_t>{0, 0, 0})) << "2 bytes run nothing";
  // A delta is the code 0x20, a first byte, a byte count and the bytes to flip or set there. Here
  // 0x06 has bits 1 and 2, the slots of a and b, and c in slot 3 stays out.
  execute(1, {0x20, 0, 1, 0x06});
  EXPECT_TRUE(a->flags & UF_COMMAND_MARK);
  EXPECT_TRUE(b->flags & UF_COMMAND_MARK);
  EXPECT_FALSE(c->flags & UF_COMMAND_MARK);
  EXPECT_EQ(g_command_selections[1][0], 0x06);
  execute(1, {0x20, 0, 0});
  EXPECT_TRUE(a->flags & UF_COMMAND_MARK) << "a count of 0 only marks";
  // Another player's block marks only that player's units.
  execute(0, {0x20, 0, 1, 0x0E});
  // 0x0E includes bit 3, the slot number of c, but it came from player 0 and c belongs to player
  // 1.
  EXPECT_FALSE(c->flags & UF_COMMAND_MARK);
  EXPECT_EQ(g_command_selections[1][0], 0x06);
  EXPECT_EQ(g_command_selections[0][0], 0x0E);
}

// The filter: a unit destroyed during the turn is not marked by the turn's delta, and
// a new unit in its slot is not marked by a later block without a delta naming it.
TEST_F(CommandStream, AUnitGoneBetweenEncodingAndExecutionIsNotMarked) {
  DOUBLE_UNIT* a = tank(0, 10, 10);
  DOUBLE_UNIT* b = tank(0, 11, 10);
  select({a, b});
  ASSERT_EQ(cmd_queue_add(26), 1);
  uint8_t block[COMMAND_STREAM_MAX];
  const uint32_t n = cmd_stream_build(block);
  const UNIT_ID b_id = b->id;
  // The block already names b, so execution has to drop it; deleting b before the build would not
  // test this.
  delete_unit(b);
  cmd_stream_execute(0, block, n);
  EXPECT_TRUE(a->flags & UF_COMMAND_MARK);
  EXPECT_EQ(orders(a), (std::vector<ORDER>{at(ORDER_TAKE_COVER, 0, 0)}));
  EXPECT_EQ(g_command_selections[0][0], 1u << (a->id & 7)) << "the set carries no gone unit";
  DOUBLE_UNIT* again = tank(0, 12, 10);
  // The new unit must reuse the id, otherwise the check for a stale mark below would prove
  // nothing.
  ASSERT_EQ(again->id, b_id);
  select({a});
  ASSERT_EQ(cmd_queue_add(26), 1);
  const uint32_t m = cmd_stream_build(block);
  // Two bytes of check value, then code 26 and its modifiers; the set left by the first block
  // already equals the selection of a alone.
  EXPECT_EQ(m, 4u) << "the same set: no delta";
  cmd_stream_execute(0, block, m);
  EXPECT_FALSE(again->flags & UF_COMMAND_MARK);
  EXPECT_TRUE(orders(again).empty());
}

// Passing over a code still means consuming its exact fields. For 203 these are four bytes of
// point, two of parameter and one of modifiers; one byte too few or too many would misread the
// probe.
TEST_F(CommandStream, UnknownCodesAndSubKindsAreSkippedByTheirFields) {
  tank(0, 10, 10);
  const struct {
    const char* what;
    Bytes entries;
  } cases[] = {
      {"code 14 and its modifiers", {14, 0x20}},
      {"code 40 without fields", {40}},
      {"code 203 with a point and a parameter", {203, 1, 2, 3, 4, 5, 6, 0x20}},
      {"code 36 beside the support, pause and session codes", {36}},
      {"session sub-kind 3", {0x23, 3}},
      {"a code in the range with no handler", {78, 1, 2, 3, 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The probe's result must come from this case and not from the one before.
    std::memset(g_command_selections, 0, sizeof g_command_selections);
    Bytes entries = c.entries;
    for (uint8_t e : {0x20, 0, 1, 0x02}) entries.push_back(e);   // the probe after it
    execute(0, entries);
    EXPECT_EQ(g_command_selections[0][0], 0x02);
    EXPECT_EQ(g_mode_calls.side_results + g_mode_calls.saves, 0u);
  }
  // Player numbers outside the table are ignored without counting as refused blocks.
  execute(12, {0x20, 0, 1, 0x02, 0x0F, 0});
  execute(-1, {0x20, 0, 1, 0x02});
  EXPECT_EQ(g_refused_command_streams, 0u);
}

TEST_F(CommandStream, SessionCommandsReachTheGameModeAndTheTransport) {
  execute(2, {0x23, 0, 7});
  EXPECT_EQ(g_mode_calls.side_results, 1u);
  EXPECT_EQ(g_mode_calls.result_player, 2);
  EXPECT_EQ(g_mode_calls.result, 7);
  // A save carries 16 identity bytes and then the name up to its NUL. The identity runs from 1 to
  // 16, so its last byte shows that all of it arrived in place.
  Bytes save = {0x23, 2};
  for (int i = 0; i < 16; ++i) save.push_back(uint8_t(i + 1));
  for (char ch : std::string("slot.sms")) save.push_back(uint8_t(ch));
  save.push_back(0);
  execute(3, save);
  EXPECT_EQ(g_mode_calls.saves, 1u);
  EXPECT_EQ(g_mode_calls.save_player, 3);
  EXPECT_STREQ(g_mode_calls.save_name, "slot.sms");
  EXPECT_EQ(g_mode_calls.save_identity[15], 16);
}

// Every form cut short, a delta past the set and bad save names: nothing of the block
// acts, as the commanding player's machine and as another's.
TEST_F(CommandStream, ABlockBreakingTheStreamsBoundsIsRefusedWhole) {
  DOUBLE_UNIT* a = tank(1, 10, 10);
  // With the mark already set, code 15 in the prefix below would have a unit to act on.
  a->flags |= UF_COMMAND_MARK;
  Bytes save = {0x23, 2};
  save.resize(2 + 16, 9);
  for (char ch : std::string("name")) save.push_back(uint8_t(ch));
  save.push_back(0);
  const std::vector<Bytes> forms = {
      {0x20, 0, 2, 0xFF, 0xFF},
      {0x0F, 0},
      {0x49, 1, 2, 3, 4, 0},
      {0x8E, 1, 2, 0},
      {0xC4, 1, 2, 3, 4, 5, 6, 0},
      {0x21, 0xC2, 5, 1, 2, 3, 4},
      {0x21, 0x80, 5},
      {0x22, 1},
      {0x23, 0, 1},
      {0x23, 1},
      save,
  };
  std::vector<std::pair<std::string, Bytes>> bad;
  // Cuts run from one byte to one short of the full form, so {0x0F, 0} gives just {0x0F} and the
  // five-byte delta gives four blocks.
  for (const Bytes& f : forms)
    for (size_t cut = 1; cut < f.size(); ++cut)
      bad.push_back({"form " + std::to_string(f[0]) + " cut at " + std::to_string(cut), Bytes(f.begin(), f.begin() + cut)});
  // 100 + 29 is 129, one more than the 128 bytes of a set; the next case exceeds it by the count
  // alone.
  bad.push_back({"a delta past byte 128", {0x20, 100, 29}});
  bad.push_back({"a delta of 129 bytes", {0x20, 0, 129}});
  Bytes no_nul = save;
  no_nul.pop_back();
  bad.push_back({"a name without its NUL", no_nul});
  // 18 bytes are the code, the sub-kind and the identity, leaving the name to each case.
  Bytes empty_name(save.begin(), save.begin() + 18);
  empty_name.push_back(0);
  bad.push_back({"an empty name", empty_name});
  Bytes long_name(save.begin(), save.begin() + 18);
  long_name.insert(long_name.end(), 15, 'a');
  long_name.push_back(0);
  bad.push_back({"a name of 15 bytes", long_name});
  for (uint32_t local : {1u, 0u}) {
    g_game.local_player = local;
    for (const auto& [what, tail] : bad) {
      SCOPED_TRACE(what + (local == 1 ? " (commanding machine)" : " (another machine)"));
      // Well-formed entries first: none of them may run.
      Bytes entries = {0x20, 0, 1, 0x06, 0x0F, 0, 0x23, 0, 1};
      entries.insert(entries.end(), tail.begin(), tail.end());
      // A ring with one known order also reveals a block that clears or replaces orders, which an
      // empty ring would hide.
      a->orders = ORDER_RING{};
      unit_push_order(&a->orders, ORDER_SCATTER);
      const STATE before = state();
      const uint32_t refused = g_refused_command_streams;
      execute(1, entries);
      EXPECT_EQ(state(), before);
      // One refusal is counted per block, whichever entry broke it.
      EXPECT_EQ(g_refused_command_streams, refused + 1);
    }
  }
  // A name of 14 bytes is fine.
  Bytes longest(save.begin(), save.begin() + 18);
  // The longest accepted name, one below the refused 15. The count of 1 afterwards also shows that
  // no refused block saved.
  longest.insert(longest.end(), 14, 'a');
  longest.push_back(0);
  execute(1, longest);
  EXPECT_EQ(g_mode_calls.saves, 1u);
}

}  // namespace
