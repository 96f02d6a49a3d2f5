// Loading the mission's players from "mis_players" and, in network play, "mplay_info".
#include "world/players/players.h"

#include <cstring>

#include "common/byte_order.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/net/net_mplay_info.h"
#include "engine/files/sysfile.h"
#include "game/game_state.h"
#include "world/descriptions/desc_collections.h"
#include "world/players/sides.h"
#include "world/descriptions/unit_desc.h"

// Fills the global player records from binary exchange files after throwing away what an earlier
// mission left in them. load_players resets the shared tables, picks a loader by
// g_game.network_play and computes the alliances once that loader has succeeded. Both loaders
// check side and nation before they serve as shift counts or indices, and both hand a raw record
// to init_player_air for the plane and support slots. A failure returns 0 at once and leaves the
// records filled so far as they are, so the caller must not play on with them.
PLAYER_RECORD g_players[PLAYER_RECORDS];
SUPPORT_ORDER g_support_orders[PLAYER_RECORDS];

const char* const MIS_PLAYERS_PATH = "XCHNG\\TOGAME\\mis_players";

namespace {

constexpr const char* kTag = "MIS_PLAYERS";
// Name in bytes 0..31, side at 32, colour at 33 and 34, nation at 35, home direction at 36. The
// whole record is 37 + 4 * 44 + 2 * 70 = 353 bytes, which must stay equal to
// MIS_PLAYERS_RECORD_SIZE.
constexpr uint32_t kHeadSize = 37;
// A 32-byte name, then three 32-bit values: planes at 32, limit at 36, return time in seconds at
// 40.
constexpr uint32_t kPlaneEntrySize = 44;
// Group and value bytes, four names of 16 bytes and four count bytes: 2 + 64 + 4 = 70.
constexpr uint32_t kSupportEntrySize = 70;
constexpr uint32_t kSupportNameSize = 16;
constexpr int kNations = 3;
constexpr int kHomeDirections = 8;
constexpr uint8_t kNoNation = 10;   // mplay_info: present without command

// A terminated copy of a fixed text field of n bytes (out holds n + 1).
void copy_field(char* out, const uint8_t* field, uint32_t n) {
  uint32_t i = 0;
  for (; i < n && field[i]; ++i) out[i] = (char)field[i];
  out[i] = 0;
}

// The exchange file "mis_players", open for reading; closed on every way out.
struct PLAYERS_FILE {
  SYSFILE file = SYSFILE_CLOSED;
  ~PLAYERS_FILE() { sysfile_close(&file); }

  int open() {
    if (sysfile_open(&file, MIS_PLAYERS_PATH, 0)) return 1;
    report_error(kTag, "can't open togame.misplayers\n");
    return 0;
  }
  int read_count(uint32_t* count) {
    uint8_t bytes[4];
    if (sysfile_read(&file, bytes, 4) != 4) {
      report_error(kTag, "togame.misplayers has no player count\n");
      return 0;
    }
    *count = get_u32_le(bytes);
    return 1;
  }
  int read_record(int i, uint8_t* record) {
    // Records come in file order from the current position; i serves the report alone and does not
    // seek.
    if (sysfile_read(&file, record, MIS_PLAYERS_RECORD_SIZE) == MIS_PLAYERS_RECORD_SIZE) return 1;
    report_error(kTag, "togame.misplayers is short: player record %d is cut off\n", i);
    return 0;
  }
};

// One plane entry: the description, the return time, the limit and the planes at base.
int init_plane_slot(PLANE_SLOT* slot, int kind, const uint8_t* entry, int player) {
  char name[PLAYER_NAME_SIZE + 1];
  copy_field(name, entry, PLAYER_NAME_SIZE);
  uint32_t planes = get_u32_le(entry + 32);
  DESC* plane = nullptr;
  if (!find_desc(&g_avia, name, &plane, 1, 0)) return 0;
  // Checked while still unsigned, so a huge count cannot turn negative in the cast to int below.
  if (planes > (uint32_t)PLAYER_MAX_PLANES) {
    report_error(kTag, "togame.misplayers: player %d has %u planes of kind %d\n", player, planes, kind);
    return 0;
  }
  slot->plane = plane;
  // The file holds seconds: 40 becomes 1000 ticks.
  slot->return_ticks = get_u32_le(entry + 40) * PLANE_RETURN_TICKS_PER_SECOND;
  slot->limit = (int32_t)get_u32_le(entry + 36);
  // add_planes links new nodes in front of this list and copies the slot's index into each, so
  // both fields must be set before it runs. Planes of an earlier mission were already freed by
  // load_players.
  slot->planes = nullptr;
  slot->index = (uint32_t)kind;
  add_planes(slot, (int)planes);   // tells the interface
  return 1;
}

// One support entry: the group, the value and up to four kinds of units.
int init_support_slot(SUPPORT_SLOT* slot, const uint8_t* entry) {
  slot->group = entry[0];
  // Per cent to a fraction of 32768: 50 gives 16384, while 150 gives 49152 and is cut to 32768.
  uint32_t value = (uint32_t)entry[1] * 32768u / 100u;
  slot->value = (uint16_t)(value < 32768u ? value : 32768u);
  for (int k = 0; k < SUPPORT_UNITS; ++k) {
    uint8_t count = entry[2 + kSupportNameSize * SUPPORT_UNITS + k];
    slot->units[k] = nullptr;
    slot->counts[k] = 0;
    // An unused kind is skipped before its name is looked up, so a blank name there does not fail
    // the load.
    if (!count) continue;
    char name[kSupportNameSize + 1];
    copy_field(name, entry + 2 + kSupportNameSize * k, kSupportNameSize);
    DESC* unit = nullptr;
    if (!find_desc(&g_units, name, &unit, 0, 0)) return 0;
    // The units collection makes nothing but unit descriptions.
    slot->units[k] = static_cast<UNIT_DESC*>(unit);
    slot->counts[k] = count;
  }
  return 1;
}

// The four plane slots and the two support slots from one record of the file.
int init_player_air(int player, const uint8_t* record) {
  PLAYER_RECORD& p = g_players[player];
  for (int kind = 0; kind < PLANE_KINDS; ++kind)
    if (!init_plane_slot(&p.planes[kind], kind, record + kHeadSize + kPlaneEntrySize * kind, player)) return 0;
  // The support entries follow the planes, at 37 + 4 * 44 = 213.
  const uint8_t* support = record + kHeadSize + kPlaneEntrySize * PLANE_KINDS;
  for (int s = 0; s < SUPPORT_SLOTS; ++s)
    if (!init_support_slot(&p.support[s], support + kSupportEntrySize * s)) return 0;
  return 1;
}

int check_value(const char* file, int player, const char* what, uint32_t value, uint32_t limit) {
  // The limit is exclusive, and the unsigned value needs no test against zero.
  if (value < limit) return 1;
  report_error(kTag, "%s: player %d has %s %u\n", file, player, what, value);
  return 0;
}

}  // namespace

int load_players_single() {
  set_single_play_sides();
  // Records past the file's count keep this state.
  for (PLAYER_RECORD& p : g_players) p.state = PLAYER_EMPTY;
  PLAYERS_FILE file;
  uint32_t count;
  if (!file.open() || !file.read_count(&count)) return 0;
  // The thirteenth record is the game's own neutral record.
  if (count > (uint32_t)PLAYER_COUNT) {
    report_error(kTag, "togame.misplayers: %u players, at most %d\n", count, PLAYER_COUNT);
    return 0;
  }
  uint8_t record[MIS_PLAYERS_RECORD_SIZE];
  for (int i = 0; i < (int)count; ++i) {
    if (!file.read_record(i, record)) return 0;
    PLAYER_RECORD& p = g_players[i];
    p.state = PLAYER_COMPUTER;
    // Takes at most 31 characters, because the record's name has 32 bytes and needs one for the
    // terminator.
    copy_field(p.name, record, PLAYER_NAME_SIZE - 1);
    p.side = record[32];
    p.colour = get_u16_le(record + 33);
    p.nation = record[35];
    p.home_direction = record[36];
    if (!check_value("togame.misplayers", i, "side", p.side, SIDE_COUNT) ||
        !check_value("togame.misplayers", i, "nation", p.nation, kNations) ||
        !check_value("togame.misplayers", i, "home direction", p.home_direction, kHomeDirections))
      return 0;
    p.damage_shift_a = 0;
    p.damage_shift_b = 0;
    // Side 2 gives 4. The check above keeps the shift within the four side bits.
    g_side_bits[i] = (uint8_t)(1u << p.side);
    if (!init_player_air(i, record)) return 0;
  }
  // Comes after the loop, which marks each record it reads as a computer player.
  g_players[0].state = PLAYER_HUMAN;
  return 1;
}

int load_players_network() {
  set_network_sides();
  for (PLAYER_RECORD& p : g_players) p.state = PLAYER_EMPTY;
  MPLAY_INFO info;
  if (!mplay_info_read(MPLAY_INFO_PATH, &info)) return 0;
  for (int i = 0; i < PLAYER_COUNT; ++i) {
    const MPLAY_ENTRY& entry = info.entries[i];
    // A skipped entry leaves its record empty instead of closing the gap, so player numbers match
    // the entry numbers.
    if (entry.net_id == MPLAY_EMPTY_ID) continue;
    if (!check_value("mplay_info", i, "side", entry.side, SIDE_COUNT)) return 0;
    if (entry.nation != kNoNation && !check_value("mplay_info", i, "nation", entry.nation, kNations)) return 0;
    PLAYER_RECORD& p = g_players[i];
    p.state = entry.nation == kNoNation ? PLAYER_PRESENT : PLAYER_HUMAN;
    // A player without command gets nation 0, so the field stays a valid index.
    p.nation = entry.nation == kNoNation ? 0 : entry.nation;
    copy_field(p.name, (const uint8_t*)entry.name, PLAYER_NAME_SIZE - 1);
    p.side = entry.side;
    p.colour = entry.colour;
    p.home_direction = 0;
    // Numbers the players of a side in reading order: three on side 1 get 0, 1 and 2. This relies
    // on set_network_sides having set members to 0.
    p.side_index = g_sides[p.side].members++;
    p.damage_shift_a = 0;
    p.damage_shift_b = 0;
  }
  // One record per nation; the count in front of them is not used.
  PLAYERS_FILE file;
  uint32_t count;
  uint8_t records[kNations][MIS_PLAYERS_RECORD_SIZE];
  // The count must still be read, since the records start behind its four bytes.
  if (!file.open() || !file.read_count(&count)) return 0;
  for (int n = 0; n < kNations; ++n)
    if (!file.read_record(n, records[n])) return 0;
  for (int i = 0; i < PLAYER_COUNT; ++i) {
    PLAYER_RECORD& p = g_players[i];
    // Players who are present without command get no planes or support.
    if (p.state != PLAYER_HUMAN && p.state != PLAYER_COMPUTER) continue;
    // Players of one nation share the same source record, but init_player_air builds separate
    // plane nodes for each of them.
    const uint8_t* record = records[p.nation];
    // The first byte after the name; the flag game mode sets the real ones from its starts.
    p.home_direction = record[32];
    if (p.home_direction >= kHomeDirections) {
      report_error(kTag, "togame.misplayers: the record of nation %d has home direction %u\n", p.nation,
                   p.home_direction);
      return 0;
    }
    if (!init_player_air(i, record)) return 0;
  }
  return 1;
}

int load_players() {
  // Must come before the records are cleared: the list heads live in them, and the nodes would be
  // lost.
  free_player_planes();
  clear_sides();
  memset(g_players, 0, sizeof g_players);
  memset(g_support_orders, 0, sizeof g_support_orders);
  memset(g_ally_masks, 0, sizeof g_ally_masks);
  memset(g_enemy_masks, 0, sizeof g_enemy_masks);
  memset(g_side_bits, 0, sizeof g_side_bits);
  int loaded = g_game.network_play ? load_players_network() : load_players_single();
  if (!loaded) return 0;
  // Needs the side records and the sides of the players, both of which the loader has just set.
  compute_alliances();
  return 1;
}

void retire_player(int player) {
  if (player >= 0 && player < PLAYER_RECORDS) g_players[player].state = PLAYER_PRESENT;
}

void remove_player(int player) {
  if (player < 0 || player >= PLAYER_RECORDS) return;
  g_players[player].state = PLAYER_REMOVED;
  // For player 3 this is 0xFFF7, which takes bit 3 out of each mask. The removed player's own
  // masks keep their other bits.
  uint16_t keep = (uint16_t)~(1u << player);
  for (int i = 0; i < PLAYER_RECORDS; ++i) {
    g_ally_masks[i] &= keep;
    g_enemy_masks[i] &= keep;
  }
}
