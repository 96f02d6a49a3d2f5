// What the animation descriptions give the collections and the mouse cursor: the
// animation files with their frames, palettes and timing.
#pragma once
#include <cstdint>

#include "world/descriptions/desc.h"

struct RLE_SPRITE;

constexpr int32_t ANIMAT_MAX_FILES = 32;

// The renderer operation that draws a frame of the file's colour format:
// (x, y, depth, palette, picture).
typedef void (*ANI_DRAW_ROUTINE)(int x, int y, int depth, const uint16_t* palette, const RLE_SPRITE* picture);

// One animation file, shared by every description that names it.
struct ANI_FILE {
  ANI_FILE* next;
  char name[16];
  uint8_t load_flag;
  uint8_t checker_flag;
  ANI_DRAW_ROUTINE draw_routine;
  uint32_t dirty_bits;
  uint16_t* palette;            // 256 colours (512 for the alpha format)
  RLE_SPRITE** frames;          // frame table, frame_count entries; null until loaded
  int32_t groups;
  int32_t ticks_per_loop;
  int32_t frames_per_group;     // 0 with one group
  int32_t speed;                // frames per tick x 1024
  int32_t frame_count;
};

// An animation description of the animat collection: up to 32 files, its variants.
class ANIMAT_DESC : public DESC {
 public:
  using DESC::DESC;
  int parse_line(LINE_TOKENIZER* tokens) override;   // animat_parse_line
  int32_t file_count = 0;
  ANI_FILE* files[ANIMAT_MAX_FILES] = {};
};

// Requests the frames of every file of the animation description.
void load_animat_frames(DESC* animation);
// Reads every file's header, palette, frames and timing; 0 on the first failure.
int load_animations();
// Frees every file record, leaving the list empty.
void free_animations();
