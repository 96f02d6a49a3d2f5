// Sections 10 and 11 of the body: the map with its layers, object pool, entry points,
// phrases and mission points; the house and bridge sites and the remains ring.
#include <cstring>
#include <vector>

#include "engine/module/memory.h"
#include "engine/sound/sound_bank.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "world/land/buildings/building_sites.h"
#include "world/land/clipped_records.h"
#include "world/land/terrain_tiles.h"
#include "world/map/land_unit.h"
#include "world/map/map_files.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"
#include "world/players/phrases.h"
#include "world/players/sides.h"
#include "world/players/support_groups.h"

namespace {
constexpr const char* kMinimapPath = "XCHNG\\TOGAME\\map_mini";
// Size of the scheme name's field in the file, padding included.
constexpr uint32_t kSchemeName = 64;
constexpr uint32_t kHouseKinds = 240;
constexpr uint8_t kBuildingIndexMax = 232;

// A chain link of the object pool: inside the pool or the end.
bool pool_link_ok(uint16_t link, int32_t capacity) { return link == MAP_NO_RECORD || int32_t(link) < capacity; }

// An empty phrase is a single zero length with nothing after it. Otherwise come the length, the
// text, the four line positions, the sound's settings and the scheme name, in the order
// load_phrase expects.
void save_phrase(SAVE_STREAM* s, int i) {
  const PHRASE& p = g_phrases[i];
  if (!p.lines[0]) {
    save_u32(s, 0);
    return;
  }
  // The four lines lie one after another in the block of the first.
  const char* last = p.lines[PHRASE_LINES - 1];
  // Counts from the first line's start through the last line's terminator. The lines "ab", "c", ""
  // and "de" start at 0, 3, 5 and 6, which gives 6 + 2 + 1 = 9 bytes.
  const uint32_t n = uint32_t(last + std::strlen(last) + 1 - p.lines[0]);
  save_u32(s, n);
  save_bytes(s, p.lines[0], n);
  // Line positions are written as numbers above a base of the phrase's own, not as real addresses;
  // load_phrase takes the same base off again.
  const uint32_t base = SAVE_PHRASE_BASE + uint32_t(i) * SAVE_PHRASE_STEP;
  for (const char* line : p.lines) save_u32(s, base + uint32_t(line - p.lines[0]));
  save_f32(s, p.sound.volume);
  save_u32(s, p.sound.repeat_ms);
  save_u8(s, p.sound.flag);
  save_u8(s, 0);
  char name[kSchemeName] = {};
  const char* scheme = p.sound.scheme ? p.sound.scheme->name : "none";
  // At most 63 characters are copied into the zeroed field, so the name always ends within it.
  std::memcpy(name, scheme, strnlen(scheme, kSchemeName - 1));
  save_bytes(s, name, kSchemeName);
}

// Replaces the phrase's text and sound. The old block is freed through the first line, which owns
// it, and all lines are cleared at once, so a failure further down leaves an empty phrase and no
// dangling pointers.
int load_phrase(SAVE_READER* r, int i) {
  PHRASE& p = g_phrases[i];
  mem_free(p.lines[0]);
  for (char*& line : p.lines) line = nullptr;
  sound_ref_init(&p.sound);
  const uint32_t n = load_u32(r);
  if (n == 0) return !r->failed;
  // Keeps the length within the spacing of the phrases' bases before the text is read.
  if (!save_reader_count(r, n, SAVE_PHRASE_STEP, 1)) return 0;
  const uint8_t* text = load_span(r, n);
  if (!text) return 0;
  uint32_t offsets[PHRASE_LINES];
  const uint32_t base = SAVE_PHRASE_BASE + uint32_t(i) * SAVE_PHRASE_STEP;
  for (uint32_t& o : offsets) {
    // The subtraction is unsigned: a position below the base wraps round to a huge offset, so the
    // one test against n catches both ends. With base 1000, a stored 990 becomes 4294967286.
    o = load_u32(r) - base;
    if (!r->failed && o >= n) return save_reader_fail(r, "a line of phrase %i outside its block", i);
  }
  const float volume = load_f32(r);
  const uint32_t repeat = load_u32(r);
  const uint8_t flag = load_u8(r);
  // Skips the zero byte that save_phrase writes after the flag.
  load_u8(r);
  // One byte more than the field, so that a name filling all 64 bytes still ends in a zero.
  char name[kSchemeName + 1] = {};
  load_bytes(r, name, kSchemeName);
  if (r->failed) return 0;
  // The block is kept terminated, so that every line ends inside it.
  char* block = static_cast<char*>(mem_alloc(n + 1, "phrasetext"));
  if (!block) return save_reader_fail(r, "no memory for phrase %i", i);
  std::memcpy(block, text, n);
  block[n] = 0;
  // The lines are set only now, when every read has succeeded and the block exists. All four point
  // into that one block, so only the first may be freed.
  for (int l = 0; l < PHRASE_LINES; ++l) p.lines[l] = block + offsets[l];
  p.sound.volume = volume;
  p.sound.repeat_ms = repeat < SOUND_MAX_INTERVAL_MS ? repeat : SOUND_MAX_INTERVAL_MS;
  p.sound.flag = flag;
  // The scheme is found again by its name. The result is not tested, so a failed search does not
  // fail the load.
  if (std::strcmp(name, "none") != 0) sound_find_scheme(name, &p.sound.scheme, 0, 1);
  return 1;
}
}  // namespace

// A pool index becomes a number that load_map_record_ref can turn back. 0 means no record, which
// works only while the base itself is not 0.
uint32_t save_map_record_ref(uint16_t index) {
  return index == MAP_NO_RECORD ? 0 : SAVE_MAP_POOL_BASE + SAVE_MAP_RECORD_STRIDE * index;
}

// The inverse of save_map_record_ref. The pool must already have its loaded capacity, as the index
// is checked against it. On failure the index stays MAP_NO_RECORD.
int load_map_record_ref(SAVE_READER* r, uint32_t ref, uint16_t* index) {
  *index = MAP_NO_RECORD;
  if (ref == 0) return 1;
  const uint32_t offset = ref - SAVE_MAP_POOL_BASE;
  // A reference must hit the start of a record. Were the stride 6, an offset of 18 would be record
  // 3 and one of 20 would be refused. For a reference below the base the offset has wrapped, but
  // the first test catches that.
  if (ref < SAVE_MAP_POOL_BASE || offset % SAVE_MAP_RECORD_STRIDE ||
      offset / SAVE_MAP_RECORD_STRIDE >= uint32_t(g_map.pool_capacity))
    return save_reader_fail(r, "map-object reference %u off the pool", ref);
  *index = uint16_t(offset / SAVE_MAP_RECORD_STRIDE);
  return 1;
}

// Section 10.
void save_map_section(SAVE_STREAM* s) {
  save_u32(s, g_map.map_set);
  save_i32(s, g_map.width);
  save_i32(s, g_map.height);
  // Terrain words go back to the mission's own tile numbers.
  const bool tiles = g_terrain_tiles != nullptr;
  // Terrain and object heads are interleaved in a copy, terrain at 2 * i and head at 2 * i + 1, so
  // converting the terrain words leaves the running map unchanged.
  std::vector<uint16_t> cells(2 * size_t(MAP_CELLS));
  for (uint32_t i = 0; i < MAP_CELLS; ++i) {
    const CELL_RECORD& c = g_map.cells[i];
    cells[2 * i] = tiles ? terrain_file_word(c.terrain) : c.terrain;
    cells[2 * i + 1] = c.objects;
  }
  save_u16s(s, cells.data(), cells.size());
  save_u32s(s, g_map.flags, MAP_CELLS);
  save_u32s(s, g_map.occupancy, MAP_CELLS);
  save_u16s(s, g_map.unit_ids, MAP_CELLS);
  save_u16s(s, g_map.effect_heads, MAP_CELLS);
  save_bytes(s, g_map.fog, MAP_CELLS);
  save_bytes(s, g_map.buildings, MAP_CELLS);
  save_u32s(s, g_map.area_alert_times, MAP_AREAS);
  save_file_block(s, kMinimapPath);
  save_file_block(s, CLIPPED_RECORDS_PATH);
  save_i32(s, g_map.pool_capacity);
  save_u32(s, SAVE_MAP_POOL_BASE);
  for (int32_t i = 0; i < g_map.pool_capacity; ++i) {
    const MAP_OBJECT_RECORD& m = g_map.pool[i];
    save_u16(s, m.next);
    save_u8(s, m.position);
    save_u16(s, m.code);
  }
  save_u16(s, g_map.free_head);
  for (const ENTRY_POINT& e : g_entry_points) {
    save_i32(s, e.border_x), save_i32(s, e.border_y), save_i32(s, e.count);
    save_i32(s, e.point_x), save_i32(s, e.point_y), save_u32(s, e.spare);
    save_u8(s, e.zone), save_u8(s, e.trailing[0]), save_u8(s, e.trailing[1]);
  }
  for (int i = 0; i < PHRASE_COUNT; ++i) save_phrase(s, i);
  for (const MISSION_POINT& m : g_mission_points) save_i16(s, m.x), save_i16(s, m.y);
}

// Reads in the order of save_map_section, straight into g_map and the other globals. A failure
// returns 0 and rolls nothing back, so the map is then part old, part new.
int load_map_section(SAVE_READER* r) {
  save_reader_section(r, "map");
  g_map.map_set = load_u32(r);
  // Read unsigned, so that a negative size turns into a huge one and fails the upper bound.
  const uint32_t width = load_u32(r), height = load_u32(r);
  if (r->failed) return 0;
  if (width > uint32_t(MAP_SIDE) || height > uint32_t(MAP_SIDE))
    return save_reader_fail(r, "a map of %u by %u cells", width, height);
  g_map.width = int32_t(width);
  g_map.height = int32_t(height);
  if (!save_reader_has(r, size_t(MAP_CELLS) * 22 + MAP_AREAS * 4)) return 0;
  std::vector<uint16_t> cells(2 * size_t(MAP_CELLS));
  load_u16s(r, cells.data(), cells.size());
  for (uint32_t i = 0; i < MAP_CELLS; ++i) g_map.cells[i] = CELL_RECORD{cells[2 * i], cells[2 * i + 1]};
  load_u32s(r, g_map.flags, MAP_CELLS);
  load_u32s(r, g_map.occupancy, MAP_CELLS);
  load_u16s(r, g_map.unit_ids, MAP_CELLS);
  load_u16s(r, g_map.effect_heads, MAP_CELLS);
  // A head is either the end mark or an index below 8192.
  for (uint16_t e : g_map.effect_heads)
    if (e != MAP_NO_EFFECT && e >= 8192) return save_reader_fail(r, "effect link %u", e);
  load_bytes(r, g_map.fog, MAP_CELLS);
  load_bytes(r, g_map.buildings, MAP_CELLS);
  for (uint8_t b : g_map.buildings)
    if (b > kBuildingIndexMax) return save_reader_fail(r, "building index %u", b);
  // These two arrays are not in the file; clearing them keeps values of the previously held map
  // from staying behind.
  std::memset(g_map.planning, 0, sizeof g_map.planning);
  std::memset(g_map.occupancy_counts, 0, sizeof g_map.occupancy_counts);
  load_u32s(r, g_map.area_alert_times, MAP_AREAS);
  if (!load_file_block(r, kMinimapPath) || !load_file_block(r, CLIPPED_RECORDS_PATH)) return 0;
  if (!register_minimap_palette()) return save_reader_fail(r, "the minimap colours");
  const uint32_t capacity = load_u32(r);
  const uint32_t base = load_u32(r);
  // The capacity is limited before it is cast to a signed number and used for the allocation.
  if (!save_reader_count(r, capacity, uint32_t(MAP_POOL_MAX), SAVE_MAP_RECORD_STRIDE)) return 0;
  // References to map objects count from this base, so a file with another one could not be
  // resolved by load_map_record_ref.
  if (base != SAVE_MAP_POOL_BASE) return save_reader_fail(r, "map-object pool base %u", base);
  if (!alloc_map_objects(int32_t(capacity))) return save_reader_fail(r, "no memory for %u map objects", capacity);
  for (uint32_t i = 0; i < capacity; ++i) {
    MAP_OBJECT_RECORD& m = g_map.pool[i];
    m.next = load_u16(r);
    m.position = load_u8(r);
    m.code = load_u16(r);
    // Links are checked here for range only; whether the chains end is tested below, when all
    // records are in.
    if (!pool_link_ok(m.next, g_map.pool_capacity)) return save_reader_fail(r, "map-object link %u", m.next);
  }
  g_map.free_head = load_u16(r);
  if (!pool_link_ok(g_map.free_head, g_map.pool_capacity)) return save_reader_fail(r, "map-object free head");
  // Every record in at most one chain, once: a looping chain would freeze the cell walks.
  std::vector<uint8_t> seen(capacity);
  // Follows one chain and marks its records. The marks are kept between calls, so a record shared
  // by two chains is found as well as a loop: if the free list holds 4 and 7, a cell whose chain
  // reaches 7 is refused. An empty chain passes.
  const auto once = [&](uint16_t head) {
    for (uint16_t at = head; at != MAP_NO_RECORD; at = g_map.pool[at].next) {
      // The range test must come first: the cells' heads have not been checked before, and seen is
      // indexed with them.
      if (at >= capacity || seen[at]) return false;
      seen[at] = 1;
    }
    return true;
  };
  if (!once(g_map.free_head)) return save_reader_fail(r, "the map-object free list loops");
  // Cells beyond the map's size have no chain (the walks never start there).
  for (int y = 0; y < g_map.height; ++y)
    for (int x = 0; x < g_map.width; ++x)
      if (!once(g_map.cells[map_cell_index(x, y)].objects))
        return save_reader_fail(r, "a cell's object chain loops or crosses");
  for (ENTRY_POINT& e : g_entry_points) {
    e.border_x = load_i32(r), e.border_y = load_i32(r), e.count = load_i32(r);
    e.point_x = load_i32(r), e.point_y = load_i32(r), e.spare = load_u32(r);
    // The two trailing bytes are the side and owner that the flag game gives to an entry point.
    e.zone = load_u8(r), e.trailing[0] = load_u8(r), e.trailing[1] = load_u8(r);
    if (!r->failed && (e.count < 0 || e.count > ENTRY_POINT_MAX_SPOTS))
      return save_reader_fail(r, "entry point of %i spots", e.count);
  }
  for (int i = 0; i < PHRASE_COUNT; ++i)
    if (!load_phrase(r, i)) return 0;
  for (MISSION_POINT& m : g_mission_points) m.x = load_i16(r), m.y = load_i16(r);
  // Catches a read that failed in the fields above, whose own checks are skipped once the reader
  // has failed.
  if (r->failed) return 0;
  update_side_masks();
  return 1;
}

// Saved at clock 10000 and loaded at 50000, the shift is 40000: an alert at 9000 becomes 49000,
// still 1000 before the clock. It must run once per load, since a second run would shift the times
// again.
int relocate_entry_points() {
  // Alert times keep their distance to the clock across the time between save and load.
  const uint32_t shift = g_save_clock.load_time - g_save_clock.save_time;
  for (uint32_t& t : g_map.area_alert_times) t += shift;
  return 1;
}

// Section 11.
void save_buildings(SAVE_STREAM* s) {
  // All sites are written, empty ones too, so the file needs no count and load_buildings can run
  // the same loops.
  for (int i = 0; i < HOUSE_SITES; ++i) {
    const HOUSE_SITE& h = *house_site_record(i);
    save_u32(s, g_save_ids.of(SAVE_UNITS, h.unit));
    save_u32(s, save_map_record_ref(h.record));
    save_i16(s, h.x), save_i16(s, h.y);
    save_u32(s, h.kind);
    save_u8(s, h.state), save_u8(s, h.seen_state);
    save_u32(s, h.last_reaction);
  }
  for (int i = 0; i < BRIDGE_SITES; ++i) {
    const BRIDGE_SITE& b = *bridge_site_record(i);
    save_i16(s, b.x), save_i16(s, b.y), save_i16(s, b.hp);
    save_u8(s, b.state), save_u8(s, b.seen_state), save_i8(s, b.kind);
    save_u32(s, b.last_reaction);
  }
  for (const REMAINS_ENTRY& e : g_remains) {
    save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, e.description));
    // The ring keeps a pointer to its map record where a house site keeps an index, so the pointer
    // is turned into an index first; null is written as 0.
    save_u32(s, e.record ? save_map_record_ref(map_object_index(e.record)) : 0);
    save_i16(s, e.x), save_i16(s, e.y);
    save_u16(s, e.variant);
  }
  save_u32(s, g_remains_position);
}

// Needs the map section loaded, for the pool's capacity, and the unit descriptions in place. The
// houses' units may come later, as only their ids are taken here.
int load_buildings(SAVE_READER* r) {
  save_reader_section(r, "houses");
  for (int i = 0; i < HOUSE_SITES; ++i) {
    HOUSE_SITE& h = *house_site_record(i);
    // h.unit is not to be used before relocate_buildings has run.
    relocate_later(SAVE_UNITS, h.unit, load_u32(r));
    if (!load_map_record_ref(r, load_u32(r), &h.record)) return 0;
    h.x = load_i16(r), h.y = load_i16(r);
    h.kind = load_u32(r);
    h.state = load_u8(r), h.seen_state = load_u8(r);
    h.last_reaction = load_u32(r);
    // The kind indexes the houses' tables of 64 kinds, the states their four damage states.
    if (!r->failed && h.record != MAP_NO_RECORD && (h.kind >= kHouseKinds || h.state > 3 || h.seen_state > 3))
      return save_reader_fail(r, "house site %i: kind %u, state %u", i, h.kind, h.state);
  }
  save_reader_section(r, "bridges");
  for (int i = 0; i < BRIDGE_SITES; ++i) {
    BRIDGE_SITE& b = *bridge_site_record(i);
    b.x = load_i16(r), b.y = load_i16(r), b.hp = load_i16(r);
    b.state = load_u8(r), b.seen_state = load_u8(r), b.kind = load_i8(r);
    b.last_reaction = load_u32(r);
    // The kind is signed: a negative one is accepted and exempts the site from the state check
    // below, while 64 and above always fails.
    if (!r->failed && b.kind >= 64) return save_reader_fail(r, "bridge site %i: kind %i", i, b.kind);
    if (!r->failed && b.kind >= 0 && (b.state > 3 || b.seen_state > 3))
      return save_reader_fail(r, "bridge site %i: state %u", i, b.state);
  }
  save_reader_section(r, "remains");
  for (REMAINS_ENTRY& e : g_remains) {
    // Resolved at once, unlike the houses' units, so the load stops here when a description cannot
    // be found.
    if (!relocate_now(SAVE_UNIT_DESCS, &e.description, load_u32(r))) return save_reader_fail(r, "remains");
    uint16_t index = MAP_NO_RECORD;
    if (!load_map_record_ref(r, load_u32(r), &index)) return 0;
    e.record = map_object(index);
    e.x = load_i16(r), e.y = load_i16(r);
    e.variant = load_u16(r);
  }
  g_remains_position = load_u32(r);
  if (r->failed) return 0;
  // The position is an index into the ring, so the ring's size itself is already out of range.
  if (g_remains_position >= uint32_t(REMAINS_RING_SIZE))
    return save_reader_fail(r, "remains position %u", g_remains_position);
  return 1;
}

// Sets the unit pointers that load_buildings put off; the units must have been loaded by then.
int relocate_buildings() { return relocate_deferred(SAVE_UNITS); }
