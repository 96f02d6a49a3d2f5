// Craters as the explosions leave them.
#pragma once

// Leaves a crater of a random variant of the group at a map pixel point.
void add_crater(int x, int y, int group);
