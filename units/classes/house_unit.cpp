// The house unit: it keeps the site index its placement record brings.
#include "units/unit_services.h"
#include "units/classes/unit_classes.h"

int HOUSE_UNIT::place(const PLACEMENT_RECORD* record) {
  const int result = UNIT::place(record);
  site_index = uint8_t(record->direction & 0xFF);
  return result;
}

int HOUSE_UNIT::order_move(const ORDER_ENTRY*) { return 0; }
