// Seeds of the unit-description fuzzers: soldier graphics files, paratrooper picture
// files and description texts, sound and broken.
#include "tools/fuzz_corpus/unit_seeds.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tools/rle/rle_codec.h"
#include "world/descriptions/units/unit_graphics_writer.h"

namespace {

// Builds small input files for three fuzz targets and writes each set into its own folder. The
// sound graphics files are made-up sprites put through the encoders, and most broken ones are such
// a file with a few bytes overwritten or cut off. A seed pairs a file name with a function, so its
// bytes are made only when write_seeds reaches it. The folders have to be created first, because
// opening an output file does not create them.
typedef std::vector<uint8_t> BYTES;

bool write_file(const fs::path& path, const BYTES& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(out);
}

// Overwrites four bytes in place, lowest byte first. The buffer is not grown, so offset + 3 must
// already lie inside it.
void patch_u32(BYTES& bytes, size_t offset, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(v >> (8 * i));
}

// Varies size, colour and tag with the number: 5 gives a 4 by 2 picture of index 6 with the alpha
// tag, 6 a 2 by 2 picture of index 7 with the opaque tag. The first pixel is 0, so no picture is
// of one colour throughout.
BYTES sprite(int which) {
  RleImage image;
  image.width = 2 + which % 3;
  image.height = 2;
  image.index.assign(size_t(image.width) * 2, uint8_t(1 + which % 200));
  image.index[0] = 0;
  return rle_encode(image, which % 2 ? RLE_TAG_ALPHA : RLE_TAG_OPAQUE);
}

// With per_group 0 the 80 groups are still passed to the encoder, each of them empty.
BYTES soldier(int per_group) {
  std::vector<std::vector<BYTES>> groups(80);
  for (int g = 0; g < 80; ++g)
    for (int i = 0; i < per_group; ++i) groups[g].push_back(sprite(g + i));
  return soldier_graphics_encode(groups);
}

BYTES para(int frames) {
  std::vector<BYTES> sprites;
  for (int i = 0; i < 2 * frames; ++i) sprites.push_back(sprite(i));
  return para_pictures_encode(sprites);
}

struct SEED {
  const char* name;
  std::function<BYTES()> make;
};

bool write_seeds(const fs::path& folder, const std::vector<SEED>& seeds) {
  for (const SEED& s : seeds)
    if (!write_file(folder / s.name, s.make())) return false;
  return true;
}

// A description text behind the byte that chooses its class (see tests/fuzz/units/unit_inputs.h).
std::function<BYTES()> text(uint8_t kind, const std::string& body) {
  return [kind, body] {
    BYTES out(body.size() + 1);
    out[0] = kind;
    std::copy(body.begin(), body.end(), out.begin() + 1);
    return out;
  };
}

}  // namespace

bool write_unit_seeds(const fs::path& root) {
  // The patches treat offset 0 as a count, 4 as a size and 8 as the first sprite offset. With one
  // sprite in the first group its data is taken to start at 8 + 4 = 12, so the last seed damages
  // bytes 9 and 10 of that sprite.
  const std::vector<SEED> soldiers = {
      {"good-two-per-group.rs2", [] { return soldier(2); }},
      {"good-empty-groups.rs2", [] { return soldier(0); }},
      {"bad-79-groups.rs2", [] { BYTES b = soldier(1); b.resize(b.size() - 6); return b; }},
      {"bad-size-past-end.rs2", [] { BYTES b = soldier(1); patch_u32(b, 4, 0x7FFFFFF0u); return b; }},
      {"bad-count-beyond-size.rs2", [] { BYTES b = soldier(1); patch_u32(b, 0, 1000); return b; }},
      {"bad-offset-outside.rs2", [] { BYTES b = soldier(2); patch_u32(b, 8, 4000); return b; }},
      {"bad-broken-sprite.rs2", [] { BYTES b = soldier(1); b[8 + 4 + 9] = b[8 + 4 + 10] = 0xFF; return b; }},
  };
  // Here the offsets follow the count directly. para(2) has four sprites, so its table ends at 4 +
  // 4 * 4 = 20 and an offset of 8 points back into it; an offset equal to the file size is the
  // first one past the end. A count of 0x40000000 times four bytes is 2^32, which is 0 in 32 bits.
  const std::vector<SEED> paras = {
      {"good-three-frames.pck", [] { return para(3); }},
      {"good-no-frames.pck", [] { return para(0); }},
      {"bad-count-too-large.pck", [] { BYTES b = para(2); patch_u32(b, 0, 0x40000000u); return b; }},
      {"bad-offset-in-table.pck", [] { BYTES b = para(2); patch_u32(b, 4, 8); return b; }},
      {"bad-offset-past-end.pck", [] { BYTES b = para(2); patch_u32(b, 8, uint32_t(b.size())); return b; }},
      {"bad-short.pck", [] { return BYTES{1, 0}; }},
      {"bad-broken-sprite.pck", [] { BYTES b = para(1); b[4 + 8 + 9] = b[4 + 8 + 10] = 0xFF; return b; }},
  };
  // 31 values here and the two of the seed's ez1 line make 33, one more than the 32 in the seed's
  // name.
  std::string long_ez2 = "ez2";
  for (int i = 0; i < 31; ++i) long_ez2 += " 1";
  const std::vector<SEED> descriptions = {
      {"good-tank.txt", text(2, "- a tank\nname \"T-34 tank\"\nfile t34\nhealth 400\nsight 8 12\nalarmrange 4 9\n"
                                "engine whell\nmovespeed 1.5 0.5\ndavirange auto\ncamouflage german\n")},
      {"good-tank2.txt", text(3, "file cmd\nbase base\nturndelay 2 4\n")},
      {"good-guner.txt", text(9, "file !crew\nanispeed run -1 0 -1 0\ncancrouchexpa never\ncrouchsight 4 6\n"
                                 "sayselect 2 click\nmineammo 4\n")},
      {"good-gruz.txt", text(11, "file g\nart crew\nez2 3 4 5\nez1 1 2\nanireload 1 2 40\nammoregendelay 1 2 3 4\n")},
      {"good-para.txt", text(1, "file p\nart crew\nfallspeed 1\nparaframedelay 3\n")},
      {"good-crate.txt", text(16, "art crew\nani 3\n")},
      {"good-house.txt", text(17, "health 300\n")},
      {"good-plane.txt", text(18, "file d\nspeed 4\nturn 2\nsight 50\nfirespeed -999\n")},
      {"bad-sight-too-short.txt", text(2, "file t\nsight 40\n")},
      {"bad-tank2-without-base.txt", text(3, "file cmd\n")},
      {"bad-plane-without-turn.txt", text(18, "file d\nspeed 4\n")},
      {"bad-share-of-another-class.txt", text(9, "file !base\n")},
      {"bad-obstacles-past-32.txt", text(11, "file g\nart crew\nez1 1 2\n" + long_ez2 + "\n")},
      {"bad-never-lands.txt", text(1, "file p\nart crew\nfallspeed 0.001\n")},
      {"bad-rank-five.txt", text(0, "file c\nsayack 5 move click\n")},
      {"bad-gun-without-crew.txt", text(6, "file g\nart none\n")},
  };
  std::error_code code;
  // The error code is not looked at: if a folder could not be made, opening the first file in it
  // fails and write_seeds returns false.
  for (const char* target : {"soldier_graphics", "para_pictures", "unit_desc"}) fs::create_directories(root / target, code);
  return write_seeds(root / "soldier_graphics", soldiers) && write_seeds(root / "para_pictures", paras) &&
         write_seeds(root / "unit_desc", descriptions);
}
