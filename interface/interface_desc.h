// The interface and mouse-cursor descriptions and the user palette that the session
// loads, and the interface pictures it frees at its end.
#pragma once
#include <cstdint>

// "intrpic.dat", "intr.pl" and "misc\interface"; 0 after a report.
int load_interface_desc();
// "misc\mouse": the cursor kinds; 0 after a report.
int load_mouse_desc();
// "user.pl" with the players' colours; 0 after a report.
int load_user_palette();
// Entry index of the user palette as a display pixel (the shadow tint 31, the selection
// band 96, ...).
uint16_t user_palette_colour(int index);
// Frees the interface pictures; nothing when none are loaded.
void free_interface_pictures();
