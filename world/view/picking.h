// Picking on the field: the unit or house under a view point, with the field view's four
// picking filters.
#pragma once
#include <cstdint>

#include "units/unit_services.h"

struct VIEW_SPRITE;

constexpr int PICK_FAR_LIMIT = 24;    // what every caller passes
constexpr int PICK_NEAR_LIMIT = 12;
constexpr uint32_t HOUSE_KIND = 7;    // land-object kind of houses in a record's code

// Filter 0 seen by, 1 visible and allied, 2 visible, pickable and seen by the local side,
// 3 shown, any other always; every test with the local player.
int field_object_filter(UNIT* unit, int filter);
// The house whose picture in the sprite record lies under the view point at the depth;
// null unless the record's owner is a house record in use whose site has a unit that the
// local side sees.
UNIT* hit_house_sprite(int view_x, int view_y, int depth, const VIEW_SPRITE* sprite);
// The id of the unit or house under a view point, 0 for none or a point outside the view.
UNIT_ID pick_view_object(int view_x, int view_y, int filter, int far_limit, int near_limit);
