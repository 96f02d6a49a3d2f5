// The soldier kinds' animation frames and the shared soldier palettes.
#include "units/display/soldier_pictures.h"

#include "units/display/unit_display.h"
#include "world/descriptions/units/soldier_desc.h"

namespace {
// Looks up soldier frames and palettes in a kind's description; the phase and frame lookups go
// through the frame count, which is 0 for a wrong kind or set.
const SOLDIER_DESC* soldier_kind(const UNIT_DESC* kind) { return desc_as<SOLDIER_DESC>(kind, SOLDIER_DESC_CLASS_BIT); }
}  // namespace

int soldier_set_frames(const UNIT_DESC* kind, int set) {
  const SOLDIER_DESC* d = soldier_kind(kind);
  if (!d || set < 0 || set >= SOLDIER_SET_COUNT || !d->graphics.groups[set]) return 0;
  return d->graphics.counts[set] > 0 ? d->graphics.counts[set] : 0;
}

int soldier_phase_frame(const UNIT_DESC* kind, int set, int phase) {
  // The result stays below the count: 10 frames give frame 5 at phase 128 and frame 9 at phase
  // 255.
  return (soldier_set_frames(kind, set) * (phase & 255)) >> 8;
}

const RLE_SPRITE* soldier_frame(const UNIT_DESC* kind, int set, int frame) {
  const int n = soldier_set_frames(kind, set);
  // With no frames n is 0 and this returns, so the kind looked up again below is not null.
  if (frame < 0 || frame >= n) return nullptr;
  return soldier_group_sprites(&soldier_kind(kind)->graphics, set)[frame];
}

const uint16_t* soldier_palette(int camouflage, int highlight) {
  if (!g_soldier_colours) return nullptr;
  return g_soldier_colours + 256 * (2 * (camouflage & 15) + (highlight & 1));
}
