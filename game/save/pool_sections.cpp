// Sections 16 to 18 of the body: the shot and effect pools, the ambient sound emitters
// and the view.
#include <cstring>
#include <vector>

#include "controls/field/field_view.h"
#include "engine/sound/woofers.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"

namespace {
// Saves and restores the shot and effect pools, the emitter file and the camera view. Pool records
// are written in index order; shot links travel as address-like references, effect links as plain
// indices. The pool loader reads every record before it walks the lists, because the walk follows
// links that must all be in place. Its effect chains start from heads held in g_map, so the map
// section has to be loaded earlier. The emitters and the view replace live state only after their
// data has been read, apart from the bookmarks and the last alert.
constexpr const char* kWoofersPath = "XCHNG\\TOGAME\\mis_woofers";
constexpr uint8_t kMaxShotSteps = 254;

// A shot is named by where its record would start: index 3 gives the base plus three strides. The
// value 0 is kept for no shot.
uint32_t shot_ref(uint16_t index) {
  return index == SHOT_NONE ? 0 : SAVE_SHOT_POOL_BASE + SAVE_SHOT_RECORD_STRIDE * index;
}

// Reverses shot_ref. A reference below the base would wrap to a huge offset, so it is tested
// separately. One that falls between two records or past the pool is refused, and index then stays
// SHOT_NONE.
int shot_index_of(SAVE_READER* r, uint32_t ref, uint16_t* index) {
  *index = SHOT_NONE;
  if (ref == 0) return 1;
  const uint32_t offset = ref - SAVE_SHOT_POOL_BASE;
  if (ref < SAVE_SHOT_POOL_BASE || offset % SAVE_SHOT_RECORD_STRIDE || offset / SAVE_SHOT_RECORD_STRIDE >= SHOT_POOL_SIZE)
    return save_reader_fail(r, "shot reference %u off the pool", ref);
  *index = uint16_t(offset / SAVE_SHOT_RECORD_STRIDE);
  return 1;
}

// Every record of the lists at most once: a looping chain would freeze the frame.
template <class NEXT>
bool chain_once(uint16_t head, uint32_t size, std::vector<uint8_t>& seen, NEXT next) {
  // The range test comes before seen is indexed. With links 2, 5, 2 the walk marks 2 and 5, then
  // meets 2 again and returns false. Because the caller owns seen, passing it to several walks
  // also catches a record shared between lists.
  for (uint16_t at = head; at != 0xFFFF; at = next(at)) {
    if (at >= size || seen[at]) return false;
    seen[at] = 1;
  }
  return true;
}

// Pass byte: one draw-list id 0 .. 5, perhaps with the always bit; 0 for a free effect.
bool pass_ok(uint8_t pass) {
  const uint8_t id = pass & uint8_t(~EFFECT_ALWAYS);
  // A single bit has no bits in common with itself minus one: 4 & 3 is 0 and passes, while 6 & 5
  // is 4 and fails.
  return id == 0 || ((id & (id - 1)) == 0 && id <= (1u << EFFECT_PASS_LAST));
}
}  // namespace

// Section 16.
void save_pools(SAVE_STREAM* s) {
  save_u32(s, shot_ref(g_shot_pool.free_head));
  // The base is stored with the references so that the loader can refuse a body that counts from
  // another one.
  save_u32(s, SAVE_SHOT_POOL_BASE);
  save_u32(s, shot_ref(g_shot_pool.waiting_head));
  save_u32(s, shot_ref(g_shot_pool.flying_head));
  for (uint32_t i = 0; i < SHOT_POOL_SIZE; ++i) {
    const SHOT_RECORD& r = g_shot_pool.records[i];
    // Each record comes to 28 bytes. load_pools reckons with SAVE_SHOT_RECORD_STRIDE bytes per
    // record, so a new field must change both.
    save_u32(s, shot_ref(r.next));
    save_u32(s, g_save_ids.of(SAVE_SHOT_DESCS, r.description));
    save_u16(s, r.shooter), save_u16(s, r.target), save_u16(s, r.target_x), save_u16(s, r.target_y);
    save_u16(s, r.damage), save_u8(s, r.step), save_u8(s, r.steps), save_u16(s, r.start_x);
    save_u16(s, r.start_y), save_u8(s, r.direction), save_u8(s, r.counter), save_u8(s, r.owner);
    save_u8(s, r.spare);
  }
  save_u32(s, g_effect_pool.free_head);
  for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i) {
    const EFFECT& e = g_effect_pool.effects[i];
    save_u32(s, g_save_ids.of(SAVE_ANIMAT_DESCS, e.animation));
    save_u16(s, e.next), save_i8(s, e.dx), save_u8(s, e.dy), save_u8(s, e.height_code), save_u8(s, e.file);
    save_u8(s, e.group), save_u8(s, e.pass), save_u8(s, e.cell_x), save_u8(s, e.cell_y), save_u16(s, e.start_tick);
  }
}

int load_pools(SAVE_READER* r) {
  save_reader_section(r, "pools");
  // The sizes are fixed, so a short section is refused before the live pools are touched. The 16
  // covers three list heads and the base, the 4 the effect free head; each effect takes 16 bytes.
  if (!save_reader_has(r, 16 + SHOT_POOL_SIZE * SAVE_SHOT_RECORD_STRIDE + 4 + EFFECT_POOL_SIZE * 16)) return 0;
  // The fresh pools start with empty cell chains; the map section's heads stay.
  std::vector<uint16_t> heads(g_map.effect_heads, g_map.effect_heads + MAP_CELLS);
  if (!alloc_effect_pools()) return save_reader_fail(r, "no memory for the pools");
  std::memcpy(g_map.effect_heads, heads.data(), sizeof g_map.effect_heads);
  if (!shot_index_of(r, load_u32(r), &g_shot_pool.free_head)) return 0;
  if (load_u32(r) != SAVE_SHOT_POOL_BASE) return save_reader_fail(r, "shot pool base");
  // The operator || runs from left to right, so the waiting head is read before the flying head,
  // as saved.
  if (!shot_index_of(r, load_u32(r), &g_shot_pool.waiting_head) || !shot_index_of(r, load_u32(r), &g_shot_pool.flying_head))
    return 0;
  for (uint32_t i = 0; i < SHOT_POOL_SIZE; ++i) {
    SHOT_RECORD& s = g_shot_pool.records[i];
    if (!shot_index_of(r, load_u32(r), &s.next)) return 0;
    if (!relocate_now(SAVE_SHOT_DESCS, &s.description, load_u32(r))) return save_reader_fail(r, "shot %u", i);
    s.shooter = load_u16(r), s.target = load_u16(r), s.target_x = load_u16(r), s.target_y = load_u16(r);
    s.damage = load_u16(r), s.step = load_u8(r), s.steps = load_u8(r), s.start_x = load_u16(r);
    s.start_y = load_u16(r), s.direction = load_u8(r), s.counter = load_u8(r), s.owner = load_u8(r);
    s.spare = load_u8(r);
    if (s.steps > kMaxShotSteps || s.direction > 31 || s.owner > 12)
      return save_reader_fail(r, "shot %u: %u steps, direction %u, owner %u", i, s.steps, s.direction, s.owner);
  }
  // One array serves all three lists, so a shot that is both free and flying is refused. A shot on
  // none of them passes.
  std::vector<uint8_t> seen(SHOT_POOL_SIZE);
  const auto shot_next = [](uint16_t at) { return g_shot_pool.records[at].next; };
  for (uint16_t head : {g_shot_pool.free_head, g_shot_pool.waiting_head, g_shot_pool.flying_head})
    if (!chain_once(head, SHOT_POOL_SIZE, seen, shot_next)) return save_reader_fail(r, "a shot list loops or crosses");
  const uint32_t free_head = load_u32(r);
  // Tested while still 32 bits wide: 65536 cut to 16 bits would become 0 and look like a valid
  // head.
  if (free_head != EFFECT_NONE && free_head >= EFFECT_POOL_SIZE) return save_reader_fail(r, "effect free head");
  g_effect_pool.free_head = uint16_t(free_head);
  for (uint32_t i = 0; i < EFFECT_POOL_SIZE; ++i) {
    EFFECT& e = g_effect_pool.effects[i];
    if (!relocate_now(SAVE_ANIMAT_DESCS, &e.animation, load_u32(r))) return save_reader_fail(r, "effect %u", i);
    e.next = load_u16(r), e.dx = load_i8(r), e.dy = load_u8(r), e.height_code = load_u8(r), e.file = load_u8(r);
    e.group = load_u8(r), e.pass = load_u8(r), e.cell_x = load_u8(r), e.cell_y = load_u8(r), e.start_tick = load_u16(r);
    if (e.next != EFFECT_NONE && e.next >= EFFECT_POOL_SIZE) return save_reader_fail(r, "effect link %u", e.next);
    if (!pass_ok(e.pass)) return save_reader_fail(r, "effect %u in pass %u", i, e.pass);
  }
  // Shared by the free list and every map cell, so an effect may hang in one place only. It also
  // bounds the work, as no record is visited twice.
  std::vector<uint8_t> used(EFFECT_POOL_SIZE);
  const auto effect_next = [](uint16_t at) { return g_effect_pool.effects[at].next; };
  if (!chain_once(g_effect_pool.free_head, EFFECT_POOL_SIZE, used, effect_next))
    return save_reader_fail(r, "the effect free list loops");
  for (uint16_t head : g_map.effect_heads)
    if (!chain_once(head, EFFECT_POOL_SIZE, used, effect_next)) return save_reader_fail(r, "an effect chain loops or crosses");
  return !r->failed;
}

// Section 17.
void save_emitters(SAVE_STREAM* s) { save_file_block(s, kWoofersPath); }

int load_emitters(SAVE_READER* r) {
  save_reader_section(r, "emitters");
  if (!load_file_block(r, kWoofersPath)) return 0;
  // Without write_files the block is still read, which leaves the reader at the next section, but
  // the live emitters stay as they are.
  if (!r->write_files) return 1;
  woofers_free();
  // An empty file leaves no emitters; the session goes on without them.
  woofers_load();
  return 1;
}

// Section 18: where the camera is going (plane pixels), the bookmarks and the last alert.
void save_view(SAVE_STREAM* s) {
  const FIELD_VIEW& v = g_field_view;
  save_i32(s, v.target_x);
  save_i32(s, v.target_y);
  // All first coordinates come before all second ones, so the loader needs two passes as well.
  for (const auto& b : v.bookmarks) save_i32(s, b[0]);
  for (const auto& b : v.bookmarks) save_i32(s, b[1]);
  save_i32(s, v.last_alert_x);
  save_i32(s, v.last_alert_y);
}

int load_view(SAVE_READER* r) {
  save_reader_section(r, "view");
  FIELD_VIEW& v = g_field_view;
  // The camera target stays in locals until the whole section has been read, so a failed read does
  // not move the camera.
  const int32_t x = load_i32(r), y = load_i32(r);
  for (auto& b : v.bookmarks) b[0] = load_i32(r);
  for (auto& b : v.bookmarks) b[1] = load_i32(r);
  v.last_alert_x = load_i32(r);
  v.last_alert_y = load_i32(r);
  if (r->failed) return 0;
  field_set_camera(x, y);
  return 1;
}
