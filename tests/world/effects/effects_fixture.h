// Test helpers of the shots and effects: a map with pools, in-memory animation files, a
// recording renderer, a recorder of draw nodes and doubles of the units' operations.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/maths/dirty_grid.h"
#include "engine/maths/random.h"
#include "engine/module/error_report.h"
#include "engine/module/memory.h"
#include "game/game_state.h"
#include "controls/field/field_view.h"
#include "interface/windows/window_manager.h"
#include "renderer/draw_interface.h"
#include "tools/rle/rle_codec.h"
#include "units/unit_services.h"
#include "units/unit_shot_seam.h"
#include "world/descriptions/animat_desc.h"
#include "world/descriptions/name_tables.h"
#include "world/descriptions/shot_desc.h"
#include "world/effects/effect_pools.h"
#include "world/effects/effects.h"
#include "world/map/map_state.h"
#include "world/view/row_draw_list.h"

extern DRAW_INTERFACE* g_draw_interface;

namespace effects_fixture {

// What the recording renderer was asked.
struct BLIT_CALL {
  std::string op;
  int x, y, depth;
  const void* palette;
  const void* picture;
};
inline std::vector<BLIT_CALL>& blits() {
  static std::vector<BLIT_CALL> calls;
  return calls;
}
// The nodes queued into the row draw list, in the order they were added (the free list
// hands nodes out in pool order).
inline std::vector<DRAW_RECORD> nodes() {
  std::vector<const DRAW_RECORD*> queued;
  for (int b = 0; b < DRAW_BUCKETS; ++b)
    for (const DRAW_RECORD* n = draw_list_bucket(b); n; n = n->next) queued.push_back(n);
  std::sort(queued.begin(), queued.end());
  std::vector<DRAW_RECORD> out;
  for (const DRAW_RECORD* n : queued) out.push_back(*n);
  return out;
}

inline DRAW_INTERFACE* recording_renderer() {
  static DRAW_INTERFACE draw = [] {
    DRAW_INTERFACE d{};
    d.op.blit_sprite_depth = [](int x, int y, int z, const uint16_t* p, const RLE_SPRITE* s) {
      blits().push_back({"depth", x, y, z, p, s});
    };
    d.op.blit_sprite_blend_depth = [](int x, int y, int z, const uint16_t* p, const RLE_SPRITE* s) {
      blits().push_back({"blend", x, y, z, p, s});
    };
    d.op.blit_sprite_blend_depth_checker = [](int x, int y, int z, const uint16_t* p, const RLE_SPRITE* s) {
      blits().push_back({"checker", x, y, z, p, s});
    };
    d.op.blit_sprite_alpha_depth = [](int x, int y, int z, const uint32_t* p, const RLE_SPRITE* s) {
      blits().push_back({"alpha", x, y, z, p, s});
    };
    d.op.blit_shadow = [](int x, int y, int flag, const RLE_SPRITE* s) { blits().push_back({"shadow", x, y, flag, nullptr, s}); };
    d.op.blit_sprite_add_depth = [](int x, int y, int z, const uint16_t* p, const RLE_SPRITE* s) {
      blits().push_back({"add", x, y, z, p, s});
    };
    d.op.fill_rect = [](int x, int y, int w, int h, uint32_t c) {
      blits().push_back({"fill", x, y, int(w * 100 + h), reinterpret_cast<const void*>(uintptr_t(c)), nullptr});
    };
    return d;
  }();
  return &draw;
}

// A sprite of w by h opaque pixels with its hot spot at the top-left corner.
inline std::vector<uint8_t> sprite(int w, int h, uint8_t format = RLE_TAG_OPAQUE) {
  RleImage image;
  image.width = w;
  image.height = h;
  image.index.assign(size_t(w) * h, 5);
  image.mask.assign(size_t(w) * h, 1);
  return rle_encode(image, format);
}

// An animation file held in memory: frames frames of 4 x 4 pixels.
struct MemoryAni {
  std::vector<std::vector<uint8_t>> sprites;
  std::vector<RLE_SPRITE*> table;
  uint16_t palette[256] = {};
  ANI_FILE file{};
  MemoryAni(int frames, int groups, int speed) {
    for (int i = 0; i < frames; ++i) sprites.push_back(sprite(4 + i % 3, 4));
    for (auto& s : sprites) table.push_back(reinterpret_cast<RLE_SPRITE*>(s.data()));
    file.frames = frames ? table.data() : nullptr;
    file.frame_count = frames;
    file.groups = groups;
    file.speed = speed;
    file.frames_per_group = groups == 1 ? 0 : frames / groups;
    file.ticks_per_loop = ani_ticks_for(groups == 1 ? frames : frames / groups, speed);
    file.header_read = 1;
    file.format = 0;
    file.dirty_bits = 2;
    file.palette = palette;
    file.palette_count = 1;
    select_routine();
  }
  void select_routine() {
    // The opaque routine of format 0, taken from a real selection on a scratch record.
    ANI_FILE scratch{};
    select_ani_format(&scratch, 0);
    file.draw_routine = scratch.draw_routine;
    mem_free(scratch.palette);
  }
};

// An animation description over memory files.
struct MemoryAnimation {
  std::vector<std::unique_ptr<MemoryAni>> files;
  ANIMAT_DESC desc{"anim"};
  MemoryAnimation(int variants, int frames, int groups = 1, int speed = 1024) {
    for (int i = 0; i < variants; ++i) {
      files.push_back(std::make_unique<MemoryAni>(frames, groups, speed));
      desc.files[desc.file_count++] = &files.back()->file;
    }
  }
};

// A map of size by size cells, all seen by side 0 (the local side), with both pools.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_report_trace_reset();
    g_map.width = MAP_SIDE;
    g_map.height = MAP_SIDE;
    map_init_cells();
    set_map(64);
    g_game = GAME_STATE{};
    g_game.local_side_bit = 1;
    memset(g_map.fog, 0x11, sizeof g_map.fog);
    memset(g_map.unit_ids, 0, sizeof g_map.unit_ids);
    g_unit_table = UNIT_TABLE{};
    g_name_tables = NAME_TABLES{};
    ASSERT_EQ(alloc_effect_pools(), 1);
    g_field_view.camera_x = g_field_view.camera_y = 0;
    g_field_view.view_width = 1024;
    g_field_view.view_height = 768;
    g_window_manager.screen_grid.columns = 64;
    g_window_manager.screen_grid.rows = 96;
    dirty_grid_clear(&g_window_manager.screen_grid);
    blits().clear();
    ASSERT_EQ(alloc_draw_list(DRAW_LIST_NODES), 1);
    g_draw_interface = recording_renderer();
    random_set_states(12345, 777);
    set_unit_shot_doubles(nullptr);
  }
  void TearDown() override {
    free_effect_pools();
    free_draw_list();
    set_unit_shot_doubles(nullptr);
    g_draw_interface = nullptr;
    g_unit_table = UNIT_TABLE{};
    g_map.width = g_map.height = 0;
  }
  static void set_map(int size) { g_map.width = g_map.height = size; }
  // Effects in the chain of a cell, head first.
  static std::vector<uint16_t> chain(int x, int y) {
    std::vector<uint16_t> out;
    for (uint16_t i = g_map.effect_heads[map_cell_index(x, y)]; i != EFFECT_NONE; i = effect_at(i)->next)
      out.push_back(i);
    return out;
  }
  static int free_effects() {
    int n = 0;
    for (uint16_t i = g_effect_pool.free_head; i != EFFECT_NONE; i = effect_at(i)->next) ++n;
    return n;
  }
  static int list_length(uint16_t head) {
    int n = 0;
    for (uint16_t i = head; i != SHOT_NONE; i = shot_at(i)->next) ++n;
    return n;
  }
  static uint8_t grid_cell(int x, int y) { return g_window_manager.screen_grid.cells[y >> 3][x >> 4]; }
  // A unit standing on a cell under an id of player 0.
  UNIT* add_unit(UNIT_ID id, int cx, int cy) {
    units_.push_back(std::make_unique<UNIT>());
    UNIT* u = units_.back().get();
    *u = UNIT{};
    u->id = id;
    u->cell_x = int16_t(cx);
    u->cell_y = int16_t(cy);
    g_unit_table.units[id] = u;
    uint16_t& head = g_map.unit_ids[map_cell_index(cx, cy)];
    u->next_on_cell = unit_by_id(head);
    head = id;
    return u;
  }
  std::vector<std::unique_ptr<UNIT>> units_;
};

}  // namespace effects_fixture
