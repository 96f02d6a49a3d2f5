// The sight data of the demo.
#include "tools/mkdemo/units/demo_sight.h"


#include "world/players/sight_writer.h"

bool demo_sight_in_disc(int dx, int dy, int radius) { return dx * dx + dy * dy <= radius * radius + radius; }

namespace {
bool on_edge(int dx, int dy, int radius) {
  return demo_sight_in_disc(dx, dy, radius) &&
         (!demo_sight_in_disc(dx - 1, dy, radius) || !demo_sight_in_disc(dx + 1, dy, radius) ||
          !demo_sight_in_disc(dx, dy - 1, radius) || !demo_sight_in_disc(dx, dy + 1, radius));
}

// The cells that the game's sight ray from the centre towards (dx, dy) passes on open
// ground (16-bit fixed-point steps along the longer axis), marked in seen.
void trace_ray(int dx, int dy, int radius, std::vector<bool>& seen) {
  const int side = 2 * radius + 1;
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const uint32_t ax = uint32_t(dx < 0 ? -dx : dx), ay = uint32_t(dy < 0 ? -dy : dy);
  int mx = sx, my = 0, nx = 0, ny = sy;   // major and minor steps
  uint32_t fraction = 0, steps = ax;
  if (ax > ay) {
    fraction = ay * 65535u / ax;
  } else if (ax < ay) {
    mx = 0, my = sy, nx = sx, ny = 0, fraction = ax * 65535u / ay, steps = ay;
  } else {
    my = sy, ny = 0;   // diagonal: both axes at every step
  }
  int x = 0, y = 0;
  uint32_t accumulator = 32768;
  for (uint32_t k = 0; k < steps; ++k) {
    x += mx, y += my;
    accumulator += fraction;
    if (accumulator > 65536) x += nx, y += ny, accumulator -= 65536;
    if (x >= -radius && x <= radius && y >= -radius && y <= radius)
      seen[size_t(y + radius) * side + (x + radius)] = true;
  }
}
}  // namespace

std::vector<SIGHT_POINT> demo_sight_circle(int radius) {
  // Rays to the edge cells miss a few cells inside the disc; those become targets of
  // their own.
  const int side = 2 * radius + 1;
  std::vector<bool> seen(size_t(side) * side, false);
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (on_edge(dx, dy, radius)) trace_ray(dx, dy, radius, seen);
  std::vector<SIGHT_POINT> upper;
  for (int dx = radius; dx >= -radius; --dx) {
    for (int dy = -radius; dy <= 0; ++dy) {
      const bool missed = demo_sight_in_disc(dx, dy, radius) && !seen[size_t(dy + radius) * side + (dx + radius)];
      if (on_edge(dx, dy, radius) || (missed && (dx != 0 || dy != 0)))
        upper.push_back(SIGHT_POINT{int8_t(dx), int8_t(dy)});
    }
  }
  std::vector<SIGHT_POINT> circle = upper;
  for (auto it = upper.rbegin(); it != upper.rend(); ++it) circle.push_back(SIGHT_POINT{it->dx, int8_t(-it->dy)});
  return circle;
}

bool demo_sight_files(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  std::vector<std::vector<SIGHT_POINT>> circles;
  for (int radius = 1; radius <= SIGHT_RADIUS_MAX; ++radius) circles.push_back(demo_sight_circle(radius));
  if (!circ_dat_encode(circles, files["circ.dat"], error)) return false;
  // The loader needs the planes' file to be there; nothing reads its contents.
  files["plane.vis"] = std::vector<uint8_t>(4, 0);
  return true;
}
