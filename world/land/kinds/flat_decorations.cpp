// "fre" and "trop": flat ground decorations on the 8-pixel grid, anywhere on the map,
// one picture per type; nothing hits, wipes or hides them.
#include "world/land/land_registry.h"
#include "world/land/kinds/picture_kinds.h"

namespace {

LAND_PICTURE_KIND g_fre("fre", LAND_KIND_FRE, "fre.rs2", "fre.pl", LAND_GRID_EIGHT, false);
LAND_PICTURE_KIND g_trop("trop", LAND_KIND_TROP, "trop.rs2", "trop.pl", LAND_GRID_EIGHT, false);

}  // namespace
