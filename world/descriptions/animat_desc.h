// Animations: the animation files (.ani) shared by every description that names them,
// the ANIMAT_DESC of the animat collection, the ANIM_REF other descriptions embed, and
// player-coloured palettes.
#pragma once
#include <cstdint>

#include "world/descriptions/desc.h"

class DESC_LIST;
struct LINE_TOKENIZER;
struct RLE_SPRITE;

constexpr int ANIMAT_FILES_MAX = 32;       // lines of one animation description
constexpr uint32_t ANI_NAME_SIZE = 16;     // 15 characters and the terminator
constexpr uint32_t ANI_MAGIC_TOP = 0xB5;   // top byte of an .ani file's first word
constexpr int32_t ANI_SPEED_ONE = 1024;    // one frame per tick
constexpr int32_t ANI_SHADOW_FLAG = 4;     // what the shadow blit is given in place of a palette
constexpr int32_t ANI_TICKS_MAX = 65535;    // an effect's 16-bit age must reach the end of a run

// A renderer blit as the animation files call it: (x, y, depth, palette, picture). The
// shadow routine ignores depth and palette and passes ANI_SHADOW_FLAG.
typedef void (*ANI_DRAW_ROUTINE)(int x, int y, int depth, const void* palette, const RLE_SPRITE* picture);

// One animation file, shared by every description that names it (heap tag "ani %s").
struct ANI_FILE {
  ANI_FILE* next;                 // the global list, newest first
  char name[ANI_NAME_SIZE];       // without extension, lower case
  uint8_t load_flag;              // load the frames together with the header
  uint8_t checker_flag;           // format 1 draws with the checkered blend
  uint8_t header_read;            // read_ani_file has run: routine, palette and timing are set
  ANI_DRAW_ROUTINE draw_routine;  // null until the header is read
  uint32_t dirty_bits;            // screen-grid bits a drawn frame leaves (2, shadows 4)
  void* palette;                  // "anipal" block (256 or, format 2, 512 16-bit words); null for shadows
  int32_t shadow_flag;            // ANI_SHADOW_FLAG for shadows, else 0
  int32_t palette_count;          // palettes in the block: 1, or n player-coloured ones
  RLE_SPRITE** frames;            // "anidata" block: frame_count pointers, then the file's bytes; null until loaded
  int32_t groups;                 // frame groups, 1 or more
  int32_t ticks_per_loop;         // life of one run in game ticks, at most ANI_TICKS_MAX
  int32_t frames_per_group;       // 0 with one group
  int32_t speed;                  // frames per tick x 1024, at least 1
  int32_t frame_count;            // from the file
  int32_t format;                 // colour format 0 .. 4 once read
};

// The head of every animation file record.
extern ANI_FILE* g_ani_files;

// The frame shown at (group, age) in game ticks: frame (age x speed) >> 10 of the group,
// the group taken modulo the file's groups. Null when the frames are not loaded or the
// index falls outside the frame table.
const RLE_SPRITE* ani_frame(const ANI_FILE* file, int group, uint32_t age);
// Draws a picture of the file at (x, y) with its routine and palette; nothing for a
// null picture or a file whose header was not read.
void ani_draw(const ANI_FILE* file, int x, int y, int depth, const RLE_SPRITE* picture);

// A description of the animat collection: up to 32 files, its variants.
class ANIMAT_DESC : public DESC {
 public:
  explicit ANIMAT_DESC(const char* name) : DESC(name) {}
  int parse_line(LINE_TOKENIZER* tokens) override;   // animat_parse_line

  int32_t file_count = 0;
  ANI_FILE* files[ANIMAT_FILES_MAX] = {};
};

// A description's reference to an animation.
struct ANIM_REF {
  ANIMAT_DESC* animation;   // null: none
  uint8_t id;               // draw-list pass 0 (fl_lay) .. 5 (fl_smoke)
  uint8_t always;           // drawn also where the local side does not see
  int16_t x, y;             // offsets in map pixels
  int16_t height;           // offset in screen pixels
};

// Clears a reference: no animation, every value 0.
void init_anim_ref(ANIM_REF* ref);
// Token i names an animation description ("none" for none), looked up with
// find_animation_desc; then optionally, each ending at a ";" token: a draw-list name,
// the x, y and height offsets, the always flag, and one optional ";". Missing values keep
// the defaults. The index of the next token, or -1 (reported) for an unknown animation
// or draw-list name.
int parse_anim_ref(ANIM_REF* ref, int i, const LINE_TOKENIZER* tokens, int default_id, int default_x,
                   int default_y, int default_height, int default_always);

// The file record a description line names, made when new: "<name> <groups> [<speed>
// [<load flag> [<checker flag>]]]". A known name only gets the two flags ORed in. Null
// (reported under DESC_SPECS) for a name over 15 characters, groups below 1 or a speed
// below 1/1024, or when memory runs out.
ANI_FILE* get_ani_file(const LINE_TOKENIZER* tokens);
// Appends the line's file to the description; 0 for a 33rd line or a refused line.
int animat_parse_line(ANIMAT_DESC* desc, const LINE_TOKENIZER* tokens);

// Reads the header of "<name>.ani" (and the frames when the load flag is set), selects
// the format's routine and palette, registers the palette and works out the timing.
// 0 with a report under ANIMATION (or ZRFILE for a missing file).
int read_ani_file(ANI_FILE* file);
// Palette kind 5 or 6 for the format, -2 when it has none, -1 refused (reported); sets the
// routine and dirty bits and allocates the palette block.
int select_ani_format(ANI_FILE* file, int format);
// Makes the frames available: at once when the header was read, else by setting the load
// flag for read_ani_file. 0 when the frames could not be read (reported).
int request_ani_frames(ANI_FILE* file);
// request_ani_frames of every file of an animation description (null: nothing).
void load_animat_frames(DESC* animation);
// read_ani_file of every record; the first failure answers 0.
int load_animations();
// Frees every record with its frames and palette; the list is empty afterwards.
void free_animations();
// The ticks of one run through k frames at speed (x 1024).
int32_t ani_ticks_for(int32_t frames, int32_t speed);

// Gives a file n player-coloured palettes, each greys tinted by one of the n colours
// (RGB565), registered as one kind-5 block; 0 when refused or memory runs out.
int make_color_palette(ANI_FILE* file, int n, const uint16_t* colours);
// The palette registry's reader of those blocks, argument "<n>!<file>.col": reads the
// file's colours and writes palette 0 (greys tinted by colour 0) into destination, and
// palettes 1 .. n - 1 in RGB565 straight into the file's block, which it finds by the
// file name. Answers the bytes written into destination (512), 0 when the argument names
// no such block or the colours cannot be read.
uint32_t color_palette_generate(const char* argument, void* destination, uint32_t maximum);
// The reader identifier under which color_palette_generate is registered.
inline constexpr char ANI_COLOR_READER_ID[] = "anicolor";
