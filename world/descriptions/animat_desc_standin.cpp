// Stand-in for the animation descriptions until they are built: lines name files
// (with groups and speed), and the files of colour format 0 are read whole, checked,
// with their palettes and timing; other formats are refused.
#include <cstdio>
#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "engine/module/module_globals.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/sprite_check.h"
#include "renderer/draw_interface.h"
#include "world/descriptions/animat_desc.h"

namespace {

// Keeps its own list of file records, filled in two steps: parse_line creates or finds a record by
// name, and load_animations later reads the records that have no frames yet. read_file loads a
// file whole, checks its header, offsets and sprites, and then sets frames, draw routine, palette
// and timing together. Frames are therefore never fetched on request, and free_animations releases
// the records with what they hold.
constexpr const char* TAG = "ANIMATION";
ANI_FILE* g_files = nullptr;

uint32_t read_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Divides by speed, so it needs at least 1, which parse_line ensures. 10 frames at speed 1536
// start at 6 ticks, reach only index 9, and so take 7.
int32_t ticks_for(int32_t frames, int32_t speed) {
  int64_t t = int64_t(frames) * 1024 / speed;
  while (t * speed / 1024 < frames) ++t;
  while (t > 0 && t * speed / 1024 > frames) --t;
  return int32_t(t);
}

void blit_depth(int x, int y, int d, const uint16_t* palette, const RLE_SPRITE* sprite) {
  if (g_draw_interface) g_draw_interface->op.blit_sprite_depth(x, y, d, palette, sprite);
}

// The whole file: count, offsets past the table and inside the file, every frame sound.
int read_file(ANI_FILE* file) {
  char name[32];
  std::snprintf(name, sizeof name, "%s.ani", file->name);
  void* data = file_load(name, -1, -1);
  if (!data) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint32_t size = uint32_t(mem_size(data));
  const uint32_t magic = size >= 8 ? read_u32(bytes) : 0;
  const uint32_t count = size >= 8 ? read_u32(bytes + 4) : 0;
  // The size test comes first, so size - 8 cannot wrap.
  bool ok = size >= 8 && (magic >> 24) == 0xB5 && count <= (size - 8) / 4;
  if (ok && (magic & 0xFF) != 0) {
    report_error(TAG, "%s\nUnknown ani format", name);
    mem_free(data);
    return 0;
  }
  auto** frames = ok && count ? static_cast<RLE_SPRITE**>(mem_alloc(sizeof(RLE_SPRITE*) * count + size, "anidata")) : nullptr;
  // A count of 0 fails here, so a file without frames is reported as not an animation file.
  ok = ok && count && frames;
  // The copy keeps the header too, so file offsets index it directly.
  uint8_t* copy = ok ? reinterpret_cast<uint8_t*>(frames + count) : nullptr;
  if (ok) std::memcpy(copy, bytes, size);
  for (uint32_t i = 0; ok && i < count; ++i) {
    const uint32_t offset = read_u32(bytes + 8 + 4 * i);
    // The order matters: the tag is read only after the offset and the sprite have passed. With 3
    // frames the lowest offset accepted is 20.
    ok = offset >= 8 + 4 * count && offset < size && sprite_validate(bytes + offset, size - offset, nullptr, 0) &&
         bytes[offset + 8] == RLE_OPAQUE;
    if (ok) frames[i] = reinterpret_cast<RLE_SPRITE*>(copy + offset);
  }
  mem_free(data);
  if (!ok) {
    mem_free(frames);
    report_error(TAG, "not-ani file %s", name);
    return 0;
  }
  file->frames = frames;
  file->frame_count = int32_t(count);
  file->draw_routine = blit_depth;
  file->dirty_bits = 2;
  file->palette = static_cast<uint16_t*>(mem_alloc(512, "anipal"));
  char palette[32];
  std::snprintf(palette, sizeof palette, "%s.col", file->name);
  if (!file->palette || !pal_register(PAL_KIND_PLAIN, palette, file->palette)) return 0;
  if (file->groups <= 1) {
    file->frames_per_group = 0;
    file->ticks_per_loop = ticks_for(file->frame_count, file->speed);
  } else {
    file->frames_per_group = file->frame_count / file->groups;
    file->ticks_per_loop = ticks_for(file->frames_per_group, file->speed);
  }
  return 1;
}

}  // namespace

int ANIMAT_DESC::parse_line(LINE_TOKENIZER* tokens) {
  const char* file_name = tokens->lower_text[0];
  // Refusals here are silent; DESC::load_file reports the line when it gets the 0.
  if (file_count >= ANIMAT_MAX_FILES || !file_name[0] || std::strlen(file_name) > 15) return 0;
  ANI_FILE* file = g_files;
  while (file && std::strcmp(file->name, file_name)) file = file->next;
  if (!file) {
    // Groups and speed are read only for a new name, so a later line naming the same file cannot
    // change them. Missing values mean one group and one frame per tick; a speed of 0.5 is stored
    // as 512.
    const int32_t groups = tokens->count > 1 ? tokens->int_value[1] : 1;
    const int32_t speed = tokens->count > 2 ? int32_t(tokens->float_value[2] * 1024) : 1024;
    if (groups < 1 || speed < 1) return 0;
    file = static_cast<ANI_FILE*>(mem_alloc(sizeof(ANI_FILE), "ani %s", file_name));
    if (!file) return 0;
    *file = ANI_FILE{};
    std::memcpy(file->name, file_name, std::strlen(file_name) + 1);   // at most 15 characters, checked above
    file->groups = groups;
    file->speed = speed;
    file->next = g_files;
    g_files = file;
  }
  files[file_count++] = file;
  return 1;
}

// Nothing is left to do on request, since load_animations has read the frames in full.
void load_animat_frames(DESC*) {}

int load_animations() {
  for (ANI_FILE* file = g_files; file; file = file->next)
    if (!file->frames && !read_file(file)) return 0;
  return 1;
}

void free_animations() {
  while (ANI_FILE* file = g_files) {
    // The list moves on before the record holding next is freed.
    g_files = file->next;
    if (file->palette) pal_unregister(file->palette);
    mem_free(file->palette);
    mem_free(file->frames);
    mem_free(file);
  }
}
