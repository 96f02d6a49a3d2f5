// The user palette: user.pl with the players' colours at entries 64 to 76, the
// colours the message mark-up addresses.
#pragma once
#include <cstdint>

constexpr int USER_PALETTE_COLOURS = 256;
constexpr int USER_PALETTE_PLAYER_FIRST = 64;   // player p's colour is entry 64 + p
// A mark-up colour n is the table from entry n - 1 (n up to 240); the spare entries
// behind the 256 keep a glyph's highest index inside the table.
constexpr int USER_PALETTE_SPARE = 256;

extern uint8_t g_user_palette_raw[USER_PALETTE_COLOURS * 2];   // user.pl as read (RGB565 LE)
extern uint16_t g_user_palette[USER_PALETTE_COLOURS + USER_PALETTE_SPARE];

// Reads user.pl (512 bytes; a missing or shorter file is reported, 0) and registers the
// generated interface palette. Non-zero when the registration succeeded.
int load_user_palette();
// The palette registry's reader: the raw colours with the 13 players' colours patched
// in, as RGB565 bytes. Returns the bytes written (512; fewer when maximum is smaller).
uint32_t user_palette_generate(const char* source, void* destination, uint32_t maximum);
// Entry index of the user palette as a display pixel (the shadow tint 31, the selection
// band 96, ...); black outside the table.
uint16_t user_palette_colour(int index);
// The registry source naming the generator.
extern const char* const USER_PALETTE_SOURCE;
