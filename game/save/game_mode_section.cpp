// Section 6 of the body: the game mode's slots 24 to 26. Both modes save their
// statistics and the local end; the flag game adds its flags, groups and countdown. The
// keyed values and the lit group come from the key file at every load.
#include "game/modes/cgame_modes.h"
#include "game/save/relocator.h"
#include "game/save/save_stream.h"
#include "world/players/support_groups.h"

namespace {
constexpr int32_t kMaxLeaveKind = 15;

// Both bounds are inclusive.
bool in(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

void save_award(SAVE_STREAM* s, const FLAG_AWARD& a) { save_i32(s, a.kind), save_i32(s, a.count); }
void load_award(SAVE_READER* r, FLAG_AWARD& a) { a.kind = load_i32(r), a.count = load_i32(r); }

// Writes every array whole, whatever the counts say, so that a group always takes the same space.
// load_flag_group reads the fields in this same order, and a change here needs its twin there.
void save_flag_group(SAVE_STREAM* s, const FLAG_GROUP& g) {
  save_i32(s, g.flags), save_i32(s, g.open_sides), save_i32(s, g.reserve_count);
  // Pointers mean nothing in another run, so each reserve is written as its id among the support
  // groups.
  for (const auto& by_nation : g.reserves)
    for (SUPPORT_GROUP* group : by_nation) save_u32(s, g_save_ids.of(SAVE_SUPPORT_GROUPS, group));
  for (int32_t d : g.reserve_delay) save_i32(s, d);
  save_i32(s, g.plane_count);
  for (const FLAG_AWARD& a : g.planes) save_award(s, a);
  save_i32(s, g.bomb_count);
  for (const FLAG_AWARD& a : g.bombs) save_award(s, a);
  save_i32(s, g.phrase_count);
  for (int32_t p : g.phrases) save_i32(s, p);
}

// Reads the whole group first and judges it afterwards; returns 0 when the reader failed or a
// value is out of range.
int load_flag_group(SAVE_READER* r, FLAG_GROUP& g, int index) {
  g.flags = load_i32(r), g.open_sides = load_i32(r), g.reserve_count = load_i32(r);
  // Only the id is handed over here; the reserve pointers must not be followed until the deferred
  // pass has set them.
  for (auto& by_nation : g.reserves)
    for (SUPPORT_GROUP*& group : by_nation) relocate_later(SAVE_SUPPORT_GROUPS, group, load_u32(r));
  for (int32_t& d : g.reserve_delay) d = load_i32(r);
  g.plane_count = load_i32(r);
  for (FLAG_AWARD& a : g.planes) load_award(r, a);
  g.bomb_count = load_i32(r);
  for (FLAG_AWARD& a : g.bombs) load_award(r, a);
  g.phrase_count = load_i32(r);
  for (int32_t& p : g.phrases) p = load_i32(r);
  // Tested before the ranges, so that a read failure is not reported as a bad count.
  if (r->failed) return 0;
  if (!in(g.reserve_count, 0, FLAG_RESERVES) || !in(g.plane_count, 0, FLAG_PLANES) || !in(g.bomb_count, 0, FLAG_PLANES) ||
      !in(g.phrase_count, 0, FLAG_PHRASES))
    return save_reader_fail(r, "flag group %i: %i reserves, %i planes, %i bombs, %i phrases", index, g.reserve_count,
                            g.plane_count, g.bomb_count, g.phrase_count);
  // All slots are checked, also those past plane_count. A kind out of range is accepted while its
  // count is 0: kind -1 with count 0 passes, with count 2 it fails the load.
  for (const FLAG_AWARD& a : g.planes)
    if (!in(a.kind, 0, FLAG_PLANES - 1) && a.count) return save_reader_fail(r, "flag group %i: plane kind %i", index, a.kind);
  for (const FLAG_AWARD& a : g.bombs)
    if (!in(a.kind, 0, FLAG_PLANES - 1) && a.count) return save_reader_fail(r, "flag group %i: bomb kind %i", index, a.kind);
  return 1;
}
}  // namespace

// The stream must be a SAVE_STREAM, since the cast is unchecked. Single writes are not tested; the
// stream's failed flag gives the result at the end.
int cgame::save_state(void* stream) {
  auto* s = static_cast<SAVE_STREAM*>(stream);
  for (const auto& row : kills)
    for (int32_t v : row) save_i32(s, v);
  for (const auto& row : losses)
    for (int32_t v : row) save_i32(s, v);
  for (int32_t v : score) save_i32(s, v);
  save_i32(s, local_result);
  save_i32(s, leave_kind);
  return !s->failed;
}

int cgame::load_state(void* file) {
  auto* r = static_cast<SAVE_READER*>(file);
  for (auto& row : kills)
    for (int32_t& v : row) v = load_i32(r);
  for (auto& row : losses)
    for (int32_t& v : row) v = load_i32(r);
  for (int32_t& v : score) v = load_i32(r);
  local_result = load_i32(r);
  leave_kind = load_i32(r);
  if (r->failed) return 0;
  // A leave kind of 0 means that the session was not left early, and mission_write_results then
  // goes by local_result; both must therefore be in range.
  if (!in(local_result, SIDE_DRAW, CGAME_NO_RESULT) || !in(leave_kind, 0, kMaxLeaveKind))
    return save_reader_fail(r, "local result %i, leave kind %i", local_result, leave_kind);
  return 1;
}

// The references of the mode (the flag game's reserves) are set by the support section's
// relocation pass with the others of their kind.
void cgame::relocate() {}

// The base part goes first because load_state reads it first. Its result can be ignored here, as
// the last line tests the same stream's failed flag.
int cgame_flags::save_state(void* stream) {
  auto* s = static_cast<SAVE_STREAM*>(stream);
  cgame::save_state(s);
  save_i32(s, once);
  for (uint32_t f : side_flags) save_u32(s, f);
  for (int32_t e : start_entry) save_i32(s, e);
  for (int32_t g : group_of_flag) save_i32(s, g);
  for (int32_t o : flag_owner) save_i32(s, o);
  save_i32(s, group_count);
  for (const FLAG_GROUP& g : groups) save_flag_group(s, g);
  save_i32(s, countdown);
  return !s->failed;
}

int cgame_flags::load_state(void* file) {
  auto* r = static_cast<SAVE_READER*>(file);
  if (!cgame::load_state(r)) return 0;
  once = load_i32(r);
  for (uint32_t& f : side_flags) f = load_u32(r);
  // The start entries are taken as read; start_view and bind_groups mask them to 0 .. 15 when they
  // index the entry points.
  for (int32_t& e : start_entry) e = load_i32(r);
  for (int32_t& g : group_of_flag) g = load_i32(r);
  for (int32_t& o : flag_owner) o = load_i32(r);
  group_count = load_i32(r);
  if (r->failed) return 0;
  // The group count has to be checked before it serves as the bound for the flags' groups below.
  if (!in(group_count, 0, FLAG_GROUPS)) return save_reader_fail(r, "%i flag groups", group_count);
  // -1 stands for a flag without a group or without an owner. With 3 groups, -1 .. 2 are accepted;
  // with none, only -1.
  for (int i = 0; i < FLAG_OBJECTS; ++i)
    if (!in(group_of_flag[i], -1, group_count - 1) || !in(flag_owner[i], -1, FLAG_SIDES - 1))
      return save_reader_fail(r, "flag %i: group %i, owner %i", i, group_of_flag[i], flag_owner[i]);
  // Reads all FLAG_GROUPS records, not just group_count of them, because save_state writes them
  // all; stopping early would put the countdown at the wrong place.
  for (int g = 0; g < FLAG_GROUPS; ++g)
    if (!load_flag_group(r, groups[g], g)) return 0;
  countdown = load_i32(r);
  return !r->failed;
}
