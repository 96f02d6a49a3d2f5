// Support groups: the type names, mis_support's entry points and groups, the group
// blocks and references, the support queues, the groups built from them and the census
// of what is still to come.
#include "world/players/support_groups.h"

#include <cstring>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/census.h"
#include "game/game_state.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/mission_units_reader.h"

// Loads the mission's entry points and support groups, and turns queued units back into groups
// that are called in as reinforcements. Every group made here goes onto one global list; the 64
// loaded ones also sit in a table that holds a reference to each. A new group must be initialised,
// then linked, then sized or referenced, because linking clears its units and its reference count.
// Queued units wait per player until build_support_group moves those that qualify into a new group
// and passes it to add_reinforcement. Loading starts by freeing everything the earlier mission
// left.
SUPPORT_GROUP* g_support_groups[SUPPORT_GROUP_SLOTS] = {};
SUPPORT_GROUP* g_all_support_groups = nullptr;
ENTRY_POINT g_entry_points[ENTRY_POINT_COUNT] = {};
REINFORCEMENT* g_reinforcements = nullptr;
SUPPORT_QUEUE g_support_queues[SUPPORT_QUEUES] = {};

namespace {
constexpr const char* TAG = "RESERV";
constexpr const char* SUPPORT_PATH = "XCHNG\\TOGAME\\mis_support";
// Five percent bytes, the type and the contained count; a contained unit has no count of its own,
// hence 6 below.
constexpr uint32_t SUPPORT_UNIT_BYTES = 7;
constexpr uint32_t SUPPORT_CONTAINED_BYTES = 6;

int damaged() {
  report_error(TAG, "bad togame.support");
  return 0;
}

// The reads go unchecked because read_support_bytes has already made sure that all 16 records of
// 20 bytes are there.
void read_entry_points(MISSION_BYTES& in) {
  for (ENTRY_POINT& e : g_entry_points) {
    e = ENTRY_POINT{};
    in.i32(&e.border_x);
    in.i32(&e.border_y);
    in.i32(&e.point_x);
    in.i32(&e.point_y);
    in.i32(&e.count);
    if (!map_cell_on_map(e.border_x, e.border_y) || e.count < 0 || e.count > ENTRY_POINT_MAX_SPOTS) e.count = 0;
  }
}

int read_support_group(SUPPORT_GROUP* group, const UNIT_NAMES& names, MISSION_BYTES& in) {
  uint8_t name_length;
  uint32_t n;
  if (!in.u8(&name_length) || !in.skip(name_length) || !in.u32(&n)) return damaged();
  // Checked before allocating, and by division so that a huge n cannot overflow a product. With 70
  // bytes left at most 10 units pass; contained units take further bytes, so each unit checks the
  // rest again.
  if (n > 65535 || n > in.rest() / SUPPORT_UNIT_BYTES) return damaged();
  if (!set_support_group_size(group, n)) return 0;
  for (uint32_t i = 0; i < n; ++i) {
    SUPPORT_UNIT_ENTRY& entry = group->units[i];
    uint8_t type, count;
    if (!in.percent(&entry.percent) || !in.u8(&type) || !in.u8(&count)) return damaged();
    // Looked up quietly: an unknown type leaves a null description but keeps its entry, so the
    // units after it keep their indices.
    entry.description = unit_desc_of_name(names, type, 1);
    // This one check covers the whole contained list, which is why the reads in the loop below are
    // not tested: a count of 3 needs 18 bytes.
    if (in.rest() < size_t(count) * SUPPORT_CONTAINED_BYTES) return damaged();
    if (!set_support_unit_contents(&entry, count)) return 0;
    for (uint32_t k = 0; k < count; ++k) {
      SUPPORT_CONTAINED_ENTRY& inner = entry.contained[k];
      in.percent(&inner.percent);
      in.u8(&type);
      inner.description = unit_desc_of_name(names, type, 1);
    }
  }
  return 1;
}

bool valid_player(int player) { return player >= 0 && player < SUPPORT_QUEUES; }

// Answers 0 so that a caller can report and fail in one return statement.
int refuse(const char* what, int value) {
  report_error(TAG, "%s %d out of range\n", what, value);
  return 0;
}

void free_queued_contained(QUEUED_UNIT* unit) {
  for (QUEUED_CONTAINED_UNIT* c = unit->contained; c;) {
    QUEUED_CONTAINED_UNIT* next = c->next;
    mem_free(c);
    c = next;
  }
  unit->contained = nullptr;
}

// The queued unit may join a group built now.
bool qualifies(const QUEUED_UNIT* q, int group, float factor) {
  if (group != -1 && q->group != group) return false;
  if (!q->description) return false;
  // Unsigned subtraction stays right even if the tick counter wraps. With a return_time_factor of
  // 100 and a factor of 1.5, a unit queued at tick 1000 qualifies from tick 1150.
  const uint32_t waited = g_game.game_tick - q->queued_tick;
  if (float(waited) < factor * q->description->return_time_factor) return false;
  int contained = 0;
  for (const QUEUED_CONTAINED_UNIT* c = q->contained; c; c = c->next) ++contained;
  return q->description->can_return(contained) != 0;
}

// Clamps before narrowing: 300 becomes 255, where a plain cast would give 44, and -5 becomes 0.
uint8_t percent_byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
}  // namespace

bool unit_name_at(const UNIT_NAMES& names, uint32_t index, char out[UNIT_NAME_FIELD + 1]) {
  out[0] = 0;
  if (!names.fields || index >= names.count) return false;
  // A name may fill all 16 bytes without a terminator, so the zero goes into the extra 17th byte
  // of out.
  std::memcpy(out, names.fields + size_t(index) * UNIT_NAME_FIELD, UNIT_NAME_FIELD);
  out[UNIT_NAME_FIELD] = 0;
  return true;
}

UNIT_DESC* unit_desc_of_name(const UNIT_NAMES& names, uint32_t index, int quiet) {
  char name[UNIT_NAME_FIELD + 1];
  if (!unit_name_at(names, index, name)) {
    // Past the table there is no name to report: the index says what was asked for.
    if (!quiet) report_error("ZR_DESC", "Unknown units desc index %u (of %u names)\n", index, names.count);
    return nullptr;
  }
  DESC* found = nullptr;
  if (!find_desc(&g_units, name, &found, 0, quiet)) return nullptr;
  return static_cast<UNIT_DESC*>(found);
}

int read_support_bytes(const UNIT_NAMES& names, const uint8_t* data, size_t size) {
  MISSION_BYTES in{data, size};
  if (in.rest() < size_t(ENTRY_POINT_COUNT) * 20) return damaged();
  read_entry_points(in);
  for (SUPPORT_GROUP*& slot : g_support_groups) {
    SUPPORT_GROUP* group = static_cast<SUPPORT_GROUP*>(mem_alloc(sizeof(SUPPORT_GROUP), "idsupport"));
    if (!group) return damaged();
    init_support_group(group);
    // Linking sets the reference count to 0, so the table's reference has to be taken after it.
    link_support_group(group);
    support_group_ref(group);
    // Stored before its units are read, so a group that fails half way is still in the table and
    // on the list for free_support_groups to find.
    slot = group;
    if (!read_support_group(group, names, in)) return 0;
  }
  return 1;
}

int load_support(const UNIT_NAMES& names) {
  free_support_groups();
  uint8_t* block = nullptr;
  size_t size = 0;
  bool opened = false;
  // The opened flag tells a missing file from one that was opened but could not be read, and each
  // gets its own report.
  if (!read_exchange_file(SUPPORT_PATH, "tmp support", &block, &size, &opened)) {
    if (!opened) report_error(TAG, "no togame.support");
    else damaged();
    return 0;
  }
  const int result = read_support_bytes(names, block, size);
  mem_free(block);
  return result;
}

void init_support_group(SUPPORT_GROUP* group) { *group = SUPPORT_GROUP{}; }

void link_support_group(SUPPORT_GROUP* group) {
  group->unit_count = 0;
  group->units = nullptr;
  group->references = 0;
  group->next = g_all_support_groups;
  g_all_support_groups = group;
}

namespace {
// The contained blocks go first, since their pointers live inside the units block. Needs units to
// be null or valid, with unit_count matching it.
void free_group_units(SUPPORT_GROUP* group) {
  for (uint32_t i = 0; i < group->unit_count; ++i) mem_free(group->units[i].contained);
  mem_free(group->units);
  group->units = nullptr;
  group->unit_count = 0;
}
}  // namespace

// The old units are gone even when this fails, leaving a valid empty group. The limit of 65535
// comes from the 16-bit unit_count.
int set_support_group_size(SUPPORT_GROUP* group, uint32_t n) {
  free_group_units(group);
  if (n == 0) return 1;
  if (n > 65535) return 0;
  auto* units = static_cast<SUPPORT_UNIT_ENTRY*>(mem_alloc(sizeof(SUPPORT_UNIT_ENTRY) * n, "support.units"));
  if (!units) return 0;
  // Clearing matters: set_support_unit_contents and free_group_units both pass the contained
  // pointer to mem_free, so it must never hold leftover bytes.
  for (uint32_t i = 0; i < n; ++i) units[i] = SUPPORT_UNIT_ENTRY{};
  group->units = units;
  group->unit_count = uint16_t(n);
  return 1;
}

// Works like set_support_group_size, for one unit: the old contents are freed first, and the limit
// of 255 comes from the 8-bit contained_count.
int set_support_unit_contents(SUPPORT_UNIT_ENTRY* entry, uint32_t m) {
  mem_free(entry->contained);
  entry->contained = nullptr;
  entry->contained_count = 0;
  if (m == 0) return 1;
  if (m > 255) return 0;
  auto* inner = static_cast<SUPPORT_CONTAINED_ENTRY*>(mem_alloc(sizeof(SUPPORT_CONTAINED_ENTRY) * m, "supunit.inunits"));
  if (!inner) return 0;
  for (uint32_t k = 0; k < m; ++k) inner[k] = SUPPORT_CONTAINED_ENTRY{};
  entry->contained = inner;
  entry->contained_count = uint8_t(m);
  return 1;
}

void support_group_ref(SUPPORT_GROUP* group) { ++group->references; }

void support_group_release(SUPPORT_GROUP* group) {
  // A count of 2 drops to 1 and the group stays; 1 drops to 0 and it is destroyed. A group nobody
  // has referenced is destroyed at once, without the count wrapping below 0.
  if (group->references && --group->references) return;
  destroy_support_group(group);
}

// Ignores the reference count, so the caller must know that no reinforcement still uses the group.
// It leaves the list and the table before its memory goes.
void destroy_support_group(SUPPORT_GROUP* group) {
  for (SUPPORT_GROUP** link = &g_all_support_groups; *link; link = &(*link)->next)
    if (*link == group) {
      *link = group->next;
      break;
    }
  for (SUPPORT_GROUP*& slot : g_support_groups)
    if (slot == group) slot = nullptr;
  free_group_units(group);
  mem_free(group);
}

// Groups are destroyed whatever their reference count, so no group pointer may be kept across this
// call.
void free_support_groups() {
  // The reinforcements hold references and the queues hold units: both go first, so
  // that nothing is left pointing into a freed group.
  while (g_reinforcements) free_reinforcement(g_reinforcements);
  for (SUPPORT_QUEUE& queue : g_support_queues) empty_support_queue(&queue);
  while (g_all_support_groups) destroy_support_group(g_all_support_groups);
  for (SUPPORT_GROUP*& slot : g_support_groups) slot = nullptr;
}

void count_pending_support() {
  for (const REINFORCEMENT* r = g_reinforcements; r; r = r->next) {
    for (uint32_t i = 0; i < r->group->unit_count; ++i) {
      // Units marked as arrived are no longer pending, and what they carry is skipped with them. A
      // pending unit carrying three others counts as four, each under its own group number.
      if (r->arrived[i]) continue;
      const SUPPORT_UNIT_ENTRY& entry = r->group->units[i];
      census_count_pending(r->player, entry.percent.group, 1);
      for (uint32_t k = 0; k < entry.contained_count; ++k)
        census_count_pending(r->player, entry.contained[k].percent.group, 1);
    }
  }
  for (int p = 0; p < SUPPORT_QUEUES; ++p) {
    for (const QUEUED_UNIT* q = g_support_queues[p].first; q; q = q->next) {
      census_count_queued(p, q->group, 1);
      for (const QUEUED_CONTAINED_UNIT* c = q->contained; c; c = c->next) census_count_queued(p, c->group, 1);
    }
  }
}

QUEUED_UNIT* queue_support_unit(UNIT_DESC* description, int player, int group, int return_count) {
  if (!valid_player(player)) {
    refuse("support queue player", player);
    return nullptr;
  }
  return queue_unit(&g_support_queues[player], description, group, return_count);
}

// Does no player check, unlike queue_support_unit. The unit starts with nothing contained; the
// caller hangs carried units on the returned pointer.
QUEUED_UNIT* queue_unit(SUPPORT_QUEUE* queue, UNIT_DESC* description, int group, int return_count) {
  if (!description || !description->can_be_queued()) return nullptr;
  auto* unit = static_cast<QUEUED_UNIT*>(mem_alloc(sizeof(QUEUED_UNIT), "%s", ""));
  if (!unit) return nullptr;
  init_queued_unit(unit, description, group, return_count, g_game.game_tick);
  // Linked after init_queued_unit, which clears next. Inserting at the head keeps the queue newest
  // first, the order in which build_support_group picks units.
  unit->next = queue->first;
  queue->first = unit;
  return unit;
}

void init_support_queue(SUPPORT_QUEUE* queue) { *queue = SUPPORT_QUEUE{}; }

void empty_support_queue(SUPPORT_QUEUE* queue) {
  for (QUEUED_UNIT* q = queue->first; q;) {
    QUEUED_UNIT* next = q->next;
    free_queued_contained(q);
    mem_free(q);
    q = next;
  }
  init_support_queue(queue);
}

// Group and return count are kept as single bytes, so values must lie in 0 to 255. The initialiser
// is positional and depends on the field order of QUEUED_UNIT.
void init_queued_unit(QUEUED_UNIT* unit, UNIT_DESC* description, int group, int return_count, uint32_t tick) {
  *unit = QUEUED_UNIT{description, uint8_t(group), uint8_t(return_count), nullptr, nullptr, tick};
}

void init_queued_contained_unit(QUEUED_CONTAINED_UNIT* unit, UNIT_DESC* description, int group, int return_count) {
  *unit = QUEUED_CONTAINED_UNIT{description, uint8_t(group), uint8_t(return_count), nullptr};
}

// Works in two passes: the first counts qualifying units without touching the queue, the second
// moves that many into the group. Both use the same test at the same tick, so they pick the same
// units.
int build_support_group(int player, int group, float factor, int entry_point, int zone, int health, int ammunition,
                        int experience, int countdown, int minimum, int maximum) {
  if (!valid_player(player)) return refuse("support group player", player);
  if (entry_point < 0 || entry_point >= ENTRY_POINT_COUNT) return refuse("support group entry point", entry_point);
  // Keeps an empty group from ever being built, even when the caller asks for a minimum of 0.
  if (minimum < 1) minimum = 1;
  SUPPORT_QUEUE& queue = g_support_queues[player];
  int count = 0;
  for (const QUEUED_UNIT* q = queue.first; q && count < maximum; q = q->next)
    if (qualifies(q, group, factor)) ++count;
  // With a minimum of 2 and a maximum of 5, seven qualifying units give a group of the newest
  // five, while a single one gives 0 and stays queued. A maximum below the minimum never builds.
  if (count < minimum) return 0;
  auto* built = static_cast<SUPPORT_GROUP*>(mem_alloc(sizeof(SUPPORT_GROUP), "support"));
  if (!built) return 0;
  init_support_group(built);
  link_support_group(built);
  if (!set_support_group_size(built, uint32_t(count))) {
    destroy_support_group(built);
    return 0;
  }
  const uint8_t h = percent_byte(health), a = percent_byte(ammunition), e = percent_byte(experience);
  int k = 0;
  // link points at the pointer leading to the current unit. Taking a unit out rewrites that
  // pointer, so link moves on only past units that stay.
  for (QUEUED_UNIT** link = &queue.first; *link && k < count;) {
    QUEUED_UNIT* q = *link;
    if (!qualifies(q, group, factor)) {
      link = &q->next;
      continue;
    }
    SUPPORT_UNIT_ENTRY& entry = built->units[k++];
    // Group number and return count come from the queued unit; health, ammunition and experience
    // come from the arguments and are applied to the carried units too.
    entry.percent = PERCENT_RECORD{q->group, h, a, e, q->return_count};
    entry.description = q->description;
    int contained = 0;
    for (const QUEUED_CONTAINED_UNIT* c = q->contained; c; c = c->next) ++contained;
    // Capped at 255 to fit contained_count; the copy loop below stops at the size actually set.
    if (set_support_unit_contents(&entry, uint32_t(contained > 255 ? 255 : contained))) {
      int i = 0;
      for (const QUEUED_CONTAINED_UNIT* c = q->contained; c && i < entry.contained_count; c = c->next, ++i)
        entry.contained[i] = SUPPORT_CONTAINED_ENTRY{PERCENT_RECORD{c->group, h, a, e, c->return_count}, c->description};
    }
    *link = q->next;
    free_queued_contained(q);
    mem_free(q);
  }
  // The new group has no reference yet; a reinforcement that is made holds one. On refusal nothing
  // else refers to the group, so it is destroyed directly.
  if (!add_reinforcement(player, built, entry_point, zone, countdown)) {
    destroy_support_group(built);
    return 0;
  }
  return 1;
}
