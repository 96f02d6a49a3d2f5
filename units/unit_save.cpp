// The units' save field groups, the identities kept between reading and relocation, and
// the base slots, which save the common block alone.
#include "units/unit_save.h"

#include <cstring>
#include <unordered_map>

#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "units/unit_occupancy.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"

namespace {
// Flag bits 0 to 7: selection, drawing and highlights are each machine's own.
constexpr uint16_t kSavedFlags = 0x00FF;
// The footprint's mode and the spot's side mask carry in their top bit whether the mark is
// in the occupancy layer: the layer is saved with the marks in it, and a wreck or a
// lifted gun keeps its footprint out of it.
constexpr uint8_t kMarkedBit = 0x80;

struct PENDING {
  SAVE_KIND kind;
  uint32_t identity;
};
// Identities read into reference slots, by slot, until the owner's relocate_pointers.
std::unordered_map<const void*, PENDING> g_pending;

void keep(const void* slot, SAVE_KIND kind, uint32_t identity) {
  if (identity) g_pending[slot] = PENDING{kind, identity};
  else g_pending.erase(slot);
}

// The object of the identity kept for the slot (null when none was kept); 0 (reported) for
// an identity the kind's relocator does not know.
int take_object(const void* slot, SAVE_KIND kind, void** object) {
  *object = nullptr;
  const auto it = g_pending.find(slot);
  if (it == g_pending.end()) return 1;
  const PENDING p = it->second;
  g_pending.erase(it);
  if (p.kind != kind) return relocation_unknown(kind, p.identity);
  if (!relocator_of(kind).map(p.identity, object)) return relocation_unknown(kind, p.identity);
  return 1;
}

bool in_ring(const ORDER_RING& ring, int i) {
  return ((i - ring.head) & (ORDER_RING_SIZE - 1)) < ((ring.tail - ring.head) & (ORDER_RING_SIZE - 1));
}

// A cell or point; an argument still holding a unit where a cell is saved (a cleared
// destination, an action's argument) writes 0, 0, for its x and y would be address bits.
void save_xy(SAVE_STREAM* s, const UNIT_ARG& a) {
  const bool unit = a.unit() != nullptr;
  save_i16(s, unit ? 0 : a.x()), save_i16(s, unit ? 0 : a.y());
}
void load_xy(SAVE_READER* r, UNIT_ARG& a) {
  const int16_t x = load_i16(r), y = load_i16(r);
  a.set_xy(x, y);
}
void load_arg_ref(SAVE_READER* r, UNIT_ARG& a) {
  a.clear();
  keep(&a, SAVE_UNITS, load_u32(r));
}
int relocate_arg(UNIT_ARG& a) {
  void* object = nullptr;
  if (!take_object(&a, SAVE_UNITS, &object)) return 0;
  if (object) a.set_unit(static_cast<UNIT*>(object));
  return 1;
}
}  // namespace

void unit_refs_reset(size_t n) {
  g_pending.clear();
  g_pending.rehash(0);
  // A unit in the field names a few others (list, cell, targets, orders).
  g_pending.reserve(n * 4);
}

uint32_t unit_ref_take(const void* slot) {
  const auto it = g_pending.find(slot);
  if (it == g_pending.end()) return 0;
  const uint32_t identity = it->second.identity;
  g_pending.erase(it);
  return identity;
}

int unit_save_fault(SAVE_READER* r, const UNIT* u, const char* what, unsigned value) {
  return save_reader_fail(r, "unit %u: %s %u", unsigned(u->id), what, value);
}

// ---- references ----

void save_unit_ref(SAVE_STREAM* s, const UNIT* unit) { save_u32(s, g_save_ids.of(SAVE_UNITS, unit)); }
void save_plane_ref(SAVE_STREAM* s, const PLANE* plane) { save_u32(s, g_save_ids.of(SAVE_PLANES, plane)); }

void load_unit_ref(SAVE_READER* r, UNIT*& slot) {
  slot = nullptr;
  keep(&slot, SAVE_UNITS, load_u32(r));
}
void load_plane_ref(SAVE_READER* r, PLANE*& slot) {
  slot = nullptr;
  keep(&slot, SAVE_PLANES, load_u32(r));
}

int relocate_unit_ref(UNIT*& slot) {
  void* object = nullptr;
  if (!take_object(&slot, SAVE_UNITS, &object)) return 0;
  slot = static_cast<UNIT*>(object);
  return 1;
}
int relocate_plane_ref(PLANE*& slot) {
  void* object = nullptr;
  if (!take_object(&slot, SAVE_PLANES, &object)) return 0;
  slot = static_cast<PLANE*>(object);
  return 1;
}

// ---- the common block ----

void save_unit_common(SAVE_STREAM* s, const UNIT* u) {
  save_u16(s, u->id);
  save_unit_ref(s, u->next_unit);
  save_unit_ref(s, u->next_on_cell);
  save_u32(s, 0);   // the free link of temporary lists
  save_unit_ref(s, u->retaliation_target);
  save_u16(s, uint16_t(u->flags & kSavedFlags));
  save_u8(s, u->owner), save_u8(s, u->retaliation_age), save_u16(s, u->retaliation_damage);
  save_u16(s, u->ticks_since_hit), save_u8(s, u->team_sight), save_u8(s, u->sight_phase);
  save_u8(s, u->action);
  save_xy(s, u->action_arg);
  save_unit_ref(s, u->target);
  save_u8(s, u->orders.head), save_u8(s, u->orders.tail);
  for (int i = 0; i < ORDER_RING_SIZE; ++i) {
    const ORDER_ENTRY& e = u->orders.entries[i];
    save_u8(s, e.code);
    // Entries outside the ring are spent: their units may be long gone.
    if (e.code >= ORDER_FIRST_UNIT_CODE) save_unit_ref(s, in_ring(u->orders, i) ? e.arg.unit() : nullptr);
    else save_xy(s, e.arg);
  }
  save_i16(s, u->cell_x), save_i16(s, u->cell_y), save_i16(s, u->offset_x), save_i16(s, u->offset_y);
  save_i16(s, u->health), save_u16(s, u->ammunition[0]), save_u16(s, u->ammunition[1]);
  save_u16(s, u->experience), save_u8(s, u->return_count), save_u8(s, u->group_key);
  save_u8(s, u->last_damage), save_u32(s, u->last_hit_tick);
  for (uint32_t c : u->sound_cooldowns) save_u32(s, c);
  save_u8(s, u->mis_group), save_u32(s, u->ai_flags);
  save_unit_ref(s, u->ai_target);
}

// The list link stays as it is (the section keeps the unit in its list while reading);
// its identity waits for the section's pass.
int load_unit_common(SAVE_READER* r, UNIT* u) {
  u->id = load_u16(r);
  keep(&u->next_unit, SAVE_UNITS, load_u32(r));
  load_unit_ref(r, u->next_on_cell);
  load_u32(r);
  u->collection_link = nullptr;
  u->plan_bucket_next = nullptr;
  load_unit_ref(r, u->retaliation_target);
  u->flags = uint16_t(load_u16(r) & kSavedFlags);
  u->owner = load_u8(r), u->retaliation_age = load_u8(r), u->retaliation_damage = load_u16(r);
  u->ticks_since_hit = load_u16(r), u->team_sight = load_u8(r), u->sight_phase = load_u8(r);
  u->action = load_u8(r);
  load_xy(r, u->action_arg);
  load_unit_ref(r, u->target);
  u->orders.head = load_u8(r), u->orders.tail = load_u8(r);
  if (!r->failed && (u->orders.head >= ORDER_RING_SIZE || u->orders.tail >= ORDER_RING_SIZE))
    return unit_save_fault(r, u, "order ring head/tail", unsigned(u->orders.head) << 8 | u->orders.tail);
  for (int i = 0; i < ORDER_RING_SIZE; ++i) {
    ORDER_ENTRY& e = u->orders.entries[i];
    e.code = load_u8(r);
    if (e.code < ORDER_FIRST_UNIT_CODE) {
      load_xy(r, e.arg);
      continue;
    }
    // A spent entry's unit is never read again: it comes back null whatever it named.
    if (in_ring(u->orders, i)) {
      load_arg_ref(r, e.arg);
    } else {
      load_u32(r);
      e.arg.clear();
      g_pending.erase(&e.arg);
    }
  }
  u->cell_x = load_i16(r), u->cell_y = load_i16(r), u->offset_x = load_i16(r), u->offset_y = load_i16(r);
  u->health = load_i16(r), u->ammunition[0] = load_u16(r), u->ammunition[1] = load_u16(r);
  u->experience = load_u16(r), u->return_count = load_u8(r), u->group_key = load_u8(r);
  u->last_damage = load_u8(r), u->last_hit_tick = load_u32(r);
  for (uint32_t& c : u->sound_cooldowns) c = load_u32(r);
  u->mis_group = load_u8(r), u->ai_flags = load_u32(r);
  load_unit_ref(r, u->ai_target);
  if (r->failed) return 0;
  const uint32_t player = u->id >> 10, number = u->id & 1023u;
  if (player >= uint32_t(UNIT_PLAYERS) || number < 1 || number > UNIT_NUMBERS || u->owner != player)
    return save_reader_fail(r, "unit id %u of player %u", unsigned(u->id), unsigned(u->owner));
  // Units stand inside the map's rows, which the cell services index without a check.
  if (u->cell_x < 0 || u->cell_y < 0 || u->cell_x >= MAP_SIDE || u->cell_y >= MAP_SIDE)
    return save_reader_fail(r, "unit %u at cell %i, %i", unsigned(u->id), u->cell_x, u->cell_y);
  return 1;
}

int relocate_unit_common(UNIT* u) {
  u->collection_link = nullptr;
  u->plan_bucket_next = nullptr;
  if (!relocate_unit_ref(u->next_on_cell) || !relocate_unit_ref(u->retaliation_target) ||
      !relocate_unit_ref(u->target) || !relocate_unit_ref(u->ai_target))
    return 0;
  for (int i = 0; i < ORDER_RING_SIZE; ++i)
    if (u->orders.entries[i].code >= ORDER_FIRST_UNIT_CODE && !relocate_arg(u->orders.entries[i].arg)) return 0;
  return 1;
}

// ---- destination and path ----

void save_dest(SAVE_STREAM* s, uint8_t kind, const UNIT_ARG& a) {
  save_u8(s, kind);
  if (kind >= DESTINATION_UNIT) save_unit_ref(s, a.unit());
  else save_xy(s, a);
}

int load_dest(SAVE_READER* r, uint8_t* kind, UNIT_ARG& a) {
  *kind = load_u8(r);
  if (*kind >= DESTINATION_UNIT) load_arg_ref(r, a);
  else load_xy(r, a);
  return !r->failed;
}

int relocate_dest(uint8_t kind, UNIT_ARG& a) { return kind >= DESTINATION_UNIT ? relocate_arg(a) : 1; }

void save_path_state(SAVE_STREAM* s, const PATH_STATE& p) {
  save_u8(s, p.status), save_u16(s, p.wait_count), save_i32(s, p.base_length);
  uint64_t bits;
  std::memcpy(&bits, &p.base_progress, 8);
  save_u32(s, uint32_t(bits)), save_u32(s, uint32_t(bits >> 32));
  save_u8(s, p.ring_head), save_u8(s, p.ring_tail), save_i8(s, p.ring_mark);
  save_bytes(s, p.steps, sizeof p.steps);
  save_u8(s, p.retry_count), save_u8(s, p.retry_delay), save_u32(s, p.search_count);
}

int load_path_state(SAVE_READER* r, PATH_STATE& p) {
  p.status = load_u8(r), p.request_next = nullptr, p.wait_count = load_u16(r), p.base_length = load_i32(r);
  const uint64_t low = load_u32(r), high = load_u32(r);
  const uint64_t bits = low | high << 32;
  std::memcpy(&p.base_progress, &bits, 8);
  p.ring_head = load_u8(r), p.ring_tail = load_u8(r), p.ring_mark = load_i8(r);
  load_bytes(r, p.steps, sizeof p.steps);
  p.retry_count = load_u8(r), p.retry_delay = load_u8(r), p.search_count = load_u32(r);
  if (r->failed) return 0;
  if (p.status > PATH_NEW || p.ring_head >= PATH_RING_SIZE || p.ring_tail >= PATH_RING_SIZE || p.ring_mark < -1 ||
      p.ring_mark >= PATH_RING_SIZE)
    return save_reader_fail(r, "path status %u, ring %u .. %u, mark %d", p.status, p.ring_head, p.ring_tail,
                            p.ring_mark);
  return 1;
}

// ---- the heads ----

void save_large_head(SAVE_STREAM* s, const LARGE_UNIT* l) {
  save_u8(s, l->facing), save_u8(s, l->wanted_facing), save_u8(s, l->turn_delay);
  const FOOTPRINT& f = l->footprint;
  save_i16(s, f.x), save_i16(s, f.y), save_u8(s, f.direction);
  save_u8(s, uint8_t(f.mode | (f.marked ? kMarkedBit : 0)));
  save_path_state(s, l->path);
  save_dest(s, l->destination_kind, l->destination);
  save_i16(s, l->waypoint_x), save_i16(s, l->waypoint_y), save_u16(s, l->crush_meter);
}

int load_large_head(SAVE_READER* r, LARGE_UNIT* l) {
  l->facing = load_u8(r), l->wanted_facing = load_u8(r), l->turn_delay = load_u8(r);
  FOOTPRINT& f = l->footprint;
  f.x = load_i16(r), f.y = load_i16(r), f.direction = load_u8(r);
  const uint8_t mode = load_u8(r);
  f.mode = mode & uint8_t(~kMarkedBit);
  f.marked = mode & kMarkedBit ? 1 : 0;
  if (r->failed) return 0;
  if (f.direction > 8 || f.mode > 2) return unit_save_fault(r, l, "footprint direction/mode", f.direction << 8 | f.mode);
  if (l->facing > 31 || l->wanted_facing > 31) return unit_save_fault(r, l, "facing", l->facing << 8 | l->wanted_facing);
  if (!load_path_state(r, l->path) || !load_dest(r, &l->destination_kind, l->destination)) return 0;
  l->waypoint_x = load_i16(r), l->waypoint_y = load_i16(r), l->crush_meter = load_u16(r);
  return !r->failed;
}

int relocate_large_head(LARGE_UNIT* l) {
  l->path.request_next = nullptr;
  return relocate_dest(l->destination_kind, l->destination);
}

void save_moving_fields(SAVE_STREAM* s, const MOVING_UNIT* m) {
  save_u8(s, m->immobile);
  save_bytes(s, m->step_history, 3);
}

int load_moving_fields(SAVE_READER* r, MOVING_UNIT* m) {
  m->immobile = load_u8(r);
  load_bytes(r, m->step_history, 3);
  if (r->failed) return 0;
  // Steps are grid directions or 8 (none); the curve point is a count.
  if (m->step_history[0] > 8 || m->step_history[1] > 8)
    return unit_save_fault(r, m, "step history", m->step_history[0] << 8 | m->step_history[1]);
  return 1;
}

void save_small_head(SAVE_STREAM* s, const SMALL_UNIT* u) {
  const SPOT& p = u->spot;
  save_i16(s, p.x), save_i16(s, p.y), save_u8(s, p.quarter);
  save_u8(s, uint8_t(p.side_mask | (p.marked ? kMarkedBit : 0)));
  save_u8(s, u->quarter), save_u8(s, u->occupancy_mask);
}

int load_small_head(SAVE_READER* r, SMALL_UNIT* u) {
  SPOT& p = u->spot;
  p.x = load_i16(r), p.y = load_i16(r), p.quarter = load_u8(r);
  const uint8_t mask = load_u8(r);
  p.side_mask = mask & uint8_t(~kMarkedBit);
  p.marked = mask & kMarkedBit ? 1 : 0;
  u->quarter = load_u8(r), u->occupancy_mask = load_u8(r);
  if (r->failed) return 0;
  if (p.quarter > CELL_QUARTER_NONE || u->quarter > CELL_QUARTER_NONE)
    return unit_save_fault(r, u, "spot/unit quarter", p.quarter << 8 | u->quarter);
  return 1;
}

// ---- contained units and timers ----

void save_snap(SAVE_STREAM* s, const UNIT_SNAPSHOT& snap) {
  save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, snap.description));
  save_u16(s, snap.health), save_u16(s, snap.ammunition[0]), save_u16(s, snap.ammunition[1]);
  save_u16(s, snap.experience), save_u8(s, snap.state[0]), save_u8(s, snap.state[1]);
}

int load_snap(SAVE_READER* r, UNIT_SNAPSHOT& snap, const UNIT* container) {
  const uint32_t identity = load_u32(r);
  snap.health = load_u16(r), snap.ammunition[0] = load_u16(r), snap.ammunition[1] = load_u16(r);
  snap.experience = load_u16(r), snap.state[0] = load_u8(r), snap.state[1] = load_u8(r);
  snap.description = nullptr;
  if (r->failed) return 0;
  void* object = nullptr;
  if (!relocator_of(SAVE_UNIT_DESCS).map(identity, &object))
    return save_reader_fail(r, "unit %u holds a unit of no description (%u)", unsigned(container ? container->id : 0),
                            identity);
  UNIT_DESC* description = static_cast<UNIT_DESC*>(object);
  // Only what the container's class takes aboard: the class code relies on it.
  if (description && container && !(container->description && container->description->may_take(description)))
    return save_reader_fail(r, "unit %u holds a %s it cannot take", unsigned(container->id), description->name);
  snap.description = description;
  return 1;
}

void save_crew_place(SAVE_STREAM* s, const CREW_RECORD& crew) {
  save_snap(s, crew.snapshot);
  save_u8(s, crew.extra[0]), save_u8(s, crew.extra[1]);
}

int load_crew_place(SAVE_READER* r, CREW_RECORD& crew, const UNIT* container) {
  if (!load_snap(r, crew.snapshot, container)) return 0;
  crew.extra[0] = load_u8(r), crew.extra[1] = load_u8(r);
  return !r->failed;
}

void save_t3(SAVE_STREAM* s, int16_t timer, uint8_t count) { save_i16(s, timer), save_u8(s, count); }
void load_t3(SAVE_READER* r, int16_t* timer, uint8_t* count) {
  *timer = load_i16(r);
  *count = load_u8(r);
}

// ---- the base slots: the common block only ----

int UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  return 1;
}
int UNIT::read_state(SAVE_READER* r) { return load_unit_common(r, this); }
int UNIT::relocate_pointers() { return relocate_unit_common(this); }
