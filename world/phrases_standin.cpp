// Stand-in until the mission phrases are built: there are no texts to free.
#include "world/phrases.h"

void phrases_free() {}
