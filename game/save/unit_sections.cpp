// Section 13, the units: the list head, the whole unit table of identities, the count,
// then per unit in list order its identity, its description's identity and its class's
// write_state block. Reading re-creates each unit from its description, places it
// neutrally and reads its block; the relocation pass links the list and the table again,
// checks them and each cell's chain, and lets every unit map its references.
#include <vector>

#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/save/relocator.h"
#include "game/save/save_sections.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/unit_desc.h"
#include "world/land/buildings/building_sites.h"
#include "world/map/map_state.h"

namespace {
constexpr uint32_t kTableEntries = UNIT_TABLE_SIZE + 1;
// The smallest block a unit can have: identities and the common block.
constexpr size_t kMinUnitBytes = 8 + UNIT_COMMON_BYTES;

// What the pass needs of the units read.
std::vector<UNIT*> g_loaded_units;
std::vector<uint32_t> g_saved_table;
uint32_t g_saved_head = 0;

// The units of the running world go: a body read into it replaces them.
void free_world_units() {
  // The house sites forget theirs (the houses section's references set them again).
  for (int site = 0; site < HOUSE_SITES; ++site) house_site_record(site)->unit = nullptr;
  for (UNIT* u = g_unit_table.first; u;) {
    UNIT* next = u->next_unit;
    u->~UNIT();
    mem_free(u);
    u = next;
  }
  g_unit_table = UNIT_TABLE{};
}

int unit_fault(const UNIT* u, const char* what) {
  report_error("SAVER", "Damaged savegame: unit %u %s\n", unsigned(u ? u->id : 0), what);
  return 0;
}

// Every chain of the unit-id layer names units and ends within the unit count.
int check_cell_chains() {
  const size_t n = g_loaded_units.size();
  for (int y = 0; y < MAP_SIDE; ++y)
    for (int x = 0; x < MAP_SIDE; ++x) {
      const UNIT_ID head = g_map.unit_ids[map_cell_index(x, y)];
      if (!head) continue;
      UNIT* u = unit_by_id(head);
      if (!u) {
        report_error("SAVER", "Damaged savegame: cell %d, %d names no unit (%u)\n", x, y, unsigned(head));
        return 0;
      }
      size_t walked = 0;
      for (; u; u = u->next_on_cell)
        if (++walked > n) {
          report_error("SAVER", "Damaged savegame: the chain of cell %d, %d does not end\n", x, y);
          return 0;
        }
    }
  return 1;
}
}  // namespace

void units_save(SAVE_STREAM* s) {
  uint32_t n = 0;
  for (UNIT* u = g_unit_table.first; u && n <= UNIT_TABLE_SIZE; u = u->next_unit, ++n)
    g_save_ids.number(SAVE_UNITS, u);
  save_unit_ref(s, g_unit_table.first);
  for (UNIT* u : g_unit_table.units) save_unit_ref(s, u);
  save_u32(s, 0);   // the entry past the last id
  save_u32(s, n);
  uint32_t i = 0;
  for (UNIT* u = g_unit_table.first; u && i < n; u = u->next_unit, ++i) {
    save_unit_ref(s, u);
    save_u32(s, g_save_ids.of(SAVE_UNIT_DESCS, u->description));
    u->write_state(s);
  }
}

int units_load(SAVE_READER* r) {
  save_reader_section(r, "units");
  unit_refs_reset();
  g_loaded_units.clear();
  g_saved_table.assign(kTableEntries, 0);
  g_saved_head = load_u32(r);
  if (!save_reader_has(r, kTableEntries * 4)) return 0;
  load_u32s(r, g_saved_table.data(), kTableEntries);
  const uint32_t n = load_u32(r);
  if (!save_reader_count(r, n, UNIT_TABLE_SIZE, kMinUnitBytes)) return 0;
  unit_refs_reset(n);
  relocator_create(SAVE_UNITS, n);
  free_world_units();
  g_loaded_units.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t identity = load_u32(r);
    UNIT_DESC* description = nullptr;
    if (!relocate_now(SAVE_UNIT_DESCS, &description, load_u32(r)) || !description)
      return save_reader_fail(r, "unit %u without a description", identity);
    UNIT* unit = description->make_unit();
    if (!unit) return save_reader_fail(r, "no unit could be made for unit %u", identity);
    unit->description = description;
    PLACEMENT_RECORD neutral{0, 0, 100, 100, {100, 100}, 0, 0, 0};
    unit->place(&neutral);
    // In the list at once, so that a failed load frees it with the others.
    unit->next_unit = g_unit_table.first;
    g_unit_table.first = unit;
    g_loaded_units.push_back(unit);
    if (!unit->read_state(r)) {
      if (!r->failed) save_reader_fail(r, "unit %u", identity);
      return 0;
    }
    if (!relocator_add(SAVE_UNITS, identity, unit)) return save_reader_fail(r, "unit identity %u", identity);
  }
  return 1;
}

int units_relocate() {
  const size_t n = g_loaded_units.size();
  SAVED_LINKS links;
  links.head = g_saved_head;
  links.next.resize(n);
  for (size_t i = 0; i < n; ++i) links.next[i] = unit_ref_take(&g_loaded_units[i]->next_unit);
  if (!relink_saved_list(SAVE_UNITS, links, g_loaded_units, &g_unit_table.first, &UNIT::next_unit)) return 0;
  // Every unit at its own id, and only there; no id reaches the last entry.
  if (g_saved_table[UNIT_TABLE_SIZE] != 0) return relocation_list_fault(SAVE_UNITS, "an entry past the last id");
  size_t placed = 0;
  for (uint32_t i = 0; i < UNIT_TABLE_SIZE; ++i) {
    UNIT* unit = nullptr;
    if (!relocate_now(SAVE_UNITS, &unit, g_saved_table[i])) return 0;
    if (unit && unit->id != i) return unit_fault(unit, "is not at its id in the table");
    g_unit_table.units[i] = unit;
    placed += unit != nullptr;
  }
  if (placed != n) return relocation_list_fault(SAVE_UNITS, "units outside the table");
  for (UNIT* unit : g_loaded_units)
    if (!unit->relocate_pointers()) return unit_fault(unit, "names an object the save does not hold");
  if (!check_cell_chains()) return 0;
  unit_refs_reset();
  return 1;
}
