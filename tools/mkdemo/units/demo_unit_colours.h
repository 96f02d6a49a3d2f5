// The demo's key colours, one a unit class, for screenshots to find each class at its
// point. The vehicles and guns drawn as bodies (demo_units.cpp) show their table's entry
// DEMO_KEY_INDEX over a core of DEMO_KEY_CORE pixels round the picture's anchor (and over
// the body's front); that entry is the class's key colour. The tank family draws from the
// armour ramps (demo_armour_pictures.h): the tank and the carrier (which shares the tank's
// pictures) show the tank's hull ramp, the tank2's turrets its own turret ramp, the
// anti-aircraft vehicle its own hull ramp. Soldiers, paratroopers and crates draw from
// the soldier colour table (the game palette with the nation's tint) at
// DEMO_SOLDIER_KEY_INDEX; houses show the game palette's stone and roof ramps.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/pictures/palette_writer.h"

constexpr int DEMO_KEY_INDEX = 31;           // the last entry of the bodies' ramp from 16
constexpr int DEMO_KEY_CORE = 2;             // the core: |dx| <= 2 and |dy| <= 1 pixels of the anchor
constexpr int DEMO_SOLDIER_KEY_INDEX = 47;   // the soldier figures' front and core

struct DEMO_CLASS_KEY {
  const char* class_keyword;   // as the units list names the class
  const char* file;            // the picture files' name
  uint8_t r, g, b;             // the key colour
};
inline constexpr DEMO_CLASS_KEY DEMO_CLASS_KEYS[] = {
    {"samo", "su85", 250, 120, 0},     {"furg", "van", 0, 200, 250},      {"gruz", "engineer", 250, 250, 0},
    {"jeep", "jeep", 230, 90, 200},     {"katya", "katya", 130, 0, 250},   {"atg", "atg", 0, 250, 120},
    {"gaub", "howitzer", 250, 0, 90},  {"szenit", "flak", 0, 90, 250},    {"machine", "mg", 180, 250, 0},
    {"mzenit", "flakv", 0, 250, 250},
};

// The key colour (RGB565) of a class keyword or picture file name; 0 for none.
inline uint16_t demo_key_colour(const char* name) {
  for (const DEMO_CLASS_KEY& k : DEMO_CLASS_KEYS)
    if (!std::strcmp(name, k.class_keyword) || !std::strcmp(name, k.file)) return rgb565(k.r, k.g, k.b);
  return 0;
}
