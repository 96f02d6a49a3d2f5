// The pictures the remains ring shows for dead soldiers and destroyed crewed guns.
#include <cstdint>

#include "world/descriptions/units/gun_desc.h"
#include "world/descriptions/units/soldier_desc.h"
#include "world/land/kinds/destroyables.h"
#include "world/view/view_sprites.h"

namespace {
// Draws what stays on the map after a soldier or towed gun is destroyed. Each draw_remains decodes
// its variant into a picture and palette, and add_picture puts them into a copy of the caller's
// record, so one record can serve both wreck and shadow. Pictures or colours that are not loaded
// simply draw nothing.
constexpr int REMAINS_SHADOW_LAYER = 6;
constexpr uint32_t WRECKS = 32;
constexpr int DIE_SETS = 8;   // die standing 8, die crouched 9

void add_picture(void* record, int layer, const RLE_SPRITE* picture, const uint16_t* palette) {
  if (!record || !picture || !palette) return;
  VIEW_SPRITE sprite = *static_cast<const VIEW_SPRITE*>(record);
  sprite.picture = picture;
  sprite.palette = palette;
  add_view_sprite(layer & 7, &sprite);
}
}  // namespace

void SOLDIER_DESC::draw_remains(void* record, uint32_t v, int layer) {
  // For v = 0x205 the posture is 1 and the heading 2, so the set is 2 + 8 x 9 = 74, and the
  // camouflage is 2. The highest set, 79, is the last soldier group.
  const int set = int((v >> 1) & 7) + 8 * (DIE_SETS + int(v & 1));
  const int frames = graphics.groups[set] ? graphics.counts[set] : 0;
  if (frames < 1 || !g_soldier_colours) return;
  add_picture(record, layer, soldier_group_sprites(&graphics, set)[frames - 1],
              g_soldier_colours + 512 * ((v >> 8) & 15));
}

// A wreck value outside 0 .. 31 (from the remains ring) draws nothing.
void TOWGUN_DESC::draw_remains(void* record, uint32_t v, int layer) {
  if (v >= WRECKS) return;
  add_picture(record, layer, sprites[TOWGUN_REMAINS_SPRITE + v], colours);
  add_picture(record, REMAINS_SHADOW_LAYER, sprites[TOWGUN_REMAINS_SPRITE + WRECKS + v], land_shadow_parameter());
}

void SZENIT_DESC::draw_remains(void* record, uint32_t v, int layer) {
  constexpr uint32_t SZENIT_WRECK = 384;
  if (v >= WRECKS) return;
  // Wrecks take 384 to 415 and shadows 416 to 447, the end of own_sprites.
  add_picture(record, layer, own_sprites[SZENIT_WRECK + v], colours);
  add_picture(record, REMAINS_SHADOW_LAYER, own_sprites[SZENIT_WRECK + WRECKS + v], land_shadow_parameter());
}
