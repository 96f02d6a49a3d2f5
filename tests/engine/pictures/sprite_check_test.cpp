// The load-time sprite check: sound sprites of every format pass, a table of
// broken ones is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pictures/sprite_check.h"

namespace {

// A sprite of the given width, format and rows (each row its code bytes).
std::vector<uint8_t> sprite(int width, uint8_t format, const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> out = {0xFB, 0xFF, 0x02, 0x00, uint8_t(width - 1), uint8_t((width - 1) >> 8),
                              uint8_t(rows.size()), uint8_t(rows.size() >> 8), format};
  for (const auto& row : rows) {
    out.push_back(uint8_t(row.size()));
    out.push_back(uint8_t(row.size() >> 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Checked in the coding blit_sprite_to draws the sprite's tag with.
std::string check(const std::vector<uint8_t>& bytes, size_t size, size_t* used = nullptr) {
  char reason[128] = "";
  RowCoding coding = row_coding_of_tag(bytes.size() > 8 ? bytes[8] : 0);
  return sprite_validate(bytes.data(), size, coding, reason, sizeof reason, used) ? "ok" : reason;
}

std::string check_as(RowCoding coding, const std::vector<uint8_t>& bytes) {
  char reason[128] = "";
  return sprite_validate(bytes.data(), bytes.size(), coding, reason, sizeof reason) ? "ok" : reason;
}

TEST(SpriteCheck, SoundSpritesOfEachFormatPass) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"0xA1 literal, repeat, transparent, short row",
       sprite(8, 0xA1, {{0x03, 1, 0, 2, 0x85, 7}, {0x82, 0x00, 0x01, 9}, {}})},
      {"0xA1 row of exactly the width", sprite(2, 0xA1, {{0x82, 4}})},
      {"0xA2 every kind of run", sprite(10, 0xA2, {{0x02, 1, 2, 0x42, 3, 4, 0x83, 0, 0xC3}})},
      {"0xA3 shaded and skipped", sprite(200, 0xA3, {{0x7F, 0xC9}})},
      {"0xA9", sprite(4, 0xA9, {{0x04, 1, 2, 3, 4}})},
      {"no rows", sprite(1, 0xA1, {})},
      {"unknown tag, drawn as 0xA1", sprite(8, 0xA5, {{0x01, 1, 0x83, 0}})},
      {"tag 0, drawn as 0xA1", sprite(8, 0x00, {{0x88, 2}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t used = 0;
    EXPECT_EQ(check(c.bytes, c.bytes.size(), &used), "ok");
    EXPECT_EQ(used, c.bytes.size());
    std::vector<uint8_t> padded = c.bytes;
    padded.resize(padded.size() + 5, 0xEE);
    EXPECT_EQ(check(padded, padded.size(), &used), "ok") << "bytes after the sprite belong to the caller";
    EXPECT_EQ(used, c.bytes.size());
  }
}

TEST(SpriteCheck, BrokenSpritesAreRefusedWithAReason) {
  std::vector<uint8_t> good = sprite(8, 0xA1, {{0x03, 1, 2, 3}, {0x81, 5}});
  std::vector<uint8_t> count_past_data = good;
  count_past_data[9] = 0x10;   // first row claims 16 code bytes
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t size;   // 0: all of them
    const char* reason;
  } cases[] = {
      {"header cut short", good, 8, "sprite header cut short (8 bytes)"},
      {"unknown tag, 0xA1 coding broken", sprite(8, 0xA5, {{0xC1}}), 0, "row 0: run data past the row's end"},
      {"row count past the data", good, good.size() - 1, "row 1 of 2: codes past the data"},
      {"rows missing", good, good.size() - 4, "row 1 of 2: byte count past the data"},
      {"row byte count past the data", count_past_data, 0, "row 0 of 2: codes past the data"},
      {"0xA1 literal of 0", sprite(8, 0xA1, {{0x00}}), 0, "row 0: undefined code 0x00"},
      {"0xA1 repeat of 0", sprite(8, 0xA1, {{0x80, 1}}), 0, "row 0: undefined code 0x80"},
      {"0xA9 repeat of 0", sprite(8, 0xA9, {{0x80, 1}}), 0, "row 0: undefined code 0x80"},
      {"0xA3 shade of 0", sprite(8, 0xA3, {{0x02, 0x00}}), 0, "row 0: undefined code 0x00"},
      {"0xA3 skip of 0", sprite(8, 0xA3, {{0x80}}), 0, "row 0: undefined code 0x80"},
      {"0xA2 opaque literal of 0", sprite(8, 0xA2, {{0x00}}), 0, "row 0: undefined code 0x00"},
      {"0xA2 50 % literal of 0", sprite(8, 0xA2, {{0x40}}), 0, "row 0: undefined code 0x40"},
      {"0xA2 repeat of 0", sprite(8, 0xA2, {{0x80, 1}}), 0, "row 0: undefined code 0x80"},
      {"0xA2 skip of 0", sprite(8, 0xA2, {{0x01, 1, 0xC0}}), 0, "row 0: undefined code 0xC0"},
      {"literal data past the row", sprite(8, 0xA1, {{0x04, 1, 2}}), 0, "row 0: run data past the row's end"},
      {"repeat without its index", sprite(8, 0xA1, {{0x01, 1, 0x83}}), 0, "row 0: run data past the row's end"},
      {"0xA2 50 % data past the row", sprite(8, 0xA2, {{0x43, 1}}), 0, "row 0: run data past the row's end"},
      {"runs past the width", sprite(4, 0xA1, {{0x83, 1, 0x02, 5, 6}}), 0, "row 0: runs past the width 4"},
      {"0xA3 past the width", sprite(4, 0xA3, {{0x85}}), 0, "row 0: runs past the width 4"},
      {"second row past the width", sprite(3, 0xA2, {{0xC3}, {0xC2, 0x82, 7}}), 0, "row 1: runs past the width 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(check(c.bytes, c.size ? c.size : c.bytes.size()), c.reason);
  }
}

// The check reads the coding it is given, not the tag: what passes for one
// coding may overrun the width in another.
TEST(SpriteCheck, ReadsTheCodingTheSpriteWillBeDrawnWith) {
  // Two skips of one pixel in 0xA2; in 0xA1 a repeat of 65 pixels of index 0xC1.
  std::vector<uint8_t> crafted = sprite(2, 0xA2, {{0xC1, 0xC1}});
  EXPECT_EQ(check_as(RowCoding::blend, crafted), "ok");
  EXPECT_EQ(check_as(RowCoding::indexed, crafted), "row 0: runs past the width 2");
  EXPECT_EQ(check_as(RowCoding::shadow, crafted), "row 0: runs past the width 2");
  // Shaded runs carry no data: read as 0xA1 the same bytes are a literal wanting 5.
  std::vector<uint8_t> shade = sprite(8, 0xA3, {{0x05, 0x83}});
  EXPECT_EQ(check_as(RowCoding::shadow, shade), "ok");
  EXPECT_EQ(check_as(RowCoding::indexed, shade), "row 0: run data past the row's end");
  // The 16-bit coding: a literal of 2 carries 4 bytes, a repeat one colour.
  std::vector<uint8_t> direct = sprite(4, 0xA1, {{0x02, 1, 2, 3, 4, 0x82, 0x1F, 0xF8}});
  EXPECT_EQ(check_as(RowCoding::direct, direct), "ok");
  EXPECT_EQ(check_as(RowCoding::indexed, direct), "row 0: runs past the width 4");
}

TEST(SpriteCheck, WorksWithoutAReasonBuffer) {
  std::vector<uint8_t> bad = sprite(8, 0xA1, {{0x00}});
  EXPECT_EQ(sprite_validate(bad.data(), bad.size(), RowCoding::indexed, nullptr, 0), 0);
  EXPECT_EQ(sprite_validate(nullptr, 0, RowCoding::indexed, nullptr, 0), 0);
}

}  // namespace
