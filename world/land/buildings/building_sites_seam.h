// Test seam of the stand-in building sites: a test names the house unit of a site.
#pragma once

struct UNIT;

typedef UNIT* (*HOUSE_SITE_UNIT_FN)(int site);
// Null restores the stand-in's answer: no house has a unit.
void set_house_site_unit_double(HOUSE_SITE_UNIT_FN fn);
