// Reading the exchange folder's map files into the map state, and writing the edited map
// back for the next mission of a campaign.
#include "world/map/map_files.h"

#include <cstdio>
#include <cstring>

#include "engine/files/sysfile.h"
#include "engine/module/error_report.h"
#include "engine/pictures/palette.h"
#include "platform/system/clock.h"
#include "world/land/buildings/building_queries.h"
#include "world/land/clipped_records.h"
#include "world/land/land_registry.h"
#include "world/map/map_state.h"
#include "world/map/mission_points.h"
#include "world/players/phrases.h"
#include "world/players/sides.h"

// Loads a mission's map from the TOGAME files into g_map and writes the edited map back to
// FROMGAME. load_map runs the readers in a fixed order: the size from map_info bounds every later
// row, and the name table must exist before the object records that index it. Each object record
// goes to its registered kind, and the clipped-records file read back by write_objects links the
// two directions. Layer files may be missing or short, while a failure in map_info, the objects,
// the palette, the phrases or the mission points ends the load.
int8_t g_land_name_kinds[MAP_LAND_NAMES];

namespace {

constexpr const char* kTag = "MAP_LOAD";
constexpr const char* TOGAME = "XCHNG\\TOGAME\\";
constexpr const char* FROMGAME = "XCHNG\\FROMGAME\\";
constexpr uint32_t MAP_INFO_BYTES = 20;
// Added to the file's record count and capped at MAP_POOL_MAX: 100 file records give a pool of
// 8292, 60000 give 65530.
constexpr int32_t POOL_SPARE = 8192;   // records the map may gain during play

// An exchange file open for the length of a scope.
struct EXCHANGE_FILE {
  SYSFILE file = SYSFILE_CLOSED;
  EXCHANGE_FILE() = default;
  // Copying is barred because both copies would close the same handle.
  EXCHANGE_FILE(const EXCHANGE_FILE&) = delete;
  EXCHANGE_FILE& operator=(const EXCHANGE_FILE&) = delete;
  // Runs on every early return, also after a failed open, so callers need no close of their own.
  ~EXCHANGE_FILE() { sysfile_close(&file); }
  bool open(const char* folder, const char* name, uint32_t flags) {
    char path[96];
    snprintf(path, sizeof path, "%s%s", folder, name);
    return sysfile_open(&file, path, flags) != 0;
  }
};

// Little-endian whatever the machine: bytes 44, 1, 0, 0 give 300. The cast on the last byte keeps
// its shift out of the sign bit of int.
uint32_t u32_at(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24; }
void put_u32(uint8_t* b, uint32_t v) {
  b[0] = (uint8_t)v, b[1] = (uint8_t)(v >> 8), b[2] = (uint8_t)(v >> 16), b[3] = (uint8_t)(v >> 24);
}

// Reads the file's rows of W entries of `size` bytes, handing each entry read in full to
// store (x, y, bytes). A missing or short file leaves the rest as it is.
template <class STORE>
void read_rows(const char* name, uint32_t size, STORE store) {
  EXCHANGE_FILE in;
  if (!in.open(TOGAME, name, 0)) return;
  uint8_t row[MAP_SIDE * 4];
  for (int y = 0; y < g_map.height; ++y) {
    uint32_t got = sysfile_read(&in.file, row, (uint32_t)g_map.width * size);
    // The division drops an entry cut off by the end of the file.
    for (int x = 0; x < (int)(got / size); ++x) store(x, y, row + x * size);
    if (got < (uint32_t)g_map.width * size) return;
  }
}

// g_map changes only after all checks pass, so a refused file leaves the previous size standing.
int read_map_info() {
  EXCHANGE_FILE in;
  if (!in.open(TOGAME, "map_info", 0)) {
    report_error(kTag, "can't open togame.map_info");
    return 0;
  }
  uint8_t info[MAP_INFO_BYTES];
  if (sysfile_read(&in.file, info, MAP_INFO_BYTES) != MAP_INFO_BYTES) {
    report_error(kTag, "togame.map_info is shorter than %u bytes", MAP_INFO_BYTES);
    return 0;
  }
  // Read as unsigned, so a negative number in the file turns into a huge one and is refused by the
  // same comparison.
  uint32_t width = u32_at(info + 12), height = u32_at(info + 16);
  // Every layer row is 256 cells wide; a larger map would run past them.
  if (width > (uint32_t)MAP_SIDE || height > (uint32_t)MAP_SIDE) {
    report_error(kTag, "togame.map_info: a map of %u by %u cells, at most %d by %d", width, height, MAP_SIDE,
                 MAP_SIDE);
    return 0;
  }
  g_map.map_set = u32_at(info);
  g_map.width = (int32_t)width;
  g_map.height = (int32_t)height;
  return 1;
}

void read_land_names() {
  // Names that the file does not supply stay at -1, and records using them are dropped in
  // read_objects.
  for (int8_t& kind : g_land_name_kinds) kind = -1;
  EXCHANGE_FILE in;
  if (!in.open(TOGAME, "map_landnames", 0)) return;
  char names[MAP_LAND_NAMES * LAND_NAME_SIZE];
  uint32_t got = sysfile_read(&in.file, names, sizeof names);
  for (uint32_t i = 0; i < got / LAND_NAME_SIZE; ++i) g_land_name_kinds[i] = (int8_t)land_kind_find_field(names + i * LAND_NAME_SIZE);
}

// Needs the table from read_land_names. A missing or empty map_objects is no error: the pool is
// then made with the spare records alone.
int read_objects() {
  if (!open_clipped_records()) {
    report_error(kTag, "can't create %s", CLIPPED_RECORDS_PATH);
    return 0;
  }
  EXCHANGE_FILE in;
  int64_t size = in.open(TOGAME, "map_objects", 0) ? sysfile_size(&in.file) : 0;
  // Whole 8-byte records only; a file of 20 bytes counts as 2.
  int64_t n = size > 0 ? size >> 3 : 0;
  int64_t capacity = n + POOL_SPARE < MAP_POOL_MAX ? n + POOL_SPARE : MAP_POOL_MAX;
  if (!alloc_map_objects((int32_t)capacity)) {
    close_clipped_records();
    return 0;
  }
  uint8_t record[8];
  for (int64_t i = 0; i < n && sysfile_read(&in.file, record, 8) == 8; ++i) {
    // An index past the 32 names, or a name no kind has, drops the record.
    if (record[4] >= MAP_LAND_NAMES) continue;
    int kind = g_land_name_kinds[record[4]];
    if (kind < 0 || !g_land_registry[kind]) continue;
    // The file's name index becomes the registry index before the kind sees the record. With
    // "tree" as name 0 in the file and kind 3 in the registry, byte 4 changes from 0 to 3.
    record[4] = (uint8_t)kind;
    g_land_registry[kind]->place_file_record(record, 0xF);
  }
  close_clipped_records();
  if (clipped_records_lost()) {
    report_error(kTag, "%u map records could not be kept in %s", clipped_records_lost(), CLIPPED_RECORDS_PATH);
    return 0;
  }
  return 1;
}

// One output file of the write-back: created anew; every write is checked.
struct OUTPUT_FILE : EXCHANGE_FILE {
  // Once false it stays false: later writes are skipped and finish reports the file.
  bool ok = false;
  explicit OUTPUT_FILE(const char* name) : name_(name) {
    ok = open(FROMGAME, name, SYSFILE_READ_WRITE | SYSFILE_CREATE);
  }
  void write(const void* bytes, uint32_t n) {
    if (ok && sysfile_write(&file, bytes, n) != n) ok = false;
  }
  // Closes the file; 0 after a report when it could not be created or fully written.
  int finish() {
    sysfile_close(&file);
    if (ok) return 1;
    report_error(kTag, "can't write fromgame.%s", name_);
    return 0;
  }
  const char* name_;
};

int write_flags() {
  OUTPUT_FILE out("map_flags");
  uint8_t row[MAP_SIDE * 4];
  for (int y = 0; y < g_map.height && out.ok; ++y) {
    for (int x = 0; x < g_map.width; ++x) put_u32(row + 4 * x, g_map.flags[map_cell_index(x, y)]);
    out.write(row, (uint32_t)g_map.width * 4);
  }
  return out.finish();
}

// Names go out in registry order, so in the written set a name index equals the registry index,
// whatever order the loaded file had.
int write_land_names() {
  OUTPUT_FILE out("map_landnames");
  char names[LAND_KIND_COUNT][LAND_NAME_SIZE] = {};
  // The zeroed array and the limit of one byte less than the field leave a closing zero in every
  // name.
  for (int k = 0; k < LAND_KIND_COUNT; ++k) strncpy(names[k], LAND_KIND_NAMES[k], LAND_NAME_SIZE - 1);
  out.write(names, sizeof names);
  return out.finish();
}

int write_objects() {
  OUTPUT_FILE out("map_objects");
  if (!out.ok) return out.finish();
  // The records no kind placed come back first, unchanged.
  SYSFILE clipped = SYSFILE_CLOSED;
  // A clipped file that does not open counts as holding no records and does not fail the save.
  if (sysfile_open(&clipped, CLIPPED_RECORDS_PATH, 0)) {
    uint8_t record[8];
    while (sysfile_read(&clipped, record, 8) == 8) out.write(record, 8);
    sysfile_close(&clipped);
  }
  for (int y = 0; y < g_map.height; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      for (CELL_RECORD_WALK walk(x, y); MAP_OBJECT_RECORD* r = walk.next();) {
        // Remains of destroyed units are never written.
        if (map_object_kind(r->code) == LAND_KIND_UNIT) continue;
        LAND_BASE* kind = land_kind_of(r->code);
        uint8_t record[8] = {};
        // The kind decides whether its record is written; a record with no registered kind is left
        // out.
        if (kind && kind->describe_record(x, y, r, record)) out.write(record, 8);
      }
    }
  }
  // This writes to the handle directly, past the check in write, so its result has to be carried
  // into ok here.
  if (out.ok && !write_bridge_records(&out.file)) out.ok = false;
  return out.finish();
}

int write_mines() {
  OUTPUT_FILE out("map_mines");
  uint8_t row[MAP_SIDE];
  for (int y = 0; y < g_map.height && out.ok; ++y) {
    for (int x = 0; x < g_map.width; ++x) {
      uint32_t f = g_map.flags[map_cell_index(x, y)];
      // Bit 0 is the mine and bits 1-4 the sides that believe in one: a mine known to sides mask 5
      // gives 5 * 2 + 1 = 11. load_map unpacks the same layout.
      row[x] = (uint8_t)(((f >> CELL_MINE_KNOWN_SHIFT) & 15) * 2 + ((f & CELL_MINE) ? 1 : 0));
    }
    out.write(row, (uint32_t)g_map.width);
  }
  return out.finish();
}

// Hands back the map's size in cells, even when load_minimap reads a halved picture.
int minimap_loader(int32_t* width, int32_t* height) {
  *width = g_map.width;
  *height = g_map.height;
  return load_minimap();
}

}  // namespace

int register_minimap_palette() {
  pal_set_minimap_loader(minimap_loader);
  pal_unregister(g_map.minimap);   // a second load replaces the entry, never stacks it
  return pal_register(PAL_KIND_MINIMAP, "", g_map.minimap);
}

int load_map() {
  // Repeated in read_land_names; done here too so that a load failing before that point keeps no
  // names of the last map.
  for (int8_t& kind : g_land_name_kinds) kind = -1;
  if (!read_map_info()) return 0;
  // Needs the new width and height, and must precede the layer reads, since it resets terrain and
  // flags.
  map_init_cells();
  map_init_alert_times(plat_time_ms());
  read_rows("map_rhombs", 2, [](int x, int y, const uint8_t* b) {
    g_map.cells[map_cell_index(x, y)].terrain = (uint16_t)(b[0] | b[1] << 8);
  });
  // Replaces the whole flag word, so the zones and mines, which replace only their own bits, have
  // to come later.
  read_rows("map_flags", 4, [](int x, int y, const uint8_t* b) { g_map.flags[map_cell_index(x, y)] = u32_at(b); });
  if (!register_minimap_palette()) return 0;
  read_land_names();
  if (!read_objects()) return 0;
  read_rows("mis_zones", 1, [](int x, int y, const uint8_t* b) {
    uint32_t& f = g_map.flags[map_cell_index(x, y)];
    f = (f & ~CELL_ZONE_MASK) | (uint32_t)(b[0] & 63) << CELL_ZONE_SHIFT;
  });
  read_rows("map_mines", 1, [](int x, int y, const uint8_t* b) {
    uint32_t& f = g_map.flags[map_cell_index(x, y)];
    // The five bits land on 19-23: 11 sets the mine bit 19 and sides mask 5 in bits 20-23.
    f = (f & ~(CELL_MINE | CELL_MINE_KNOWN_MASK)) | (uint32_t)(b[0] & 31) << 19;
  });
  // Must follow the flags, zones and mines: it clears their bits in the outer rings, and a later
  // read would bring them back.
  map_mark_border();
  update_side_masks();
  if (!phrases_load()) return 0;
  return load_mission_points();
}

int load_minimap() {
  EXCHANGE_FILE in;
  if (!in.open(TOGAME, "map_mini", 0)) {
    // Its failure fails the palette reload and with it the start: say why.
    report_error(kTag, "can't open togame.map_mini");
    return 0;
  }
  bool halved = g_map.width > MINIMAP_SIDE || g_map.height > MINIMAP_SIDE;
  int rows = halved ? g_map.height / 2 : g_map.height;
  // Bytes per file row at 2 per pixel. A map 200 cells wide is halved to 100 pixels, 200 bytes;
  // one of 100 by 100 is not halved and also takes 200. If either side exceeds 128, both are
  // halved, so a row fits the 256-byte buffer.
  uint32_t row_bytes = halved ? (uint32_t)(g_map.width & ~1) : 2u * (uint32_t)g_map.width;
  uint8_t row[2 * MINIMAP_SIDE];
  for (int y = 0; y < rows && y < MINIMAP_SIDE; ++y) {
    uint32_t got = sysfile_read(&in.file, row, row_bytes);
    for (uint32_t v = 0; v < got / 2; ++v) g_map.minimap[y * MINIMAP_SIDE + v] = (uint16_t)(row[2 * v] | row[2 * v + 1] << 8);
    if (got < row_bytes) break;
  }
  return 1;
}

int save_map() {
  plat_create_directory("XCHNG");
  plat_create_directory("XCHNG\\FROMGAME");
  // The results are joined with &= rather than &&, so a failed file does not keep the next ones
  // from being written.
  int ok = write_flags();
  ok &= write_land_names();
  ok &= write_objects();
  ok &= write_mines();
  return ok;
}
