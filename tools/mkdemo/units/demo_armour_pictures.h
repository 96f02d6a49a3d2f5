// The demo tanks' pictures, hot tables and firing flashes (tank t34 with its carrier, the
// tank2 t34cmd's own turrets), and the colour ramps the screenshots check them by.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// First entries of the 16-colour ramps of the tanks' colour tables.
enum : int {
  DEMO_ARMOUR_HULL = 16,
  DEMO_ARMOUR_WRECK = 32,
  DEMO_ARMOUR_TRACK = 48,
  DEMO_ARMOUR_TURRET = 64,   // the tank2's own table holds its turrets' ramp here
  DEMO_ARMOUR_SOOT = 80,
  DEMO_ARMOUR_SCORCH = 96,
};
// Hull facings without a hull weapon (their hot entry is 0x7fffffff).
constexpr int DEMO_NO_HULL_WEAPON_FIRST = 8, DEMO_NO_HULL_WEAPON_COUNT = 4;

// The ramps' colours (RGB565): the tank's table, then the tank2's.
std::vector<uint16_t> demo_armour_colours(bool command_turret);

// The tank's 288 pictures in pack order, and its three hot tables (mount, muzzle, hull
// weapon) as 96 points.
std::vector<std::vector<uint8_t>> demo_tank_pictures();
std::vector<std::pair<int32_t, int32_t>> demo_tank_hot_points();

// Writes t34.{col,pck,hot}, t34cmd.{col,pck,hot}, the flash animations gunflash and
// mgflash with their descriptions, appended to the animat list.
bool demo_armour_pictures(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
