// The checked loader of interface picture packs.
#include "interface/resources/interface_pack.h"

#include <cstdio>

#include "engine/files/loaders.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/font.h"
#include "engine/pictures/sprite_check.h"

namespace {

// Loads a record file as one block and checks the records its caller names, each against the kind
// it will be used as. interface_pack_load builds an entry per record, check_record tests the named
// ones, and the getters hand out a record only under the kind it was checked for. Pictures, fonts
// and palettes are used in place inside the block, while rectangle tables are copied. All of it
// belongs to the pack and goes with interface_pack_free.
constexpr const char* TAG = "I_GRAPH";
constexpr uint32_t PALETTE_BYTES = 512;
constexpr uint32_t RECT_BYTES = 16;

// Built from single bytes, low byte first, so neither the record's alignment nor the machine's
// byte order matters.
int32_t read_i32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// Checks one record as its kind; the reason goes into why.
bool check_record(PACK_ENTRY& entry, char* why, size_t why_size) {
  switch (entry.kind) {
    case PACK_PICTURE:
      return sprite_validate_picture(entry.data, entry.size, why, why_size) != 0;
    case PACK_FONT:
      return font_check(entry.data, entry.size, why, why_size) != 0;
    case PACK_PALETTE:
      if (entry.size >= PALETTE_BYTES) return true;
      std::snprintf(why, why_size, "palette of %u bytes", entry.size);
      return false;
    case PACK_RECT_TABLE: {
      if (entry.size == 0 || entry.size % RECT_BYTES) {
        std::snprintf(why, why_size, "rectangle table of %u bytes", entry.size);
        return false;
      }
      // Counts numbers, not rectangles: 48 bytes give 12 numbers, which are 3 entries.
      const uint32_t n = entry.size / 4;
      entry.rects = static_cast<int32_t*>(mem_alloc(size_t(n) * 4, "packrects"));
      if (!entry.rects) {
        std::snprintf(why, why_size, "no memory");
        return false;
      }
      for (uint32_t i = 0; i < n; ++i) entry.rects[i] = read_i32(entry.data + 4 * i);
      return true;
    }
    default:
      std::snprintf(why, why_size, "unknown use");
      return false;
  }
}

}  // namespace

int interface_pack_load(INTERFACE_PACK* pack, const char* name, const PACK_USE* uses, uint32_t use_count) {
  // Frees an earlier load first, so the pack must be zeroed or loaded before, never uninitialised.
  interface_pack_free(pack);
  uint32_t count = 0;
  void* block = rs2_load(name, &count);
  if (!block) return 0;
  pack->block = block;
  pack->count = count;
  pack->entries = count ? static_cast<PACK_ENTRY*>(mem_alloc(sizeof(PACK_ENTRY) * count, "packents")) : nullptr;
  if (count && !pack->entries) {
    report_error(TAG, "No memory for %s\n", name);
    interface_pack_free(pack);
    return 0;
  }
  // Every entry is filled before the first check, because a failing check frees the pack and that
  // walks the rects of all entries.
  for (uint32_t i = 0; i < count; ++i) pack->entries[i] = PACK_ENTRY{PACK_UNUSED, rs2_record_size(block, i), rs2_record(block, i), nullptr};
  for (uint32_t u = 0; u < use_count; ++u) {
    const PACK_USE& use = uses[u];
    char why[128] = "";
    // The range test comes first as it guards the index; a record of size 0 counts as absent.
    bool ok = use.record < count && pack->entries[use.record].size > 0;
    if (!ok) {
      std::snprintf(why, sizeof why, "absent");
    } else {
      PACK_ENTRY& entry = pack->entries[use.record];
      if (entry.kind != PACK_UNUSED && entry.kind != use.kind) {
        std::snprintf(why, sizeof why, "named with two kinds");
        ok = false;
      } else if (entry.kind == PACK_UNUSED) {
        // Naming a record again with the same kind skips this branch, so a table is not copied
        // twice.
        entry.kind = use.kind;
        ok = check_record(entry, why, sizeof why);
      }
    }
    if (!ok) {
      report_error(TAG, "Bad record %u of %s: %s\n", use.record, name, why);
      interface_pack_free(pack);
      return 0;
    }
  }
  return 1;
}

// The copied tables go before the entries that point to them. Resetting the pack at the end lets
// it be freed or loaded again.
void interface_pack_free(INTERFACE_PACK* pack) {
  if (pack->entries) {
    for (uint32_t i = 0; i < pack->count; ++i) mem_free(pack->entries[i].rects);
    mem_free(pack->entries);
  }
  mem_free(pack->block);
  *pack = INTERFACE_PACK{};
}

namespace {
// The one gate for the getters: a record nobody named is still PACK_UNUSED and so matches none of
// their kinds.
const PACK_ENTRY* entry_of(const INTERFACE_PACK* pack, uint32_t record, uint8_t kind) {
  if (!pack || !pack->entries || record >= pack->count) return nullptr;
  const PACK_ENTRY* entry = &pack->entries[record];
  return entry->kind == kind ? entry : nullptr;
}
}  // namespace

const RLE_SPRITE* pack_picture(const INTERFACE_PACK* pack, uint32_t record) {
  const PACK_ENTRY* e = entry_of(pack, record, PACK_PICTURE);
  return e ? reinterpret_cast<const RLE_SPRITE*>(e->data) : nullptr;
}

const FONT* pack_font(const INTERFACE_PACK* pack, uint32_t record) {
  const PACK_ENTRY* e = entry_of(pack, record, PACK_FONT);
  return e ? reinterpret_cast<const FONT*>(e->data) : nullptr;
}

const uint8_t* pack_palette(const INTERFACE_PACK* pack, uint32_t record) {
  const PACK_ENTRY* e = entry_of(pack, record, PACK_PALETTE);
  return e ? e->data : nullptr;
}

int32_t* pack_rect_table(const INTERFACE_PACK* pack, uint32_t record, uint32_t* entries) {
  const PACK_ENTRY* e = entry_of(pack, record, PACK_RECT_TABLE);
  // The count is set to 0 when there is no table, so a caller can test the count alone.
  if (entries) *entries = e ? e->size / RECT_BYTES : 0;
  return e ? e->rects : nullptr;
}
