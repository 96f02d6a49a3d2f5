// The plane's block of a save: the 60 bytes after its description, references as the
// identities of their targets, f32 fields as their bit patterns, and the kind block whose
// layout its wing's kind decides.
#include <cmath>

#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "units/air/air.h"

namespace {

// Planes fly within a few map sizes of the map; the screen arithmetic works in 32 bits.
constexpr float PLANE_REACH = 1048576.0f;
// The flight folds headings of many turns; a saved one is at most a turn or two off.
constexpr float HEADING_REACH = 4.0f * 6.28318530717959f;
constexpr float SPEED_REACH = 65536.0f;

bool within(float v, float reach) { return std::isfinite(v) && v <= reach && v >= -reach; }

}  // namespace

void plane_write_state(const PLANE* p, SAVE_STREAM* s) {
  save_u32(s, g_save_ids.of(SAVE_WINGS, p->wing));
  save_u32(s, g_save_ids.of(SAVE_PLANES, p->next));
  save_u8(s, p->slot), save_u8(s, p->leg), save_u8(s, p->state);
  save_u16(s, p->spare[0]), save_u16(s, p->spare[1]);
  save_f32(s, p->x), save_f32(s, p->y), save_f32(s, p->height), save_f32(s, p->heading), save_f32(s, p->speed);
  save_u16(s, p->hold);
  save_f32(s, p->aim_x), save_f32(s, p->aim_y);
  save_i16(s, p->health);
  save_u32(s, p->last_hit_tick), save_u32(s, p->counter);
  if (p->wing && p->wing->kind == PLANE_KIND_SPY) {
    save_u16(s, p->fuel), save_u16(s, p->point_fuel), save_u8(s, 0);
  } else {
    save_u8(s, p->reload);
    save_bytes(s, p->cargo, sizeof p->cargo);
  }
}

int plane_read_state(PLANE* p, SAVE_READER* r, uint32_t* wing_identity, uint32_t* next_identity) {
  *wing_identity = load_u32(r);
  *next_identity = load_u32(r);
  p->slot = load_u8(r), p->leg = load_u8(r), p->state = load_u8(r);
  p->spare[0] = load_u16(r), p->spare[1] = load_u16(r);
  p->x = load_f32(r), p->y = load_f32(r), p->height = load_f32(r), p->heading = load_f32(r), p->speed = load_f32(r);
  p->hold = load_u16(r);
  p->aim_x = load_f32(r), p->aim_y = load_f32(r);
  p->health = load_i16(r);
  p->last_hit_tick = load_u32(r), p->counter = load_u32(r);
  uint8_t kind_block[5];
  load_bytes(r, kind_block, sizeof kind_block);
  if (r->failed) return 0;
  // The wings are read before the planes: the plane's own wing gives the kind block and
  // the route its leg must lie on.
  void* object = nullptr;
  if (!relocator_of(SAVE_WINGS).map(*wing_identity, &object) || !object)
    return save_reader_fail(r, "a plane of no saved wing (identity %u)", *wing_identity);
  const WING* wing = static_cast<const WING*>(object);
  if (p->leg >= wing->route_count)
    return save_reader_fail(r, "a plane on leg %u of a route of %u points", unsigned(p->leg),
                            unsigned(wing->route_count));
  if (!within(p->x, PLANE_REACH) || !within(p->y, PLANE_REACH) || !within(p->aim_x, PLANE_REACH) ||
      !within(p->aim_y, PLANE_REACH) || !within(p->height, PLANE_REACH) || !within(p->heading, HEADING_REACH) ||
      !within(p->speed, SPEED_REACH))
    return save_reader_fail(r, "a plane out of the sky (position, height, heading or speed)");
  if (wing->kind == PLANE_KIND_SPY) {
    p->fuel = uint16_t(kind_block[0] | kind_block[1] << 8);
    p->point_fuel = uint16_t(kind_block[2] | kind_block[3] << 8);
  } else {
    p->reload = kind_block[0];
    for (int i = 0; i < 4; ++i) p->cargo[i] = kind_block[1 + i];
  }
  p->wing = const_cast<WING*>(wing);
  p->flying = p->health > 0;
  return 1;
}
