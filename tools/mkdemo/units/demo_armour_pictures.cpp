// The demo tanks' pictures, drawn in map space and projected: hull, track and damage rows,
// wreck, shadows and turrets for every facing, the hot tables that match them, the
// tank2's own turrets in another hue, and the firing flashes of 32 directions.
#include "tools/mkdemo/units/demo_armour_pictures.h"

#include "tools/mkdemo/units/demo_unit_colours.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/files/rs2_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/mkdemo/units/demo_unit_colours.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/ani_file_writer.h"
#include "world/descriptions/desc_list_writer.h"
#include "world/descriptions/units/unit_graphics_writer.h"

namespace {

typedef std::map<std::string, std::vector<uint8_t>> FILES;
constexpr double PI = 3.14159265358979;
constexpr int SIDE = 64;   // every picture is a 64 x 64 box around its hot spot

// Map offset (u along the facing, v across it) of a screen offset from the hot spot.
void map_of_screen(double sx, double sy, double a, double* u, double* v) {
  const double mx = sy + sx / 2, my = sy - sx / 2;
  *u = mx * std::cos(a) + my * std::sin(a);
  *v = -mx * std::sin(a) + my * std::cos(a);
}

// The screen offset of map offset (u, v) at facing angle a, lifted by h pixels.
std::pair<int32_t, int32_t> screen_of_map(double u, double v, double a, double h) {
  const double mx = u * std::cos(a) - v * std::sin(a), my = u * std::sin(a) + v * std::cos(a);
  return {int32_t(std::lround(mx - my)), int32_t(std::lround((mx + my) / 2 - h))};
}

// The picture cut to the box of its drawn pixels (one transparent pixel when it has none),
// its hot spot kept: the smaller the box, the fewer cells it marks.
RleImage cropped(const RleImage& image) {
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.index[size_t(y) * image.width + x] || image.mask[size_t(y) * image.width + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) left = right = top = bottom = 0;
  RleImage out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.dx = int16_t(image.dx + left);
  out.dy = int16_t(image.dy + top);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      out.index.push_back(image.index[size_t(y) * image.width + x]);
      out.mask.push_back(image.mask[size_t(y) * image.width + x]);
    }
  return out;
}

// A picture whose pixel at map offset (u, v) takes colour(u, v) (0: transparent), lifted
// by h screen pixels; shadows take the mask alone.
std::vector<uint8_t> picture(int facing, double h, uint8_t tag, const std::function<int(double, double)>& colour) {
  RleImage image;
  image.width = image.height = SIDE;
  image.dx = image.dy = int16_t(-SIDE / 2);
  image.index.assign(size_t(SIDE) * SIDE, 0);
  image.mask.assign(image.index.size(), 0);
  const double a = facing * PI / 16;
  for (int y = 0; y < SIDE; ++y)
    for (int x = 0; x < SIDE; ++x) {
      double u, v;
      map_of_screen(x - SIDE / 2, y - SIDE / 2 + h, a, &u, &v);
      const int c = colour(u, v);
      if (c <= 0) continue;
      image.index[size_t(y) * SIDE + x] = uint8_t(c);
      image.mask[size_t(y) * SIDE + x] = tag == RLE_TAG_SHADOW;   // the blended coding's mask: 50 % runs
    }
  return rle_encode(cropped(image), tag);
}

bool box(double u, double v, double half_u, double half_v) { return std::fabs(u) <= half_u && std::fabs(v) <= half_v; }

// Geometry in map pixels.
constexpr double HULL_U = 14, HULL_V = 8, HULL_LIFT = 2;
constexpr double TURRET_U = 6, TURRET_V = 5, BARREL = 20, TURRET_LIFT = 6, MOUNT_BACK = 2;
constexpr double SHADOW_SHIFT = 3;   // shadows fall toward +x +y on the map

int track_colour(double u, double v) {
  const double a = std::fabs(v);
  return std::fabs(u) <= HULL_U && a >= HULL_V - 2 && a <= HULL_V ? DEMO_ARMOUR_TRACK + (int(u + 15) % 3) * 4 : 0;
}
// The hull with its tracks: an intact tank needs no overlay picture.
int hull_colour(double u, double v) {
  if (const int track = track_colour(u, v)) return track;
  return box(u, v, HULL_U, HULL_V) ? DEMO_ARMOUR_HULL + 4 + int(u + HULL_U) * 10 / int(2 * HULL_U + 1) : 0;
}
int no_colour(double, double) { return 0; }
int soot_colour(double u, double v) {
  const bool spot = (u - 3) * (u - 3) + v * v < 9 || (u + 6) * (u + 6) + (v - 3) * (v - 3) < 5;
  return spot && box(u, v, HULL_U, HULL_V) ? DEMO_ARMOUR_SOOT + 4 : 0;
}
int wreck_colour(double u, double v) { return box(u, v, HULL_U, HULL_V) ? DEMO_ARMOUR_WRECK + 3 + int(u + HULL_U) / 6 : 0; }
int scorch_colour(double u, double v) { return u * u + v * v < 18 * 18 ? DEMO_ARMOUR_SCORCH + 2 + int(u * u + v * v) % 7 : 0; }
int turret_colour(double u, double v) {
  if (box(u, v, TURRET_U, TURRET_V)) return DEMO_ARMOUR_TURRET + 6 + int(u + TURRET_U) * 6 / int(2 * TURRET_U + 1);
  return u >= 0 && u <= BARREL && std::fabs(v) <= 1.2 ? DEMO_ARMOUR_TURRET + 15 : 0;
}
int dead_turret_colour(double u, double v) {
  if (box(u, v, TURRET_U, TURRET_V)) return DEMO_ARMOUR_WRECK + 2;
  return u >= 0 && u <= BARREL / 2 && std::fabs(v) <= 1 ? DEMO_ARMOUR_WRECK + 1 : 0;
}
std::function<int(double, double)> shadow_of(int (*shape)(double, double)) {
  return [shape](double u, double v) { return shape(u - SHADOW_SHIFT, v); };
}

// The colour table: hull, wreck, track, turret, soot and scorch ramps of 16 entries each.
std::vector<uint16_t> armour_colours(int tr, int tg, int tb) {
  std::vector<uint16_t> c(256, 0);
  c[0] = RLE_DIRECT_KEY;
  for (int i = 0; i < 16; ++i) {
    c[DEMO_ARMOUR_HULL + i] = rgb565(60 + i * 6, 72 + i * 6, 70 + i * 5);   // a steel grey, unlike the grass
    c[DEMO_ARMOUR_WRECK + i] = rgb565(30 + i * 3, 30 + i * 3, 30 + i * 3);
    c[DEMO_ARMOUR_TRACK + i] = rgb565(60 + i * 2, 55 + i * 2, 50 + i * 2);
    c[DEMO_ARMOUR_TURRET + i] = rgb565(tr * (4 + i) / 19, tg * (4 + i) / 19, tb * (4 + i) / 19);
    c[DEMO_ARMOUR_SOOT + i] = rgb565(10 + i, 10 + i, 10 + i);
    c[DEMO_ARMOUR_SCORCH + i] = rgb565(70 + i * 3, 50 + i * 2, 30 + i);
  }
  return c;
}

std::vector<std::vector<uint8_t>> turret_pictures() {
  std::vector<std::vector<uint8_t>> p;
  for (int f = 0; f < 32; ++f) p.push_back(picture(f, 0, RLE_TAG_BLEND, turret_colour));
  for (int f = 0; f < 32; ++f) p.push_back(picture(f, 0, RLE_TAG_BLEND, dead_turret_colour));
  for (int f = 0; f < 32; ++f) p.push_back(picture(f, -TURRET_LIFT, RLE_TAG_SHADOW, shadow_of(turret_colour)));
  return p;
}

}  // namespace

std::vector<std::vector<uint8_t>> demo_tank_pictures() {
  std::vector<std::vector<uint8_t>> p;
  int (*const rows[])(double, double) = {hull_colour, no_colour, soot_colour, wreck_colour, scorch_colour};
  for (auto* shape : rows)
    for (int f = 0; f < 32; ++f)
      p.push_back(shape == no_colour ? std::vector<uint8_t>() : picture(f, HULL_LIFT, RLE_TAG_BLEND, shape));
  for (int f = 0; f < 32; ++f) p.push_back(picture(f, 0, RLE_TAG_SHADOW, shadow_of(hull_colour)));
  for (auto& t : turret_pictures()) p.push_back(std::move(t));
  return p;
}

namespace {

// The barrel's tip by turret facing, from the mount.
std::vector<std::pair<int32_t, int32_t>> muzzle_table() {
  std::vector<std::pair<int32_t, int32_t>> t;
  for (int f = 0; f < 32; ++f) t.push_back(screen_of_map(BARREL, 0, f * PI / 16, 0));
  return t;
}

}  // namespace

// Mount by hull facing, muzzle by turret facing (from the mount), hull weapon by hull
// facing (none while the hull faces the four steps round 8).
std::vector<std::pair<int32_t, int32_t>> demo_tank_hot_points() {
  std::vector<std::pair<int32_t, int32_t>> t;
  for (int f = 0; f < 32; ++f) t.push_back(screen_of_map(-MOUNT_BACK, 0, f * PI / 16, TURRET_LIFT));
  for (auto& m : muzzle_table()) t.push_back(m);
  for (int f = 0; f < 32; ++f)
    t.push_back(f >= DEMO_NO_HULL_WEAPON_FIRST && f < DEMO_NO_HULL_WEAPON_FIRST + DEMO_NO_HULL_WEAPON_COUNT
                    ? std::pair<int32_t, int32_t>{0x7fffffff, 0}
                    : screen_of_map(HULL_U, -3, f * PI / 16, HULL_LIFT + 1));
  return t;
}

namespace {

// A flash of `frames` frames per direction, growing from r0: a blob stretched along it.
std::vector<std::vector<uint8_t>> flash_frames(int frames, double r0) {
  std::vector<std::vector<uint8_t>> out;
  for (int g = 0; g < 32; ++g)
    for (int k = 0; k < frames; ++k) {
      const double r = r0 + k;
      out.push_back(picture(g, 0, RLE_TAG_OPAQUE, [r](double u, double v) {
        const double d = (u - r) * (u - r) / (r * r) + v * v / (r * r / 4);
        return d <= 1 ? 1 + int(254 * d) : 0;
      }));
    }
  return out;
}

std::vector<uint16_t> flash_colours() {
  std::vector<uint16_t> c(256);
  c[0] = RLE_DIRECT_KEY;
  for (int i = 1; i < 256; ++i) c[i] = rgb565(255, 250 - i * 2 / 3, 200 - i * 3 / 4);
  return c;
}

}  // namespace

std::vector<uint16_t> demo_armour_colours(bool command_turret) {
  return command_turret ? armour_colours(240, 150, 60) : armour_colours(190, 70, 80);
}

bool demo_armour_pictures(FILES& files, std::string& error) {
  const std::vector<uint16_t> tank = demo_armour_colours(false), command = demo_armour_colours(true);
  files["t34.col"] = palette_encode(tank);
  files["t34.hot"] = hot_encode(demo_tank_hot_points());
  if (!pck_encode(demo_tank_pictures(), files["t34.pck"], error)) return false;
  // The anti-aircraft vehicle draws as a tank: the tank's pictures, its mount table and
  // eight barrel tables (ground 0-3, air 0-3) of the tank's muzzle points.
  // Its table is the tank's with hull and turret ramps of its own key colour (the hull's
  // ending in it), so a screenshot tells it from the tanks.
  std::vector<uint16_t> flakv = tank;
  const uint16_t key = demo_key_colour("mzenit");
  const int kr = (key >> 11) * 255 / 31, kg = (key >> 5 & 63) * 255 / 63, kb = (key & 31) * 255 / 31;
  for (int i = 0; i < 16; ++i) {
    flakv[size_t(DEMO_ARMOUR_HULL + i)] = rgb565(kr * (i + 4) / 19, kg * (i + 4) / 19, kb * (i + 4) / 19);
    flakv[size_t(DEMO_ARMOUR_TURRET + i)] = rgb565(kr * (i + 4) / 27, kg * (i + 4) / 27, kb * (i + 4) / 27);
  }
  files["flakv.col"] = palette_encode(flakv);
  files["flakv.pck"] = files["t34.pck"];
  std::vector<std::pair<int32_t, int32_t>> flak = demo_tank_hot_points();
  flak.resize(32);
  // Four barrels side by side around the mount, the air set raised.
  for (int barrel = 0; barrel < 8; ++barrel)
    for (auto m : muzzle_table()) {
      m.first += (barrel & 1 ? 2 : -2) + (barrel & 2 ? 1 : -1);
      m.second += (barrel & 2 ? 1 : -1) - (barrel >= 4 ? 4 : 0);
      flak.push_back(m);
    }
  files["flakv.hot"] = hot_encode(flak);
  files["t34cmd.col"] = palette_encode(command);
  files["t34cmd.hot"] = hot_encode(muzzle_table());
  if (!pck_encode(turret_pictures(), files["t34cmd.pck"], error)) return false;
  files["gunflash.ani"] = ani_file_encode(0, flash_frames(3, 4));
  files["gunflash.col"] = palette_encode(flash_colours());
  files["mgflash.ani"] = ani_file_encode(0, flash_frames(2, 2));
  files["mgflash.col"] = files["gunflash.col"];
  const std::string gun = "- the main guns' flash, one group per direction\ngunflash 32 0.5\n";
  const std::string mg = "- the hull guns' flash\nmgflash 32 1\n";
  files["animat\\gunflash"].assign(gun.begin(), gun.end());
  files["animat\\mgflash"].assign(mg.begin(), mg.end());
  std::string list;
  if (!desc_list_encode("animat", {{"animat", "gunflash"}, {"animat", "mgflash"}}, list, error)) return false;
  std::vector<uint8_t>& animat = files["animat\\animat"];
  animat.insert(animat.end(), list.begin(), list.end());
  return true;
}
