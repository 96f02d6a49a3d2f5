// Reads "curvenew" field by field: 81 curves, each a count byte and its 6-byte points.
#include "units/movement/move_curves.h"

#include "engine/files/loaders.h"
#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "units/unit_services.h"

MOVE_CURVE g_move_curves[MOVE_CURVES];

namespace {
constexpr char kTag[] = "ZRFILE";
constexpr char kFile[] = "curvenew";

// The low byte comes first: 0x34, 0x12 give 4660, and 0xFF, 0xFF give -1.
int16_t i16_at(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }
bool point_in_reach(int32_t v) { return v >= MOVE_CURVE_POINT_MIN && v <= MOVE_CURVE_POINT_MAX; }

// One curve; false after a report.
bool read_curve(VFS_FILE* file, int current, int previous) {
  uint8_t count = 0;
  if (vfs_read(file, &count, 1) != 1) {
    report_error(kTag, "File is short %s: curve %i:%i\n", kFile, previous, current);
    return false;
  }
  // The current direction picks the block of nine and the previous one the place in it: current 2,
  // previous 1 is entry 19. The reports print the previous direction first.
  MOVE_CURVE& curve = g_move_curves[current * MOVE_CURVE_DIRECTIONS + previous];
  if (count == 0) {
    // A step curve without points would move the unit into the next cell without moving it.
    if (current != 8) {
      report_error(kTag, "Bad curve in %s: curve %i:%i has no points\n", kFile, previous, current);
      return false;
    }
    // The entry keeps the zero count and null pointer that free_move_curves gave it.
    return true;
  }
  auto* points = static_cast<MOVE_CURVE_POINT*>(mem_alloc(count * sizeof(MOVE_CURVE_POINT), "curve %i:%i", previous, current));
  if (!points) {
    report_error_id(kTag, TEXT_PCK_NO_MEMORY);
    return false;
  }
  // Stored before the points are read, so that if a later read or check fails, free_move_curves
  // finds the block and releases it.
  curve.points = points;
  curve.count = count;
  for (int i = 0; i < count; ++i) {
    uint8_t bytes[6];
    if (vfs_read(file, bytes, 6) != 6) {
      report_error(kTag, "File is short %s: curve %i:%i\n", kFile, previous, current);
      return false;
    }
    points[i] = MOVE_CURVE_POINT{i16_at(bytes), i16_at(bytes + 2), i16_at(bytes + 4)};
    if (!point_in_reach(points[i].x) || !point_in_reach(points[i].y)) {
      report_error(kTag, "Bad curve in %s: curve %i:%i point %i at %i, %i\n", kFile, previous, current, i, points[i].x,
                   points[i].y);
      return false;
    }
  }
  return true;
}
}  // namespace

int load_move_curves() {
  // Releases an earlier load, whose pointers would otherwise be overwritten and lost.
  free_move_curves();
  VFS_OPEN_FILE file;
  if (!file_open_checked(kFile, &file.handle, 0)) return 0;
  // The curves have no index in the file, so this loop order must match their order there: all
  // previous directions for current 0, then for current 1, and so on.
  for (int current = 0; current < MOVE_CURVE_DIRECTIONS; ++current)
    for (int previous = 0; previous < MOVE_CURVE_DIRECTIONS; ++previous)
      if (!read_curve(&file.handle, current, previous)) {
        // One bad curve discards the whole set, so a failed load never leaves a partly filled
        // table.
        free_move_curves();
        return 0;
      }
  return 1;
}

void free_move_curves() {
  for (MOVE_CURVE& curve : g_move_curves) {
    mem_free(curve.points);
    // Clearing the entry keeps a second call from freeing the same block again.
    curve = MOVE_CURVE{0, nullptr};
  }
}
