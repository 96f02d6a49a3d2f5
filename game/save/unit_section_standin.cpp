// Stand-in for the unit save section: section 13 saves the unit list and
// table and, per unit, the common block with the family heads (the large head with the
// moving vehicles' immobility and step history; the soldier's small head, destination
// and path; the other small units' small head), so that footprints, spots and paths come
// back; the other class fields keep what creation and placement give them.
#include <cstring>
#include <vector>

#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "units/unit_occupancy.h"
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/buildings/building_sites.h"
#include "world/map/map_state.h"

namespace {
// One more than the unit table: save_units writes a closing zero after the table, and the loader
// has to read it too.
constexpr uint32_t kTableEntries = UNIT_TABLE_SIZE + 1;
// Flag bits 0 to 7: selection, drawing and highlights are each machine's own.
constexpr uint16_t kSavedFlags = 0x00FF;
// The footprint's mode and the spot's side mask carry whether the mark is in the
// occupancy layer (the layer is saved with the marks in it).
constexpr uint8_t kMarkedBit = 0x80;

uint32_t unit_ref(const UNIT* u) { return g_save_ids.of(SAVE_UNITS, u); }

// A UNIT_ARG takes its unit through set_unit, so the later pass can't store a plain pointer and
// calls this instead. The slot must be a UNIT_ARG and the object a UNIT.
void set_arg_unit(void* slot, void* object) { static_cast<UNIT_ARG*>(slot)->set_unit(static_cast<UNIT*>(object)); }

bool in_ring(const ORDER_RING& ring, int i) {
  // Compares distances from the head, wrapped by the mask, which needs a power-of-two size. In a
  // ring of 8 with head 6 and tail 1 the length is 3: entry 7 is at distance 1 and inside, entry 2
  // is at distance 4 and outside. Equal head and tail mean an empty ring.
  return ((i - ring.head) & (ORDER_RING_SIZE - 1)) < ((ring.tail - ring.head) & (ORDER_RING_SIZE - 1));
}

void save_xy(SAVE_STREAM* s, const UNIT_ARG& a) { save_i16(s, a.x()), save_i16(s, a.y()); }
void load_xy(SAVE_READER* r, UNIT_ARG& a) {
  // Read into locals first, because C++ does not fix the order in which the arguments of a call
  // are evaluated.
  const int16_t x = load_i16(r), y = load_i16(r);
  a.set_xy(x, y);
}

// A destination: a unit from kind 2 on, else a cell.
void save_destination(SAVE_STREAM* s, uint8_t kind, const UNIT_ARG& a) {
  save_u8(s, kind);
  // Both forms take 4 bytes, one identity or two 16-bit coordinates, so a destination is 5 bytes
  // with its kind.
  if (kind >= DESTINATION_UNIT) save_u32(s, unit_ref(a.unit()));
  else save_xy(s, a);
}
void load_destination(SAVE_READER* r, uint8_t* kind, UNIT_ARG& a) {
  *kind = load_u8(r);
  if (*kind >= DESTINATION_UNIT) {
    a.clear();
    // The target may be a unit that is read later, so the argument stays cleared until
    // relocate_units runs the deferred references.
    relocate_later_with(SAVE_UNITS, &a, set_arg_unit, load_u32(r));
  } else {
    load_xy(r, a);
  }
}

void save_path(SAVE_STREAM* s, const PATH_STATE& p) {
  save_u8(s, p.status), save_u16(s, p.wait_count), save_i32(s, p.base_length);
  uint64_t bits;
  // Copies the 8 bytes as they are, so the value comes back bit for bit; the low half is written
  // first.
  std::memcpy(&bits, &p.base_progress, 8);
  save_u32(s, uint32_t(bits)), save_u32(s, uint32_t(bits >> 32));
  save_u8(s, p.ring_head), save_u8(s, p.ring_tail), save_i8(s, p.ring_mark);
  save_bytes(s, p.steps, sizeof p.steps);
  save_u8(s, p.retry_count), save_u8(s, p.retry_delay), save_u32(s, p.search_count);
}
int load_path(SAVE_READER* r, PATH_STATE& p) {
  // request_next links live objects and is not in the save, so the path starts outside any request
  // list.
  p.status = load_u8(r), p.request_next = nullptr, p.wait_count = load_u16(r), p.base_length = load_i32(r);
  const uint64_t low = load_u32(r), high = load_u32(r);
  // high is 64 bits wide, which makes the shift by 32 valid. A low half of 0 and a high half of
  // 0x3FF00000 give 0x3FF0000000000000.
  const uint64_t bits = low | high << 32;
  std::memcpy(&p.base_progress, &bits, 8);
  p.ring_head = load_u8(r), p.ring_tail = load_u8(r), p.ring_mark = load_i8(r);
  load_bytes(r, p.steps, sizeof p.steps);
  p.retry_count = load_u8(r), p.retry_delay = load_u8(r), p.search_count = load_u32(r);
  if (r->failed) return 0;
  // The ring ends are positions from 0 to PATH_RING_SIZE - 1, so a value equal to the size is
  // refused as well.
  if (p.status > PATH_NEW || p.ring_head >= PATH_RING_SIZE || p.ring_tail >= PATH_RING_SIZE)
    return save_reader_fail(r, "path status %u, ring %u .. %u", p.status, p.ring_head, p.ring_tail);
  return 1;
}

// The 131-byte common block.
void save_common(SAVE_STREAM* s, const UNIT* u) {
  // The order and widths here must match load_common field by field. An order entry takes 5 bytes
  // whichever form it has, so the block has the same size for every unit.
  save_u16(s, u->id);
  save_u32(s, unit_ref(u->next_unit));
  save_u32(s, unit_ref(u->next_on_cell));
  save_u32(s, 0);   // the free link of temporary lists
  save_u32(s, unit_ref(u->retaliation_target));
  save_u16(s, uint16_t(u->flags & kSavedFlags));
  save_u8(s, u->owner), save_u8(s, u->retaliation_age), save_u16(s, u->retaliation_damage);
  save_u16(s, u->ticks_since_hit), save_u8(s, u->team_sight), save_u8(s, u->sight_phase);
  save_u8(s, u->action);
  save_xy(s, u->action_arg);
  save_u32(s, unit_ref(u->target));
  save_u8(s, u->orders.head), save_u8(s, u->orders.tail);
  for (int i = 0; i < ORDER_RING_SIZE; ++i) {
    const ORDER_ENTRY& e = u->orders.entries[i];
    save_u8(s, e.code);
    // Entries outside the ring are spent: their units may be long gone.
    if (e.code >= ORDER_FIRST_UNIT_CODE) save_u32(s, in_ring(u->orders, i) ? unit_ref(e.arg.unit()) : 0);
    else save_xy(s, e.arg);
  }
  save_i16(s, u->cell_x), save_i16(s, u->cell_y), save_i16(s, u->offset_x), save_i16(s, u->offset_y);
  save_i16(s, u->health), save_u16(s, u->ammunition[0]), save_u16(s, u->ammunition[1]);
  save_u16(s, u->experience), save_u8(s, u->return_count), save_u8(s, u->group_key);
  save_u8(s, u->last_damage), save_u32(s, u->last_hit_tick);
  for (uint32_t c : u->sound_cooldowns) save_u32(s, c);
  save_u8(s, u->mis_group), save_u32(s, u->ai_flags);
  save_u32(s, unit_ref(u->ai_target));
}

// The list link comes back through the list's own pass; it is returned here.
int load_common(SAVE_READER* r, UNIT* u, uint32_t* list_next) {
  u->id = load_u16(r);
  *list_next = load_u32(r);
  // The next unit on the cell may not have been read yet, so this link waits for the pass, as do
  // the targets below.
  relocate_later(SAVE_UNITS, u->next_on_cell, load_u32(r));
  // Steps over the zero written for the temporary list link, which is set to null instead.
  load_u32(r);
  u->collection_link = nullptr;
  relocate_later(SAVE_UNITS, u->retaliation_target, load_u32(r));
  u->flags = uint16_t(load_u16(r) & kSavedFlags);
  u->owner = load_u8(r), u->retaliation_age = load_u8(r), u->retaliation_damage = load_u16(r);
  u->ticks_since_hit = load_u16(r), u->team_sight = load_u8(r), u->sight_phase = load_u8(r);
  u->action = load_u8(r);
  load_xy(r, u->action_arg);
  relocate_later(SAVE_UNITS, u->target, load_u32(r));
  u->orders.head = load_u8(r), u->orders.tail = load_u8(r);
  // Checked before the loop below, where in_ring uses both ends to decide which entries are live.
  if (!r->failed && (u->orders.head >= ORDER_RING_SIZE || u->orders.tail >= ORDER_RING_SIZE))
    return save_reader_fail(r, "order ring %u .. %u", u->orders.head, u->orders.tail);
  for (int i = 0; i < ORDER_RING_SIZE; ++i) {
    ORDER_ENTRY& e = u->orders.entries[i];
    e.code = load_u8(r);
    if (e.code < ORDER_FIRST_UNIT_CODE) {
      load_xy(r, e.arg);
      continue;
    }
    // Read even for a spent entry, to keep the reader in step; such an entry is then left cleared
    // and its identity dropped.
    const uint32_t identity = load_u32(r);
    e.arg.clear();
    if (in_ring(u->orders, i)) relocate_later_with(SAVE_UNITS, &e.arg, set_arg_unit, identity);
  }
  u->cell_x = load_i16(r), u->cell_y = load_i16(r), u->offset_x = load_i16(r), u->offset_y = load_i16(r);
  u->health = load_i16(r), u->ammunition[0] = load_u16(r), u->ammunition[1] = load_u16(r);
  u->experience = load_u16(r), u->return_count = load_u8(r), u->group_key = load_u8(r);
  u->last_damage = load_u8(r), u->last_hit_tick = load_u32(r);
  for (uint32_t& c : u->sound_cooldowns) c = load_u32(r);
  u->mis_group = load_u8(r), u->ai_flags = load_u32(r);
  relocate_later(SAVE_UNITS, u->ai_target, load_u32(r));
  if (r->failed) return 0;
  // An id holds the player above the low ten bits and the unit number in them: 2053 is 2 * 1024 +
  // 5, unit 5 of player 2. Number 0 is refused, and the owner must be the player in the id.
  const uint32_t player = u->id >> 10, number = u->id & 1023u;
  if (player >= uint32_t(UNIT_PLAYERS) || number < 1 || number > UNIT_NUMBERS || u->owner != player)
    return save_reader_fail(r, "unit id %u of player %u", u->id, u->owner);
  // Units stand inside the map's rows, which the cell services index without a check.
  if (u->cell_x < 0 || u->cell_y < 0 || u->cell_x >= MAP_SIDE || u->cell_y >= MAP_SIDE)
    return save_reader_fail(r, "unit %u at cell %i, %i", u->id, u->cell_x, u->cell_y);
  return 1;
}

void save_large(SAVE_STREAM* s, const LARGE_UNIT* l) {
  save_u8(s, l->facing), save_u8(s, l->wanted_facing), save_u8(s, l->turn_delay);
  const FOOTPRINT& f = l->footprint;
  save_i16(s, f.x), save_i16(s, f.y), save_u8(s, f.direction);
  // Mode and mark share a byte: mode 2 with its mark set is saved as 0x82. The mode itself must
  // stay clear of the top bit.
  save_u8(s, uint8_t(f.mode | (f.marked ? kMarkedBit : 0)));
  save_path(s, l->path);
  save_destination(s, l->destination_kind, l->destination);
  save_i16(s, l->waypoint_x), save_i16(s, l->waypoint_y), save_u16(s, l->crush_meter);
  // Only moving units add these 4 bytes. load_large makes the same class test, so both sides agree
  // as long as the description makes the same class of unit.
  if (const auto* m = dynamic_cast<const MOVING_UNIT*>(l)) save_u8(s, m->immobile), save_bytes(s, m->step_history, 3);
}

int load_large(SAVE_READER* r, LARGE_UNIT* l) {
  l->facing = load_u8(r), l->wanted_facing = load_u8(r), l->turn_delay = load_u8(r);
  FOOTPRINT& f = l->footprint;
  f.x = load_i16(r), f.y = load_i16(r), f.direction = load_u8(r);
  const uint8_t mode = load_u8(r);
  f.mode = mode & uint8_t(~kMarkedBit);
  f.marked = mode & kMarkedBit ? 1 : 0;
  // Tested after the mark bit is removed, so 0x82 passes as mode 2, while a byte such as 0x43 is
  // refused.
  if (!r->failed && (f.direction > 8 || f.mode > 2 || l->facing > 31 || l->wanted_facing > 31))
    return save_reader_fail(r, "footprint direction %u, mode %u", f.direction, f.mode);
  if (!load_path(r, l->path)) return 0;
  load_destination(r, &l->destination_kind, l->destination);
  l->waypoint_x = load_i16(r), l->waypoint_y = load_i16(r), l->crush_meter = load_u16(r);
  if (auto* m = dynamic_cast<MOVING_UNIT*>(l)) {
    m->immobile = load_u8(r);
    load_bytes(r, m->step_history, 3);
  }
  return !r->failed;
}

void save_small(SAVE_STREAM* s, const SMALL_UNIT* u) {
  const SPOT& p = u->spot;
  save_i16(s, p.x), save_i16(s, p.y), save_u8(s, p.quarter);
  // The mark takes the top bit here too, which leaves seven bits for the side mask.
  save_u8(s, uint8_t(p.side_mask | (p.marked ? kMarkedBit : 0)));
  save_u8(s, u->quarter), save_u8(s, u->occupancy_mask);
  // Other small units end after the occupancy mask; the loader decides by the same cast.
  if (const auto* g = dynamic_cast<const GUNER_UNIT*>(u)) {
    save_destination(s, g->destination_kind, g->destination);
    save_path(s, g->path);
  }
}

int load_small(SAVE_READER* r, SMALL_UNIT* u) {
  SPOT& p = u->spot;
  p.x = load_i16(r), p.y = load_i16(r), p.quarter = load_u8(r);
  const uint8_t mask = load_u8(r);
  p.side_mask = mask & uint8_t(~kMarkedBit);
  p.marked = mask & kMarkedBit ? 1 : 0;
  u->quarter = load_u8(r), u->occupancy_mask = load_u8(r);
  if (!r->failed && (p.quarter > 4 || u->quarter > CELL_QUARTER_NONE)) return save_reader_fail(r, "spot quarter %u, unit quarter %u", p.quarter, u->quarter);
  if (auto* g = dynamic_cast<GUNER_UNIT*>(u)) {
    load_destination(r, &g->destination_kind, g->destination);
    if (!load_path(r, g->path)) return 0;
  }
  return !r->failed;
}

// What the pass needs of the units read.
SAVED_LINKS g_unit_links;
// In the order of the save: entry i here belongs to entry i of g_unit_links.next. load_units fills
// these three and relocate_units uses them up, so nothing may clear them in between.
std::vector<UNIT*> g_loaded_units;
// The identity saved for each unit id, plus the closing zero.
std::vector<uint32_t> g_saved_table;
}  // namespace

void save_units(SAVE_STREAM* s) {
  uint32_t n = 0;
  // Numbers the units before any reference is written, because the table and the units' own links
  // can point to units further down the list. The bound ends the walk even if the list loops.
  for (UNIT* u = g_unit_table.first; u && n <= UNIT_TABLE_SIZE; u = u->next_unit, ++n)
    g_save_ids.number(SAVE_UNITS, u);
  save_u32(s, unit_ref(g_unit_table.first));
  for (UNIT* u : g_unit_table.units) save_u32(s, unit_ref(u));
  save_u32(s, 0);
  save_u32(s, n);
  uint32_t i = 0;
  for (UNIT* u = g_unit_table.first; u && i < n; u = u->next_unit, ++i) {
    save_u32(s, unit_ref(u));
    save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, u->description));
    save_common(s, u);
    // The record has no class tag: the loader makes the unit from its description and repeats
    // these tests in this order. A unit of neither class has just the common block.
    if (const auto* l = dynamic_cast<const LARGE_UNIT*>(u)) save_large(s, l);
    else if (const auto* m = dynamic_cast<const SMALL_UNIT*>(u)) save_small(s, m);
  }
}

int load_units(SAVE_READER* r) {
  save_reader_section(r, "units");
  g_unit_links = SAVED_LINKS{};
  g_loaded_units.clear();
  g_saved_table.assign(kTableEntries, 0);
  g_unit_links.head = load_u32(r);
  if (!save_reader_has(r, kTableEntries * 4)) return 0;
  for (uint32_t& id : g_saved_table) id = load_u32(r);
  const uint32_t n = load_u32(r);
  // The smallest record is 139 bytes: unit identity, description identity and the 131-byte common
  // block.
  if (!save_reader_count(r, n, UNIT_TABLE_SIZE, 8 + 131)) return 0;
  relocator_create(SAVE_UNITS, n);
  // Sized once here, since load_common writes through a pointer to entry i.
  g_unit_links.next.assign(n, 0);
  // A body read into a running world replaces its units; the house sites forget theirs
  // (the houses section's references set them again in the pass).
  for (int site = 0; site < HOUSE_SITES; ++site) house_site_record(site)->unit = nullptr;
  for (UNIT* u = g_unit_table.first; u;) {
    // Read before the unit is destroyed, as the link lies inside it.
    UNIT* next = u->next_unit;
    u->~UNIT();
    mem_free(u);
    u = next;
  }
  // Clears the table's pointers to the units just freed, as well as the list head.
  g_unit_table = UNIT_TABLE{};
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t identity = load_u32(r);
    UNIT_DESC* description = nullptr;
    if (!relocate_now(SAVE_UNIT_DESCS, &description, load_u32(r)) || !description)
      return save_reader_fail(r, "unit %u without a description", identity);
    // The description decides the class, and so which of load_large and load_small applies below.
    // The catalogues must be loaded before this section.
    UNIT* unit = description->make_unit();
    if (!unit) return save_reader_fail(r, "no memory for unit %u", identity);
    unit->description = description;
    PLACEMENT_RECORD neutral{0, 0, 100, 100, {100, 100}, 0, 0, 0};
    // Placement gives the class fields their starting values and must come before load_common,
    // which then puts the saved id, owner, cell and health over them.
    unit->place(&neutral);
    // In the list at once, so that a failed load frees it with the others.
    unit->next_unit = g_unit_table.first;
    // Adding at the front turns the list round for now: units read as A, B, C stand as C, B, A.
    // relocate_units links them again from the saved identities.
    g_unit_table.first = unit;
    g_loaded_units.push_back(unit);
    if (!load_common(r, unit, &g_unit_links.next[i])) return 0;
    if (auto* l = dynamic_cast<LARGE_UNIT*>(unit)) {
      if (!load_large(r, l)) return 0;
    } else if (auto* s = dynamic_cast<SMALL_UNIT*>(unit)) {
      if (!load_small(r, s)) return 0;
    }
    if (!relocator_add(SAVE_UNITS, identity, unit)) return save_reader_fail(r, "unit identity %u", identity);
  }
  return 1;
}

int relocate_units() {
  // Needs each unit registered by load_units. The list comes first, then the table, then the
  // deferred references.
  if (!relink_saved_list(SAVE_UNITS, g_unit_links, g_loaded_units, &g_unit_table.first, &UNIT::next_unit)) return 0;
  // Every unit at its own id, and only there.
  size_t placed = 0;
  for (uint32_t i = 0; i < UNIT_TABLE_SIZE; ++i) {
    UNIT* unit = nullptr;
    if (!relocate_now(SAVE_UNITS, &unit, g_saved_table[i])) return 0;
    // A unit with id 2053 may stand only at index 2053, so no unit can be counted twice in placed.
    if (unit && unit->id != i) return relocation_list_fault(SAVE_UNITS, "a unit away from its id in the table");
    g_unit_table.units[i] = unit;
    placed += unit != nullptr;
  }
  // Catches a unit with no table entry, and also two units sharing an id: only one of them can
  // stand at that index, so placed falls short of the number loaded.
  if (placed != g_loaded_units.size()) return relocation_list_fault(SAVE_UNITS, "units outside the table");
  // Has to run before the loop below, which reads the sites' unit pointers that this pass sets.
  if (!relocate_deferred(SAVE_UNITS)) return 0;
  // A house knows its site from the site table.
  for (int site = 0; site < HOUSE_SITES; ++site)
    if (auto* house = dynamic_cast<HOUSE_UNIT*>(house_site_record(site)->unit)) house->site_index = uint8_t(site);
  return 1;
}
