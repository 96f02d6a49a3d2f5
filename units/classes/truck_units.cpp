// The truck family (furg, gruz, jeep, katya): the van's and the command car's passenger
// places.
#include "units/classes/unit_classes.h"

UNIT_SNAPSHOT* FURG_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = FURG_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}

UNIT_SNAPSHOT* JEEP_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = JEEP_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}
