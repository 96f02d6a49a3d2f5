// Writer of the sight circle file "circ.dat".
#include "world/players/sight_writer.h"

#include "engine/files/binary_writer.h"

// Packs the circles in radius order into a local writer, so that out is replaced only once every
// radius has passed its checks and a refusal leaves it as it was.
bool circ_dat_encode(const std::vector<std::vector<SIGHT_POINT>>& circles, std::vector<uint8_t>& out,
                     std::string& error) {
  if (circles.size() > size_t(SIGHT_RADIUS_MAX)) {
    error = "circ.dat holds the radii 1 to 31";
    return false;
  }
  BinaryWriter w;
  for (int radius = 1; radius <= SIGHT_RADIUS_MAX; ++radius) {
    const std::vector<SIGHT_POINT> none;
    // Radius r sits at index r - 1: with three circles, radii 1 to 3 are filled and 4 to 31 get a
    // zero count.
    const std::vector<SIGHT_POINT>& points = size_t(radius) <= circles.size() ? circles[radius - 1] : none;
    if (points.size() > 65535) {
      error = "the circle of radius " + std::to_string(radius) + " has more than 65535 points";
      return false;
    }
    w.u16(uint32_t(points.size()));
    for (const SIGHT_POINT& point : points) {
      w.u8(uint8_t(point.dx));
      w.u8(uint8_t(point.dy));
    }
  }
  out = w.take();
  return true;
}
