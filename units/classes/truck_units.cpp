// The truck family (furg, gruz, jeep, katya): the command car's passenger places (the
// van's and the engineer truck's bodies are in furg_*.cpp and gruz_*.cpp).
#include "units/classes/unit_classes.h"

UNIT_SNAPSHOT* JEEP_UNIT::passenger_places(int* capacity, uint8_t** count) {
  *capacity = JEEP_PASSENGERS;
  *count = &passenger_count;
  return passengers;
}
