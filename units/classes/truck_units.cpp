// The truck family (furg, gruz, jeep, katya): the van's and the command car's passenger
// places.
#include "units/classes/unit_classes.h"
#include "units/unit_services.h"

UNIT_SNAPSHOT* FURG_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = FURG_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}

int FURG_UNIT::place(const PLACEMENT_RECORD* record) {
  MOVING_UNIT::place(record);
  towed_gun = nullptr;
  for (UNIT_SNAPSHOT& p : passengers) p = UNIT_SNAPSHOT{};
  passenger_count = 0;
  heal_countdown = 0;
  furg_ai_place(&ai);
  screen = SCREEN_RECORD{};
  return 1;
}

UNIT_SNAPSHOT* JEEP_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = JEEP_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}
