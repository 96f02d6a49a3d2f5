// Stand-in until the air wings exist: the local player never has a spy plane out.
#include "controls/modes/air_spy.h"

int air_local_spy_active() { return 0; }
