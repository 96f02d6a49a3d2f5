// Stand-in until the map view's sprite layers are built: they hold no pictures.
#include "world/view/view_sprites.h"

void remove_view_sprites(uint32_t, uint32_t) {}
