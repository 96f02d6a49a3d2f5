// Stand-in until the crater kind is built: explosions leave no crater.
#include "world/land/craters.h"

void add_crater(int, int, int) {}
