// The pixel-format fields of the record and the conversion of 565 palettes to the
// display's format.
#include "renderer/device/pixel_format.h"

#include "renderer/device/draw_ops.h"

namespace {

// Zero bits above the highest set bit of a 16-bit mask; 16 for an empty mask.
uint16_t mask_shift(uint16_t mask) {
  uint16_t shift = 0;
  for (uint16_t bit = 0x8000; bit && !(mask & bit); bit >>= 1) ++shift;
  return shift;
}

uint16_t highest_bit(uint16_t mask) { return mask_shift(mask) < 16 ? (uint16_t)(0x8000u >> mask_shift(mask)) : 0; }
uint16_t lowest_bit(uint16_t mask) { return (uint16_t)(mask & (~mask + 1u)); }

// value << count, or >> -count for a negative count.
uint32_t shift_by(uint32_t value, int count) { return count >= 0 ? value << count : value >> -count; }

void store_twice(uint16_t field[2], uint16_t value) { field[0] = field[1] = value; }

}  // namespace

uint32_t set_pixel_masks(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  uint16_t masks[3] = {(uint16_t)red_mask, (uint16_t)green_mask, (uint16_t)blue_mask};
  uint16_t shifts[3] = {mask_shift(masks[0]), mask_shift(masks[1]), mask_shift(masks[2])};
  store_twice(g_draw.red_mask, masks[0]);
  store_twice(g_draw.green_mask, masks[1]);
  store_twice(g_draw.blue_mask, masks[2]);
  g_draw.red_shift = shifts[0];
  g_draw.green_shift = shifts[1];
  g_draw.blue_shift = shifts[2];

  uint16_t top = 0, low = 0;
  for (uint16_t mask : masks) {
    top |= highest_bit(mask);
    low |= lowest_bit(mask);
  }
  store_twice(g_draw.top_bits, top);
  store_twice(g_draw.low_bits, low);
  store_twice(g_draw.not_top_bits, (uint16_t)~top);
  store_twice(g_draw.not_low_bits, (uint16_t)~low);

  // 5 units of blue and 2 of green on a 5-bit scale.
  uint32_t tint = shift_by(5, 11 - shifts[2]) + shift_by(2, 11 - shifts[1]);
  store_twice(g_draw.shadow_tint, (uint16_t)tint);

  // The channel whose shift lies between the other two goes to the upper half.
  int order[3] = {0, 1, 2};
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && shifts[order[j]] < shifts[order[j - 1]]; --j) {
      int swap = order[j];
      order[j] = order[j - 1];
      order[j - 1] = swap;
    }
  uint32_t spread = ((uint32_t)masks[order[1]] << 16) | masks[order[0]] | masks[order[2]];
  g_draw.spread_mask = spread;
  g_draw.spread_top_bits = (((uint32_t)top << 16) | top) & spread;
  return spread;
}

uint16_t convert_565(uint16_t colour) {
  uint32_t red = ((colour & 0xF800u) >> g_draw.red_shift) & g_draw.red_mask[0];
  uint32_t green = (((colour & 0x07E0u) << 5) >> g_draw.green_shift) & g_draw.green_mask[0];
  uint32_t blue = (((colour & 0x001Fu) << 11) >> g_draw.blue_shift) & g_draw.blue_mask[0];
  return (uint16_t)(red | green | blue);
}

void convert_pixels_keyed(const uint16_t* source, uint16_t* destination, int count) {
  for (int i = 0; i < count; ++i) {
    uint16_t colour = source[i];
    destination[i] = colour == COLOUR_KEY ? colour : convert_565(colour);
  }
}

void convert_pixels_strided(const uint32_t* source, uint32_t* destination, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t entry = source[i];
    destination[i] = (entry & 0xFFFF0000u) | convert_565((uint16_t)entry);
  }
}
