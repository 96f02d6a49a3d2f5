// The demo's animations, shots and explosions, drawn procedurally: round blobs that grow
// and fade, a rocket pointing in 32 directions, and their palettes.
#include "tools/mkdemo/pictures/demo_effects.h"

#include <cmath>
#include <cstdio>

#include "engine/pictures/palette_writer.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/ani_file_writer.h"
#include "world/descriptions/desc_list_writer.h"
#include "world/map/mines_writer.h"

namespace {

typedef std::map<std::string, std::vector<uint8_t>> FILES;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A disc of radius r in a square picture, centred on its hot spot; index 1 + the distance
// ramp (1 .. 255) inside, 0 outside. shade marks every pixel of the disc (shadows, blends).
RleImage disc(int r, int ramp_offset) {
  RleImage image;
  image.width = image.height = 2 * r + 1;
  image.dx = image.dy = int16_t(-r);
  image.index.assign(size_t(image.width) * image.height, 0);
  image.mask.assign(image.index.size(), 0);
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const int d2 = x * x + y * y;
      if (d2 > r * r) continue;
      const size_t at = size_t(y + r) * image.width + (x + r);
      const int v = 1 + (254 * int(std::sqrt(double(d2)))) / (r > 0 ? r : 1);
      image.index[at] = uint8_t(std::min(255, v + ramp_offset));
      image.mask[at] = 1;
    }
  return image;
}

// A run of frames growing from r0 by step, in the coding of tag.
std::vector<std::vector<uint8_t>> growing(int frames, int r0, int step, uint8_t tag) {
  std::vector<std::vector<uint8_t>> out;
  for (int i = 0; i < frames; ++i) out.push_back(rle_encode(disc(r0 + i * step, i * 8), tag));
  return out;
}

// A rocket: a short bar pointing in direction d (0 .. 31) from the hot spot.
std::vector<uint8_t> rocket_frame(int d) {
  RleImage image;
  image.width = image.height = 17;
  image.dx = image.dy = -8;
  image.index.assign(17 * 17, 0);
  const double a = d * 3.14159265358979 / 16;
  for (int t = -6; t <= 6; ++t) {
    const int x = 8 + int(std::lround(std::cos(a) * t)), y = 8 + int(std::lround(std::sin(a) * t / 2));
    image.index[size_t(y) * 17 + x] = uint8_t(t > 3 ? 250 : 120);
  }
  return rle_encode(image, RLE_TAG_OPAQUE);
}

// A colour ramp from c0 to c1 (8-bit channels); entry 0 stays the colour key.
std::vector<uint16_t> ramp(int r0, int g0, int b0, int r1, int g1, int b1) {
  std::vector<uint16_t> colours(256);
  colours[0] = RLE_DIRECT_KEY;
  for (int i = 1; i < 256; ++i)
    colours[i] = rgb565(r0 + (r1 - r0) * i / 255, g0 + (g1 - g0) * i / 255, b0 + (b1 - b0) * i / 255);
  return colours;
}

void add_ani(FILES& files, const std::string& name, uint8_t format, const std::vector<std::vector<uint8_t>>& frames) {
  files[name + ".ani"] = ani_file_encode(format, frames);
}

bool add_list(FILES& files, const std::string& collection, const std::vector<std::pair<std::string, std::string>>& list,
              std::string& error) {
  std::string text;
  if (!desc_list_encode(collection, list, text, error)) return false;
  files[collection + "\\" + collection] = bytes_of(text);
  return true;
}

void add_desc(FILES& files, const std::string& collection, const std::string& name, const std::string& text) {
  files[collection + "\\" + name] = bytes_of(text);
}

void animation_files(FILES& files) {
  add_ani(files, "muzzle", 0, growing(4, 3, 2, RLE_TAG_OPAQUE));
  files["muzzle.col"] = palette_encode(ramp(255, 255, 200, 255, 120, 0));
  std::vector<std::vector<uint8_t>> blast;
  for (int group = 0; group < 32; ++group)
    for (int f = 0; f < 2; ++f) blast.push_back(rle_encode(disc(6 + 4 * f + (group & 3), group * 4), RLE_TAG_OPAQUE));
  add_ani(files, "blast", 0, blast);
  files["blast.col"] = palette_encode(ramp(255, 250, 180, 120, 20, 0));
  add_ani(files, "smoke", 1, growing(6, 4, 2, RLE_TAG_BLEND));
  files["smoke.col"] = palette_encode(ramp(200, 200, 200, 80, 80, 90));
  add_ani(files, "cloud", 2, growing(5, 5, 3, RLE_TAG_ALPHA));
  std::vector<PALETTE_LEVEL_ENTRY> levels(256);
  for (int i = 0; i < 256; ++i) levels[i] = {rgb565(230 - i / 4, 230 - i / 4, 235 - i / 4), uint8_t(i)};
  files["cloud.col"] = palette_encode_levels(levels);
  add_ani(files, "shade", 3, growing(4, 6, 2, RLE_TAG_SHADOW));
  add_ani(files, "fire", 4, growing(8, 3, 1, RLE_TAG_OPAQUE));
  files["fire.col"] = palette_encode(ramp(255, 230, 60, 160, 10, 0));
  std::vector<std::vector<uint8_t>> rocket;
  for (int d = 0; d < 32; ++d) rocket.push_back(rocket_frame(d));
  add_ani(files, "rocket", 0, rocket);
  // Waves: a pale ring that widens over the water, blended.
  add_ani(files, "ripple", 1, growing(6, 3, 2, RLE_TAG_BLEND));
  files["ripple.col"] = palette_encode(ramp(200, 230, 255, 90, 150, 230));
  files["rocket.col"] = palette_encode(ramp(60, 60, 60, 255, 200, 80));
  // The flag game's flag (coloured by its group), its pole and the side banners.
  add_ani(files, "flag", 0, growing(6, 4, 1, RLE_TAG_OPAQUE));
  files["flag.col"] = palette_encode(ramp(255, 255, 255, 120, 120, 120));
  add_ani(files, "pole", 3, growing(3, 1, 1, RLE_TAG_SHADOW));
  add_ani(files, "banner", 0, growing(4, 2, 1, RLE_TAG_OPAQUE));
  files["banner.col"] = palette_encode(ramp(250, 220, 60, 120, 90, 0));
}

// The game modes' key files: single play has no keys; the flag game captures within two
// cells, gives a side a minute without flags and 30 seconds without units.
void mode_key_files(FILES& files) {
  files["cgame\\cgame"] = {};
  files["cgame\\cgame_flags"] =
      bytes_of("- the flag game\ncapturerange 2\nnoflagstime 60\nnounitstime 30\nanimat flag\nonce 0\n");
}

}  // namespace

bool demo_effect_files(FILES& files, std::string& error) {
  animation_files(files);
  // Animations: name, groups, speed, load flag, checker flag; one file shared by two.
  if (!add_list(files, "animat",
                {{"animat", "muzzle"}, {"animat", "blast"}, {"animat", "smoke"}, {"animat", "cloud"},
                 {"animat", "shade"}, {"animat", "burning"}, {"animat", "rocket"}, {"animat", "wave"},
                 {"animat", "flag"}},
                error))
    return false;
  add_desc(files, "animat", "muzzle", "- a short flash\nmuzzle 1 2\n");
  add_desc(files, "animat", "blast", "- one group per direction\nblast 32 1\n");
  add_desc(files, "animat", "smoke", "smoke 1 0.5 0 1\n");
  add_desc(files, "animat", "cloud", "cloud 1 0.5\n");
  add_desc(files, "animat", "shade", "shade 1 1\n");
  add_desc(files, "animat", "burning", "fire 1 0.75\n- smoke is known: only its flags are taken\nsmoke 1 1 1 1\n");
  add_desc(files, "animat", "rocket", "rocket 32 1\n");
  // Flag, pole, four banners of the own side and four of a foreign one.
  std::string flag = "flag 1 0.25\npole 1 0.25\n";
  for (int k = 0; k < 8; ++k) flag += "banner 1 0.25\n";
  add_desc(files, "animat", "flag", flag);
  mode_key_files(files);
  add_desc(files, "animat", "wave", "- a slow ripple\nripple 1 0.5\n");
  // Screen waves on the water: tries per ticked frame, then the animation reference.
  files["misc\\waves"] = bytes_of("- screen waves\nwave water 3 wave fl_lay\n");
  // Explosions: read before the shots, their fragment shots resolved after.
  if (!add_list(files, "explosions",
                {{"standart", "spark"}, {"standart", "blast"}, {"standart", "splash"}, {"standart", "burn"}}, error))
    return false;
  add_desc(files, "explosions", "spark", "animats 1\nanimat_1 muzzle fl_smoke 0 0 4\nnodamage 0\n");
  add_desc(files, "explosions", "blast",
           "vor 0\nsound explosion 0.8\nanimats 3\nanimat_1 blast\nanimat_2 smoke fl_smoke 0 0 12 1\n"
           "animat_3 shade fl_shadow\nnodamage 0\naddshot shrapnel\naddshotdmg 10\naddshotrnd 0.5\n"
           "addshotnum 3 6\naddshotdelay 0 3\naddshotaccuracy 20 80\n");
  add_desc(files, "explosions", "splash", "vor none\nanimats 1\nanimat_1 cloud fl_smoke\nnodamage 0\n");
  add_desc(files, "explosions", "burn", "vor 1\nsound explosion\nanimats 2\nanimat_1 burning\nanimat_2 cloud fl_smoke 0 0 30\nnodamage 0\n");
  if (!add_list(files, "shots",
                {{"invis", "bullet"}, {"invis", "shrapnel"}, {"pixel", "tracer"}, {"rocket", "katyusha"},
                 {"invis", "bomb"}, {"invis", "flakshell"}, {"pixel", "hshell"}},
                error))
    return false;
  add_desc(files, "shots", "bullet", "hitid bullet\nexplosion default spark\nexplosion water splash\n");
  add_desc(files, "shots", "shrapnel", "hitid shell\nexplosionrnd 0.5\nexplosion default spark\ndestroyland tree lay zabor\n");
  add_desc(files, "shots", "tracer",
           "useh 6\nhitid shell\ncheckstolb 1\nexplosion default blast\nexplosion water splash\ndestroyland all -dom\n");
  // The howitzer's shell on a high arc, hitting wide.
  add_desc(files, "shots", "hshell",
           "useh 40\nhitid heavy\nexplosion default blast\nexplosion water splash\ndestroyland all -dom\n");
  add_desc(files, "shots", "katyusha",
           "useh 24\nbody rocket\nsled 1 smoke fl_smoke 0 0 0 ;\nsled 2 cloud fl_smoke\nsled2x 2 1\nhitid heavy\n"
           "explosion default blast\nexplosion large burn\ndestroyland all\ndz 8\n");
  // The bombers' bomb, and the anti-aircraft shell that bursts among the planes.
  add_desc(files, "shots", "bomb", "hitid heavy\nexplosion default blast\nexplosion water splash\ndestroyland all -dom\n");
  add_desc(files, "shots", "flakshell", "hitid air\nexplosion default spark\n");
  // A mine fires the tracer's blast at its cell; its mark is the first small crater.
  MINES_DESC_TEXT mines;
  mines.shot = "tracer", mines.mark_picture = 0, mines.damage = 60, mines.level = 1, mines.destroyobjs = 1;
  mines.radius = 12;
  std::string text;
  if (!mines_desc_encode(mines, text, error)) return false;
  files["misc\\mines"] = std::vector<uint8_t>(text.begin(), text.end());
  return true;
}
