// The weapon block: defaults and the weapon keys of one block.
#include "world/descriptions/units/weapon_record.h"

#include <cstdio>
#include <cstring>

#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"

namespace {

// useammo: a counter of 1 or 2 selects that ammunition, "none" or 0 none.
int parse_use_ammo(WEAPON_RECORD* w, const LINE_TOKENIZER* t) {
  // Read before the word test, so the checks below can look at the number and the text together.
  const int counter = t->int_value[1];
  // A value of 0 is accepted only when the text also starts with 0. Any other word with integer
  // value 0 falls through to the error report.
  if (!strcmp(t->lower_text[1], "none") || (counter == 0 && t->lower_text[1][0] == '0')) {
    // Counter 0 also stands for ammunition 1, so it is the amount of 32767 that marks a weapon
    // without useammo.
    w->ammo_counter = 0;
    w->ammo_per_shot = WEAPON_AMMO_UNLIMITED;
    return 1;
  }
  if (counter != 1 && counter != 2) {
    report_error("ZR_UNITS_DESC", "useammo counter %s is none of 1, 2, none or 0\n", t->raw_text[1]);
    return 0;
  }
  // Stored from zero: useammo 1 gives 0 and useammo 2 gives 1.
  w->ammo_counter = counter - 1;
  w->ammo_per_shot = t->int_value[2];
  return 1;
}

int parse_pair(DESC_PAIR* pair, const LINE_TOKENIZER* t) {
  // The count is checked before the assignment, so a refused line leaves the pair as it was.
  if (!check_params(t, 3)) return 0;
  *pair = pair_of(t, 1);
  return 1;
}

}  // namespace

void init_weapon_record(WEAPON_RECORD* w) {
  // Must come first, since it would wipe out what the calls below set up. It also gives the null
  // pointers and the zero pairs.
  memset(w, 0, sizeof *w);
  init_anim_ref(&w->muzzle);
  sound_ref_init(&w->fire_sound);
  sound_ref_init(&w->burst_start_sound);
  sound_ref_init(&w->burst_end_sound);
  w->ammo_per_shot = WEAPON_AMMO_UNLIMITED;
}

int weapon_key(WEAPON_RECORD* w, const LINE_TOKENIZER* t, int block) {
  // Room for "shot", ten digits, the underscore and the terminator, so the prefix of any positive
  // block number fits.
  char prefix[16];
  if (block) snprintf(prefix, sizeof prefix, "shot%i_", block);
  else snprintf(prefix, sizeof prefix, "shot_");
  const size_t length = strlen(prefix);
  // The underscore is part of the comparison, so block 1 with "shot1_" does not claim
  // "shot12_damage".
  if (strncmp(t->lower_text[0], prefix, length)) return KEY_NOT_MINE;
  // For block 2, "shot2_damage" leaves "damage".
  const char* suffix = t->lower_text[0] + length;
  auto is = [suffix](const char* k) { return !strcmp(suffix, k); };
  if (is("id")) {
    DESC* shot = nullptr;
    // On a failed lookup the record keeps the shot it had.
    if (!find_desc(&g_shots, t->lower_text[1], &shot, 0, 0)) return KEY_REFUSED;
    w->shot = static_cast<SHOT_DESC*>(shot);
    return KEY_TAKEN;
  }
  if (is("animation")) {
    DESC* animation = nullptr;
    if (!find_animation_desc(&g_animat, t->lower_text[1], &animation, 1)) return KEY_REFUSED;
    w->animation = static_cast<ANIMAT_DESC*>(animation);
    return KEY_TAKEN;
  }
  // The reference parsers signal failure with a negative number. The comparison turns that into 0
  // and everything else into 1, which then serves as the key result.
  if (is("animat")) return parse_anim_ref(&w->muzzle, 1, t, 3, 0, 0, 0, 0) >= 0;
  if (is("sound")) return sound_ref_parse(&w->fire_sound, 1, t, 0.5f, 1, 0) >= 0;
  if (is("startburstsound")) return sound_ref_parse(&w->burst_start_sound, 1, t, 0.5f, 1, 0) >= 0;
  if (is("endburstsound")) return sound_ref_parse(&w->burst_end_sound, 1, t, 0.5f, 1, 0) >= 0;
  if (is("delay")) {
    if (!check_params(t, 3)) return KEY_REFUSED;
    w->delay = {t->int_value[1], 0};
    return KEY_TAKEN;
  }
  if (is("damage")) return parse_pair(&w->damage, t);
  if (is("range")) return parse_pair(&w->range, t);
  if (is("deadzone")) return parse_pair(&w->dead_zone, t);
  if (is("speed")) return parse_pair(&w->speed, t);
  if (is("accuracy")) return parse_pair(&w->accuracy, t);
  if (is("useammo")) return parse_use_ammo(w, t);
  if (is("expa")) return parse_pair(&w->experience, t);
  if (is("reloadtime")) return parse_pair(&w->reload_time, t);
  if (is("burstshots")) return parse_pair(&w->burst_shots, t);
  if (is("burstreloadtime")) return parse_pair(&w->burst_reload_time, t);
  // Reached when the prefix fits but the suffix is unknown, so the caller may still offer the line
  // to another parser.
  return KEY_NOT_MINE;
}

int parse_weapon_key(WEAPON_RECORD* weapon, const LINE_TOKENIZER* tokens, int block) {
  // Refused and foreign keys both become 0 here. A caller that must tell them apart has to use
  // weapon_key.
  return weapon_key(weapon, tokens, block) == KEY_TAKEN;
}
