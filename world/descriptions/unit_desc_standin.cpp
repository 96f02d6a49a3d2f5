// Stand-in bodies of the unit description root until the unit descriptions are built:
// nothing to load, nothing to share.
#include "world/descriptions/unit_desc.h"

UNIT_DESC::UNIT_DESC(const char* name) : DESC(name) {}

int UNIT_DESC::load_graphics() {
  graphics_loaded = 1;
  return 1;
}

void UNIT_DESC::share_graphics(UNIT_DESC*) {}
