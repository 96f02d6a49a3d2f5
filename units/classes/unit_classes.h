// The seventeen unit classes, one per unit type keyword, with the crew and passenger
// places of those that hold them.
#pragma once
#include "units/unit.h"

// The classes by keyword.
constexpr int APC_PASSENGERS = 8;
constexpr int FURG_PASSENGERS = 10;
constexpr int JEEP_PASSENGERS = 4;

struct TANK_UNIT : ARMOUR_UNIT {};
struct TANK2_UNIT : ARMOUR_UNIT {};
struct MZENIT_UNIT : ARMOUR_UNIT {};
struct SAMO_UNIT : ARMOUR_UNIT {};
struct APC_UNIT : ARMOUR_UNIT {
  uint8_t passenger_count;
  UNIT_SNAPSHOT passengers[APC_PASSENGERS];
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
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
