// The demo data set read back through the game module's own loaders: every
// reader must take the generated files without an error report.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/demo/demo_fixture.h"
#include "engine/files/data_paths.h"
#include "engine/files/files_test_seam.h"
#include "engine/pictures/font.h"
#include "engine/input/interface_texts.h"
#include "engine/input/keymap.h"
#include "common/text_format.h"
#include "platform/display/virtual_keys.h"
#include "engine/files/loaders.h"
#include "engine/pictures/palette.h"
#include "engine/pictures/palette_test_seam.h"
#include "engine/pictures/palette_writer.h"
#include "engine/module/memory.h"
#include "engine/sound/sound_bank.h"
#include "tools/mkdemo/interface/demo_audio.h"
#include "tools/mkdemo/pictures/demo_font.h"
#include "tools/mkdemo/pictures/demo_pictures.h"
#include "tools/mkdemo/units/demo_sight.h"
#include "tools/mkdemo/interface/demo_texts.h"
#include "tools/rle/rle_codec.h"
#include "engine/maths/random.h"
#include "game/game_state.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/desc_collections.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/descriptions/misc_desc.h"
#include "world/map/map_state.h"
#include "world/descriptions/name_tables.h"
#include "world/players/sight.h"

namespace {

using namespace demo_fixture;

class DemoData : public DemoModuleTest {
 protected:
  void mount() {
    ASSERT_EQ(datapath_init(), 1) << last_report();
  }
  // A whole virtual file, or "<missing>".
  std::string read_all(const char* name) {
    VFS_FILE file = VFS_NONE;
    if (!vfs_open(&file, name)) return "<missing>";
    std::string text(vfs_size(&file), '\0');
    vfs_read(&file, text.data(), uint32_t(text.size()));
    vfs_close(&file);
    return text;
  }
};

TEST(DemoSet, SameVersionWritesTheSameBytes) {
  DemoFolder first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const auto a = folder_files(first.path()), b = folder_files(second.path());
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
  }
}

TEST_F(DemoData, DataPathsMountTheFolderAndTheArchive) {
  mount();
  EXPECT_EQ(vfs_test_source_state(0), uint32_t(VFS_SOURCE_DIR));
  EXPECT_EQ(vfs_test_source_state(1), uint32_t(VFS_SOURCE_PACK));
  EXPECT_EQ(vfs_test_source_state(2), uint32_t(VFS_SOURCE_FREE));
  // Only in the archive; one of them stored there in upper case and asked for in lower case.
  const std::vector<uint8_t> tiles = demo_terrain_tiles();
  EXPECT_EQ(read_all("mappic.rs2"), std::string(tiles.begin(), tiles.end()));
  EXPECT_EQ(read_all("intr.pl").size(), 512u);
  EXPECT_EQ(read_all("rhomb.pl").size(), 64u * 256 * 2);
  // In both: the folder, mounted first, wins over the archive's zeroed copy.
  const std::string user = read_all("user.pl");
  ASSERT_EQ(user.size(), 512u);
  EXPECT_NE(user, std::string(512, '\0'));
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, KeyMapBindsAllActionsAndTheInterfaceTextsLoad) {
  mount();
  memset(g_key_bindings, 0, sizeof g_key_bindings);
  ASSERT_EQ(keymap_load(), 1) << last_report();
  std::set<uint8_t> keys;
  for (int i = 0; i < KEY_BINDING_COUNT; ++i) {
    EXPECT_STREQ(DEMO_KEY_ACTIONS[i], g_key_action_names[i]);
    EXPECT_NE(g_key_bindings[i].key, 0) << g_key_action_names[i];
    EXPECT_NE(g_key_bindings[i].label[0], '\0') << g_key_action_names[i];
    // The open chat line takes the keys first: its send and cancel keys may be the keys
    // that open it and the menu.
    if (i != KEYMAP_SCHAT && i != KEYMAP_CCHAT) keys.insert(g_key_bindings[i].key);
    // A panel button takes the action's key as a virtual key, and the hotkeys map it back.
    const int vk = plat_vk_from_scan(g_key_bindings[i].key);
    EXPECT_NE(vk, 0) << g_key_action_names[i];
    EXPECT_EQ(plat_scan_from_vk(vk), g_key_bindings[i].key) << g_key_action_names[i];
  }
  EXPECT_EQ(keys.size(), size_t(KEY_BINDING_COUNT - 2)) << "two actions share a key";
  EXPECT_EQ(g_key_bindings[KEYMAP_SCHAT].key, g_key_bindings[KEYMAP_BCHAT].key) << "Enter opens and sends";
  EXPECT_EQ(g_key_bindings[KEYMAP_CCHAT].key, g_key_bindings[KEYMAP_MENU].key) << "Escape cancels";
  EXPECT_EQ(g_key_bindings[KEYMAP_PAUSE].key, 0x19);
  EXPECT_STREQ(g_key_bindings[KEYMAP_00].label, "Num 7");   // a quoted label keeps its blank
  const std::vector<std::string> texts = demo_interface_texts();
  ASSERT_EQ(interface_text_count(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(interface_text(int32_t(i)), texts[i]);
  // The plane buttons' hints take the ready planes, the planes and the limit.
  for (int32_t id = 26; id <= 29; ++id) EXPECT_EQ(text_format_matches(interface_text(id), "iii"), 1) << id;
  keymap_free();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, InterfacePackHoldsTheFontsAndThePauseMark) {
  mount();
  uint32_t count = 0;
  void* pack = rs2_load("intrpic.dat", &count);
  ASSERT_NE(pack, nullptr) << last_report();
  ASSERT_GE(count, 17u);
  {
    // Record 13: the units' group digits alone, drawn in glyph index 1.
    char reason[256] = "";
    ASSERT_EQ(font_check(rs2_record(pack, 13), rs2_record_size(pack, 13), reason, sizeof reason), 1) << reason;
    const FONT* digits = reinterpret_cast<const FONT*>(rs2_record(pack, 13));
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(font_glyph(digits, uint8_t(c)), nullptr) << c;
    EXPECT_EQ(font_glyph(digits, uint8_t('A')), nullptr);
  }
  const struct {
    uint32_t record;
    int scale;
  } fonts[] = {{11, 1}, {12, 1}, {14, 2}};
  for (const auto& f : fonts) {
    SCOPED_TRACE("record " + std::to_string(f.record));
    char reason[256] = "";
    ASSERT_EQ(font_check(rs2_record(pack, f.record), rs2_record_size(pack, f.record), reason, sizeof reason), 1)
        << reason;
    const FONT* font = reinterpret_cast<const FONT*>(rs2_record(pack, f.record));
    // Every glyph is 6 columns wide per scale: a width word of 6 x scale - 1.
    EXPECT_EQ(font_text_width("AB", font, 1), 2 * (6 * f.scale - 1) + 2);
    EXPECT_EQ(font_glyph(font, 0x07), nullptr);
    // The glyph of 'A' shows the design.
    const uint8_t* base = rs2_record(pack, f.record);
    const uint32_t offset = font->offsets[uint8_t('A')];
    RleDecoded glyph;
    ASSERT_TRUE(rle_decode(base + offset, rs2_record_size(pack, f.record) - offset, glyph));
    const uint8_t* rows = demo_glyph_rows('A');
    for (int y = 0; y < 7 * f.scale; ++y)
      for (int x = 0; x < 5 * f.scale; ++x)
        EXPECT_EQ(glyph.cover_at(x, y) == RLE_COVER_OPAQUE, (rows[y / f.scale] & (0x10 >> (x / f.scale))) != 0)
            << x << "," << y;
  }
  for (uint32_t record : {15u, 16u}) {
    RleDecoded picture;
    ASSERT_TRUE(rle_decode(rs2_record(pack, record), rs2_record_size(pack, record), picture)) << record;
    EXPECT_EQ(picture.width, 64);
    EXPECT_EQ(picture.height, 16);
  }
  mem_free(pack);
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, EveryColourTableLoadsAsItsKind) {
  mount();
  static uint16_t terrain[64 * 256], colours[10][256], faded[512], interface[256], tinted[8192];
  static uint32_t levels[2][256];
  const struct {
    uint32_t kind;
    const char* source;
    void* destination;
  } tables[] = {
      {4, "rhomb.pl", terrain},      {8, "intr.pl", interface},    {2, "sold.pl", tinted},
      {0, "user.pl", colours[0]},    {1, "fre.pl", faded},    {3, "trop.pl", colours[2]},
      {3, "cliff.pl", colours[3]},   {3, "lay.pl", colours[4]},    {3, "pont.pl", colours[5]},
      {3, "tree.pl", colours[6]},    {3, "vor.pl", colours[7]},    {3, "zabor.pl", colours[8]},
      {5, "stand.pl", colours[9]},   {6, "misc\\shade.pl", levels[0]}, {7, "misc\\shade.pl", levels[1]},
  };
  for (const auto& t : tables) ASSERT_EQ(pal_register(t.kind, t.source, t.destination), 1) << t.source;
  pal_set_game_brightness(1.0f);
  pal_set_interface_brightness(1.0f);
  EXPECT_EQ(pal_reload_all(-1), 1) << last_report();
  // Without a renderer the colours stay RGB565: light level 24 shows the game palette unchanged.
  const std::vector<uint16_t> game = demo_game_palette();
  for (int i = 0; i < 256; ++i) {
    if (i != DEMO_LANDMARK_INDEX) {
      EXPECT_EQ(terrain[24 * 256 + i], game[i]) << i;
    }
    EXPECT_EQ(colours[2][i], game[i]) << i;
  }
  for (int row = 0; row < 64; ++row)
    EXPECT_EQ(terrain[row * 256 + DEMO_LANDMARK_INDEX], DEMO_LANDMARK_565) << "the landmark is one colour at row " << row;
  EXPECT_LT(terrain[0 * 256 + 200] & 0x1F, game[200] & 0x1F) << "level 0 is darker";
  // Entry 200 of the level table: grey 200 with level byte 100; kind 6 caps its channels at 155.
  EXPECT_EQ(levels[1][200] & 0xFFFF, rgb565(200, 200, 200));
  EXPECT_EQ((levels[1][200] >> 16) & 0xFF, 100u);
  EXPECT_EQ(levels[0][200] & 0xFFFF, rgb565(155, 155, 155));
  pal_unregister_all();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, NameListsAndMiscConstantsLoad) {
  mount();
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  EXPECT_EQ(g_name_tables.hit_type_count, 6);
  EXPECT_EQ(g_name_tables.hit_types[parse_hit_type("air")].mode, HIT_MODE_AIR);
  EXPECT_EQ(parse_hit_type("pierce"), 3);
  EXPECT_EQ(g_name_tables.hit_types[3].mode, HIT_MODE_ONE2X);
  EXPECT_EQ(g_name_tables.target_type_count, 4);
  EXPECT_EQ(g_name_tables.ground_type_count, 6);
  EXPECT_EQ(g_name_tables.boom_name_count, 11);
  EXPECT_EQ(parse_ground_type("water"), 2);
  EXPECT_EQ(parse_explosion_type("large"), 8);
  EXPECT_EQ(parse_select_unit_type("plane"), 4);
  // The soldiers' waits are left at their defaults; the vehicles' come from the file.
  EXPECT_EQ(g_misc_desc.ai_soldwaitrndmove.minimum, 120);
  EXPECT_EQ(g_misc_desc.ai_soldwaitrndmove.spread, 200);
  EXPECT_EQ(g_misc_desc.ai_tankwaitrndmove.minimum, 160);
  EXPECT_EQ(g_misc_desc.ai_tankwaitrndmove.spread, 40);
  EXPECT_EQ(g_misc_desc.ai_katyaminfireunits, 12);
  EXPECT_EQ(g_misc_desc.winscore, 500);
  EXPECT_EQ(rank_for_score(399), 1);
  EXPECT_EQ(rank_for_score(400), 2);
  EXPECT_EQ(rank_for_score(10000), 10);
  EXPECT_EQ(g_misc_desc.soldclr[1].g, 250);
  EXPECT_EQ(g_misc_desc.soldclr[3].r, -1);
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The demo's misc\misc tints the soldier colour table: after the name tables, a reload
// gives the three nations' blocks their tints and leaves the other blocks as in the file.
TEST_F(DemoData, SoldierColourTableTakesTheDemoTints) {
  mount();
  static uint16_t plain[8192], tinted[8192];
  for (int i = 0; i < PAL_TINTS; ++i) pal_set_tint(i, -1, -1, -1);
  ASSERT_EQ(pal_register(PAL_KIND_TINTED, "sold.pl", plain), 1);
  ASSERT_EQ(pal_reload_all(-1), 1) << last_report();
  pal_unregister(plain);
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  ASSERT_EQ(pal_register(PAL_KIND_TINTED, "sold.pl", tinted), 1);
  ASSERT_EQ(pal_reload_all(-1), 1) << last_report();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(std::memcmp(tinted + k * 512, plain + k * 512, 256 * sizeof(uint16_t)), 0) << "nation " << k;
  }
  for (int k = 3; k < PAL_TINTS; ++k) EXPECT_EQ(std::memcmp(tinted + k * 512, plain + k * 512, 1024), 0) << k;
  pal_unregister_all();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, AnimationListHoldsTheEffectsAndTheCursors) {
  mount();
  ASSERT_EQ(load_desc_collection(&g_animat), 1) << last_report();
  std::vector<std::string> names;
  for (DESC* d = g_animat.first; d; d = d->next) names.push_back(d->name);
  // The effects' animations, then the cursors', the minimap's pings, the flashes' and the flag's appended to
  // the list; newest first.
  EXPECT_EQ(names, (std::vector<std::string>{"mgflash", "gunflash", "miniping", "cur_avia", "cur_build", "cur_order", "cur_field",
                                             "ordermark", "cur_cross", "cur_scroll", "cur_arrow", "flag", "wave",
                                             "rocket", "burning", "shade", "cloud", "smoke", "blast", "muzzle"}));
  // A file per variant: the order markers' moves and attacks, and the variants the
  // field and the command modes ask of their cursors; the firing flashes one file of a
  // group per direction; the flag game's flag, pole and banners.
  const std::map<std::string, int> files = {{"ordermark", 2}, {"cur_field", 4}, {"cur_order", 3}, {"cur_build", 6},
                                            {"cur_avia", 5},  {"gunflash", 1},  {"mgflash", 1},  {"flag", 10}};
  for (DESC* d = g_animat.first; d; d = d->next) {
    if (!files.count(d->name)) continue;
    const ANIMAT_DESC* a = static_cast<ANIMAT_DESC*>(d);
    ASSERT_EQ(a->file_count, files.at(d->name)) << d->name;
    if (std::string(d->name).find("flash") == std::string::npos) continue;
    EXPECT_EQ(a->files[0]->groups, 32) << d->name;
  }
  free_desc_collection(&g_animat);
  free_animations();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The effects' collections load in session order, every name resolves, the animation
// files and palettes read, and a rocket salvo flies, explodes and throws fragments.
TEST_F(DemoData, EffectCollectionsResolveAndPlay) {
  mount();
  pal_test_reset();
  ASSERT_EQ(load_name_tables(), 1) << last_report();
  for (KEYWORD_DESC_LIST* list : {&g_animat, &g_explosions, &g_shots})
    ASSERT_EQ(load_desc_collection(list), 1) << list->name << ": " << last_report();
  ASSERT_EQ(resolve_explosion_shots(&g_explosions), 1) << last_report();
  ASSERT_EQ(load_animations(), 1) << last_report();
  for (KEYWORD_DESC_LIST* list : {&g_animat, &g_explosions, &g_shots})
    ASSERT_EQ(load_collection_graphics(list), 1) << list->name << ": " << last_report();
  ASSERT_EQ(pal_reload_all(-1), 1) << last_report();
  int formats[5] = {};
  for (ANI_FILE* f = g_ani_files; f; f = f->next) {
    ASSERT_TRUE(f->header_read) << f->name;
    ASSERT_GE(f->format, 0);
    ++formats[f->format];
    EXPECT_GT(f->ticks_per_loop, 0) << f->name;
  }
  for (int n : formats) EXPECT_GT(n, 0) << "every colour format is shown";
  DESC* found = nullptr;
  ASSERT_EQ(find_desc(&g_shots, "katyusha", &found, 0, 1), 1);
  SHOT_ROCKET_DESC* rocket = static_cast<SHOT_ROCKET_DESC*>(found);
  ASSERT_NE(rocket->body_file(), nullptr);
  EXPECT_NE(rocket->body_file()->frames, nullptr) << "a body's frames are loaded with its header";

  g_map.width = g_map.height = MAP_SIDE;
  map_init_cells();
  g_map.width = g_map.height = 64;
  memset(g_map.fog, 0x0F, sizeof g_map.fog);
  g_game.local_side_bit = 1;
  ASSERT_EQ(alloc_effect_pools(), 1);
  random_set_states(0, 1);
  for (int i = 0; i < 6; ++i) {
    SHOT_RECORD* r = rocket->take_record(i);
    ASSERT_NE(r, nullptr);
    r->shooter = SHOT_NO_SHOOTER, r->target = 0, r->owner = 0;
    r->start_x = r->start_y = 300;
    r->target_x = uint16_t(1200 + 40 * i), r->target_y = 1000;
    rocket->scatter_shot(r, 30, 16, 400, 0);
  }
  int most_effects = 0, fragments_seen = 0;
  for (uint32_t tick = 1; tick < 200; ++tick) {
    g_game.game_tick = tick;
    tick_effects();
    int used = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        for (uint16_t e = g_map.effect_heads[map_cell_index(x, y)]; e != EFFECT_NONE; e = effect_at(e)->next) ++used;
    most_effects = std::max(most_effects, used);
    for (uint16_t s = g_shot_pool.waiting_head; s != SHOT_NONE; s = shot_at(s)->next)
      fragments_seen += shot_at(s)->description != rocket;
  }
  EXPECT_GT(most_effects, 20) << "trails and explosions";
  EXPECT_GT(fragments_seen, 0);
  EXPECT_EQ(g_shot_pool.waiting_head, SHOT_NONE);
  EXPECT_EQ(g_shot_pool.flying_head, SHOT_NONE);
  free_effect_pools();
  g_map.width = g_map.height = 0;
  for (KEYWORD_DESC_LIST* list : {&g_shots, &g_explosions, &g_animat}) free_collection_graphics(list);
  for (KEYWORD_DESC_LIST* list : {&g_shots, &g_explosions, &g_animat}) free_desc_collection(list);
  free_animations();
  pal_unregister_all();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// On an open map a unit sees its whole disc, whether it casts its rays or a plane
// marks the disc at once, at every radius.
TEST_F(DemoData, SightCirclesCoverTheirDiscs) {
  mount();
  ASSERT_EQ(load_vis_circles(), 1) << last_report();
  EXPECT_NE(g_plane_vis, nullptr);
  EXPECT_EQ(g_sight_circles[0].count, 0);
  constexpr int kSize = 80, kCentre = 40;
  g_map.width = g_map.height = kSize;
  map_init_cells();
  for (int radius = 1; radius <= SIGHT_RADIUS_MAX; ++radius) {
    SCOPED_TRACE("radius " + std::to_string(radius));
    ASSERT_GT(g_sight_circles[radius].count, 0);
    for (bool rays : {true, false}) {
      memset(g_map.fog, 0, sizeof g_map.fog);
      if (rays) {
        cast_sight_rays(kCentre, kCentre, radius, 1);
      } else {
        mark_sight_circle(kCentre, kCentre, radius, 1);
      }
      int wrong = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
          if ((g_map.fog[map_cell_index(x, y)] == 0x22) != demo_sight_in_disc(x - kCentre, y - kCentre, radius))
            ++wrong;
      EXPECT_EQ(wrong, 0) << (rays ? "rays" : "disc marking");
    }
  }
  memset(g_map.fog, 0, sizeof g_map.fog);
  g_map.width = g_map.height = 0;
  free_vis_circles();
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(DemoData, SoundBankHoldsEverySchemeTheDataNames) {
  snprintf(g_sound_folder, sizeof g_sound_folder, "sound\\");
  ASSERT_EQ(sound_bank_load(), 1) << last_report();
  ASSERT_EQ(g_sound.scheme_count, DEMO_SCHEME_COUNT);
  for (int i = 0; i < DEMO_SCHEME_COUNT; ++i) {
    const SOUND_SCHEME& scheme = g_sound.schemes[i];
    EXPECT_STREQ(scheme.name, DEMO_SCHEMES[i]);
    ASSERT_GE(scheme.variant_count, 1u);
    for (uint32_t v = 0; v < scheme.variant_count; ++v) {
      const SOUND_SAMPLE& sample = g_sound.samples[scheme.variants[v]];
      EXPECT_EQ(sample.rate, 22050u);
      EXPECT_EQ(sample.bits, 16u);
      EXPECT_GT(sample.data_length, 0u);
    }
  }
  // The engine loops and ends with its finish scheme (linked once a sound device is there).
  const SOUND_SCHEME* engine = &g_sound.schemes[3];
  ASSERT_STREQ(engine->name, "engine");
  EXPECT_STREQ(g_sound.schemes[4].name, "engine_finish");
  EXPECT_EQ(g_sound.samples[engine->variants[0]].flags & SOUND_SAMPLE_LOOPS, SOUND_SAMPLE_LOOPS);
  sound_bank_free();
  EXPECT_EQ(reports(), 0u) << last_report();
}

// The playlist may ask for any of its 32 tracks first; each must be on the disc.
TEST_F(DemoData, EveryMusicTrackIsAPlainWaveFileOfItsOwn) {
  std::set<std::vector<uint8_t>> tunes;
  for (int t = 0; t < DEMO_MUSIC_TRACKS; ++t) {
    char name[16];
    snprintf(name, sizeof name, "track%02d.wav", t + DEMO_MUSIC_FIRST_CD_TRACK);
    SCOPED_TRACE(name);
    const std::vector<uint8_t> wav = read_bytes(demo() / "music" / name);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32_at(wav, 4), wav.size() - 8);
    EXPECT_EQ(u16_at(wav, 20), 1);    // PCM
    EXPECT_EQ(u16_at(wav, 22), 1);    // mono
    EXPECT_EQ(u16_at(wav, 34), 16);   // bits
    EXPECT_EQ(u32_at(wav, 40), wav.size() - 44);
    EXPECT_GE(u32_at(wav, 40) / 2 / u32_at(wav, 24), 4u) << "a loop of at least four seconds";
    tunes.insert(wav);
  }
  EXPECT_EQ(tunes.size(), size_t(DEMO_MUSIC_TRACKS)) << "two tracks are the same tune";
  EXPECT_EQ(folder_files(demo() / "music").size(), size_t(DEMO_MUSIC_TRACKS));
}

}  // namespace
