// The curve file's writer and the demo's curves.
#include "units/movement/move_curves_writer.h"

#include "units/movement/move_geometry.h"

namespace {
// Low byte first, so the file's byte order doesn't depend on the host. The cast to unsigned keeps
// a negative value's bit pattern: -256 is 0xFF00 and goes out as 00 FF.
void put_i16(std::vector<uint8_t>& out, int16_t v) {
  out.push_back(uint8_t(uint16_t(v) & 0xFF));
  out.push_back(uint8_t(uint16_t(v) >> 8));
}

constexpr int kDemoPoints = 8;
constexpr int32_t kDemoBulge = 2048;   // the arc's control point beyond the previous centre
}  // namespace

bool move_curves_encode(const std::vector<std::vector<MOVE_CURVE_POINT>>& curves, std::vector<uint8_t>& out,
                        std::string& error) {
  // Tested before the buffer is cleared, so a wrong curve count leaves the caller's bytes as they
  // were. A too long curve is found midway and leaves the curves before it in the buffer, so use
  // it only after true.
  if (curves.size() != size_t(MOVE_CURVES)) {
    error = "curvenew needs 81 curves";
    return false;
  }
  out.clear();
  for (const auto& curve : curves) {
    if (curve.size() > 255) {
      error = "a curve of curvenew holds at most 255 points";
      return false;
    }
    out.push_back(uint8_t(curve.size()));
    for (const MOVE_CURVE_POINT& p : curve) {
      put_i16(out, p.x);
      put_i16(out, p.y);
      put_i16(out, p.third);
    }
  }
  return true;
}

std::vector<std::vector<MOVE_CURVE_POINT>> move_curves_demo() {
  std::vector<std::vector<MOVE_CURVE_POINT>> curves(MOVE_CURVES);
  for (int current = 0; current < MOVE_CURVE_DIRECTIONS; ++current) {
    for (int previous = 0; previous < MOVE_CURVE_DIRECTIONS; ++previous) {
      auto& curve = curves[size_t(current * MOVE_CURVE_DIRECTIONS + previous)];
      if (current == MOVE_NO_STEP) {
        curve.push_back({int16_t(CELL_CENTRE_SUB), int16_t(CELL_CENTRE_SUB), 0});
        continue;
      }
      // In the entered cell's frame the previous centre lies one cell back.
      const double sx = CELL_CENTRE_SUB - MOVE_DX[current] * CELL_SUB, sy = CELL_CENTRE_SUB - MOVE_DY[current] * CELL_SUB;
      const double ex = CELL_CENTRE_SUB, ey = CELL_CENTRE_SUB;
      // Without an arc the control point is the midpoint and the points are evenly spaced: for a
      // step in direction 0, x runs from -4352 in steps of 1024, so the first point is -3328.
      const bool arc = previous != MOVE_NO_STEP && previous != current;
      const double cx = arc ? sx + MOVE_DX[previous] * kDemoBulge : (sx + ex) / 2;
      const double cy = arc ? sy + MOVE_DY[previous] * kDemoBulge : (sy + ey) / 2;
      // Starts at 1 because the vehicle already stands at t = 0. At k = 8, u is 0 and the point is
      // exactly the centre, where the next curve begins.
      for (int k = 1; k <= kDemoPoints; ++k) {
        const double t = double(k) / kDemoPoints, u = 1.0 - t;
        const double x = u * u * sx + 2 * u * t * cx + t * t * ex, y = u * u * sy + 2 * u * t * cy + t * t * ey;
        // The cast truncates toward zero, so the half is added away from zero to round negative
        // coordinates like positive ones.
        curve.push_back({int16_t(x >= 0 ? x + 0.5 : x - 0.5), int16_t(y >= 0 ? y + 0.5 : y - 0.5), int16_t(current * 4)});
      }
    }
  }
  return curves;
}
