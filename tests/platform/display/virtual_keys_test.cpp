// The key table: every key of a 104-key keyboard has a virtual key and its own scan code.
#include "platform/display/virtual_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// SDL scancodes are USB usage numbers: 4 (A) to 101 (Application) and 224 to 231 (modifiers).
constexpr int FIRST_KEY = 4, LAST_KEY = 101, FIRST_MODIFIER = 224, LAST_MODIFIER = 231;
constexpr int NON_US_HASH = 50;   // the ISO key that shares the backslash position

TEST(VirtualKeys, EveryKeyHasAVirtualKeyAndADistinctScanCode) {
  std::set<int> indices;
  for (int sc = FIRST_KEY; sc <= LAST_MODIFIER; ++sc) {
    if (sc > LAST_KEY && sc < FIRST_MODIFIER) continue;
    EXPECT_NE(plat_vk_from_sdl_scancode(sc), 0) << sc;
    int extended = -1;
    const int scan = plat_scan_from_sdl_scancode(sc, &extended);
    EXPECT_GT(scan, 0) << sc;
    EXPECT_LT(scan, 0x80) << sc;
    if (sc != NON_US_HASH) {
      EXPECT_TRUE(indices.insert(scan | extended << 7).second) << "scan code twice: " << sc;
    }
  }
  EXPECT_EQ(plat_vk_from_sdl_scancode(0), 0);
  EXPECT_EQ(plat_vk_from_sdl_scancode(-1), 0);
  EXPECT_EQ(plat_vk_from_sdl_scancode(100000), 0);
  int extended = 5;
  EXPECT_EQ(plat_scan_from_sdl_scancode(127, &extended), 0);   // mute: not on the keyboard
  EXPECT_EQ(extended, 0);
}

TEST(VirtualKeys, KeysMapToTheirNumbers) {
  struct key_case {
    int scancode;
    int vk;
    int sided;
    int scan;
    int extended;
  };
  const key_case cases[] = {
    {4, KEY_A, KEY_A, 0x1E, 0},                 {29, KEY_Z, KEY_Z, 0x2C, 0},
    {39, KEY_0, KEY_0, 0x0B, 0},                {41, KEY_ESCAPE, KEY_ESCAPE, 0x01, 0},
    {58, KEY_F1, KEY_F1, 0x3B, 0},              {68, KEY_F11, KEY_F11, 0x57, 0},
    {69, KEY_F12, KEY_F12, 0x58, 0},            {51, KEY_SEMICOLON, KEY_SEMICOLON, 0x27, 0},
    {53, KEY_GRAVE, KEY_GRAVE, 0x29, 0},        {52, KEY_APOSTROPHE, KEY_APOSTROPHE, 0x28, 0},
    {74, KEY_HOME, KEY_HOME, 0x47, 1},          {95, KEY_NUMPAD_7, KEY_NUMPAD_7, 0x47, 0},
    {82, KEY_UP, KEY_UP, 0x48, 1},              {84, KEY_NUMPAD_DIVIDE, KEY_NUMPAD_DIVIDE, 0x35, 1},
    {88, KEY_RETURN, KEY_RETURN, 0x1C, 1},      {40, KEY_RETURN, KEY_RETURN, 0x1C, 0},
    {225, KEY_SHIFT, KEY_LEFT_SHIFT, 0x2A, 0},  {229, KEY_SHIFT, KEY_RIGHT_SHIFT, 0x36, 0},
    {224, KEY_CONTROL, KEY_LEFT_CONTROL, 0x1D, 0}, {228, KEY_CONTROL, KEY_RIGHT_CONTROL, 0x1D, 1},
    {226, KEY_ALT, KEY_LEFT_ALT, 0x38, 0},      {230, KEY_ALT, KEY_RIGHT_ALT, 0x38, 1},
    {227, KEY_LEFT_WINDOWS, KEY_LEFT_WINDOWS, 0x5B, 1},
  };
  for (const key_case& c : cases) {
    int extended = -1;
    EXPECT_EQ(plat_vk_from_sdl_scancode(c.scancode), c.vk) << c.scancode;
    EXPECT_EQ(plat_vk_sided_from_sdl_scancode(c.scancode), c.sided) << c.scancode;
    EXPECT_EQ(plat_scan_from_sdl_scancode(c.scancode, &extended), c.scan) << c.scancode;
    EXPECT_EQ(extended, c.extended) << c.scancode;
  }
}

}  // namespace

namespace {

// The key map binds key-state indices: a virtual key converts to the main-block key's
// scan code, with bit 7 for the keys sent with the 0xE0 prefix.
TEST(VirtualKeys, VirtualKeysConvertToTheKeyMapsScanCodes) {
  const struct {
    int vk, scan;
  } cases[] = {
      {KEY_ESCAPE, 0x01}, {KEY_X, 0x2D},        {KEY_P, 0x19},          {KEY_F9, 0x43},
      {KEY_UP, 0xC8},     {KEY_RETURN, 0x1C},   {KEY_SHIFT, 0x2A},      {KEY_RIGHT_SHIFT, 0x36},
      {KEY_CONTROL, 0x1D}, {KEY_RIGHT_CONTROL, 0x9D}, {KEY_NUMPAD_7, 0x47}, {0, 0}, {0xFF, 0}, {-5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(plat_scan_from_vk(c.vk), c.scan) << std::hex << c.vk;
}

}  // namespace
