// Stand-in of the paratrooper's fall until its canopy and fall are built: it lands at
// once, becoming the unit of its landing snapshot at its own point.
#include "units/classes/unit_classes.h"
#include "units/unit_records.h"
#include "units/unit_table.h"

void PARA_UNIT::tick_alive() {
  // Gone first, so that its number is free for the unit it becomes.
  const UNIT_SNAPSHOT snapshot = landing;
  const int32_t x = pixel_x(), y = pixel_y();
  const int player = owner;
  delete_unit(this);
  if (!snapshot.description) return;
  if (UNIT* unit = create_unit(snapshot.description, player)) {
    unit_place_from_snapshot(&snapshot, x, y, 0, unit);
    unit->put_on_map();
  }
}
