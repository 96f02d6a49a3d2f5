// Stand-in until the loading screen is built: there is nothing to pump.
#include "world/map/session_services.h"

void loadscreen_pump() {}
