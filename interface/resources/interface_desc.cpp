// Loading the interface description misc\interface and its picture pack.
#include "interface/resources/interface_desc.h"

#include <cstring>

#include "engine/files/loaders.h"
#include "engine/files/tokenizer.h"
#include "engine/module/error_report.h"
#include "engine/pictures/palette.h"
#include "engine/sound/sound_channels.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/desc_reader.h"
#include "world/descriptions/name_tables.h"

// Loads the interface's picture pack, registers its palette and turns the lines of a text
// description into global sounds, animations and numbers. load_interface_desc runs in a fixed
// order: the pack with its record checks, the sizes of both rectangle tables, the palette file,
// then the description, whose lines go one by one through interface_desc_line. Results are written
// straight into the globals, and a failed stage keeps the later ones from running. The picture and
// font getters point into the loaded pack, so their results must not be kept past
// free_interface_pictures.
INTERFACE_PACK g_interface_pack;
uint16_t g_interface_palette[256];
INTERFACE_SOUNDS g_interface_sounds;
int32_t g_mapack[INTERFACE_MAPACK];
DESC* g_miniani = nullptr;
DESC* g_mapacklevel = nullptr;
int32_t g_under_attack_interval = 10;

namespace {

constexpr const char* TAG = "I_GRAPH";
constexpr const char* PACK_NAME = "intrpic.dat";
constexpr const char* PALETTE_NAME = "intr.pl";
constexpr const char* DESC_NAME = "misc\\interface";
constexpr float SAY_VOLUME = 0.5f;
constexpr float CHECK_VOLUME = 1.5f;

// The records of intrpic.dat read here; later users add theirs.
constexpr PACK_USE kFixedUses[] = {
    {INTR_PANEL_RECTS, PACK_RECT_TABLE},  {INTR_PANEL_PICTURE, PACK_PICTURE}, {INTR_PANEL_OVERLAY, PACK_PICTURE},
    {INTR_PANEL_OVERLAY + 1, PACK_PICTURE}, {INTR_HINT_RECTS, PACK_RECT_TABLE}, {INTR_HINT_PICTURE, PACK_PICTURE},
    {INTR_HINT_OVERLAY, PACK_PICTURE},    {INTR_HINT_BAR_FIRST, PACK_PICTURE}, {INTR_HINT_BAR_FIRST + 1, PACK_PICTURE},
    {INTR_HINT_BAR_FIRST + 2, PACK_PICTURE}, {INTR_HINT_BAR_FIRST + 3, PACK_PICTURE},
    {INTR_INTERFACE_FONT, PACK_FONT},     {INTR_MESSAGE_FONT, PACK_FONT},   {INTR_GROUP_FONT, PACK_FONT},
    {INTR_CLOCK_FONT, PACK_FONT},         {INTR_PAUSE_PICTURE, PACK_PICTURE}, {INTR_PAUSE_PICTURE + 1, PACK_PICTURE},
};
constexpr uint32_t FIXED_USES = sizeof kFixedUses / sizeof kFixedUses[0];
// Both ends count: 84 - 17 + 1 = 68 button pictures.
constexpr uint32_t BUTTON_USES = INTR_PANEL_BUTTONS_LAST - INTR_MENU_BUTTON + 1;
struct PACK_USES {
  PACK_USE use[FIXED_USES + BUTTON_USES];
};
// Joins the fixed uses and the run of button pictures at compile time. The 17 fixed uses name
// records 0 to 16 and the 68 buttons 17 to 84, so the load demands 85 records without a gap.
constexpr PACK_USES pack_uses() {
  PACK_USES u{};
  for (uint32_t i = 0; i < FIXED_USES; ++i) u.use[i] = kFixedUses[i];
  for (uint32_t i = 0; i < BUTTON_USES; ++i) u.use[FIXED_USES + i] = PACK_USE{INTR_MENU_BUTTON + i, PACK_PICTURE};
  return u;
}
constexpr PACK_USES kPackUses = pack_uses();

// Returns 0 so that a caller can report the line and fail in one return statement.
int invalid(const char* line) {
  report_error(TAG, "Invalid interface desc line\n%s\n", line);
  return 0;
}

// An unknown nation counts as the first.
int nation_of(const LINE_TOKENIZER* tokens, int i) {
  // The result indexes the per-nation arrays, so parse_nation has to stay below INTERFACE_NATIONS.
  const int n = parse_nation(tokens->lower_text[i]);
  return n < 0 ? 0 : n;
}

// The reference is reset before token i is parsed, so a repeated keyword does not build on the
// earlier line's values. A negative parse result becomes 0, the failure value of the line reader.
int sound(SOUND_REF* ref, const LINE_TOKENIZER* tokens, int i, float volume, uint8_t flag = 0) {
  sound_ref_init(ref);
  return sound_ref_parse(ref, i, tokens, volume, 0, flag) >= 0;
}

// token_equals gives 0 for a match, in the manner of strcmp, hence the comparison with 0.
bool is(const LINE_TOKENIZER* tokens, const char* keyword) { return token_equals(tokens, 0, keyword) == 0; }

// Looks up token 1 by name; callers check first that the line has one.
int animation(DESC** slot, const LINE_TOKENIZER* tokens) {
  return find_animation_desc(&g_animat, tokens->lower_text[1], slot, 0);
}

struct SIMPLE_SOUND {
  const char* keyword;
  SOUND_REF* ref;
  float volume;
  uint8_t flag;
};

// refs is the first element of an array with one entry per nation.
struct NATION_SOUND {
  const char* keyword;
  SOUND_REF* refs;
};

}  // namespace

// Token 0 picks the keyword: first the two tables, then the keywords that need handling of their
// own. A new sound with the usual arguments needs only a table row.
int interface_desc_line(const LINE_TOKENIZER* tokens, const char* line) {
  INTERFACE_SOUNDS& s = g_interface_sounds;
  const SIMPLE_SOUND simple[] = {
      {"clicksound", &s.click, SAY_VOLUME, 0},
      {"snd_checkgamesound", &s.check_game, CHECK_VOLUME, 1},
      {"snd_checkinterfacesound", &s.check_interface, CHECK_VOLUME, 0},
      {"snd_menuopen", &s.menu_open, CHECK_VOLUME, 0},
      {"snd_menuclose", &s.menu_close, CHECK_VOLUME, 0},
  };
  const NATION_SOUND by_nation[] = {
      {"sayunderattack", s.under_attack},
      {"saychatmessage", s.chat_message},
      {"sayaviation", s.aviation},
      {"sayspy_nextwp", s.spy_next_waypoint},
  };
  const int n = tokens->count;
  for (const SIMPLE_SOUND& k : simple) {
    if (!is(tokens, k.keyword)) continue;
    if (n < 2) return invalid(line);
    return sound(k.ref, tokens, 1, k.volume, k.flag);
  }
  for (const NATION_SOUND& k : by_nation) {
    if (!is(tokens, k.keyword)) continue;
    if (n < 3) return invalid(line);
    return sound(&k.refs[nation_of(tokens, 1)], tokens, 2, SAY_VOLUME);
  }
  if (is(tokens, "sayplanes_sel") || is(tokens, "sayplanes_go")) {
    const int slot = tokens->int_value[2];
    // The line needs four tokens: keyword, nation, slot and sound. A slot of 4 would land in the
    // next nation's row, so the range is checked before the index is formed.
    if (n < 4 || slot < 0 || slot > 3) return invalid(line);
    SOUND_REF* refs = is(tokens, "sayplanes_sel") ? s.planes_selected : s.planes_go;
    // Each nation has a row of four slots: nation 1 with slot 2 gives 1 * 4 + 2 = 6.
    return sound(&refs[nation_of(tokens, 1) * 4 + slot], tokens, 3, SAY_VOLUME);
  }
  if (is(tokens, "miniani")) return n < 2 ? invalid(line) : animation(&g_miniani, tokens);
  if (is(tokens, "mapacklevel")) return n < 2 ? invalid(line) : animation(&g_mapacklevel, tokens);
  if (is(tokens, "underattackinterval")) {
    if (n < 2) return invalid(line);
    g_under_attack_interval = tokens->int_value[1];
    return 1;
  }
  if (is(tokens, "mapack")) {
    if (n < 2) return invalid(line);
    // Slot k takes argument k + 1; a shorter line repeats its last argument.
    for (int k = 0; k < INTERFACE_MAPACK; ++k) {
      // With three arguments n is 4: slots 0 to 2 take tokens 1 to 3, and slots 3 to 15 repeat
      // token 3. As n is at least 2 here, the keyword itself is never taken as an id.
      const int i = k + 1 < n ? k + 1 : n - 1;
      const int id = parse_flist_id(tokens->lower_text[i]);
      // An unknown id fails the line, but the slots before it keep their new ids.
      if (id < 0) return 0;
      g_mapack[k] = id;
    }
    return 1;
  }
  // An unknown keyword is an error, not a line to skip.
  return invalid(line);
}

namespace {

// The palette file holds its 256 colours: the registry reads it later, at a reload.
int palette_file_fits() {
  VFS_OPEN_FILE file;
  if (!file_open_checked(PALETTE_NAME, &file.handle, 0)) return 0;
  // The limit is 256 colours of two bytes, 512 bytes; a longer file is accepted.
  if (vfs_size(&file.handle) >= sizeof g_interface_palette) return 1;
  report_error(TAG, "%s holds fewer than 256 colours\n", PALETTE_NAME);
  return 0;
}

}  // namespace

int load_interface_desc() {
  if (!interface_pack_load(&g_interface_pack, PACK_NAME, kPackUses.use, FIXED_USES + BUTTON_USES)) return 0;
  uint32_t rects = 0;
  pack_rect_table(&g_interface_pack, INTR_PANEL_RECTS, &rects);
  // The pack loader only makes sure that a table is non-empty and made of whole entries. Whether
  // it reaches the highest rectangle the panel uses is decided here: index 40 needs 41 entries.
  if (rects < INTR_PANEL_RECTS_MIN) {
    report_error(TAG, "%s: the panel's rectangle table holds %u of %u entries\n", PACK_NAME, rects,
                 INTR_PANEL_RECTS_MIN);
    interface_pack_free(&g_interface_pack);
    return 0;
  }
  pack_rect_table(&g_interface_pack, INTR_HINT_RECTS, &rects);
  if (rects < INTR_HINT_RECTS_MIN) {
    report_error(TAG, "%s: the hint line's rectangle table holds %u of %u entries\n", PACK_NAME, rects,
                 INTR_HINT_RECTS_MIN);
    interface_pack_free(&g_interface_pack);
    return 0;
  }
  if (!palette_file_fits()) return 0;
  pal_unregister(g_interface_palette);   // a second session registers it again
  if (!pal_register(PAL_KIND_INTERFACE, PALETTE_NAME, g_interface_palette)) return 0;
  return read_desc_lines(DESC_NAME, [](LINE_TOKENIZER& tokens, const char* line, int got) {
    // An overlong line is rejected before its tokens are looked at.
    if (got == DESC_LINE_TOO_LONG) return invalid(line);
    return interface_desc_line(&tokens, line) ? 1 : 0;
  });
}

// The pack is left empty, so the getters below give null afterwards.
void free_interface_pictures() { interface_pack_free(&g_interface_pack); }

const RLE_SPRITE* interface_picture(uint32_t record) { return pack_picture(&g_interface_pack, record); }
const FONT* interface_font(uint32_t record) { return pack_font(&g_interface_pack, record); }

void play_click_sound() {
  const SOUND_REF& click = g_interface_sounds.click;
  // Without a clicksound line the scheme stays null and the click is silent.
  if (click.scheme) sound_play(click.scheme, click.volume, click.repeat_ms);
}
