// Sections 12 and 14 of the body: the mission scripts, their memory, the census and the
// mission groups; the support queues, the support groups and the reinforcements.
#include <cstring>
#include <vector>

#include "engine/module/memory.h"
#include "game/census.h"
#include "game/mission/mission_groups.h"
#include "game/mission/mission_state.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "world/map/zones.h"
#include "world/players/support_groups.h"

namespace {
// Writes two sections of a saved game and reads them back: script state, census and mission groups
// in one, the linked lists of queued units, support groups and reinforcements in the other. Saver
// and loader must walk the fields in the same order, since nothing here marks a field. Pointers
// are stored as identities from g_save_ids. Unit descriptions are resolved while reading, but the
// links between support records wait in file-level tables until relocate_support, which must
// follow a successful load_support_section. A loader returns 0 on failure and may by then have
// replaced part of the live state.
constexpr uint32_t kMaxScripts = 65535;
// This is 16777216 bytes, or 4194304 script words of four bytes.
constexpr uint32_t kMaxScriptBytes = 16u << 20;
// The savers stop counting at this limit and the loader accepts no more, so both sides must share
// it.
constexpr uint32_t kMaxQueued = 1u << 20;
constexpr uint32_t kMaxGroups = 1u << 20;

// The length of zone_units sets how many values follow the four totals, so resizing that array
// changes the save format.
void save_census_row(SAVE_STREAM* s, const CENSUS_ROW& row) {
  save_u16(s, row.units), save_u16(s, row.weapons), save_u16(s, row.queued), save_u16(s, row.pending);
  for (uint16_t z : row.zone_units) save_u16(s, z);
}
void load_census_row(SAVE_READER* r, CENSUS_ROW& row) {
  row.units = load_u16(r), row.weapons = load_u16(r), row.queued = load_u16(r), row.pending = load_u16(r);
  for (uint16_t& z : row.zone_units) z = load_u16(r);
}

// The unit_counts written here are also the source from which load_mission rebuilds
// g_census_zone_counts.
void save_zone(SAVE_STREAM* s, const MAP_ZONE& z) {
  save_u32(s, z.valid);
  save_u16(s, z.centre_x), save_u16(s, z.centre_y);
  save_i32(s, z.min_x), save_i32(s, z.min_y), save_i32(s, z.max_x), save_i32(s, z.max_y);
  save_u32(s, z.cell_count);
  for (uint32_t c : z.unit_counts) save_u32(s, c);
}
void load_zone(SAVE_READER* r, MAP_ZONE& z) {
  z.valid = load_u32(r);
  z.centre_x = load_u16(r), z.centre_y = load_u16(r);
  z.min_x = load_i32(r), z.min_y = load_i32(r), z.max_x = load_i32(r), z.max_y = load_i32(r);
  z.cell_count = load_u32(r);
  for (uint32_t& c : z.unit_counts) c = load_u32(r);
}

// The 42 bytes of a group from owner to point_flag, the sums in their 16-bit fields.
void save_group(SAVE_STREAM* s, const MIS_GROUP& g) {
  save_u8(s, g.owner), save_u8(s, g.mode), save_u32(s, g.flags);
  save_u8(s, g.target_group[0]), save_u8(s, g.target_group[1]), save_u8(s, g.zone[0]), save_u8(s, g.zone[1]);
  save_u32(s, g.support_interval), save_u16(s, g.support_threshold), save_u32(s, g.support_wait);
  save_u32(s, g.support_countdown), save_u8(s, g.support_entry), save_u8(s, g.support_zone);
  save_bytes(s, g.support_percent, 3);
  save_u32(s, g.support_last), save_u32(s, g.member_count);
  // The narrowing drops the high bits: a point_x of 40000 is stored as -25536. save_mission
  // therefore writes both coordinates again in 32 bits after the last group.
  save_i16(s, int16_t(g.point_x)), save_i16(s, int16_t(g.point_y)), save_u8(s, g.point_flag);
}
void load_group(SAVE_READER* r, MIS_GROUP& g) {
  // The comma operator evaluates from left to right, so these reads follow the order of
  // save_group. Moving them into the arguments of one call would lose that guarantee.
  g.owner = load_u8(r), g.mode = load_u8(r), g.flags = load_u32(r);
  g.target_group[0] = load_u8(r), g.target_group[1] = load_u8(r), g.zone[0] = load_u8(r), g.zone[1] = load_u8(r);
  g.support_interval = load_u32(r), g.support_threshold = load_u16(r), g.support_wait = load_u32(r);
  g.support_countdown = load_u32(r), g.support_entry = load_u8(r), g.support_zone = load_u8(r);
  load_bytes(r, g.support_percent, 3);
  g.support_last = load_u32(r), g.member_count = load_u32(r);
  // The 16-bit values are sign-extended. They stand for bodies of another version; load_mission
  // overwrites them when the version is SAVE_VERSION.
  g.point_x = load_i16(r), g.point_y = load_i16(r), g.point_flag = load_u8(r);
}
// The groups' census counters, which their support requests read between two censuses.
void save_group_census(SAVE_STREAM* s, const MIS_GROUP& g) {
  save_u16(s, g.census_units), save_u16(s, g.census_weapons), save_u16(s, g.census_queued);
  save_u16(s, g.census_pending);
  for (uint16_t z : g.census_zone) save_u16(s, z);
}
void load_group_census(SAVE_READER* r, MIS_GROUP& g) {
  g.census_units = load_u16(r), g.census_weapons = load_u16(r), g.census_queued = load_u16(r);
  g.census_pending = load_u16(r);
  for (uint16_t& z : g.census_zone) z = load_u16(r);
}

// What a loader rule of the mission groups refuses.
bool group_fits(const MIS_GROUP& g) {
  // Returns true for a group whose fields are all in range. Zones may equal MAP_ZONE_NONE, but
  // target groups and the entry point must lie strictly below their counts. All the fields are
  // unsigned bytes in the stream, so only upper bounds need a test.
  return g.owner <= 12 && g.mode <= 15 && g.target_group[0] < MIS_GROUP_COUNT && g.target_group[1] < MIS_GROUP_COUNT &&
         g.zone[0] <= MAP_ZONE_NONE && g.zone[1] <= MAP_ZONE_NONE && g.support_entry < ENTRY_POINT_COUNT &&
         g.support_zone <= MAP_ZONE_NONE;
}

// Identities and links of the records section 14 re-creates, for its relocation pass.
SAVED_LINKS g_group_links;
SAVED_LINKS g_reinforcement_links;
// Entry i of each vector is the i-th record read and pairs with next[i] of the matching links
// table, so both must be filled in file order.
std::vector<SUPPORT_GROUP*> g_loaded_groups;
std::vector<REINFORCEMENT*> g_loaded_reinforcements;
}  // namespace

// Section 12.
void save_mission(SAVE_STREAM* s) {
  save_i32(s, g_mission.outcome);
  save_i32(s, g_mission.detail);
  save_i32(s, g_mission.script_count);
  for (int32_t i = 0; i < g_mission.script_count; ++i) {
    const MIS_SCRIPT& script = g_mission.scripts[i];
    // A script without words is written as length 0, whatever its word_count says. The loader
    // leaves such an entry with a null pointer, so its slot and the numbering of later scripts
    // survive.
    const uint32_t n = script.words ? script.word_count : 0;
    // The length is in bytes, so a script of 3 words is preceded by 12.
    save_u32(s, n * 4);
    for (uint32_t w = 0; w < n; ++w) save_i32(s, script.words[w]);
  }
  const SCRIPT_MEMORY& m = g_script_memory;
  // The whole waypoint array is written, not just the first waypoint_count entries, which keeps
  // this part at a fixed size.
  for (const SUPPORT_POINT& p : m.waypoints) save_u8(s, p.type), save_u16(s, p.x), save_u16(s, p.y);
  save_u32(s, m.waypoint_count);
  save_i32(s, m.countdown);
  for (const CENSUS_ROW& row : g_census.rows) save_census_row(s, row);
  for (const MAP_ZONE& z : g_map_zones) save_zone(s, z);
  for (uint32_t t : m.timers) save_u32(s, t);
  for (int32_t v : m.variables) save_i32(s, v);
  for (const MIS_GROUP& g : g_mis_groups) save_group(s, g);
  // These passes come after all the 42-byte records, so the records keep their layout and a body
  // of another version can end before them.
  for (const MIS_GROUP& g : g_mis_groups) save_i32(s, g.point_x), save_i32(s, g.point_y);
  for (const MIS_GROUP& g : g_mis_groups) save_group_census(s, g);
}

int load_mission(SAVE_READER* r) {
  save_reader_section(r, "scripts");
  // The old scripts go before the table pointer is replaced below; otherwise their memory would be
  // lost.
  scripts_free();
  g_mission.outcome = load_i32(r);
  g_mission.detail = load_i32(r);
  // The count was saved signed but is read unsigned, so a negative one becomes huge and exceeds
  // kMaxScripts. The 4 is the least a script takes: its length word alone.
  const uint32_t count = load_u32(r);
  if (!save_reader_count(r, count, kMaxScripts, 4)) return 0;
  if (count) {
    auto* table = static_cast<MIS_SCRIPT*>(mem_alloc(sizeof(MIS_SCRIPT) * count, "scripttbl"));
    if (!table) return save_reader_fail(r, "no memory for %u scripts", count);
    // The zeroed table is published before any script is read. If a later read fails, the entries
    // not reached have null words and a zero count instead of random pointers.
    std::memset(table, 0, sizeof(MIS_SCRIPT) * count);
    g_mission.scripts = table;
    g_mission.script_count = int32_t(count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t bytes = load_u32(r);
    if (!save_reader_count(r, bytes, kMaxScriptBytes, 1)) return 0;
    // Words are four bytes each, so a length such as 10 would leave two bytes over and put every
    // later read out of step.
    if (bytes % 4) return save_reader_fail(r, "script %u of %u bytes", i, bytes);
    if (bytes == 0) continue;   // a finished script
    auto* words = static_cast<int32_t*>(mem_alloc(bytes, "script %u", i));
    if (!words) return save_reader_fail(r, "no memory for script %u", i);
    for (uint32_t w = 0; w < bytes / 4; ++w) words[w] = load_i32(r);
    // The entry is filled only once its words are read, and word_count is again in words: 12 bytes
    // give 3.
    g_mission.scripts[i] = {bytes / 4, words};
  }
  SCRIPT_MEMORY& m = g_script_memory;
  for (SUPPORT_POINT& p : m.waypoints) p.type = load_u8(r), p.x = load_u16(r), p.y = load_u16(r);
  m.waypoint_count = load_u32(r);
  m.countdown = load_i32(r);
  // The failed test comes first so that a value from a broken read is not reported as a bad count.
  // A count equal to SCRIPT_WAYPOINTS is a full table and passes.
  if (!r->failed && m.waypoint_count > uint32_t(SCRIPT_WAYPOINTS))
    return save_reader_fail(r, "%u waypoints", m.waypoint_count);
  save_reader_section(r, "census");
  for (CENSUS_ROW& row : g_census.rows) load_census_row(r, row);
  for (MAP_ZONE& z : g_map_zones) load_zone(r, z);
  // The per-player table is not in the stream. It is the zones' unit_counts with the indices
  // swapped: zone 2's count for player 5 lands in [5][2].
  for (int p = 0; p < CENSUS_PLAYERS; ++p)
    for (int z = 0; z < CENSUS_ZONES; ++z) g_census_zone_counts[p][z] = g_map_zones[z].unit_counts[p];
  for (uint32_t& t : m.timers) t = load_u32(r);
  for (int32_t& v : m.variables) v = load_i32(r);
  save_reader_section(r, "groups");
  for (MIS_GROUP& g : g_mis_groups) {
    load_group(r, g);
    // The index in the message comes from pointer subtraction, so g must stay a reference into
    // g_mis_groups and not become a copy.
    if (!r->failed && !group_fits(g)) return save_reader_fail(r, "group %i", int(&g - g_mis_groups));
  }
  // The version has to be in g_save_clock before this section is read, as it decides whether the
  // two extra passes are present. Reading them from a body without them would consume the
  // following data.
  const uint32_t version = g_save_clock.version;
  if (version == SAVE_VERSION) {
    for (MIS_GROUP& g : g_mis_groups) g.point_x = load_i32(r), g.point_y = load_i32(r);
    for (MIS_GROUP& g : g_mis_groups) load_group_census(r, g);
  }
  // Older bodies keep no group counters: they come back at the next census.
  else for (MIS_GROUP& g : g_mis_groups) {
    g.census_units = g.census_weapons = g.census_queued = g.census_pending = 0;
    std::memset(g.census_zone, 0, sizeof g.census_zone);
  }
  // Most reads above are not checked one by one; a failure among them shows up here through the
  // reader's flag.
  return !r->failed;
}

// Section 14.
void save_support(SAVE_STREAM* s) {
  for (const SUPPORT_QUEUE& q : g_support_queues) {
    save_u32(s, q.spare);
    uint32_t n = 0;
    // The length must precede the records, so the list is walked once to count and again to write.
    // The cap also ends the walk if the list loops.
    for (const QUEUED_UNIT* u = q.first; u && n < kMaxQueued; u = u->next) ++n;
    save_u32(s, n);
    uint32_t k = 0;
    for (const QUEUED_UNIT* u = q.first; u && k < n; u = u->next, ++k) {
      save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, u->description));
      save_u8(s, u->group), save_u8(s, u->return_count);
      save_u32(s, u->queued_tick);
      uint32_t c = 0;
      for (const QUEUED_CONTAINED_UNIT* i = u->contained; i && c < kMaxQueued; i = i->next) ++c;
      save_u32(s, c);
      uint32_t j = 0;
      for (const QUEUED_CONTAINED_UNIT* i = u->contained; i && j < c; i = i->next, ++j) {
        save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, i->description));
        save_u8(s, i->group), save_u8(s, i->return_count);
      }
    }
  }
  // The groups are numbered in list order before the table names them.
  uint32_t k = 0;
  // When the walk ends, k is the number of groups numbered, and it serves below as the record
  // count.
  for (SUPPORT_GROUP* g = g_all_support_groups; g && k < kMaxGroups; g = g->next, ++k)
    g_save_ids.number(SAVE_SUPPORT_GROUPS, g);
  // These slots name groups whose records come later in the stream, which is why the loader must
  // defer them.
  for (SUPPORT_GROUP* g : g_support_groups) save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, g));
  save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, g_all_support_groups));
  save_u32(s, k);
  uint32_t i = 0;
  for (SUPPORT_GROUP* g = g_all_support_groups; g && i < k; g = g->next, ++i) {
    save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, g));
    save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, g->next));
    save_u16(s, g->unit_count);
    for (uint32_t u = 0; u < g->unit_count; ++u) {
      const SUPPORT_UNIT_ENTRY& e = g->units[u];
      save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, e.description));
      // PERCENT_RECORD_BYTES are copied raw from the address of percent onwards. The members in
      // that span are part of the save format, so their order and packing must not change.
      save_bytes(s, &e.percent, PERCENT_RECORD_BYTES);
      save_u8(s, e.contained_count);
      for (uint32_t c = 0; c < e.contained_count; ++c) {
        save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, e.contained[c].description));
        save_bytes(s, &e.contained[c].percent, PERCENT_RECORD_BYTES);
      }
    }
    // The reference count is stored as it stands, and the loader restores it without counting the
    // holders again.
    save_u32(s, g->references);
  }
  uint32_t r = 0;
  for (REINFORCEMENT* f = g_reinforcements; f && r < kMaxGroups; f = f->next, ++r)
    g_save_ids.number(SAVE_REINFORCEMENTS, f);
  save_u32(s, g_save_ids.of(SAVE_REINFORCEMENTS, g_reinforcements));
  save_u32(s, r);
  uint32_t j = 0;
  for (REINFORCEMENT* f = g_reinforcements; f && j < r; f = f->next, ++j) {
    save_u32(s, g_save_ids.of(SAVE_REINFORCEMENTS, f));
    save_u32(s, g_save_ids.of(SAVE_REINFORCEMENTS, f->next));
    save_u16(s, f->countdown), save_u8(s, f->entry_point), save_u8(s, f->zone);
    save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, f->group));
    // One arrival byte is kept per unit of the group. Without a group or an arrived array the
    // length is 0, so no bytes are copied from a null pointer.
    const uint32_t n = f->group && f->arrived ? f->group->unit_count : 0;
    save_u32(s, n);
    save_bytes(s, f->arrived, n);
    save_u8(s, f->player);
  }
}

namespace {
int load_queues(SAVE_READER* r) {
  for (SUPPORT_QUEUE& q : g_support_queues) {
    empty_support_queue(&q);
    q.spare = load_u32(r);
    const uint32_t n = load_u32(r);
    // A queued unit takes at least 14 bytes: description 4, group and return_count 2, tick 4 and
    // the contained count 4.
    if (!save_reader_count(r, n, kMaxQueued, 14)) return 0;
    // The link points to the field that receives the next unit. Appending this way keeps the saved
    // order and needs no special case for the first one.
    QUEUED_UNIT** link = &q.first;
    for (uint32_t k = 0; k < n; ++k) {
      UNIT_DESC* description = nullptr;
      // The identity is resolved at once, so the unit descriptions must be in the relocator before
      // this section is read.
      if (!relocate_now(SAVE_UNIT_DESCS, &description, load_u32(r))) return save_reader_fail(r, "a queued unit");
      // The values go into locals first because C++ does not fix the order in which call arguments
      // are evaluated.
      const uint8_t group = load_u8(r), returns = load_u8(r);
      const uint32_t tick = load_u32(r);
      auto* unit = static_cast<QUEUED_UNIT*>(mem_alloc(sizeof(QUEUED_UNIT), "%s", ""));
      if (!unit) return save_reader_fail(r, "no memory for a queued unit");
      init_queued_unit(unit, description, group, returns, tick);
      *link = unit;   // linked at once: a failed load frees it with the queue
      link = &unit->next;
      const uint32_t c = load_u32(r);
      // A contained unit takes 6 bytes: description 4, group 1 and return_count 1.
      if (!save_reader_count(r, c, kMaxQueued, 6)) return 0;
      QUEUED_CONTAINED_UNIT** inner = &unit->contained;
      for (uint32_t j = 0; j < c; ++j) {
        UNIT_DESC* d = nullptr;
        if (!relocate_now(SAVE_UNIT_DESCS, &d, load_u32(r))) return save_reader_fail(r, "a queued unit");
        const uint8_t g = load_u8(r), rc = load_u8(r);
        auto* held = static_cast<QUEUED_CONTAINED_UNIT*>(mem_alloc(sizeof(QUEUED_CONTAINED_UNIT), "%s", ""));
        if (!held) return save_reader_fail(r, "no memory for a queued unit");
        init_queued_contained_unit(held, d, g, rc);
        *inner = held;
        inner = &held->next;
      }
    }
  }
  return !r->failed;
}

int load_group_record(SAVE_READER* r, uint32_t index) {
  const uint32_t identity = load_u32(r);
  // This is the identity of the next group, not a pointer, as that group may not have been read
  // yet.
  g_group_links.next[index] = load_u32(r);
  const uint32_t units = load_u16(r);
  if (!save_reader_count(r, units, 65535, 4 + PERCENT_RECORD_BYTES + 1)) return 0;
  auto* group = static_cast<SUPPORT_GROUP*>(mem_alloc(sizeof(SUPPORT_GROUP), "support"));
  if (!group) return save_reader_fail(r, "no memory for a support group");
  init_support_group(group);
  link_support_group(group);   // owned by the list at once; relinked by the pass
  g_loaded_groups.push_back(group);
  if (!relocator_add(SAVE_SUPPORT_GROUPS, identity, group)) return save_reader_fail(r, "support group %u", identity);
  // An empty group skips the allocation. For others the entries must exist before the loop below
  // fills them.
  if (units && !set_support_group_size(group, units)) return save_reader_fail(r, "no memory for %u units", units);
  for (uint32_t u = 0; u < units; ++u) {
    SUPPORT_UNIT_ENTRY& e = group->units[u];
    if (!relocate_now(SAVE_UNIT_DESCS, &e.description, load_u32(r))) return save_reader_fail(r, "a support unit");
    load_bytes(r, &e.percent, PERCENT_RECORD_BYTES);
    const uint32_t held = load_u8(r);
    if (!save_reader_count(r, held, 255, 4 + PERCENT_RECORD_BYTES)) return 0;
    if (held && !set_support_unit_contents(&e, held)) return save_reader_fail(r, "no memory for %u units", held);
    for (uint32_t c = 0; c < held; ++c) {
      if (!relocate_now(SAVE_UNIT_DESCS, &e.contained[c].description, load_u32(r)))
        return save_reader_fail(r, "a support unit");
      load_bytes(r, &e.contained[c].percent, PERCENT_RECORD_BYTES);
    }
  }
  // Set last from the save. Nothing in this loader raises it when a slot or a reinforcement takes
  // the group.
  group->references = load_u32(r);
  return !r->failed;
}

int load_reinforcement(SAVE_READER* r, uint32_t index) {
  const uint32_t identity = load_u32(r);
  g_reinforcement_links.next[index] = load_u32(r);
  auto* record = static_cast<REINFORCEMENT*>(mem_alloc(sizeof(REINFORCEMENT), "reinforcement"));
  if (!record) return save_reader_fail(r, "no memory for a reinforcement");
  *record = REINFORCEMENT{};
  // Adding at the head reverses the order: records A, B, C stand as C, B, A until relocate_support
  // restores the saved links.
  record->next = g_reinforcements;   // owned by the list at once; relinked by the pass
  g_reinforcements = record;
  g_loaded_reinforcements.push_back(record);
  if (!relocator_add(SAVE_REINFORCEMENTS, identity, record)) return save_reader_fail(r, "reinforcement %u", identity);
  record->countdown = load_u16(r);
  record->entry_point = load_u8(r);
  record->zone = load_u8(r);
  const uint32_t group = load_u32(r);
  const uint32_t n = load_u32(r);
  if (!save_reader_count(r, n, 65535, 1)) return 0;
  if (n) {
    record->arrived = static_cast<uint8_t*>(mem_alloc(n, "arrived"));
    if (!record->arrived) return save_reader_fail(r, "no memory for %u arrivals", n);
    load_bytes(r, record->arrived, n);
  }
  record->player = load_u8(r);
  if (r->failed) return 0;
  // Players 0 to 11 pass here, while group_fits also accepts an owner of 12.
  if (record->entry_point >= ENTRY_POINT_COUNT || record->player >= 12)
    return save_reader_fail(r, "reinforcement at entry point %u for player %u", record->entry_point, record->player);
  void* object = nullptr;
  // The group can be looked up directly because all support groups are registered before the first
  // reinforcement is read. One that names no group is refused.
  if (!relocator_of(SAVE_SUPPORT_GROUPS).map(group, &object) || !object)
    return save_reader_fail(r, "reinforcement of support group %u", group);
  record->group = static_cast<SUPPORT_GROUP*>(object);
  // Every unit of the group has its arrival byte.
  if (n != record->group->unit_count) {
    // The record is already on the list, so the pointer is cleared to avoid leaving a group with
    // more units than arrival bytes.
    record->group = nullptr;
    return save_reader_fail(r, "%u arrivals for %u units", n, uint32_t(static_cast<SUPPORT_GROUP*>(object)->unit_count));
  }
  return 1;
}

}  // namespace

int load_support_section(SAVE_READER* r) {
  save_reader_section(r, "support");
  // Tables from an earlier load must go first, or their identities would be matched with the new
  // records.
  g_group_links = SAVED_LINKS{};
  g_reinforcement_links = SAVED_LINKS{};
  g_loaded_groups.clear();
  g_loaded_reinforcements.clear();
  free_support_groups();
  if (!load_queues(r)) return 0;
  for (SUPPORT_GROUP*& slot : g_support_groups) relocate_later(SAVE_SUPPORT_GROUPS, slot, load_u32(r));
  g_group_links.head = load_u32(r);
  const uint32_t k = load_u32(r);
  // The least group record is 14 bytes: identity 4, next 4, unit count 2 and references 4.
  if (!save_reader_count(r, k, kMaxGroups, 14)) return 0;
  relocator_create(SAVE_SUPPORT_GROUPS, k);
  // Sized in advance because load_group_record writes next by index.
  g_group_links.next.assign(k, 0);
  for (uint32_t i = 0; i < k; ++i)
    if (!load_group_record(r, i)) return 0;
  save_reader_section(r, "reinforcements");
  g_reinforcement_links.head = load_u32(r);
  const uint32_t n = load_u32(r);
  // A reinforcement takes at least 21 bytes: 8 for identity and next, 4 for countdown, entry point
  // and zone, 4 for the group, 4 for the arrival count and 1 for the player.
  if (!save_reader_count(r, n, kMaxGroups, 21)) return 0;
  relocator_create(SAVE_REINFORCEMENTS, n);
  g_reinforcement_links.next.assign(n, 0);
  for (uint32_t i = 0; i < n; ++i)
    if (!load_reinforcement(r, i)) return 0;
  return 1;
}

// The deferred slots are filled first, then each list is relinked from its saved head and next
// identities. The first failure stops the chain and returns 0.
int relocate_support() {
  return relocate_deferred(SAVE_SUPPORT_GROUPS) &&
         relink_saved_list(SAVE_SUPPORT_GROUPS, g_group_links, g_loaded_groups, &g_all_support_groups) &&
         relink_saved_list(SAVE_REINFORCEMENTS, g_reinforcement_links, g_loaded_reinforcements, &g_reinforcements);
}
