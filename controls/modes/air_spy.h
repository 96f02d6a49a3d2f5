// What the command modes ask of the air support about the local player's spy plane.
#pragma once

// 1 while the local player has a spy wing with a plane still on its mission.
int air_local_spy_active();
