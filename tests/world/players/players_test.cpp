// Players and sides: loading "mis_players" and "mplay_info", the alliance masks, plane
// slots and support orders, and the refusal of bad files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "controls/modes/command_mode.h"
#include "engine/files/binary_writer.h"
#include "engine/module/error_report.h"
#include "engine/net/mplay_info_writer.h"
#include "game/game_state.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/plane_desc.h"
#include "world/players/players.h"
#include "world/players/players_services.h"
#include "world/players/sides.h"
#include "world/descriptions/unit_desc.h"
#include "world/descriptions/units/light_desc.h"
#include "tests/world/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The default name "none" stands for a slot without a plane, so a test fills in just the slots it
// needs.
struct PlaneEntry {
  std::string name = "none";
  uint32_t planes = 0, limit = 0, seconds = 0;
};
// A unit name is looked up only if the count at the same index is not 0.
struct SupportEntry {
  uint8_t group = 0, percent = 0;
  std::array<std::string, 4> names{};
  std::array<uint8_t, 4> counts{};
};
// Default values for one record of "mis_players"; encode() turns it into bytes.
struct PlayerEntry {
  std::string name = "player";
  uint8_t side = 0;
  uint16_t colour = 0;
  uint8_t nation = 0, home = 0;
  std::array<PlaneEntry, 4> planes{};
  std::array<SupportEntry, 2> support{};
};

// A text in a field of n bytes; a text of n bytes or more fills it without a terminator.
void field(BinaryWriter& out, const std::string& text, size_t n) {
  // Short texts are padded with zeros so that later fields keep their offsets: "bomber" in 32
  // bytes is six letters and 26 zeros.
  for (size_t i = 0; i < n; ++i) out.u8(i < text.size() ? (uint8_t)text[i] : 0);
}

// The order of the writes is the file's layout. The bad-file cases patch bytes by offset, so a
// change here moves their targets too.
Bytes encode(const PlayerEntry& p) {
  BinaryWriter out;
  field(out, p.name, 32);
  out.u8(p.side);
  out.u16(p.colour);
  out.u8(p.nation);
  out.u8(p.home);
  for (const PlaneEntry& e : p.planes) {
    field(out, e.name, 32);
    out.u32(e.planes);
    out.u32(e.limit);
    out.u32(e.seconds);
  }
  for (const SupportEntry& s : p.support) {
    out.u8(s.group);
    out.u8(s.percent);
    for (const std::string& n : s.names) field(out, n, 16);
    for (uint8_t c : s.counts) out.u8(c);
  }
  // 32 for the name, 5 for side, colour, nation and home, 4 * 44 for the planes and 2 * 70 for the
  // support slots make 353 bytes.
  EXPECT_EQ(out.size(), MIS_PLAYERS_RECORD_SIZE);
  return out.take();
}

// The count is passed separately so that a test can write one that disagrees with the records. It
// takes four bytes, so the first record starts at offset 4.
Bytes players_file(const std::vector<PlayerEntry>& players, uint32_t count) {
  BinaryWriter out;
  out.u32(count);
  for (const PlayerEntry& p : players) out.raw(encode(p));
  return out.take();
}
Bytes players_file(const std::vector<PlayerEntry>& players) { return players_file(players, (uint32_t)players.size()); }

// A player with bombers and a support slot of tanks and riflemen.
PlayerEntry armed(const std::string& name, uint8_t side, uint8_t nation) {
  // The values are chosen to show up in the checks: five planes against a limit of 3, a support
  // share of 255 per cent to be capped, and a unit name that no description has but whose count is
  // 0.
  PlayerEntry p;
  p.name = name;
  p.side = side;
  p.nation = nation;
  p.colour = (uint16_t)(0x1000 + side);
  p.home = 3;
  p.planes[0] = {"bomber", 5, 3, 20};
  p.planes[1] = {"spotter", 1, 1, 1};
  p.support[0] = {7, 50, {"tank", "rifle", "", "unknown"}, {2, 6, 0, 0}};
  p.support[1] = {8, 255, {}, {}};
  return p;
}

// Each test works in its own folder, because the loader reads from XCHNG/TOGAME under the current
// directory. The game state is saved and zeroed, and small plane and unit collections are built
// for the names used in the records.
class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(folder_.path());
    fs::create_directories("XCHNG/TOGAME");
    saved_game_ = g_game;
    g_game = {};
    error_report_trace_reset();
    // Plane and unit names found in the files must be in these collections, or the load fails with
    // the tag "ZR_DESC".
    for (const char* name : {"bomber", "spotter", "dropper"}) add_desc(&g_avia, desc_create<DESC>("plane %s", name));
    for (const char* name : {"tank", "rifle"}) add_desc(&g_units, desc_create<HOUSE_DESC>("unit %s", name));
  }
  void TearDown() override {
    // Plane slots point at descriptions in g_avia, so the planes are released while the
    // descriptions still exist.
    free_player_planes();
    free_desc_collection(&g_avia);
    free_desc_collection(&g_units);
    g_game = saved_game_;
    fs::current_path(previous_);
  }
  // Puts the description at the front of the list, so the last one added is found first. The list
  // then holds it until free_desc_collection().
  static void add_desc(DESC_LIST* list, DESC* desc) {
    desc->collection = list;
    desc->next = list->first;
    list->first = desc;
  }
  // A failed lookup is recorded as a test failure and gives null, so a caller comparing pointers
  // cannot pass unnoticed when both are null.
  static DESC* desc_named(DESC_LIST* list, const char* name) {
    DESC* found = nullptr;
    EXPECT_EQ(find_desc(list, name, &found, 0, 1), 1) << name;
    return found;
  }
  static void write(const char* name, const Bytes& bytes) {
    std::ofstream out(std::string("XCHNG/TOGAME/") + name, std::ios::binary | std::ios::trunc);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  // mplay_info for (slot, nation, side) entries; slot 0 is the local player.
  static Bytes session_file(const std::vector<std::array<int, 3>>& entries) {
    // The first entry given names the local slot, so the list must not be empty. Slot numbers
    // index the entries directly and must lie within the table.
    MPLAY_INFO info{};
    info.local_slot = (uint32_t)entries[0][0];
    // All entries are first marked empty, since a zeroed net_id is not the mark of an empty slot;
    // the listed slots then get 100 plus their number.
    for (MPLAY_ENTRY& e : info.entries) e.net_id = MPLAY_EMPTY_ID;
    for (const auto& [slot, nation, side] : entries) {
      MPLAY_ENTRY& e = info.entries[slot];
      snprintf(e.name, sizeof e.name, "net %d", slot);
      e.net_id = 100u + (uint32_t)slot;
      e.nation = (uint8_t)nation;
      e.side = (uint8_t)side;
      e.colour = (uint16_t)(0x2000 + slot);
    }
    Bytes out;
    std::string error;
    EXPECT_TRUE(mplay_info_encode(info, out, error)) << error;
    return out;
  }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_tag() const { return error_report_trace().last_tag; }
  std::string last_text() const { return error_report_trace().last_text; }

  world_fixture::TempDir folder_;
  fs::path previous_;
  GAME_STATE saved_game_{};
};

// Three records with sides 0, 1 and 2 fill players 0 to 2, so player and side numbers agree here.
// The first player becomes the human and the others computers.
TEST_F(PlayersTest, SinglePlayReadsTheRecordsAndAlliesSidesZeroAndTwo) {
  write("mis_players", players_file({armed("Anna", 0, 1), armed("Boris", 1, 2), armed("Clara", 2, 0)}));
  ASSERT_EQ(load_players(), 1) << last_text();
  EXPECT_EQ(reports(), 0u);

  EXPECT_EQ(g_players[0].state, PLAYER_HUMAN);
  EXPECT_EQ(g_players[1].state, PLAYER_COMPUTER);
  EXPECT_EQ(g_players[2].state, PLAYER_COMPUTER);
  EXPECT_EQ(g_players[3].state, PLAYER_EMPTY);
  EXPECT_STREQ(g_players[1].name, "Boris");
  EXPECT_EQ(g_players[2].nation, 0);
  EXPECT_EQ(g_players[2].colour, 0x1002);
  EXPECT_EQ(g_players[0].home_direction, 3);

  // Sides 0 and 2 are friends; side 1 is the enemy of both.
  EXPECT_EQ(g_ally_masks[0] & 7, 0b101);
  // The masks are indexed by player and each bit is a player. The & 7 keeps the three loaded
  // players and drops the rest.
  EXPECT_EQ(g_ally_masks[2] & 7, 0b101);
  EXPECT_EQ(g_enemy_masks[0] & 7, 0b010);
  EXPECT_EQ(g_ally_masks[1] & 7, 0b010);
  EXPECT_EQ(g_enemy_masks[1] & 7, 0b101);
  EXPECT_EQ(g_side_bits[2], 4);
  // Enemy side 1 clears planning bit 5 and occupancy bits 20..23.
  EXPECT_EQ(g_players[0].soldier_mask, 0xF0u & ~0x20u);
  EXPECT_EQ(g_players[0].vehicle_mask, 0xFFFF0000u & ~0x00F00000u);
  // Each enemy side s clears bit 4 + s of the soldier mask and bits 16 + 4s to 19 + 4s of the
  // vehicle mask. For player 1 the enemies are sides 0 and 2, which clears 0x50 and 0x0F0F0000 and
  // leaves 0xA0 and 0xF0F00000.
  EXPECT_EQ(g_players[1].soldier_mask, 0xF0u & ~0x50u);
  EXPECT_EQ(g_players[1].vehicle_mask, 0xFFFF0000u & ~0x0F0F0000u);

  // The neutral record is the game's own.
  const PLAYER_RECORD& neutral = g_players[PLAYER_NEUTRAL];
  // The file holds no record for the neutral player; the load fills it in, and its side bit stays
  // 0 so that it adds nothing to the side masks.
  EXPECT_EQ(neutral.state, PLAYER_COMPUTER);
  EXPECT_EQ(neutral.side, 4);
  EXPECT_EQ(neutral.colour, 0xFFFF);
  EXPECT_EQ(g_side_bits[PLAYER_NEUTRAL], 0);

  // Plane slots: kind, description, return time in ticks, limit, planes at base.
  const PLANE_SLOT& bombers = g_players[1].planes[0];
  EXPECT_EQ(bombers.index, 0u);
  EXPECT_EQ(bombers.plane, desc_named(&g_avia, "bomber"));
  // The file gives 20 seconds, and 25 ticks to the second make 500.
  EXPECT_EQ(bombers.return_ticks, 500u);
  EXPECT_EQ(bombers.limit, 3);
  EXPECT_EQ(count_slot_planes(&bombers), 5);
  // All five planes are at base, but the limit lets only three count as ready.
  EXPECT_EQ(count_ready_planes(&bombers), 3);
  EXPECT_EQ(g_players[1].planes[1].index, 1u);
  EXPECT_EQ(g_players[1].planes[3].plane, nullptr);   // "none"
  EXPECT_EQ(g_players[1].planes[3].index, 3u);

  // Support slots: per cent as a share of 32768, capped; a count of 0 leaves its name unread.
  const SUPPORT_SLOT& drop = g_players[2].support[0];
  EXPECT_EQ(drop.group, 7);
  // 50 per cent of 32768 is 16384. The second slot's 255 per cent would exceed the full share and
  // is held at 32768.
  EXPECT_EQ(drop.value, 16384);
  EXPECT_EQ(drop.units[0], (UNIT_DESC*)desc_named(&g_units, "tank"));
  EXPECT_EQ(drop.units[1], (UNIT_DESC*)desc_named(&g_units, "rifle"));
  // This name has no description, so the load would have failed had it been looked up; its count
  // of 0 prevents that.
  EXPECT_EQ(drop.units[3], nullptr);
  EXPECT_EQ(drop.counts[1], 6);
  EXPECT_EQ(drop.counts[3], 0);
  EXPECT_EQ(g_players[2].support[1].value, 32768);

  update_side_masks();
  // The bits are sides here, not players: 0, 1 and 2 have players, while the computer players'
  // sides are not counted as in play.
  EXPECT_EQ(g_sides_with_players, 0b111u);
  EXPECT_EQ(g_sides_in_play, 0b001u);   // only the human
}

TEST_F(PlayersTest, SideMasksFollowTheSideTables) {
  struct Case {
    bool network;
    uint8_t side;
    uint16_t allies, enemies;   // over players 0..3 with sides 0, 1, 2, 3
  };
  const Case cases[] = {
      {false, 0, 0b0101, 0b0010}, {false, 1, 0b0010, 0b0101},
      {false, 2, 0b0101, 0b0010}, {false, 3, 0b0000, 0b0000},   // side 3: not even its own ally
      {true, 0, 0b0001, 0b1110},  {true, 3, 0b1000, 0b0111},
  };
  for (const Case& c : cases) {
    // The order matters: the old tables are cleared, the rules for the kind of play are set, the
    // players get their sides, and only then can compute_alliances() derive the masks.
    clear_sides();
    if (c.network) set_network_sides();
    else set_single_play_sides();
    // Player i gets side i, so one number serves both as the index of a mask and as a bit in it.
    // The players from 4 on are neutral.
    for (int i = 0; i < PLAYER_COUNT; ++i) g_players[i].side = (uint8_t)(i < 4 ? i : SIDE_NEUTRAL);
    compute_alliances();
    EXPECT_EQ(g_ally_masks[c.side] & 0xF, c.allies) << c.network << " side " << (int)c.side;
    EXPECT_EQ(g_enemy_masks[c.side] & 0xF, c.enemies) << c.network << " side " << (int)c.side;
  }
}

TEST_F(PlayersTest, NetworkPlayTakesThePlayersFromTheSessionFileAndPlanesByNation) {
  g_game.network_play = 1;
  // Each entry is slot, nation and side. Slot 2 carries nation 10, which loads as nation 0 with
  // the state PLAYER_PRESENT instead of one that commands planes.
  write("mplay_info", session_file({{0, 1, 1}, {2, 10, 1}, {5, 0, 1}, {7, 2, 3}}));
  // The records stand in the order of their nations. Their side values 2, 0 and 3 differ from the
  // session's sides, so the checks can tell which file a value came from.
  PlayerEntry nation0 = armed("n0", 2, 0), nation1 = armed("n1", 0, 1), nation2 = armed("n2", 3, 2);
  nation1.planes[0] = {"dropper", 2, 9, 4};
  write("mis_players", players_file({nation0, nation1, nation2}, 99));   // the count is not used
  ASSERT_EQ(load_players(), 1) << last_text();

  EXPECT_EQ(g_players[0].state, PLAYER_HUMAN);
  EXPECT_EQ(g_players[2].state, PLAYER_PRESENT);
  EXPECT_EQ(g_players[2].nation, 0);
  EXPECT_EQ(g_players[1].state, PLAYER_EMPTY);
  EXPECT_STREQ(g_players[5].name, "net 5");
  EXPECT_EQ(g_players[7].colour, 0x2007);
  // Players of side 1 are numbered in slot order.
  EXPECT_EQ(g_players[0].side_index, 0);
  // The slots 0, 2 and 5 of side 1 get the numbers 0, 1 and 2. Numbering starts again for each
  // side, so slot 7, alone on side 3, gets 0.
  EXPECT_EQ(g_players[2].side_index, 1);
  EXPECT_EQ(g_players[5].side_index, 2);
  EXPECT_EQ(g_players[7].side_index, 0);
  EXPECT_EQ(g_sides[1].members, 3);
  // Planes from the record of the player's nation; the home direction is the byte after its name.
  EXPECT_EQ(g_players[0].planes[0].plane, desc_named(&g_avia, "dropper"));
  EXPECT_EQ(g_players[0].planes[0].limit, 9);
  // The byte after the name is the side in single play. In network play it is read as the home
  // direction, so nation 1's side of 0 appears here and the home value of 3 is not used.
  EXPECT_EQ(g_players[0].home_direction, 0);
  EXPECT_EQ(g_players[5].planes[0].plane, desc_named(&g_avia, "bomber"));
  EXPECT_EQ(g_players[5].home_direction, 2);
  EXPECT_EQ(g_players[7].home_direction, 3);
  // Present without command: no planes and no support.
  for (const PLANE_SLOT& slot : g_players[2].planes) {
    EXPECT_EQ(slot.plane, nullptr);
    EXPECT_EQ(count_slot_planes(&slot), 0);
  }
  EXPECT_EQ(g_players[2].support[0].units[0], nullptr);
  // Every side is its own friend only.
  EXPECT_EQ(g_ally_masks[0] & 0xA5, (1 << 0) | (1 << 2) | (1 << 5));
  // 0xA5 picks out the filled slots 0, 2, 5 and 7. Index 0 is player 0, who is on side 1, so
  // player 7 on side 3 is the one enemy among them.
  EXPECT_EQ(g_enemy_masks[0] & 0xA5, 1 << 7);
  update_side_masks();
  // Bits 1 and 3 are the two sides of the session.
  EXPECT_EQ(g_sides_in_play, 0b1010u);
}

// Each case spoils one thing in otherwise good files and names the tag the report must carry. Both
// kinds of play are covered, since they read different files and check different fields.
TEST_F(PlayersTest, BadFilesAreReportedAndFailTheLoad) {
  const Bytes good_session = session_file({{0, 1, 1}, {3, 0, 2}});
  const Bytes good_players = players_file({armed("a", 0, 0), armed("b", 1, 1), armed("c", 2, 2)});
  // The entry is taken by value, so a change made for one case does not reach another.
  auto with = [](PlayerEntry p, const std::function<void(PlayerEntry&)>& change) {
    change(p);
    return p;
  };
  // Session entries are 40 bytes apart, with slot 3's nation at 44 + 40 * 3 = 164 and its side at
  // 165. Player records are 353 bytes apart after the count, so 4 + 353 + 32 = 389 is the side
  // byte of the second record, which network play takes as the home direction.
  auto patched = [](Bytes bytes, size_t offset, uint8_t value) {
    bytes[offset] = value;
    return bytes;
  };
  struct Case {
    const char* what;
    bool network;
    Bytes session, players;   // empty: no file
    const char* tag;
  };
  const Case cases[] = {
      {"no mis_players", false, {}, {}, "MIS_PLAYERS"},
      {"no player count", false, {}, {1, 0}, "MIS_PLAYERS"},
      {"13 players", false, {}, players_file({armed("a", 0, 0)}, 13), "MIS_PLAYERS"},
      {"record cut off", false, {}, Bytes(good_players.begin(), good_players.end() - 1), "MIS_PLAYERS"},
      {"side 4", false, {}, players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.side = 4; })}),
       "MIS_PLAYERS"},
      {"nation 3", false, {}, players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.nation = 3; })}),
       "MIS_PLAYERS"},
      {"home direction 8", false, {}, players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.home = 8; })}),
       "MIS_PLAYERS"},
      {"unknown plane", false, {},
       players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.planes[2].name = "zeppelin"; })}), "ZR_DESC"},
      {"unknown unit", false, {},
       players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.support[1] = {1, 1, {"", "ghost"}, {0, 1}}; })}),
       "ZR_DESC"},
      {"too many planes", false, {},
       players_file({with(armed("a", 0, 0), [](PlayerEntry& p) { p.planes[0].planes = 0xFFFFFFFF; })}),
       "MIS_PLAYERS"},
      {"no mplay_info", true, {}, good_players, "NET_DRV"},
      {"short mplay_info", true, Bytes(good_session.begin(), good_session.begin() + 200), good_players, "NET_DRV"},
      {"local slot 12", true, patched(good_session, 0, 12), good_players, "NET_DRV"},
      {"session side 4", true, patched(good_session, 45 + 40 * 3, 4), good_players, "MIS_PLAYERS"},
      {"session nation 3", true, patched(good_session, 44 + 40 * 3, 3), good_players, "MIS_PLAYERS"},
      {"two nation records", true, good_session, Bytes(good_players.begin(), good_players.end() - 353),
       "MIS_PLAYERS"},
      {"nation home direction 9", true, good_session, patched(good_players, 4 + 353 + 32, 9), "MIS_PLAYERS"},
  };
  for (const Case& c : cases) {
    std::error_code ignored;
    // The files of the previous case must go, or a case without a file would read the old one. The
    // error code keeps remove() from throwing when there is nothing to delete.
    fs::remove("XCHNG/TOGAME/mplay_info", ignored);
    fs::remove("XCHNG/TOGAME/mis_players", ignored);
    // Empty bytes mean that no file is written, so this table cannot express a file of length
    // zero.
    if (!c.session.empty()) write("mplay_info", c.session);
    if (!c.players.empty()) write("mis_players", c.players);
    g_game.network_play = c.network;
    error_report_trace_reset();
    EXPECT_EQ(load_players(), 0) << c.what;
    // A failed load must report once, so that the first cause is not followed by further messages.
    EXPECT_EQ(reports(), 1u) << c.what;
    EXPECT_EQ(last_tag(), c.tag) << c.what << ": " << last_text();
  }
}

TEST_F(PlayersTest, NamesAreCopiedWithinTheirFields) {
  // Forty letters fill the 32-byte field and leave no terminator. The loader keeps 31 and ends the
  // text itself.
  PlayerEntry p = armed(std::string(40, 'N'), 0, 0);
  p.planes[0].name = std::string(32, 'b');   // no terminator: not a known plane, but read safely
  write("mis_players", players_file({p}));
  // The load fails at the plane's name, after the player's name was already stored, so a failed
  // load can leave the player table partly filled.
  EXPECT_EQ(load_players(), 0);
  EXPECT_EQ(std::string(g_players[0].name), std::string(31, 'N'));
  EXPECT_EQ(last_tag(), "ZR_DESC");
}

// Counts the plane-stock changes the slots report to the current mode.
struct COUNTING_MODE : COMMAND_MODE {
  void planes_changed() override { ++changes; }
  int changes = 0;
};

// Follows one slot through adding, limiting and dropping planes. The ready count is the number of
// planes with a countdown of 0, but no more than the limit.
TEST_F(PlayersTest, PlaneSlotsCountReadyPlanesUpToTheLimit) {
  COUNTING_MODE mode;
  PLANE_SLOT slot{};
  slot.index = 2;
  slot.limit = 3;
  add_planes(&slot, 5);
  EXPECT_EQ(mode.changes, 0);   // no command mode is current
  g_game.command_mode = &mode;
  EXPECT_EQ(count_slot_planes(&slot), 5);
  EXPECT_EQ(count_ready_planes(&slot), 3);
  // A plane carries the index of the slot it belongs to.
  EXPECT_EQ(slot.planes->slot_index, 2);

  slot.planes->countdown = 40;   // on its way back
  slot.planes->next->countdown = 1;
  // The limit goes from 3 to 13 and no longer holds anything back. Two of the five planes are on
  // their way, so three are ready.
  raise_plane_limit(&slot, 10);
  EXPECT_EQ(count_ready_planes(&slot), 3);
  EXPECT_EQ(get_plane_limit(&slot), 13);
  // The three planes are still at base, but a limit of 0 lets none of them count.
  lower_plane_limit(&slot, 13);
  EXPECT_EQ(count_ready_planes(&slot), 0);
  // Lowering by more than is left stops at 0 and does not wrap round.
  lower_plane_limit(&slot, 9999);
  EXPECT_EQ(get_plane_limit(&slot), 0);
  // One change is reported for each of the three limit calls, the clamped one included; reading
  // the counts reports nothing.
  EXPECT_EQ(mode.changes, 3);

  drop_planes(&slot, 2);
  EXPECT_EQ(count_slot_planes(&slot), 3);
  // The two planes with a countdown stood at the head of the list and are the ones dropped, so the
  // new head is a plane at base.
  EXPECT_EQ(slot.planes->countdown, 0);
  drop_planes(&slot, 9999);
  EXPECT_EQ(slot.planes, nullptr);
  EXPECT_EQ(count_ready_planes(&slot), 0);
  // The mode lives in this function, and TearDown calls free_player_planes() before it restores
  // g_game, so the pointer must not outlast the test body.
  g_game.command_mode = nullptr;
}

TEST_F(PlayersTest, ClearingAndRemovingAPlayerTouchOnlyWhatTheySay) {
  write("mis_players", players_file({armed("a", 0, 0), armed("b", 1, 1), armed("c", 2, 2)}));
  ASSERT_EQ(load_players(), 1);
  clear_player_planes(1);
  for (const PLANE_SLOT& slot : g_players[1].planes) {
    EXPECT_EQ(count_slot_planes(&slot), 0);
    EXPECT_EQ(get_plane_limit(&slot), 0);
  }
  EXPECT_EQ(count_slot_planes(&g_players[0].planes[0]), 5);

  // The copy shares the plane list with the live record. The later comparison of the two pointers
  // shows that removal leaves the list attached.
  const PLAYER_RECORD before = g_players[2];
  remove_player(2);
  EXPECT_EQ(g_players[2].state, PLAYER_REMOVED);
  EXPECT_STREQ(g_players[2].name, before.name);
  EXPECT_EQ(g_players[2].side, before.side);
  EXPECT_EQ(g_players[2].planes[0].planes, before.planes[0].planes);
  // Removal takes player 2's bit out of the masks of every record, the neutral one included, so
  // nobody counts the player as friend or enemy any more. The record's name, side and planes stay.
  for (int i = 0; i < PLAYER_RECORDS; ++i) {
    EXPECT_EQ(g_ally_masks[i] & (1 << 2), 0) << i;
    EXPECT_EQ(g_enemy_masks[i] & (1 << 2), 0) << i;
  }
  EXPECT_EQ(g_ally_masks[0] & 1, 1);
  // Retiring is milder than removal: the player goes back to present without command.
  retire_player(1);
  EXPECT_EQ(g_players[1].state, PLAYER_PRESENT);
}

// An order is built up by single commands for one player and stays in g_support_orders until the
// next BEGIN. The test checks that refused commands leave it alone and then launches it.
TEST_F(PlayersTest, SupportCommandsBuildTheOrderAndLaunchIt) {
  apply_support_command(4, SUPPORT_CMD_BEGIN, 2, 0, 0);
  apply_support_command(4, SUPPORT_CMD_WANTED, 3, 0, 0);
  for (int i = 0; i < 16; ++i) apply_support_command(4, SUPPORT_CMD_ADD_POINT, 1, (uint16_t)(100 + i), 7);
  const SUPPORT_ORDER& order = g_support_orders[4];
  EXPECT_EQ(order.point_count, SUPPORT_POINTS);   // the 15th and 16th are ignored
  EXPECT_EQ(order.points[13].x, 113);
  // The last point goes, which leaves 13 points ending at x = 112. The refused commands that
  // follow must not change this, as the launched route shows.
  apply_support_command(4, SUPPORT_CMD_DROP_POINT, 0, 0, 0);
  apply_support_command(4, SUPPORT_CMD_BEGIN, 4, 0, 0);   // no plane kind 4: refused whole
  apply_support_command(4, 77, 0, 0, 0);                   // unknown code
  // The launch takes the order as it stands: three transports over 13 points.
  PLANE_DESC dropper("dropper");
  dropper.graphics_loaded = 1;   // no pictures to load
  dropper.speed = 4.0f;
  dropper.turn = 0.05f;
  dropper.health = 100;
  // No player file is loaded here, so the slot the order refers to, plane kind 2 of player 4, is
  // filled by hand.
  PLANE_SLOT& slot = g_players[4].planes[2];
  slot.plane = &dropper;
  slot.index = 2;
  slot.limit = 5;
  add_planes(&slot, 3);
  apply_support_command(4, SUPPORT_CMD_LAUNCH, 0, 0, 0);
  // ASSERT is needed because the following lines read through the pointer.
  ASSERT_NE(g_wings, nullptr);
  EXPECT_EQ(g_wings->owner, 4);
  EXPECT_EQ(g_wings->kind, 2);
  EXPECT_EQ(g_wings->route_count, 13 + 2);
  // The route has one extra point before the order's points and one after them, so order point i
  // is at i + 1 and route[13] is the last one, x = 112.
  EXPECT_EQ(g_wings->route[13].x, 112);
  EXPECT_EQ(air_count_planes(4, 2), 3);
  // The three planes sent are taken off the limit: 5 - 3 = 2.
  EXPECT_EQ(slot.limit, 2);
  free_air_wings();

  apply_support_command(4, SUPPORT_CMD_BEGIN, 1, 0, 0);
  // A valid BEGIN starts afresh: the order variable refers to the live record, so the new kind and
  // the zeroed points and wanted count are seen through it.
  EXPECT_EQ(order.plane_kind, 1);
  EXPECT_EQ(order.point_count, 0);
  EXPECT_EQ(order.wanted, 0);
  apply_support_command(4, SUPPORT_CMD_DROP_POINT, 0, 0, 0);   // nothing to drop
  EXPECT_EQ(order.point_count, 0);
  apply_support_command(13, SUPPORT_CMD_NOTIFY, 0, 0, 0);     // no such player: nothing
}

}  // namespace
