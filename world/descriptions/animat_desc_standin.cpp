// Stand-in until the animation descriptions are built: they hold no files.
#include "world/descriptions/animat_desc.h"

void load_animat_frames(DESC*) {}
