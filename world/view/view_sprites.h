// The map view's static pictures: VIEW_SPRITE records in sixteen depth-sorted layers that
// survive from frame to frame, the fill area that admits new ones, and the cell walk
// through which the land objects put their pictures there.
#pragma once
#include <cstdint>

struct RLE_SPRITE;

constexpr int VIEW_SPRITE_COUNT = 8192;
constexpr int VIEW_LAYERS = 16;
constexpr int VIEW_PENDING_LAYERS = 8;       // pending layer n is merged into layer n + 8
constexpr uint16_t VIEW_SPRITE_NONE = 0xFFFF;
constexpr uint32_t ALL_VIEW_LAYERS = 0xFF;
constexpr int VIEW_SHADOW_LAYER = 14;        // drawn with blit_shadow_back
constexpr int VIEW_OBJECT_LAYER = 15;        // drawn with blit_object_back: writes depth, picked
constexpr int VIEW_DEPTH_MIN = -63, VIEW_DEPTH_MAX = 959;

// A static picture on the map.
struct VIEW_SPRITE {
  uint16_t next;               // next of its layer or of the free list; VIEW_SPRITE_NONE
  int16_t x, y;                // view-relative hot spot
  int16_t depth;               // sort key and depth value, shifted with y on scrolling
  uint32_t owner;              // the object that owns the picture; 0 when free
  const RLE_SPRITE* picture;
  const uint16_t* palette;     // the colour table (for the shadow layer the shadow flag)
};

struct VIEW_SPRITE_LAYERS {
  VIEW_SPRITE records[VIEW_SPRITE_COUNT];
  int32_t heads[VIEW_LAYERS];  // -1 empty
  int32_t free_head;           // -1 none
};
extern VIEW_SPRITE_LAYERS g_view_sprites;

// The fill area in absolute screen pixels (left, top, right, bottom, inclusive).
extern int32_t g_map_fill_area[4];

// The picture rectangle of a record (view-relative, inclusive): the sprite header's hot
// spot and its whole width, as the dirty marking of the picture takes it.
void view_sprite_rect(const VIEW_SPRITE* sprite, int32_t rect[4]);

// Every layer empty, every record free in index order.
void reset_view_sprites();
// Copies the record into a free one linked in order into pending layer 0-7; -1 when the
// same sprite (depth, y, x, picture) is already there, no record is free, or the layer or
// picture is refused: a null picture, or one whose coding is not what its drawn layer's
// operation reads (0xA2 for 8-13, 0xA3 for 14, 0xA1 for 15).
int insert_view_sprite(int layer, const VIEW_SPRITE* record);
// As insert, but only for pictures overlapping the fill area; marks the picture with the
// screen bit 0x01 when added. The land objects, bridges, mine marks and wrecks call it.
int add_view_sprite(int layer, const VIEW_SPRITE* record);
// Frees every record of the owner in the layers of the mask (bit n: layers n and n + 8),
// marking each picture with 0x01.
void remove_view_sprites(uint32_t owner, uint32_t layer_mask);
// Shifts every record by (dx, dy), the depth with y (16-bit arithmetic).
void scroll_view_sprites(int dx, int dy);
// Frees the records wholly outside the view or with a depth outside -63 .. 959.
void cull_view_sprites();
// Merges pending layer n into layer n + 8 for n = 0 to 7, dropping exact duplicates.
void merge_view_layers();
// The land objects and mine marks of the cells around the fill area add their pictures.
void walk_visible_cells();
// One cell of that walk: every record's draw_record, then its mine mark.
int draw_cell_objects(int cell_x, int cell_y, int screen_x, int screen_y);
