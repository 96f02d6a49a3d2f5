// The land-object kinds' picture files of the demo, each picture in the coding of the
// layer its kind draws it to, in colours that tell the kinds apart.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// An ellipse of w by h pixels centred on the hot spot, lifted by lift rows, shaded from
// palette entry base, in the coding `tag` (a shadow covers its whole shape).
std::vector<uint8_t> demo_blob(int w, int h, int lift, int base, uint8_t tag);

bool demo_land_pictures(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);
