// The ammunition crate: nobody's unit on one quarter of a cell whose two ammunition
// counters engineer trucks carry off a round at a time; emptied, it is destroyed.
#include <cassert>

#include "interface/windows/window.h"
#include "units/classes/unit_classes.h"
#include "units/unit_save.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/descriptions/units/light_desc.h"
#include "world/descriptions/units/soldier_desc.h"

namespace {

const CRATE_DESC* crate_desc(const UNIT* u) {
  if (!u->description || !(u->description->flags & CRATE_DESC_CLASS_BIT)) return nullptr;
  return dynamic_cast<const CRATE_DESC*>(u->description);
}

// The low byte of the base of the anispeed entry paraani of the crate's art description.
uint8_t animation_step(const UNIT* u) {
  const CRATE_DESC* d = crate_desc(u);
  const SOLDIER_DESC* art = d && d->crew ? dynamic_cast<const SOLDIER_DESC*>(d->crew) : nullptr;
  if (!art) return 0;
  const int set = u->description->para_animation;
  assert(set >= 0 && set < PARA_ANIMATIONS);   // the description refuses any other
  if (set < 0 || set >= PARA_ANIMATIONS) return 0;
  return uint8_t(art->speed_pair(set).base & 0xFF);
}

int32_t maximum_of(const UNIT* u, int kind) { return kind ? u->description->ammo2 : u->description->ammo1; }

int32_t percent_of(int32_t value, int32_t maximum) { return int32_t(int64_t(value) * 100 / maximum); }

}  // namespace

int CRATE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }

void CRATE_UNIT::report_census() {}

int CRATE_UNIT::place(const PLACEMENT_RECORD* record) {
  SMALL_UNIT::place(record);
  return_count = 0;
  reset_screen_record(&screen);
  facing = uint8_t((record->direction >> 2) & 7);
  anim_phase = 0;
  return 1;
}

void CRATE_UNIT::put_on_map() {
  SMALL_UNIT::put_on_map();
  // Whoever the placement named, a crate on the map belongs to nobody.
  if (owner != UNIT_OWNER_NOBODY) transfer_unit(this, UNIT_OWNER_NOBODY);
}

void CRATE_UNIT::leave_map() {
  refresh_screen_area();
  SMALL_UNIT::leave_map();
}

void CRATE_UNIT::tick_alive() {
  anim_phase = uint8_t(anim_phase + animation_step(this));
  tick_common();
}

void CRATE_UNIT::tick_dead() { delete_unit(this); }

// The reverse of the common answer: the crate is the store, the taker the unit that lacks.
int CRATE_UNIT::supply_needs(UNIT* taker, int32_t* need) {
  *need = 0;
  if (flags & UF_DEAD) return 0;
  for (int k = 0; k < 2; ++k)
    if (ammunition[k] > 0 && int32_t(taker->ammunition[k]) < maximum_of(taker, k)) *need = 10000;
  return *need > 0 ? 3 : 1;
}

int CRATE_UNIT::resupply_from(UNIT* taker) {
  // A crate emptied earlier in the same tick answers nothing until it is deleted.
  if (flags & UF_DEAD) return -1;
  int32_t value[2] = {0, 0};
  bool gave = false;
  for (int k = 0; k < 2; ++k) {
    if (ammunition[k] == 0 || int32_t(taker->ammunition[k]) >= maximum_of(taker, k)) continue;
    --ammunition[k];
    ++taker->ammunition[k];
    value[k] = description->refill_time[k];
    gave = true;
  }
  const int32_t a = value[0], b = value[1];
  if (ammunition[0] == 0 && ammunition[1] == 0 && gave) kill_unit(this, DEATH_NO_EXPLOSION, owner);
  if (a == 0 && b == 0) return -1;
  return a > b ? a + b / 2 : b + a / 2;
}

// Unlike the common status, the ammunition shows to every player.
void CRATE_UNIT::status_info(HINT_RECORD* record) {
  *record = HINT_RECORD{};
  record->kind = 1;
  record->text = description->name;
  const int32_t max_health = description->health < 1 ? 1 : description->health;
  record->words[0] = health;
  const int32_t h = percent_of(health, max_health);
  record->bars[0] = uint8_t(h < 1 ? 1 : h > 255 ? 255 : h);
  record->words[1] = -1;
  record->bars[1] = 255;
  for (int k = 0; k < 2; ++k) {
    const int32_t m = maximum_of(this, k);
    if (m <= 0) {
      record->words[2 + k] = -1;
      record->bars[2 + k] = 255;
    } else {
      record->words[2 + k] = ammunition[k];
      const int32_t p = percent_of(ammunition[k], m);
      record->bars[2 + k] = uint8_t(p > 255 ? 255 : p);
    }
  }
}

// The save slots: the crate's block is the small head; its animation is shown only.
int CRATE_UNIT::write_state(SAVE_STREAM* s) {
  save_unit_common(s, this);
  save_small_head(s, this);
  return 1;
}
int CRATE_UNIT::read_state(SAVE_READER* r) { return load_unit_common(r, this) && load_small_head(r, this); }
int CRATE_UNIT::relocate_pointers() { return relocate_unit_common(this); }
