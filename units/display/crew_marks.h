// The crew soldiers guns and emplacements show: their marks in the screen record, their
// pictures drawn as records of their own, their small vertical health bars; and the
// packed bar fields those classes compare.
#pragma once
#include <cstdint>

#include "units/display/screen_record.h"

class UNIT_DESC;
struct CREW_RECORD;
struct DRAW_RECORD;

// Cuts the record's bars as the packed fields hold them: ammunition to six bits (255
// becomes 63, never drawn), the group to four.
void pack_bar_fields(SCREEN_RECORD* r);
bool bar_fields_equal(const SCREEN_RECORD& a, const SCREEN_RECORD& b);

// The mark of a crew soldier standing at map offset (a, b) from its weapon, facing d
// (0 .. 7), drawn from the pictures of kind; its bar only while the weapon is selected.
CREW_MARK make_crew_mark(const UNIT_DESC* kind, const CREW_RECORD& crew, int32_t a, int32_t b, int d, bool selected);
// The areas of a mark's bar and picture at the weapon's camera-relative point (x, y).
void mark_crew_bar(int x, int y, const CREW_MARK& mark, uint8_t flag);
void mark_crew_picture(const UNIT_DESC* kind, int x, int y, const CREW_MARK& mark, uint8_t flag);
// The crew soldier of a crew record at the record's point, in its camouflage's palette
// (highlight by bit 0 of the record's palette index).
void draw_crew_soldier(const UNIT_DESC* kind, const CREW_RECORD& crew, const CREW_MARK& mark, const DRAW_RECORD* node,
                       bool see_through);
// The crew bar of a mark (nothing for BAR_NONE), coloured for the crew's health.
void draw_crew_bar(const CREW_RECORD& crew, const CREW_MARK& mark, int x, int y, int owner);
