// The seventeen unit classes, one per unit type keyword, with the crew and passenger
// places of those that hold them.
#pragma once
#include "units/unit.h"

// The classes by keyword.
constexpr int APC_PASSENGERS = 8;
constexpr int FURG_PASSENGERS = 10;
constexpr int JEEP_PASSENGERS = 4;

struct TANK_UNIT : ARMOUR_UNIT {};
struct TANK2_UNIT : ARMOUR_UNIT {
  void draw_layer_3(const DRAW_RECORD* node) override;   // the turret in its own palette
};
struct MZENIT_UNIT : ARMOUR_UNIT {};
// The self-propelled gun keeps the shared display bodies until its own.
struct SAMO_UNIT : ARMOUR_UNIT {
  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};
struct APC_UNIT : ARMOUR_UNIT {
  uint8_t passenger_count;
  UNIT_SNAPSHOT passengers[APC_PASSENGERS];
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
  // The pips of its passengers under the bars.
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_4(const DRAW_RECORD* node) override;
};
struct FURG_UNIT : TRUCK_UNIT {
  uint8_t passenger_count;
  UNIT_SNAPSHOT passengers[FURG_PASSENGERS];
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
};
struct GRUZ_UNIT : TRUCK_UNIT {};
struct JEEP_UNIT : TRUCK_UNIT {
  uint8_t passenger_count;
  UNIT_SNAPSHOT passengers[JEEP_PASSENGERS];
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
};
struct KATYA_UNIT : TRUCK_UNIT {};
struct ATG_UNIT : GUN_UNIT {};
struct GAUB_UNIT : GUN_UNIT {};
struct SZENIT_UNIT : GUN_UNIT {};
// The crate, the emplacement, the paratrooper and the house refuse moves.
struct CRATE_UNIT : SMALL_UNIT {
  int order_move(const ORDER_ENTRY* entry) override;
};
struct MACHINE_UNIT : SMALL_UNIT {
  uint8_t gun_facing[3];
  CREW_RECORD crew[1];
  CREW_RECORD* crew_places(int* count) override;
  int order_move(const ORDER_ENTRY* entry) override;
};
struct PARA_UNIT : SMALL_UNIT {
  int is_pickable() override;
  int order_move(const ORDER_ENTRY* entry) override;
};
