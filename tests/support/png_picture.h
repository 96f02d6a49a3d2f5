// A captured PNG read back as 8-bit RGB rows, for tests that look at what was shown.
// Programs that include it link libpng.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PngPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* pixel(int x, int y) const { return &rgb[((size_t)y * (size_t)width + (size_t)x) * 3]; }
  std::vector<int> at(int x, int y) const {
    const uint8_t* p = pixel(x, y);
    return {p[0], p[1], p[2]};
  }
};

inline bool read_png(const std::string& path, PngPicture* picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture->width = (int)image.width;
  picture->height = (int)image.height;
  picture->rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, picture->rgb.data(), 0, nullptr) != 0;
}
