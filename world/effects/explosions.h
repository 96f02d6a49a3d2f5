// Setting off an explosion: crater, sound, animations and fragments.
#pragma once

class EXPL_DESC;

// At a map pixel point, height in screen pixels; group goes to the animations, owner is
// credited with the fragments. Nothing within 56 pixels of the map's edge.
void explode_at(EXPL_DESC* explosion, int x, int y, int height, int group, int owner);
