// The mission's start units read from the exchange folder.
#include "world/map/mission_units.h"

#include "engine/files/sysfile.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "units/unit_records.h"
#include "units/unit_services.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/map_state.h"
#include "world/map/mission_units_reader.h"

namespace {
// Turns two exchange files into units of the map. The names block is loaded first and, while the
// unit records are walked with a bounded cursor, stays published in g_load_names, where both the
// record reader and mission_load_unit_desc look names up. Each record creates a unit, places it
// and then hands it its contained records. A damaged file ends the load, while a refused record is
// only stepped over.
constexpr const char* TAG = "ZR_UNITS_LOAD";
constexpr const char* NAMES_PATH = "XCHNG\\TOGAME\\mis_unitnames";
constexpr const char* UNITS_PATH = "XCHNG\\TOGAME\\mis_mapunits";
constexpr uint32_t EXCHANGE_FILE_MAX = 1u << 30;

// The names of the load under way, which operation 135 resolves its records with.
UNIT_NAMES g_load_names = {nullptr, 0};

// The destructor clears the names on every return, the damaged ones included, so g_load_names does
// not outlive the block that the caller frees afterwards.
struct LOAD_NAMES_SCOPE {
  explicit LOAD_NAMES_SCOPE(const UNIT_NAMES& names) { g_load_names = names; }
  ~LOAD_NAMES_SCOPE() { g_load_names = UNIT_NAMES{nullptr, 0}; }
  LOAD_NAMES_SCOPE(const LOAD_NAMES_SCOPE&) = delete;
  LOAD_NAMES_SCOPE& operator=(const LOAD_NAMES_SCOPE&) = delete;
};

int16_t i16_at(const uint8_t* b) { return int16_t(b[0] | b[1] << 8); }

int damaged() {
  report_error(TAG, "bad togame.mapunits");
  return 0;
}

// A start unit and its contained records.
int read_start_unit(MISSION_BYTES& in, uint32_t index) {
  const uint8_t* record;
  if (!in.take(&record, MISSION_UNIT_RECORD_BYTES)) return damaged();
  const uint32_t contained = record[6];
  const size_t contained_bytes = size_t(contained) * MISSION_CONTAINED_RECORD_BYTES;
  // Tested before the unit is created, so a record cut off in its contained part makes no unit: a
  // count of 3 needs 18 more bytes.
  if (in.rest() < contained_bytes) return damaged();
  const int x = i16_at(record + 7), y = i16_at(record + 9), owner = record[12];
  // The shift turns the point into a cell, 32 to a cell: 100 falls in cell 3, and -1 in cell -1
  // rather than 0.
  if (owner > UNIT_OWNER_NOBODY || !map_cell_interior(x >> 5, y >> 5)) {
    report_error(TAG, "unit %u: owner %d or point (%d, %d) refused\n", index, owner, x, y);
    // Leaves the cursor on the next unit record; without it the contained bytes would be read as a
    // unit. Answering 1 lets the load go on.
    in.skip(contained_bytes);
    return 1;
  }
  char name[UNIT_NAME_FIELD + 1];
  unit_name_at(g_load_names, record[5], name);
  UNIT* unit = create_unit_by_name(name, owner);
  if (!unit) {
    in.skip(contained_bytes);
    return 1;
  }
  unit->place_from_record(record);
  for (uint32_t k = 0; k < contained; ++k) {
    const uint8_t* inner = nullptr;
    if (!in.take(&inner, MISSION_CONTAINED_RECORD_BYTES)) return damaged();   // checked above: never
    unit->add_contained_record(inner);
  }
  return 1;
}

}  // namespace

// A true answer hands the block to the caller to free; after false there is none. opened tells a
// missing file from an unreadable one, which the caller's report depends on.
bool read_exchange_file(const char* path, const char* tag, uint8_t** block, size_t* size, bool* opened) {
  *block = nullptr;
  *size = 0;
  SYSFILE file = SYSFILE_CLOSED;
  *opened = sysfile_open(&file, path, 0) != 0;
  if (!*opened) return false;
  const int64_t length = sysfile_size(&file);
  // The upper limit also keeps the length exact when it is cast to 32 bits for the read.
  bool ok = length >= 0 && length <= int64_t(EXCHANGE_FILE_MAX);
  if (ok && length > 0) {
    *block = static_cast<uint8_t*>(mem_alloc(size_t(length), "%s", tag));
    ok = *block && sysfile_read(&file, *block, uint32_t(length)) == uint32_t(length);
    if (!ok) {
      mem_free(*block);
      *block = nullptr;
    }
  }
  sysfile_close(&file);
  if (ok) *size = size_t(length);
  return ok;
}

int read_mission_units_bytes(const UNIT_NAMES& names, const uint8_t* data, size_t size) {
  LOAD_NAMES_SCOPE scope(names);
  MISSION_BYTES in{data, size};
  uint32_t count;
  // An empty file succeeds in read_exchange_file but has no count, so it is reported as damaged
  // here.
  if (!in.u32(&count)) return damaged();
  for (uint32_t i = 0; i < count; ++i)
    if (!read_start_unit(in, i)) return 0;
  return 1;
}

int load_mission_units() {
  uint8_t* names_block = nullptr;
  size_t names_size = 0;
  bool opened = false;
  if (!read_exchange_file(NAMES_PATH, "tmp unames", &names_block, &names_size, &opened)) {
    report_error(TAG, opened ? "bad togame.unitnames" : "no togame.unitnames");
    return 0;
  }
  const UNIT_NAMES names{names_block, uint32_t(names_size / UNIT_NAME_FIELD)};
  uint8_t* units_block = nullptr;
  size_t units_size = 0;
  if (!read_exchange_file(UNITS_PATH, "tmp mapunits", &units_block, &units_size, &opened)) {
    report_error(TAG, opened ? "bad togame.mapunits" : "no togame.mapunits");
    mem_free(names_block);
    return 0;
  }
  int result = read_mission_units_bytes(names, units_block, units_size);
  mem_free(units_block);
  // The support file is read after every unit record, whatever became of the units.
  if (result) result = load_support(names);
  // Freed last because load_support still takes the names.
  mem_free(names_block);
  return result;
}

// Answers null outside read_mission_units_bytes, as the names are set only while it runs.
UNIT_DESC* mission_load_unit_desc(uint32_t name_index) {
  return g_load_names.fields ? unit_desc_of_name(g_load_names, name_index, 0) : nullptr;
}
