// The display's pixel format in the record and the conversion of 565 colours to it.
#pragma once
#include <cstdint>

// Derives every pixel-format field of the record from the three channel masks;
// returns the spread mask.
uint32_t set_pixel_masks(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask);
// One 565 colour in the display's format (565 unchanged; 555 red down a bit, green
// losing its lowest bit).
uint16_t convert_565(uint16_t colour);
// count 565 colours to the display's format; the colour key 0xF81F stays as it is.
// Source and destination may be the same array.
void convert_pixels_keyed(const uint16_t* source, uint16_t* destination, int count);
// The low halves of count 4-byte entries converted, the upper halves kept; no key.
void convert_pixels_strided(const uint32_t* source, uint32_t* destination, int count);
