// Sections 3 to 9 of the body: clock, map set, generators, game mode, description
// catalogues, briefing, players and sides; and the exchange-file blocks they share.
#include <cstring>

#include "engine/files/data_paths.h"
#include "engine/files/sysfile.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/module_globals.h"
#include "engine/net/net_driver.h"
#include "game/game_mode.h"
#include "game/game_state.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "platform/system/files.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/players/players.h"
#include "world/players/sides.h"

// Filled in two steps: load_clock resets the whole record and sets the version and times, then
// load_generators adds the two generator states. The clock has to be loaded first, or its reset
// would wipe those states.
SAVE_CLOCK g_save_clock;

namespace {
// 64 MiB, applied both to a file read from disk and to the length found in a save.
constexpr uint32_t kMaxFileBlock = 64u << 20;
constexpr uint32_t kMaxCatalogue = 65535;
constexpr const char* kBriefingPath = "XCHNG\\TOGAME\\mis_desc";

struct CATALOGUE {
  DESC_LIST* collection;
  SAVE_KIND kind;
};
// The order here is the order in the save: save_catalogues and load_catalogues both walk this
// array and write no kind, so moving an entry changes the format.
const CATALOGUE kCatalogues[4] = {
    {&g_units, SAVE_UNIT_DESCS}, {&g_avia, SAVE_PLANE_DESCS}, {&g_shots, SAVE_SHOT_DESCS}, {&g_animat, SAVE_ANIMAT_DESCS}};
// Each relocator holds the type its references have: UNIT_DESC, DESC (the plane slots),
// SHOT_DESC, ANIMAT_DESC.
void* catalogue_object(SAVE_KIND kind, DESC* d) {
  // The relocator holds plain void pointers, and a cast from void* can't adjust for a base class.
  // The downcast is therefore made here, while the compiler still knows the object as a DESC.
  switch (kind) {
    case SAVE_UNIT_DESCS: return static_cast<UNIT_DESC*>(d);
    case SAVE_SHOT_DESCS: return static_cast<SHOT_DESC*>(d);
    case SAVE_ANIMAT_DESCS: return static_cast<ANIMAT_DESC*>(d);
    default: return d;
  }
}
}  // namespace

// Gives an empty vector for a file that can't be opened, is empty or is over kMaxFileBlock; the
// caller can't tell these apart.
std::vector<uint8_t> save_read_file(const char* path) {
  std::vector<uint8_t> bytes;
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, path, 0)) return bytes;
  const int64_t size = sysfile_size(&file);
  if (size > 0 && size <= int64_t(kMaxFileBlock)) {
    bytes.resize(size_t(size));
    // Cuts the buffer to what was really read, so the length save_file_block writes matches its
    // bytes even after a short read.
    bytes.resize(sysfile_read(&file, bytes.data(), uint32_t(size)));
  }
  sysfile_close(&file);
  return bytes;
}

int save_write_file(const char* path, const uint8_t* data, size_t size) {
  SYSFILE file = SYSFILE_CLOSED;
  if (!sysfile_open(&file, path, SYSFILE_READ_WRITE | SYSFILE_CREATE)) {
    report_error("SAVER", "Can't write %s\n", path);
    return 0;
  }
  // A size of zero skips the write, but the file has been opened with the create flag by then, and
  // 0 == 0 below counts as success.
  const uint32_t done = size ? sysfile_write(&file, data, uint32_t(size)) : 0;
  sysfile_close(&file);
  if (done == size) return 1;
  report_error("SAVER", "Can't write %s\n", path);
  return 0;
}

void save_file_block(SAVE_STREAM* s, const char* path) {
  const std::vector<uint8_t> bytes = save_read_file(path);
  // The length goes first because load_file_block needs it to find the end of the block. An
  // unreadable file becomes a length of 0 with no bytes after it.
  save_u32(s, uint32_t(bytes.size()));
  save_bytes(s, bytes.data(), bytes.size());
}

int load_file_block(SAVE_READER* r, const char* path) {
  const uint32_t n = load_u32(r);
  if (!save_reader_count(r, n, kMaxFileBlock, 1)) return 0;
  const uint8_t* bytes = load_span(r, n);
  if (r->failed) return 0;
  // Without write_files the block has still been stepped over, so the next section starts at the
  // right place, but the disk is left alone.
  return r->write_files ? save_write_file(path, bytes, n) : 1;
}

// Section 3.
void save_clock(SAVE_STREAM* s) {
  save_u32(s, net_clock());
  save_u32(s, g_game.tick_ms);
  save_u32(s, g_game.ticks_per_turn);
  save_u32(s, g_game.start_time);
  save_u32(s, g_game.game_tick);
}

int load_clock(SAVE_READER* r, uint32_t version) {
  save_reader_section(r, "clock");
  // Clears what an earlier load left, including the generator states.
  g_save_clock = SAVE_CLOCK{};
  g_save_clock.version = version;
  // An old body lacks the first two fields and starts at ticks_per_turn. tick_ms then keeps its
  // current value, which the check below still tests.
  if (version != SAVE_VERSION_OLD) {
    g_save_clock.save_time = load_u32(r);
    g_save_clock.load_time = net_clock();
    g_game.tick_ms = load_u32(r);
  }
  // A version-0 body has no save time: no shift.
  else g_save_clock.save_time = g_save_clock.load_time = net_clock();
  g_game.ticks_per_turn = load_u32(r);
  g_game.start_time = load_u32(r);
  g_game.game_tick = load_u32(r);
  if (r->failed) return 0;
  // The turn logic divides by both.
  if (g_game.tick_ms < 1 || g_game.ticks_per_turn < 1)
    return save_reader_fail(r, "tick length %u ms, %u ticks per turn", g_game.tick_ms, g_game.ticks_per_turn);
  // Whether this is a network game, and which text library it uses, come from the running module,
  // not from the save. Without a context the game counts as single play and the text library stays
  // as it was.
  const MODULE_CONTEXT* context = module_context();
  g_game.network_play = context && context->multiplayer != 0;
  if (context) g_game.text_library = g_text_library = context->texts;
  // Restarted from the present clock, since the save holds no frame time.
  g_game.frame_time = net_clock();
  return 1;
}

// Section 4.
void save_map_set(SAVE_STREAM* s) { save_u32(s, g_map_set); }

int load_map_set(SAVE_READER* r) {
  save_reader_section(r, "map set");
  const uint32_t set = load_u32(r);
  if (r->failed) return 0;
  // Checked before the number reaches the globals or the data paths. Valid sets run from 0 to
  // DATA_PATH_MAX_MAP_SET - 1.
  if (set >= DATA_PATH_MAX_MAP_SET) return save_reader_fail(r, "map set %u", set);
  // Two globals hold the map set and must stay equal.
  g_map_set = g_map.map_set = set;
  return r->write_files ? datapath_add_mapset() : 1;
}

// Section 5.
void save_generators(SAVE_STREAM* s) {
  save_u32(s, random_sync_state());
  save_u32(s, random_local_state());
}

int load_generators(SAVE_READER* r) {
  save_reader_section(r, "generators");
  // Declarators in one declaration are evaluated left to right, so sync is read first, as
  // save_generators wrote it.
  const uint32_t sync = load_u32(r), local = load_u32(r);
  if (r->failed) return 0;
  // Reached only once both words are read, so a section cut short leaves the running generators
  // untouched.
  random_set_states(sync, local);
  g_save_clock.sync_state = sync;
  g_save_clock.local_state = local;
  return 1;
}

// Section 6.
void save_game_mode(SAVE_STREAM* s) {
  if (g_game.game_mode) g_game.game_mode->save_state(s);
}

int load_game_mode(SAVE_READER* r) {
  save_reader_section(r, "game mode");
  // The mode object reads its own state, so it must exist before this section is loaded; with no
  // mode the result is 0.
  return g_game.game_mode && g_game.game_mode->load_state(r) && !r->failed;
}

// Section 7: every description of the four collections, numbered in collection order.
void save_catalogues(SAVE_STREAM* s) {
  for (const CATALOGUE& c : kCatalogues) {
    uint32_t n = 0;
    for (DESC* d = c.collection->first; d; d = d->next) ++n;
    save_u32(s, n);
    for (DESC* d = c.collection->first; d; d = d->next) {
      // Gives the description its identity. The player and unit sections write references through
      // g_save_ids.of, so this numbering must come before them.
      save_u32(s, g_save_ids.number(c.kind, d));
      // The zeroed buffer makes the field a fixed size, with zeros after the name instead of
      // whatever follows the terminator in memory.
      char name[DESC_NAME_SIZE] = {};
      std::memcpy(name, d->name, strnlen(d->name, DESC_NAME_MAX));
      save_bytes(s, name, DESC_NAME_SIZE);
    }
  }
}

int load_catalogues(SAVE_READER* r) {
  save_reader_section(r, "catalogues");
  for (const CATALOGUE& c : kCatalogues) {
    const uint32_t n = load_u32(r);
    // The last argument is the size of one entry: a 4-byte identity and the name field.
    if (!save_reader_count(r, n, kMaxCatalogue, 4 + DESC_NAME_SIZE)) return 0;
    relocator_create(c.kind, n);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t identity = load_u32(r);
      // One byte more than the field, so the name ends in a zero even if the saved bytes fill it.
      char name[DESC_NAME_SIZE + 1] = {};
      load_bytes(r, name, DESC_NAME_SIZE);
      DESC* d = nullptr;
      // Descriptions are matched by name, so the collections must be loaded already, but their
      // order and addresses may differ from those at saving. One unknown name fails the load.
      const int found = c.kind == SAVE_ANIMAT_DESCS ? find_animation_desc(c.collection, name, &d, 0)
                                                    : find_desc(c.collection, name, &d, 0, 0);
      if (!found || !d) return save_reader_fail(r, "no description \"%s\" in %s", name, c.collection->name);
      if (!relocator_add(c.kind, identity, catalogue_object(c.kind, d)))
        return save_reader_fail(r, "catalogue identity %u", identity);
    }
  }
  return !r->failed;
}

// Section 8.
void save_briefing(SAVE_STREAM* s) { save_file_block(s, kBriefingPath); }

int load_briefing(SAVE_READER* r) {
  save_reader_section(r, "briefing");
  return load_file_block(r, kBriefingPath);
}

// Section 9.
namespace {
void save_player(SAVE_STREAM* s, const PLAYER_RECORD& p) {
  save_bytes(s, p.name, PLAYER_NAME_SIZE);
  save_u8(s, p.state);
  save_u16(s, p.colour);
  save_u8(s, p.nation);
  save_u8(s, p.side);
  save_u8(s, p.side_index);
  save_u8(s, p.home_direction);
  save_u32(s, p.damage_shift_a);
  save_u32(s, p.damage_shift_b);
  for (const PLANE_SLOT& slot : p.planes) {
    save_u32(s, g_save_ids.of(SAVE_PLANE_DESCS, slot.plane));
    save_u32(s, slot.return_ticks);
    save_i32(s, slot.limit);
    // The plane nodes themselves are not saved, just their number and then one countdown for each
    // in list order.
    save_u32(s, uint32_t(count_slot_planes(&slot)));
    for (const PLANE_NODE* n = slot.planes; n; n = n->next) save_u16(s, n->countdown);
  }
  for (const SUPPORT_SLOT& slot : p.support) {
    save_u8(s, slot.group);
    save_u16(s, slot.value);
    for (int u = 0; u < SUPPORT_UNITS; ++u) {
      save_u8(s, slot.counts[u]);
      // The reference is written only for a nonzero count: an empty entry takes 1 byte, a filled
      // one 5. load_player must make the same test or it loses its place.
      if (slot.counts[u]) save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, slot.units[u]));
    }
  }
}

int load_player(SAVE_READER* r, int index, PLAYER_RECORD& p) {
  load_bytes(r, p.name, PLAYER_NAME_SIZE);
  // Ends the name whatever the saved bytes were.
  p.name[PLAYER_NAME_SIZE - 1] = 0;
  p.state = load_u8(r);
  p.colour = load_u16(r);
  p.nation = load_u8(r);
  p.side = load_u8(r);
  p.side_index = load_u8(r);
  p.home_direction = load_u8(r);
  p.damage_shift_a = load_u32(r);
  p.damage_shift_b = load_u32(r);
  if (r->failed) return 0;
  if (p.state > PLAYER_REMOVED || p.nation > 2 || p.side > SIDE_NEUTRAL || p.home_direction > 7)
    return save_reader_fail(r, "player %i: state %u, nation %u, side %u, direction %u", index, p.state, p.nation,
                            p.side, p.home_direction);
  for (int k = 0; k < PLANE_KINDS; ++k) {
    PLANE_SLOT& slot = p.planes[k];
    // Not in the save; it follows from the slot's position.
    slot.index = uint32_t(k);
    // Resolved at once, which works because the catalogues were loaded in an earlier section.
    if (!relocate_now(SAVE_PLANE_DESCS, &slot.plane, load_u32(r))) return save_reader_fail(r, "a plane slot");
    slot.return_ticks = load_u32(r);
    slot.limit = load_i32(r);
    const uint32_t m = load_u32(r);
    if (!save_reader_count(r, m, PLAYER_MAX_PLANES, 2)) return 0;
    add_planes(&slot, int(m));
    // Expects the slot to have been empty before add_planes, as load_players_section leaves it.
    // For m = 3 the list must now hold exactly 3 nodes, or the countdowns below would not match
    // the nodes.
    if (count_slot_planes(&slot) != int(m)) return save_reader_fail(r, "no memory for %u planes", m);
    for (PLANE_NODE* n = slot.planes; n; n = n->next) n->countdown = load_u16(r);
  }
  for (SUPPORT_SLOT& slot : p.support) {
    slot.group = load_u8(r);
    slot.value = load_u16(r);
    for (int u = 0; u < SUPPORT_UNITS; ++u) {
      slot.counts[u] = load_u8(r);
      slot.units[u] = nullptr;
      if (slot.counts[u] && !relocate_now(SAVE_UNIT_DESCS, &slot.units[u], load_u32(r)))
        return save_reader_fail(r, "a support slot");
    }
  }
  return !r->failed;
}
}  // namespace

namespace {
// The alliances from the sides; a removed player (state 4) is nobody's ally or enemy, as
// its removal left it.
void forget_removed_players() {
  compute_alliances();
  for (int p = 0; p < PLAYER_COUNT; ++p) {
    if (g_players[p].state != PLAYER_REMOVED) continue;
    // For player 5, 1 << 5 is 0x0020 and the mask is 0xFFDF, which clears that one bit in the ally
    // and enemy masks.
    const uint16_t keep = uint16_t(~(1u << p));
    for (int i = 0; i < PLAYER_RECORDS; ++i) g_ally_masks[i] &= keep, g_enemy_masks[i] &= keep;
  }
}
}  // namespace

int single_save_fits() {
  // A single-play save holds players 0 to 3, so anyone from 4 up would be lost.
  for (int p = 4; p < PLAYER_COUNT; ++p)
    if (g_players[p].state != PLAYER_EMPTY) {
      report_error("SAVER", "Player %i cannot be kept by a single-play save\n", p);
      return 0;
    }
  return 1;
}

void save_players(SAVE_STREAM* s, int network) {
  const int n = network ? PLAYER_RECORDS : 4;
  for (int p = 0; p < n; ++p) save_player(s, g_players[p]);
  if (!network) return;
  for (int k = 0; k < SIDE_COUNT; ++k) {
    save_u8(s, g_sides[k].friends);
    save_u8(s, g_sides[k].enemies);
    save_u8(s, g_sides[k].members);
  }
  save_u8(s, uint8_t(g_sides_with_players));
  save_u8(s, uint8_t(g_sides_in_play));
  // Fills the third byte of the group that load_players_section skips as one span of 3.
  save_u8(s, 0);
}

int load_players_section(SAVE_READER* r, int network) {
  save_reader_section(r, "players");
  // Must come before the memset, which would wipe the pointers to the plane lists.
  free_player_planes();
  clear_sides();
  std::memset(g_players, 0, sizeof g_players);
  std::memset(g_support_orders, 0, sizeof g_support_orders);
  if (network) set_network_sides();
  else set_single_play_sides();
  const int n = network ? PLAYER_RECORDS : 4;
  for (int p = 0; p < n; ++p)
    if (!load_player(r, p, g_players[p])) return 0;
  // Final for single play, where the sides stay as set_single_play_sides made them. A network save
  // goes on to replace the sides.
  forget_removed_players();
  if (!network) return 1;
  for (int k = 0; k < SIDE_COUNT; ++k) {
    g_sides[k].friends = load_u8(r);
    g_sides[k].enemies = load_u8(r);
    g_sides[k].members = load_u8(r);
  }
  load_span(r, 3);   // the side masks, recomputed from the players
  if (r->failed) return 0;
  // Run again because the side table has just changed and the alliances follow from it.
  forget_removed_players();
  update_side_masks();
  return 1;
}
