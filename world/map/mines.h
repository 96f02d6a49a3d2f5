// Mines: the description "misc\mines", the mine of a cell (flag bit 19) and each side's
// belief about it (bits 20-23), laying, removing, learning, setting off, and the mine mark
// the local side sees.
#pragma once
#include <cstdint>

class SHOT_DESC;
struct SHOT_RECORD;
struct UNIT;
struct VIEW_SPRITE;

// The values of misc\mines.
struct MINES_DESC {
  int32_t mark_picture;   // "vor": picture number in the crater kind's table
  SHOT_DESC* shot;        // "shot": fired when a mine goes off; null: no mine goes off
  int32_t damage;         // "damage", written as 16 bits into the shot
  int32_t level;          // "level": pending view-sprite layer 0 .. 7 of the marks
  int32_t kept;           // "destroyobjs": stored, read by nothing
  int32_t radius;         // "radius": octagonal pixels from a cell's centre that set a mine off
};
extern MINES_DESC g_mines_desc;

// Reads "misc\mines" into a zeroed description; 0 after a report (a missing file, an
// unknown shot, or under MAP_MINES "invalid minesdesc line\n%s" for an unknown key or a
// level outside 0 .. 7).
int load_mines_desc();

// Every operation below ignores cells off the map (lay and remove answer 0).
// 1 when a mine was laid: the cell has none, no blocked quarter and no crossing-site code;
// the sides learn it.
int lay_mine(int x, int y, uint32_t sides);
// 1 when the cell had a mine, which is gone; the sides forget it.
int remove_mine(int x, int y, uint32_t sides);
// The sides (low 4 bits) learn the cell as it is: a mine there is believed, a believed
// mine that is gone is forgotten. The local side's mark follows its belief.
void update_mine_knowledge(int x, int y, uint32_t sides);
// The player's side learns the 5 by 5 cells around (x, y).
void reveal_mines_around(int x, int y, int player);
// The cell's mine fires the mine shot at the cell centre (no shooter, the target unit
// given) and is gone for the sides that saw it. Nothing without a mine, a shot or a free
// shot record.
void explode_mine(int x, int y, uint16_t target, uint32_t sides);

// A unit enters the cell: a mine there goes off.
void mine_check_entry(int x, int y, UNIT* unit);
// A shot's impact near the cell sets off its mine when the shot destroys mines and the
// cell centre lies in reach; always -1 (a mine adds no boom type).
int mine_check_impact(int x, int y, SHOT_RECORD* shot);

// The key of a cell's mark in the view-sprite layers.
inline uint32_t mine_mark_owner(int x, int y) { return (0x123000u + uint32_t(y)) * 256u + uint32_t(x); }
// The mark of the cell at its view-relative top corner; false when the crater kind has no
// picture of that number.
bool mine_mark_sprite(int x, int y, int view_x, int view_y, VIEW_SPRITE* sprite);
// The map view's cell walk: the mark of a mine the local side believes in on the cell, at
// its view-relative top corner, as a view sprite.
void add_mine_mark(int x, int y, int view_x, int view_y);
