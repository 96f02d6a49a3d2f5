// What the game session gives the world while a session loads.
#pragma once

// Between loading steps: services the network and redraws the loading screen.
void loadscreen_pump();
