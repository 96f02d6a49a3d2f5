// The in-game menu: a modal panel tagged 'MENU' at z 305 with its pages.
#pragma once
#include <cstdint>

// Opens the menu on a page; 1 when it is open afterwards.
int game_menu_open(int32_t page);
// Closes the menu, if it is open, with the boxes it opened.
void game_menu_close();
// Whether the menu is open.
int game_menu_is_open();
