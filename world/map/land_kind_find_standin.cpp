// Stand-in for the land-object registry's name lookup until the land-object framework
// is built: the twelve kind names in registry order.
#include "world/map/land_base.h"

#include <cstring>

int land_kind_find(const char* name) {
  static const char* const kNames[LAND_KIND_COUNT] = {"unit", "fre",  "trop", "tree", "stand", "vor",
                                                     "cliff", "dom", "most", "lay",  "zabor", "ponton"};
  for (int i = 0; i < LAND_KIND_COUNT; ++i)
    if (!strcmp(kNames[i], name)) return i;
  return -1;
}
