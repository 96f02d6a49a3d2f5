// The menu widgets' picture pack and their trace lines.
#include "interface/widgets/widget_pack.h"

#include <array>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/pictures/palette.h"
#include "interface/panels/control.h"
#include "interface/panels/panel.h"

// Loads a menu picture pack against a list of record kinds, registers its three colour tables, and
// gives widgets their pictures and font. A lookup goes from control to panel to pack, and gives
// null when one of these is missing. The short list here serves the widgets alone; a second, built
// at compile time, covers the in-game menu.
const PACK_USE MENU_PACK_USES[] = {
    {MENU_PALETTE, PACK_PALETTE},       {MENU_SLIDER_LEFT, PACK_PICTURE}, {MENU_SLIDER_RIGHT, PACK_PICTURE},
    {MENU_SLIDER_MIDDLE, PACK_PICTURE}, {MENU_SLIDER_KNOB, PACK_PICTURE}, {MENU_SCROLL_UP, PACK_PICTURE},
    {MENU_SCROLL_UP + 1, PACK_PICTURE}, {MENU_SCROLL_DOWN, PACK_PICTURE}, {MENU_SCROLL_DOWN + 1, PACK_PICTURE},
    {MENU_SCROLL_KNOB, PACK_PICTURE},   {MENU_FONT, PACK_FONT},           {MENU_SELECTED, PACK_PALETTE},
    {MENU_NORMAL, PACK_PALETTE},
};
const uint32_t MENU_PACK_USE_COUNT = sizeof MENU_PACK_USES / sizeof MENU_PACK_USES[0];

namespace {
// The exceptions are tested first and the rest fall through to pictures: 16 gives a font, 40 a
// rectangle table, 21 a picture.
constexpr PACK_USE game_menu_use(uint32_t record) {
  if (record == 0 || record == 17 || record == 18 || record == 20 || record == 46 || record == 47)
    return {record, PACK_PALETTE};
  if (record == 16 || record == 19 || record == 45) return {record, PACK_FONT};
  if (record >= 38 && record <= 44) return {record, PACK_RECT_TABLE};
  return {record, PACK_PICTURE};
}
template <uint32_t... R>
constexpr auto game_menu_uses(std::integer_sequence<uint32_t, R...>) {
  return std::array<PACK_USE, sizeof...(R)>{game_menu_use(R)...};
}
// The sequence expands to 0 to 47, so the entry at index i describes record i.
constexpr auto kGameMenuUses = game_menu_uses(std::make_integer_sequence<uint32_t, 48>{});
}  // namespace

const PACK_USE* const GAME_MENU_PACK_USES = kGameMenuUses.data();
const uint32_t GAME_MENU_PACK_USE_COUNT = uint32_t(kGameMenuUses.size());

namespace {
void unregister(WIDGET_PACK* pack) {
  pal_unregister(pack->palette);
  pal_unregister(pack->selected);
  pal_unregister(pack->normal);
}
}  // namespace

int widget_pack_load(WIDGET_PACK* pack, const char* name) {
  return widget_pack_load(pack, name, MENU_PACK_USES, MENU_PACK_USE_COUNT);
}

// The old contents are freed first, so the pack must be empty or loaded, not uninitialised memory.
// A caller's list needs records 0, 46 and 47, which are registered whatever it holds.
int widget_pack_load(WIDGET_PACK* pack, const char* name, const PACK_USE* uses, uint32_t use_count) {
  widget_pack_free(pack);
  if (!interface_pack_load(&pack->pack, name, uses, use_count)) return 0;
  // Registration stops at the first failure; the free then unregisters all three tables, even
  // those not reached.
  if (!pal_register_record(PAL_KIND_INTERFACE, name, MENU_PALETTE, pack->palette) ||
      !pal_register_record(PAL_KIND_INTERFACE, name, MENU_SELECTED, pack->selected) ||
      !pal_register_record(PAL_KIND_INTERFACE, name, MENU_NORMAL, pack->normal)) {
    widget_pack_free(pack);
    return 0;
  }
  return 1;
}

void widget_pack_free(WIDGET_PACK* pack) {
  unregister(pack);
  interface_pack_free(&pack->pack);
}

const WIDGET_PACK* widget_pack_of(const CONTROL* control) {
  const WIDGET_PACK* pack = control && control->panel ? control->panel->picture_pack() : nullptr;
  // With NDEBUG the assertion vanishes and null is returned, which the two lookups below pass on.
  assert(pack && "a menu widget in a panel that keeps no picture pack");
  return pack;
}

const RLE_SPRITE* widget_picture(const CONTROL* control, uint32_t record) {
  const WIDGET_PACK* pack = widget_pack_of(control);
  return pack ? pack_picture(&pack->pack, record) : nullptr;
}

const FONT* widget_font(const CONTROL* control) {
  const WIDGET_PACK* pack = widget_pack_of(control);
  return pack ? pack_font(&pack->pack, MENU_FONT) : nullptr;
}

void widget_trace(const char* format, ...) {
  // Read once, at the first call: setting the variable later changes nothing.
  static const bool on = std::getenv("TOLVAR_WIDGET_TRACE") != nullptr;
  if (!on) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}
