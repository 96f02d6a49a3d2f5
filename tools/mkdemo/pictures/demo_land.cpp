// Procedural pictures of the land-object kinds: small blobs, flat patches and ridges.
#include "tools/mkdemo/pictures/demo_land.h"

#include "engine/files/rs2_writer.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/rle/rle_codec.h"
#include "world/land/buildings/bridges_writer.h"
#include "world/land/kinds/cliffs_writer.h"
#include "engine/pictures/palette_writer.h"
#include "world/land/kinds/destroyables_writer.h"
#include "world/land/buildings/houses_writer.h"

namespace {

}  // namespace

// An ellipse of w by h pixels centred on the hot spot, lifted by lift rows, shaded from base.
std::vector<uint8_t> demo_blob(int w, int h, int lift, int base, uint8_t tag) {
  RleImage image;
  image.width = w;
  image.height = h;
  image.dx = int16_t(-w / 2);
  image.dy = int16_t(-h / 2 - lift);
  image.index.assign(size_t(w) * h, 0);
  image.mask.assign(image.index.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5 - w / 2.0) / (w / 2.0), v = (y + 0.5 - h / 2.0) / (h / 2.0);
      if (u * u + v * v > 1.0) continue;
      const size_t at = size_t(y) * w + x;
      image.index[at] = uint8_t(base + (v < -0.3 ? 13 : 6 + (x + y) % 3));
      image.mask[at] = tag == RLE_TAG_SHADOW ? 1 : 0;
    }
  return rle_encode(image, tag);
}

bool demo_land_pictures(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
  // Flat decorations: field patches ("fre") and sand patches ("trop"), drawn to level 0 (0xA2).
  std::vector<std::vector<uint8_t>> fre(8), trop(8);
  for (int t = 0; t < 8; ++t) {
    fre[t] = demo_blob(14 + 2 * t, 7 + t, 0, DEMO_FIELD, RLE_TAG_BLEND);
    trop[t] = demo_blob(12 + 2 * t, 6 + t, 0, DEMO_SAND, RLE_TAG_BLEND);
  }
  // Craters: groups 0 and 1 with four and two variants, dark stone (level 0).
  std::vector<std::vector<uint8_t>> vor(16);
  for (int v = 0; v < 4; ++v) vor[v] = demo_blob(18 + 2 * v, 9 + v, 0, DEMO_STONE, RLE_TAG_BLEND);
  for (int v = 0; v < 2; ++v) vor[8 + v] = demo_blob(28 + 4 * v, 14 + 2 * v, 0, DEMO_STONE, RLE_TAG_BLEND);
  // Cliffs: a grey ridge on level 1 and its crest on level 4 (both 0xA2); types 0 and 65.
  std::vector<std::vector<uint8_t>> cliff(66);
  for (int t : {0, 65}) cliff[t] = cliff_record_encode(demo_blob(60, 20, 4, DEMO_GREY, RLE_TAG_BLEND),
                                                        demo_blob(40, 10, 14, DEMO_GREY, RLE_TAG_BLEND));
  // Trees (types 0-3, draw level 3): a green crown on level 3, the trunk on the depth layer
  // (0xA1), a shadow (0xA3); knocked down, a brown log.
  std::vector<std::vector<uint8_t>> tree(4);
  for (int t = 0; t < 4; ++t) {
    STATE_PICTURE_SET p;
    p.picture[0] = demo_blob(4, 10, 6, DEMO_WOOD, RLE_TAG_OPAQUE);
    p.picture[1] = demo_blob(16, 5, 0, DEMO_WOOD, RLE_TAG_OPAQUE);
    p.picture[2] = demo_blob(18 + 2 * t, 8, -2, 0, RLE_TAG_SHADOW);
    p.picture[4] = demo_blob(18 + 2 * t, 16 + 2 * t, 16, DEMO_LEAVES, RLE_TAG_BLEND);
    tree[t] = tree_record_encode(uint32_t(t % 2), 10, p);
  }
  // "lay" (types 0-3, draw level 2): roof-coloured crates, type 1 destroyable.
  std::vector<std::vector<uint8_t>> lay(4);
  for (int t = 0; t < 4; ++t)
    lay[t] = lay_record_encode(t == 1 ? 10 : 0, demo_blob(12, 10, 4, DEMO_ROOF, RLE_TAG_BLEND),
                               demo_blob(14, 6, 0, DEMO_ROOF, RLE_TAG_BLEND));
  // Obstacles (types 0-3, draw level 2): grey tank traps blocking their own square; knocked
  // down, a low heap.
  std::vector<std::vector<uint8_t>> stand(4);
  uint8_t footprint[196] = {};
  footprint[6 * 14 + 6] = 0x01;
  for (int t = 0; t < 4; ++t) {
    STATE_PICTURE_SET p;
    p.picture[2] = demo_blob(16, 6, -2, 0, RLE_TAG_SHADOW);
    p.picture[4] = demo_blob(14, 14, 6, DEMO_GREY, RLE_TAG_BLEND);
    p.picture[5] = demo_blob(16, 6, 0, DEMO_GREY, RLE_TAG_BLEND);
    stand[t] = stand_record_encode(uint32_t(t % 8), 1, 12, footprint, p);
  }
  if (!rs2_encode(stand, files["stand.rs2"], error)) return false;
  // Fences: 128 records of a picture and its shadow; intact pictures on the depth layer
  // (0xA1), broken ones on level 2 (0xA2). Wooden posts and rails, type 1 in stone.
  std::vector<std::vector<uint8_t>> zabor(128);
  for (int i = 0; i < 128; ++i) {
    const int r = i % 40, base = i / 40 == 1 ? DEMO_STONE : DEMO_WOOD;
    const bool post = r >= 24, broken = post ? (r - 24) >= 8 : (r & 4) != 0;
    const int shape = r & 3;
    std::vector<uint8_t> picture =
        post ? demo_blob(4, broken ? 4 : 14, broken ? 0 : 7, base, broken ? RLE_TAG_BLEND : RLE_TAG_OPAQUE)
             : demo_blob(shape % 2 ? 14 : 16, broken ? 3 : 8, broken ? 0 : 4, base, broken ? RLE_TAG_BLEND : RLE_TAG_OPAQUE);
    const std::vector<uint8_t> shade = demo_blob(12, 4, -2, 0, RLE_TAG_SHADOW);
    std::vector<uint8_t> record(4);
    for (int k = 0; k < 4; ++k) record[k] = uint8_t(picture.size() >> (8 * k));
    record.insert(record.end(), picture.begin(), picture.end());
    record.insert(record.end(), shade.begin(), shade.end());
    zabor[i] = record;
  }
  if (!rs2_encode(zabor, files["zabor.rs2"], error)) return false;
  // Pontoons: 48 records, groups of 8 with 3 variants each, wooden decks on level 1 (0xA2).
  std::vector<std::vector<uint8_t>> pont(48);
  for (int g = 0; g < 6; ++g)
    for (int v = 0; v < 3; ++v) pont[g * 8 + v] = demo_blob(56 - 2 * v, 26, 0, DEMO_WOOD, RLE_TAG_BLEND);
  if (!rs2_encode(pont, files["pont.rs2"], error)) return false;
  // The road bridge, kind 0: a roadway of six cells eastwards from the site on its row,
  // open in states 0 to 2, blocked when destroyed; a stone deck on level 1 per state.
  std::vector<uint8_t> grid(484, 0);
  for (int r = 10; r <= 11; ++r)
    for (int c = 10; c < 22; ++c) grid[size_t(r) * 22 + size_t(c)] = 0x01 | 0x04 | 0x10 | 0x20 | 0x40;
  std::vector<std::vector<uint8_t>> deck(10);
  deck[0] = demo_blob(150, 30, -40, DEMO_STONE, RLE_TAG_BLEND);
  deck[1] = demo_blob(150, 20, -50, 0, RLE_TAG_SHADOW);
  for (int st = 0; st < 4; ++st) deck[2 + 2 * st] = demo_blob(20 + 10 * st, 10, -40, DEMO_ROAD, RLE_TAG_BLEND);
  const std::vector<uint8_t> bridge_colours = palette_encode(demo_game_palette());
  std::vector<std::vector<uint8_t>> most = {bridge_record_encode(bridge_colours, 0, grid, deck)};
  if (!rs2_encode(most, files["most.rs2"], error)) return false;
  // Houses: kinds 0 to 3 of 240, a 3 by 3 block of cells round the site cell, the middle
  // one stopping sight until state 2; roofs on the draw level, walls darkening by state.
  // Kinds 0 to 3 hold 0, 1, 4 and 16 occupants, enter two cells east of the site, and
  // are destroyed in state 3 (kinds 0, 1) or never (kinds 2, 3: state 4).
  std::vector<std::vector<uint8_t>> houses(240);
  const int place_counts[4] = {0, 1, 4, 16};
  for (int k = 0; k < 4; ++k) {
    HOUSE_RECORD_FIELDS h;
    h.colours = bridge_colours;
    h.type = uint32_t(k % 2);
    h.footprint.assign(196, 0);
    for (int r = 4; r < 10; ++r)
      for (int c = 4; c < 10; ++c) h.footprint[size_t(r) * 14 + size_t(c)] = 0x40;
    h.footprint[6 * 14 + 6] |= 0x04;
    h.open_state = 2;
    h.destroyed_state = uint8_t(k < 2 ? 3 : 4);
    h.centre_x = 2;
    // The second value is the width of the bar drawn above the house.
    h.values[1] = uint16_t(40 + 8 * k);
    for (int p = 0; p < place_counts[k]; ++p) {
      // Windows round the walls: firing positions on the block's edge, muzzles above them.
      const int side = p % 4, along = p / 4;
      const int16_t fx = int16_t(side == 0 ? 44 : side == 2 ? -12 : -8 + 16 * along);
      const int16_t fy = int16_t(side == 1 ? 44 : side == 3 ? -12 : -8 + 16 * along);
      const int16_t mx = int16_t(fx - fy), my = int16_t((fx + fy) / 2 - 20);
      h.places.push_back({uint8_t(side), uint8_t(fx), uint8_t(fx >> 8), uint8_t(fy), uint8_t(fy >> 8), uint8_t(mx),
                          uint8_t(mx >> 8), uint8_t(my), uint8_t(my >> 8)});
    }
    h.depth[0] = 16;
    for (int st = 0; st < 4; ++st) {
      h.pictures[st][0] = demo_blob(80 - 8 * st, 40 - 6 * st, 20, st < 3 ? DEMO_STONE : DEMO_GREY, RLE_TAG_OPAQUE);
      if (st < 3) h.pictures[st][2] = demo_blob(70 - 10 * st + 4 * k, 30, 44 - 8 * st, DEMO_ROOF, RLE_TAG_BLEND);
      h.pictures[st][3] = demo_blob(90, 30, -4, 0, RLE_TAG_SHADOW);
    }
    houses[size_t(k)] = house_record_encode(h);
  }
  if (!rs2_encode(houses, files["houses.rs2"], error)) return false;
  if (!rs2_encode(tree, files["tree.rs2"], error) || !rs2_encode(lay, files["lay.rs2"], error)) return false;
  return rs2_encode(fre, files["fre.rs2"], error) && rs2_encode(trop, files["trop.rs2"], error) &&
         rs2_encode(vor, files["vor.rs2"], error) && rs2_encode(cliff, files["cliff.rs2"], error);
}
