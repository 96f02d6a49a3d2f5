// The wing's save slots: its fields in order, references as the identities of their
// targets, read back with the owner and the route count checked.
#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "units/air/air.h"

namespace {
constexpr int32_t WING_OWNERS = 12;
constexpr uint8_t ROUTE_COUNT_MIN = 3;
}  // namespace

void WING::write_state(SAVE_STREAM* s) {
  save_u32(s, g_save_ids.of(SAVE_WINGS, next));
  save_u32(s, g_save_ids.of(SAVE_PLANES, planes));
  save_i32(s, owner);
  save_u8(s, route_count);
  for (const ROUTE_POINT& point : route) save_u8(s, point.type), save_i16(s, point.x), save_i16(s, point.y);
}

int WING::read_state(SAVE_READER* r) {
  saved_next = load_u32(r);
  saved_planes = load_u32(r);
  const int32_t saved_owner = load_i32(r);
  const uint8_t count = load_u8(r);
  for (ROUTE_POINT& point : route) {
    point.type = load_u8(r);
    point.x = load_i16(r);
    point.y = load_i16(r);
  }
  if (r->failed) return 0;
  // The owner indexes the players, the count bounds the legs over the route.
  if (saved_owner < 0 || saved_owner >= WING_OWNERS) return save_reader_fail(r, "a wing of player %d", saved_owner);
  if (count < ROUTE_COUNT_MIN || count > ROUTE_POINTS)
    return save_reader_fail(r, "a wing with %u route points", unsigned(count));
  owner = saved_owner;
  route_count = count;
  next = nullptr;
  planes = nullptr;
  return 1;
}

int WING::relocate_pointers() {
  void* wing = nullptr;
  void* plane = nullptr;
  if (!relocator_of(SAVE_WINGS).map(saved_next, &wing)) return relocation_unknown(SAVE_WINGS, saved_next);
  if (!relocator_of(SAVE_PLANES).map(saved_planes, &plane)) return relocation_unknown(SAVE_PLANES, saved_planes);
  next = static_cast<WING*>(wing);
  planes = static_cast<PLANE*>(plane);
  return 1;
}
