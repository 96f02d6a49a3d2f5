// Animation files and descriptions: the shared file records, the .ani reader with its
// checks, the formats' blits and palettes, the timing, ANIM_REF parsing and the
// player-coloured palettes.
#include "world/descriptions/animat_desc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/sprite_check.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/name_tables.h"

// Turns description lines into shared ANI_FILE records and later fills those records from disk.
// Parsing links a record into g_ani_files by name, so several descriptions point at one record;
// load_animations then walks the list, and read_ani_file sets timing, draw routine, palette and,
// when flagged, frames. Drawing goes through ani_frame to pick a picture and ani_draw to blit it
// with the record's routine. Player colours replace a file's palette block after its header is
// read, and color_palette_generate finds that block again through the same list.
extern DRAW_INTERFACE* g_draw_interface;

// The list owns the records. Descriptions keep plain pointers into it, which dangle once
// free_animations has run.
ANI_FILE* g_ani_files = nullptr;

namespace {

constexpr const char* SPECS_TAG = "DESC_SPECS";
constexpr const char* ANI_TAG = "ANIMATION";
constexpr uint32_t ANI_HEADER_BYTES = 8;
constexpr int COLOURS = 256;
constexpr uint32_t PALETTE_BYTES = COLOURS * 2;
constexpr int COLOR_PALETTES_MAX = 64;

// The blits of the formats, through the renderer the module was given.
const DRAW_OPERATIONS* ops() { return g_draw_interface ? &g_draw_interface->op : nullptr; }

// Like the blits below it, this draws nothing while no renderer is set, so callers need no check
// of their own.
void draw_opaque(int x, int y, int d, const void* palette, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops()) op->blit_sprite_depth(x, y, d, static_cast<const uint16_t*>(palette), picture);
}
void draw_blend(int x, int y, int d, const void* palette, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops())
    op->blit_sprite_blend_depth(x, y, d, static_cast<const uint16_t*>(palette), picture);
}
void draw_checker(int x, int y, int d, const void* palette, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops())
    op->blit_sprite_blend_depth_checker(x, y, d, static_cast<const uint16_t*>(palette), picture);
}
// Format 2 has 32-bit palette entries, which is why select_ani_format gives it a block of 1024
// bytes instead of 512.
void draw_alpha(int x, int y, int d, const void* palette, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops())
    op->blit_sprite_alpha_depth(x, y, d, static_cast<const uint32_t*>(palette), picture);
}
void draw_shadow(int x, int y, int, const void*, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops()) op->blit_shadow(x, y, ANI_SHADOW_FLAG, picture);
}
void draw_add(int x, int y, int d, const void* palette, const RLE_SPRITE* picture) {
  if (const DRAW_OPERATIONS* op = ops())
    op->blit_sprite_add_depth(x, y, d, static_cast<const uint16_t*>(palette), picture);
}

// Whether a frame's sprite tag is a coding the format's blit reads.
bool tag_fits_format(uint8_t tag, int format) {
  switch (format) {
    case 0:
    case 4: return tag == RLE_OPAQUE;
    case 1: return tag == RLE_BLEND;
    case 2: return tag == RLE_OPAQUE || tag == RLE_ALPHA;
    case 3: return tag == RLE_SHADOW;
    default: return false;
  }
}

uint32_t get_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A file with no frames never gets a block, so once its header is read a null table still counts
// as present.
bool frames_present(const ANI_FILE* file) { return file->frames || (file->header_read && file->frame_count == 0); }

// Reads the rest of an open .ani file (past its 8 header bytes) into an "anidata" block:
// the frame pointers, then the bytes. Every offset must lie past the offset table and
// inside the file, and every frame must be a sound sprite of a coding its format draws.
int load_frames(ANI_FILE* file, VFS_FILE* handle, uint32_t size) {
  const uint32_t n = uint32_t(file->frame_count);
  if (n == 0) return 1;
  // The bytes kept start at file position 8, so a file offset has 8 taken off before it indexes
  // data; offset 20 is data + 12.
  const uint32_t rest = size - ANI_HEADER_BYTES;
  // Pointers and bytes share one block with the pointers first, so freeing file->frames releases
  // both.
  uint8_t* block = static_cast<uint8_t*>(mem_alloc(size_t(n) * sizeof(RLE_SPRITE*) + rest, "anidata"));
  if (!block) {
    report_error(ANI_TAG, "%s.ani\nno memory for %u frames\n", file->name, n);
    return 0;
  }
  RLE_SPRITE** table = reinterpret_cast<RLE_SPRITE**>(block);
  uint8_t* data = block + size_t(n) * sizeof(RLE_SPRITE*);
  // The seek is needed because request_ani_frames arrives with a freshly opened file, while
  // read_ani_file has already consumed the header.
  if (vfs_seek(handle, ANI_HEADER_BYTES, 0) != ANI_HEADER_BYTES || vfs_read(handle, data, rest) != rest) {
    report_error(ANI_TAG, "%s.ani\nfile cannot be read\n", file->name);
    mem_free(block);
    return 0;
  }
  // With 3 frames the table ends at 20, the lowest offset accepted. The callers have checked that
  // 4 * n fits the file, so this sum cannot wrap.
  const uint32_t table_end = ANI_HEADER_BYTES + 4 * n;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = get_u32(data + 4 * i);
    char reason[96] = "";
    const char* fault = nullptr;
    if (offset < table_end || offset >= size) {
      fault = "offset outside the file";
    } else {
      const uint8_t* frame = data + (offset - ANI_HEADER_BYTES);
      // The format's draw routine reads the coding of the tags it accepts.
      const uint8_t tag = size - offset > offsetof(RLE_SPRITE, format) ? frame[offsetof(RLE_SPRITE, format)] : 0;
      if (!tag_fits_format(tag, file->format)) fault = "coding not drawn by its format";
      else if (!sprite_validate(frame, size - offset, row_coding_of_tag(tag), reason, sizeof reason)) fault = reason;
      else table[i] = reinterpret_cast<RLE_SPRITE*>(const_cast<uint8_t*>(frame));
    }
    if (fault) {
      report_error(ANI_TAG, "%s.ani\nframe %u: %s\n", file->name, i, fault);
      mem_free(block);
      return 0;
    }
  }
  // Stored only after the last frame has passed, so a failed load leaves file->frames as it was.
  file->frames = table;
  return 1;
}

// Reads the 8 header bytes; 0 with a report for a short file or a wrong magic, or a
// frame count the file cannot hold.
int read_header(ANI_FILE* file, VFS_FILE* handle, uint32_t size, int* format) {
  uint8_t header[ANI_HEADER_BYTES];
  if (size < ANI_HEADER_BYTES || vfs_read(handle, header, ANI_HEADER_BYTES) != ANI_HEADER_BYTES ||
      (get_u32(header) >> 24) != ANI_MAGIC_TOP) {
    report_error(ANI_TAG, "not-ani file %s.ani", file->name);
    return 0;
  }
  const uint32_t n = get_u32(header + 4);
  // Dividing the size avoids the overflow that 4 * n could have: a file of 48 bytes holds at most
  // 10 offsets. A count of 0 passes.
  if (n > (size - ANI_HEADER_BYTES) / 4) {
    report_error(ANI_TAG, "%s.ani\n%u frames do not fit the file\n", file->name, n);
    return 0;
  }
  *format = int(get_u32(header) & 0xFF);
  file->frame_count = int32_t(n);
  return 1;
}

// With one group, frames_per_group stays 0 and a run covers the whole file. Otherwise the division
// drops the remainder: 10 frames in 3 groups give runs of 3 and leave frame 9 outside them.
void compute_timing(ANI_FILE* file) {
  if (file->groups == 1) {
    file->frames_per_group = 0;
    file->ticks_per_loop = ani_ticks_for(file->frame_count, file->speed);
  } else {
    file->frames_per_group = file->frame_count / file->groups;
    file->ticks_per_loop = ani_ticks_for(file->frames_per_group, file->speed);
  }
}

void free_palette(ANI_FILE* file) {
  if (!file->palette) return;
  // Unregistering comes first, so the registry is told about the block while it still exists.
  pal_unregister(file->palette);
  mem_free(file->palette);
  file->palette = nullptr;
  file->palette_count = 0;
}

// A float value times a factor, truncated; false when it is not a number or leaves i32.
bool scaled_int(float value, double factor, int32_t* out) {
  const double v = double(value) * factor;
  // The negated test also catches NaN, for which both comparisons are false. The bounds keep the
  // cast below defined.
  if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
  *out = int32_t(v);
  return true;
}

ANI_FILE* find_ani_file(const char* name) {
  for (ANI_FILE* f = g_ani_files; f; f = f->next)
    if (!strcmp(f->name, name)) return f;
  return nullptr;
}

// One channel of an RGB565 word as 0 .. 255, and the packing back.
void split565(uint16_t c, int* r, int* g, int* b) {
  *r = (c >> 11) << 3;
  *g = ((c >> 5) & 0x3F) << 2;
  *b = (c & 0x1F) << 3;
}
int clamp255(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(v); }

// One player palette: the greys of the file's colours tinted by colour.
void tint_palette(const uint16_t* file_colours, uint16_t colour, uint16_t* out) {
  // A grey's brightness m scales the player colour by m / 200, clamped at 255. For example, grey
  // 0x8410 splits to 128, 128, 128, so red 0xF800 (248, 0, 0) gives 248 * 0.64 = 158, which packs
  // to 0x9800.
  int cr, cg, cb;
  split565(colour, &cr, &cg, &cb);
  for (int i = 0; i < COLOURS; ++i) {
    int r, g, b;
    split565(file_colours[i], &r, &g, &b);
    const int m = (r + g + b) / 3;
    // A colour counts as grey when its three channels lie within 15 of their mean; the others are
    // copied, so coloured parts look the same for all players.
    if (abs(r - m) < 16 && abs(g - m) < 16 && abs(b - m) < 16) {
      const double f = m * 0.005;
      const int nr = clamp255(cr * f), ng = clamp255(cg * f), nb = clamp255(cb * f);
      out[i] = uint16_t(((nr & 0xF8) << 8) | ((ng & 0xFC) << 3) | (nb >> 3));
    } else {
      out[i] = file_colours[i];
    }
  }
}

}  // namespace

// Starts from the truncated quotient and steps until the frame index reaches k without passing it.
// For 10 frames at speed 1536 the guess is 6, whose index is 9, so t becomes 7 with index 10. At
// speed 3072, 4 ticks would reach 12, so the result falls back to 3.
int32_t ani_ticks_for(int32_t frames, int32_t speed) {
  if (speed < 1) return 0;
  const int64_t k = frames, s = speed;
  int64_t t = k * 1024 / s;
  while (t * s / 1024 < k) ++t;
  while (t > 0 && t * s / 1024 > k) --t;
  return t > INT32_MAX ? INT32_MAX : int32_t(t);
}

const RLE_SPRITE* ani_frame(const ANI_FILE* file, int group, uint32_t age) {
  if (!file || !file->frames || file->frame_count <= 0) return nullptr;
  const int64_t groups = file->groups > 0 ? file->groups : 1;
  // The remainder of a negative group is negative, so it is shifted up: group -1 of 3 becomes 2.
  int64_t g = int64_t(group) % groups;
  if (g < 0) g += groups;
  // At speed 1536, age 6 gives 9216 >> 10 = 9. The check below is against the whole table, not the
  // group's end, so a caller must stop at ticks_per_loop to stay within one group.
  const int64_t index = g * file->frames_per_group + ((int64_t(age) * file->speed) >> 10);
  if (index < 0 || index >= file->frame_count) return nullptr;
  return file->frames[index];
}

void ani_draw(const ANI_FILE* file, int x, int y, int depth, const RLE_SPRITE* picture) {
  if (!file || !picture || !file->draw_routine) return;
  file->draw_routine(x, y, depth, file->palette, picture);
}

int ANIMAT_DESC::parse_line(LINE_TOKENIZER* tokens) { return animat_parse_line(this, tokens); }

void init_anim_ref(ANIM_REF* ref) { *ref = ANIM_REF{}; }

int parse_anim_ref(ANIM_REF* ref, int i, const LINE_TOKENIZER* tokens, int default_id, int default_x,
                   int default_y, int default_height, int default_always) {
  // The defaults go in before anything can fail, so after a -1 for a missing or unknown name the
  // reference holds them with a null animation.
  ref->animation = nullptr;
  ref->id = uint8_t(default_id);
  ref->x = int16_t(default_x);
  ref->y = int16_t(default_y);
  ref->height = int16_t(default_height);
  ref->always = uint8_t(default_always);
  if (i < 0 || i >= tokens->count) {
    report_error(SPECS_TAG, "Animation name missing\n");
    return -1;
  }
  DESC* found = nullptr;
  if (!find_animation_desc(&g_animat, tokens->lower_text[i], &found, 1)) return -1;
  ref->animation = static_cast<ANIMAT_DESC*>(found);
  ++i;
  // True for a ";" and also past the last token. The returns below step over a ";" but never
  // beyond the token count.
  auto at_end = [&](int k) { return k >= tokens->count || !strcmp(tokens->raw_text[k], ";"); };
  if (at_end(i)) return i < tokens->count ? i + 1 : i;
  // The draw-list name comes before the offsets, so a line that sets x must name the list as well.
  const int id = parse_flist_id(tokens->lower_text[i]);
  if (id < 0) return -1;
  ref->id = uint8_t(id);
  ++i;
  int16_t* offsets[] = {&ref->x, &ref->y, &ref->height};
  // Stops at the first missing value: for "fire fl_smoke 4 ;" read from token 0, x becomes 4, y
  // and height keep their defaults and the answer is 4.
  for (int16_t* value : offsets) {
    if (at_end(i)) return i < tokens->count ? i + 1 : i;
    *value = int16_t(tokens->int_value[i++]);
  }
  if (at_end(i)) return i < tokens->count ? i + 1 : i;
  ref->always = uint8_t(tokens->int_value[i++] != 0);
  if (i < tokens->count && !strcmp(tokens->raw_text[i], ";")) ++i;
  return i;
}

ANI_FILE* get_ani_file(const LINE_TOKENIZER* tokens) {
  const char* name = tokens->lower_text[0];
  if (strlen(name) > ANI_NAME_SIZE - 1) {
    report_error(SPECS_TAG, "Animation file name %s is longer than %u characters\n", name, ANI_NAME_SIZE - 1);
    return nullptr;
  }
  const uint8_t load = tokens->int_value[3] != 0, checker = tokens->int_value[4] != 0;
  // For a known name the groups and speed on this line are neither checked nor used; the line that
  // created the record decides them.
  if (ANI_FILE* known = find_ani_file(name)) {
    known->load_flag |= load;
    // This matters only until select_ani_format runs, because the flag is read there to choose the
    // routine.
    known->checker_flag |= checker;
    return known;
  }
  const int32_t groups = tokens->int_value[1];
  if (groups < 1) {
    report_error(SPECS_TAG, "Animation %s: %i groups (at least 1)\n", name, groups);
    return nullptr;
  }
  int32_t speed = ANI_SPEED_ONE;
  // A missing speed means one frame per tick. A speed of 0.5 becomes 512, while 0.0005 truncates
  // to 0 and is refused.
  if (tokens->count > 2 && (!scaled_int(tokens->float_value[2], ANI_SPEED_ONE, &speed) || speed < 1)) {
    report_error(SPECS_TAG, "Animation %s: speed %s (1/1024 or more)\n", name, tokens->raw_text[2]);
    return nullptr;
  }
  ANI_FILE* file = static_cast<ANI_FILE*>(mem_alloc(sizeof(ANI_FILE), "ani %s", name));
  if (!file) return nullptr;
  *file = ANI_FILE{};
  memcpy(file->name, name, strlen(name) + 1);
  file->load_flag = load;
  file->checker_flag = checker;
  file->groups = groups;
  file->speed = speed;
  file->format = -1;
  file->next = g_ani_files;
  g_ani_files = file;
  return file;
}

int animat_parse_line(ANIMAT_DESC* desc, const LINE_TOKENIZER* tokens) {
  // Tested before the lookup, so a line over the limit neither creates a record nor changes the
  // flags of a known one.
  if (desc->file_count >= ANIMAT_FILES_MAX) {
    report_error(SPECS_TAG, "Animation %s: more than %i files\n", desc->name, ANIMAT_FILES_MAX);
    return 0;
  }
  ANI_FILE* file = get_ani_file(tokens);
  if (!file) return 0;
  desc->files[desc->file_count++] = file;
  return 1;
}

int select_ani_format(ANI_FILE* file, int format) {
  int kind = PAL_KIND_PLAIN;
  uint32_t palette_bytes = PALETTE_BYTES;
  file->dirty_bits = 2;
  file->shadow_flag = 0;
  switch (format) {
    case 0: file->draw_routine = draw_opaque; break;
    case 1: file->draw_routine = file->checker_flag ? draw_checker : draw_blend; break;
    case 2:
      file->draw_routine = draw_alpha;
      kind = PAL_KIND_LEVELLED;
      palette_bytes = 2 * PALETTE_BYTES;
      break;
    case 3:
      file->draw_routine = draw_shadow;
      file->dirty_bits = 4;
      file->shadow_flag = ANI_SHADOW_FLAG;
      file->format = format;
      // Leaves before the palette is allocated. As -2 is neither -1 nor a palette kind,
      // read_ani_file goes on but registers nothing.
      return -2;
    case 4: file->draw_routine = draw_add; break;
    case 5: report_error(ANI_TAG, "%s.ani\nBright animats not supported yet", file->name); return -1;
    case 6: report_error(ANI_TAG, "%s.ani\n16bpp animats not supported yet", file->name); return -1;
    default: report_error(ANI_TAG, "%s.ani\nUnknown ani format", file->name); return -1;
  }
  // Releases the block of an earlier call, so selecting a format again does not leak it.
  free_palette(file);
  file->palette = mem_alloc(palette_bytes, "anipal");
  if (!file->palette) {
    report_error(ANI_TAG, "%s.ani\nno memory for its palette\n", file->name);
    return -1;
  }
  memset(file->palette, 0, palette_bytes);
  file->palette_count = 1;
  file->format = format;
  return kind;
}

int read_ani_file(ANI_FILE* file) {
  if (file->header_read) return 1;
  char path[ANI_NAME_SIZE + 8];
  snprintf(path, sizeof path, "%s.ani", file->name);
  VFS_OPEN_FILE open_file;
  if (!file_open_checked(path, &open_file.handle, 0)) return 0;
  const uint32_t size = vfs_size(&open_file.handle);
  int format = -1;
  if (!read_header(file, &open_file.handle, size, &format)) return 0;
  // An effect's age is counted in 16 bits: a longer run would never end and hold its
  // pool entry for the whole mission.
  compute_timing(file);
  // Checked before anything is allocated. 70 frames at speed 1 take 71680 ticks and are refused.
  if (file->ticks_per_loop > ANI_TICKS_MAX) {
    report_error(ANI_TAG, "%s.ani\n%i ticks a run, at most %i\n", file->name, file->ticks_per_loop, ANI_TICKS_MAX);
    return 0;
  }
  // Must come before load_frames, which compares the sprite tags with the file->format set here.
  const int kind = select_ani_format(file, format);
  if (kind == -1) return 0;
  if (file->load_flag && !load_frames(file, &open_file.handle, size)) return 0;
  file->header_read = 1;
  if (kind >= 0) {
    char source[ANI_NAME_SIZE + 8];
    snprintf(source, sizeof source, "%s.col", file->name);
    if (!pal_register(uint32_t(kind), source, file->palette)) return 0;
  }
  return 1;
}

int request_ani_frames(ANI_FILE* file) {
  if (frames_present(file)) return 1;
  if (!file->header_read) {
    // Nothing is read yet, so the 1 means only that the request is noted; a read error shows up
    // later in read_ani_file.
    file->load_flag = 1;
    return 1;
  }
  char path[ANI_NAME_SIZE + 8];
  snprintf(path, sizeof path, "%s.ani", file->name);
  VFS_OPEN_FILE open_file;
  if (!file_open_checked(path, &open_file.handle, 0)) return 0;
  const uint32_t size = vfs_size(&open_file.handle);
  // frame_count comes from the earlier read and is not read again, so it is tested against the
  // size the file has now, before load_frames relies on it.
  if (size < ANI_HEADER_BYTES || uint32_t(file->frame_count) > (size - ANI_HEADER_BYTES) / 4) {
    report_error(ANI_TAG, "%s.ani\nfile changed since its header was read\n", file->name);
    return 0;
  }
  return load_frames(file, &open_file.handle, size);
}

void load_animat_frames(DESC* animation) {
  if (!animation) return;
  ANIMAT_DESC* desc = static_cast<ANIMAT_DESC*>(animation);
  // The results are ignored, so one unreadable file does not keep the others from loading.
  for (int32_t i = 0; i < desc->file_count; ++i) request_ani_frames(desc->files[i]);
}

// Files already read answer 1 at once, so calling this again reads only the records still without
// a header.
int load_animations() {
  for (ANI_FILE* f = g_ani_files; f; f = f->next)
    if (!read_ani_file(f)) return 0;
  return 1;
}

void free_animations() {
  while (ANI_FILE* f = g_ani_files) {
    // The head moves on before the record is freed, because next lives inside it.
    g_ani_files = f->next;
    mem_free(f->frames);
    free_palette(f);
    mem_free(f);
  }
}

int make_color_palette(ANI_FILE* file, int n, const uint16_t* colours) {
  // Only the formats with one 256-colour table can take player palettes.
  if (!file || !file->header_read || n < 1 || n > COLOR_PALETTES_MAX ||
      (file->format != 0 && file->format != 1 && file->format != 4)) {
    return 0;
  }
  // The block holds n palettes of 256 words and then the n colours. For n = 3 that is 1542 bytes,
  // with the colours from word 768.
  uint16_t* block = static_cast<uint16_t*>(mem_alloc(size_t(n) * (PALETTE_BYTES + 2), "anicolorpal"));
  if (!block) return 0;
  // The old palette goes only once the new block exists, so running out of memory leaves the file
  // drawable as before.
  free_palette(file);
  memset(block, 0, size_t(n) * PALETTE_BYTES);
  memcpy(block + size_t(n) * COLOURS, colours, size_t(n) * 2);
  // Block, colours and count must be in place before pal_register, since color_palette_generate
  // looks the file up by name and reads all three.
  file->palette = block;
  file->palette_count = n;
  char source[PAL_SOURCE_SIZE];
  // For 3 colours and a file "fire" this gives "!anicolor!3!fire.col"; the reader parses the part
  // from the "3" on.
  snprintf(source, sizeof source, "!%s!%i!%s.col", ANI_COLOR_READER_ID, n, file->name);
  return pal_register(PAL_KIND_PLAIN, source, block);
}

uint32_t color_palette_generate(const char* argument, void* destination, uint32_t maximum) {
  char* end = nullptr;
  const long n = strtol(argument, &end, 10);
  if (!end || *end != '!' || maximum < PALETTE_BYTES) return 0;
  const char* col_name = end + 1;
  const size_t length = strlen(col_name);
  // Requires at least one character before ".col" and at most 15, so the name and its terminator
  // fit the buffer.
  if (length < 5 || length - 4 >= ANI_NAME_SIZE || strcmp(col_name + length - 4, ".col")) return 0;
  char name[ANI_NAME_SIZE];
  memcpy(name, col_name, length - 4);
  name[length - 4] = 0;
  ANI_FILE* file = find_ani_file(name);
  // The offsets below are computed from n, so it must agree with the count recorded for the file's
  // block.
  if (!file || !file->palette || file->palette_count != n || n < 1) return 0;
  uint16_t file_colours[COLOURS];
  uint8_t bytes[PALETTE_BYTES];
  if (!file_read_range(col_name, 0, bytes, int32_t(PALETTE_BYTES))) return 0;
  for (int i = 0; i < COLOURS; ++i) file_colours[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  uint16_t* block = static_cast<uint16_t*>(file->palette);
  const uint16_t* colours = block + size_t(n) * COLOURS;
  // The tint colours lie behind the last palette, so writing palettes does not disturb them.
  // Palette 0 is left out because the caller receives it through destination.
  for (long k = n - 1; k >= 1; --k) tint_palette(file_colours, colours[k], block + size_t(k) * COLOURS);
  uint16_t first[COLOURS];
  tint_palette(file_colours, colours[0], first);
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (int i = 0; i < COLOURS; ++i) {
    // Written low byte first, the order in which the .col bytes were read above, whatever the byte
    // order of the machine.
    out[2 * i] = uint8_t(first[i]);
    out[2 * i + 1] = uint8_t(first[i] >> 8);
  }
  return PALETTE_BYTES;
}
