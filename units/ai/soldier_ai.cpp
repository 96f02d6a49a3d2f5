// The soldier's think: zone holding and hunting over the shared patterns with the
// soldier's parameters, and the search for a gun, emplacement, house or command car to
// enter.
#include "game/mission/mission_groups.h"
#include "units/ai/ai_patterns.h"
#include "units/ai/crew_ai.h"
#include "units/classes/house_unit.h"
#include "units/classes/unit_classes.h"
#include "units/unit.h"
#include "units/unit_orders.h"
#include "world/descriptions/misc_desc.h"
#include "world/descriptions/unit_desc.h"
#include "world/map/unit_collections.h"
#include "world/players/sides.h"

namespace {

// Turns the group's mode into holding or hunting, and spends phase 5 on finding a host to enter
// while the other phases go to the shared patterns. The search routines choose a delay, a radius
// and a mask from the soldier's situation; when the delay is due, soldier_enter_host_now filters
// nearby units, orders the entry and claims the host. On later thinks entering_guard renews that
// claim. The fields in the soldier are shared with the patterns through pointers in AI_CALL.
enum : uint8_t { MODE_HOLD = 2, MODE_HUNT = 3, MODE_HOLD_FIRST = 4, MODE_HOLD_WANDER = 5, MODE_HUNT_WANDER = 6 };
constexpr uint32_t kAllClasses = ~0u;
constexpr uint32_t AIG_OWN_GUNS_ONLY = 1u << 7;
constexpr uint32_t AIG_OWN_HOWITZERS_ONLY = 1u << 13;
constexpr uint32_t AIG_NO_HOUSES = 1u << 19;
constexpr int kGuardReach = 7;   // a host this far away or more is given up
constexpr int kNear = 9;
constexpr int kHosts = 64;       // hosts the search weighs per call

// The masks of the host searches by situation (rows) and mode (columns 2, 4, 5, 3, 6).
enum { ROW_IN_STANDING, ROW_IN_ADVANCING, ROW_OUT, ROW_NEAR, ROW_NEAR_ADVANCING, ROW_FAR, ROWS };
// The holding modes come first, then the hunting ones, so the order is not numeric. Hunters
// without a target also use the first three rows, through hold_search.
enum { COL_2, COL_4, COL_5, COL_3, COL_6 };
// Each advancing mask is a subset of the standing one in its column. A 0 ends the search at once:
// in mode 4 a soldier outside its zones looks for no host.
constexpr uint8_t kMasks[ROWS][5] = {
    {0x3f, 0x3d, 0xe, 0xb, 0xa}, {0xd, 0xd, 0xc, 0x9, 0x8}, {0x2, 0x0, 0x2, 0x2, 0x2},
    {0x0, 0x0, 0x0, 0xb, 0xa},   {0x0, 0x0, 0x0, 0x9, 0x8}, {0x0, 0x0, 0x0, 0x2, 0x2},
};

const AI_CLASS& soldier_class() {
  static const AI_CLASS cls{6,
                            8,
                            ORDER_ADVANCE,
                            ACTION_ADVANCE,
                            1,
                            AI_PICK_OPEN,
                            AI_PICK_OPEN_MORE,
                            &g_misc_desc.ai_soldwaitstartattack,
                            &g_misc_desc.ai_soldwaittozonemove,
                            &g_misc_desc.ai_soldwaitrndmove};
  return cls;
}

bool has_ammo(const UNIT* u) { return u->ammunition[0] || u->ammunition[1]; }

// The group of a gun's crew: place 1, else place 2; -1 without crew.
int crew_group(const GUN_UNIT* gun) {
  for (const CREW_RECORD& c : gun->crew)
    if (c.snapshot.description) return c.snapshot.state[0];
  return -1;
}

// The any bit admits a host of whatever group; the own bit needs the host's mission group to match
// the soldier's.
bool group_rule(uint32_t mask, uint32_t own_bit, uint32_t any_bit, const UNIT* h, const UNIT* s) {
  return (mask & any_bit) || ((mask & own_bit) && h->mis_group == s->mis_group);
}

bool house_takes(const HOUSE_UNIT* house, const GUNER_UNIT* s) {
  HOUSE_KIND_INFO info;
  // The order matters: house_info must fill info before the place count and the damage test read
  // it.
  if (house->ai_pressure || (house->flags & UF_DEAD) || !house_info(house, &info) || house_place_count(info) == 0)
    return false;
  if (!house->description->may_take(s->description) || house_too_damaged(house, info)) return false;
  // The garrison's group counts only when the soldier's side bit is set in known_garrison.
  // Otherwise an occupied house passes here, and can_enter and accepts_unit decide later.
  if (s->owner >= 13 || !(house->known_garrison & g_side_bits[s->owner])) return true;
  for (const UNIT_SNAPSHOT& p : house->places)
    if (p.description) return p.state[0] == s->mis_group;
  return true;
}

// Whether h is a host of the mask by its kind.
bool host_kind(const GUNER_UNIT* s, UNIT* h, uint32_t mask) {
  const uint32_t bits = h->description->flags;
  if (bits & SZENIT_DESC_CLASS_BIT) return false;
  if (bits & (ATG_DESC_CLASS_BIT | GAUB_DESC_CLASS_BIT)) {
    const bool howitzer = bits & GAUB_DESC_CLASS_BIT;
    if (!group_rule(mask, howitzer ? HOST_HOWITZER_OWN : HOST_GUN_OWN, howitzer ? HOST_HOWITZER_ANY : HOST_GUN_ANY, h, s))
      return false;
    // Two groups are involved: the rule above compares the gun's own, this one its crew's. A gun
    // without crew (-1) is open to the soldier, a crewed one only if the crew is of his group.
    const int crew = crew_group(static_cast<GUN_UNIT*>(h));
    return has_ammo(h) && (crew < 0 || crew == s->mis_group);
  }
  // Emplacements share the gun bits of the mask but, unlike guns, are refused once manned.
  if (bits & MACHINE_DESC_CLASS_BIT)
    return group_rule(mask, HOST_GUN_OWN, HOST_GUN_ANY, h, s) && has_ammo(h) && !static_cast<MACHINE_UNIT*>(h)->manned();
  if (bits & HOUSE_DESC_CLASS_BIT) return (mask & HOST_HOUSE) && house_takes(static_cast<HOUSE_UNIT*>(h), s);
  if (bits & JEEP_DESC_CLASS_BIT) return (mask & HOST_CAR) && !(h->flags & UF_MOVING);
  return false;
}

bool passes_filter(const GUNER_UNIT* s, const UNIT* h, const HOST_FILTER& f) {
  if (f.kind == HOST_FILTER_ZONES) return ai_in_zones(h, f.zones);
  // Without a target this filter refuses every host; the limit itself still passes.
  if (f.kind == HOST_FILTER_TARGET) return s->ai_target && cell_distance(h, s->ai_target) <= f.limit;
  return true;
}

}  // namespace

int soldier_enter_host_now(GUNER_UNIT* s, uint32_t behaviour, const HOST_FILTER& filter, int r, uint32_t mask) {
  // Group flags only take bits away. Losing the any bit leaves the own bit, if set, so guns of the
  // soldier's own group stay eligible.
  if (behaviour & AIG_OWN_GUNS_ONLY) mask &= ~uint32_t(HOST_GUN_ANY);
  if (behaviour & AIG_OWN_HOWITZERS_ONLY) mask &= ~uint32_t(HOST_HOWITZER_ANY);
  if (behaviour & AIG_NO_HOUSES) mask &= ~uint32_t(HOST_HOUSE);
  if (!mask) return 0;
  // The chain is copied first: the boarding tests may run area queries of their own.
  UNIT* hosts[kHosts];
  int count = 0;
  // Only matching hosts fill the array, so the limit of 64 counts candidates, not units nearby.
  for (UNIT* h = units_near_cell(s->cell_x, s->cell_y, 2 * r); h && count < kHosts; h = h->collection_link)
    if (h != s && passes_filter(s, h, filter) && host_kind(s, h, mask)) hosts[count++] = h;
  // Tried in the order of the chain, so the first host that agrees is taken, not the nearest.
  for (int i = 0; i < count; ++i) {
    UNIT* h = hosts[i];
    if (!s->can_enter(h) || !h->accepts_unit(s)) continue;
    // A busy soldier drops its orders so that the entry does not wait behind them.
    if (s->action != ACTION_STAND) s->clear_orders();
    unit_push_order_unit(&s->orders, ORDER_ENTER, h);
    h->ai_flags |= AIF_CLAIMED;
    return 1;
  }
  return 0;
}

int soldier_seek_host(GUNER_UNIT* s, uint8_t* delay, const AI_WAIT& wait, const ZONE_PAIR* zones, int r, uint32_t mask,
                      uint32_t behaviour) {
  // A 0 means either that the wait is still running or that no host was found; callers cannot tell
  // which.
  if (!ai_delay_due(delay, wait)) return 0;
  HOST_FILTER f{zones ? HOST_FILTER_ZONES : HOST_FILTER_NONE, zones ? *zones : ZONE_PAIR{}, 0};
  return soldier_enter_host_now(s, behaviour, f, r, mask);
}

int soldier_seek_host_near_target(GUNER_UNIT* s, uint8_t* delay, const AI_WAIT& wait, int limit, int r, uint32_t mask,
                                  uint32_t behaviour) {
  if (!ai_delay_due(delay, wait)) return 0;
  // The limit measures host to target, while r sets the search around the soldier.
  return soldier_enter_host_now(s, behaviour, HOST_FILTER{HOST_FILTER_TARGET, ZONE_PAIR{}, limit}, r, mask);
}

namespace {

// Phase 5 while holding the zones (or hunting without a target).
void hold_search(GUNER_UNIT* s, const AI_GROUP_VIEW& v, int col) {
  const bool advancing = s->ai_state & 1;
  const MISC_DESC& m = g_misc_desc;
  // Inside the zones an advancing soldier looks within 1, a standing one within 3 and only at
  // hosts in the zones. Outside, only one not advancing searches, within 5, with separate delays
  // for standing and moving.
  if (ai_in_zones(s, v.zones)) {
    if (advancing) soldier_seek_host(s, &s->ai_enter_near_delay, m.ai_soldwaitagoin, nullptr, 1, kMasks[ROW_IN_ADVANCING][col], v.flags);
    else soldier_seek_host(s, &s->ai_enter_delay, m.ai_soldwaitgoin, &v.zones, 3, kMasks[ROW_IN_STANDING][col], v.flags);
  } else if (!advancing) {
    if (s->action == ACTION_STAND) soldier_seek_host(s, &s->ai_enter_delay, m.ai_soldwaitgoin, nullptr, 5, kMasks[ROW_OUT][col], v.flags);
    else soldier_seek_host(s, &s->ai_enter_far_delay, m.ai_soldwaitnzgoin, nullptr, 5, kMasks[ROW_OUT][col], v.flags);
  }
}

void hunt_search(GUNER_UNIT* s, const AI_GROUP_VIEW& v, int col) {
  const bool advancing = s->ai_state & 1;
  const MISC_DESC& m = g_misc_desc;
  // Needs a target, which hunt has checked. At distance 9 the near rows apply, at 10 the far ones,
  // where an advancing soldier does not search.
  if (cell_distance(s, s->ai_target) <= kNear) {
    if (advancing) soldier_seek_host_near_target(s, &s->ai_enter_near_delay, m.ai_soldwaitagoin, 15, 1, kMasks[ROW_NEAR_ADVANCING][col], v.flags);
    else soldier_seek_host_near_target(s, &s->ai_enter_delay, m.ai_soldwaitgoin, 9, 3, kMasks[ROW_NEAR][col], v.flags);
  } else if (!advancing) {
    if (s->action == ACTION_STAND) soldier_seek_host(s, &s->ai_enter_delay, m.ai_soldwaitgoin, nullptr, 5, kMasks[ROW_FAR][col], v.flags);
    else soldier_seek_host(s, &s->ai_enter_far_delay, m.ai_soldwaitnzgoin, nullptr, 5, kMasks[ROW_FAR][col], v.flags);
  }
}

// A soldier on its way into a host: near enough it renews the claim and does nothing
// else (true); too far it gives the host up and thinks on.
bool entering_guard(GUNER_UNIT* s, const AI_CALL& call, int phase, bool hunting) {
  if (s->action != ACTION_ENTER) return false;
  UNIT* host = s->target;
  // A host 6 away is kept, one 7 away is given up, and so is an entry whose host is gone.
  if (host && cell_distance(s, host) < kGuardReach) {
    host->ai_flags |= AIF_CLAIMED;
    // The guard skips the rest of hunt, so the target pick is repeated here.
    if (hunting && phase == 3 && s->ai_start_delay == 1) ai_pick_random_target(s, call.view.targets, kAllClasses);
    return true;
  }
  s->clear_orders();
  return false;
}

void hold(GUNER_UNIT* s, const AI_CALL& call, int phase, int col) {
  if (entering_guard(s, call, phase, false)) return;
  if (phase == 5) hold_search(s, call.view, col);
  else ai_hold_zones(call, phase);
}

void hunt(GUNER_UNIT* s, const AI_CALL& call, int phase, int col) {
  // Comes before ai_target is read, so the choice between holding and hunting rests on the checked
  // target.
  ai_check_target(s, call.view.targets);
  if (!s->ai_target) {
    if (entering_guard(s, call, phase, true)) return;
    if (phase == 5) hold_search(s, call.view, col);
    else ai_hold_zones(call, phase);
    // Reads the start delay after ai_hold_zones, which holds a pointer to it, has run.
    if (phase == 3 && s->ai_start_delay == 1) ai_pick_random_target(s, call.view.targets, kAllClasses);
    return;
  }
  if (phase == 5) hunt_search(s, call.view, col);
  else ai_hunt(call, phase);
}

}  // namespace

void soldier_ai_think(GUNER_UNIT* s, int phase) {
  AI_CALL call{};
  call.unit = s;
  call.cls = &soldier_class();
  call.delays = {&s->ai_state, &s->ai_start_delay, &s->ai_zone_delay, &s->ai_wander_delay};
  call.targets = &s->chosen_target;
  call.target_count = 1;
  if (!ai_group_view(s, &call.view)) return;
  switch (call.view.mode) {
    case MODE_HOLD: hold(s, call, phase, COL_2); break;
    case MODE_HUNT: hunt(s, call, phase, COL_3); break;
    case MODE_HOLD_FIRST:
      // Changes the view of this call only, so both zone tests use the first zone while the group
      // keeps its pair.
      call.view.zones.b = call.view.zones.a;
      hold(s, call, phase, COL_4);
      break;
    case MODE_HOLD_WANDER:
      call.view.flags |= AIG_WANDER;
      hold(s, call, phase, COL_5);
      break;
    case MODE_HUNT_WANDER:
      call.view.flags |= AIG_WANDER;
      hunt(s, call, phase, COL_6);
      break;
    default: return;
  }
  // Reached in all five modes, even when entering_guard ended the mode's work early; an unknown
  // mode returns before it.
  ai_hit_reaction(s, s->destination_kind);
}
