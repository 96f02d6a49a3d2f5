// Test seam of the house sites: a test names the house unit of a site.
#pragma once

#include <cstdint>

struct UNIT;

// Stores the unit as the site's house unit, whether the site is in use or not; null clears it.
void set_house_site_unit(int site, UNIT* unit);
// The game tick of the site's last damage reaction (explosions and sound).
uint32_t house_last_reaction(int site);
