// Test helpers of the world: a temporary data folder mounted through the file layer, the
// error-report trace, and a map of a chosen size with an object pool.
#pragma once
#include "tests/support/temp_dir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/module/error_report.h"
#include "engine/files/vfs.h"
#include "world/map/map_state.h"

namespace world_fixture {

namespace fs = std::filesystem;

using TempDir = ::TempDir;

// Writes files into a temporary data folder; mount() puts it into an emptied file layer.
// Every test starts with no reports.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vfs_reset();
    error_report_trace_reset();
  }
  void TearDown() override { vfs_shutdown(); }
  void write(const std::string& relative, const std::string& text) { data_.write(relative, text); }
  void mount() {
    vfs_reset();
    ASSERT_EQ(vfs_mount_dir(data_.path().string().c_str()), 1);
  }
  uint32_t reports() const { return error_report_trace().count; }
  std::string last_report() const { return error_report_trace().last_text; }
  std::string last_tag() const { return error_report_trace().last_tag; }

  TempDir data_;
};

// Sets the map to width by height cells with fresh cells and a pool of capacity records,
// and frees the pool again at the end of the test.
class MapTest : public ::testing::Test {
 protected:
  void SetUp() override { error_report_trace_reset(); }
  void TearDown() override { free_map_objects(); }
  void make_map(int width, int height, int32_t capacity) {
    g_map.width = MAP_SIDE;
    g_map.height = MAP_SIDE;
    map_init_cells();
    g_map.width = width;
    g_map.height = height;
    ASSERT_EQ(alloc_map_objects(capacity), 1);
  }
  std::string last_tag() const { return error_report_trace().last_tag; }
  static uint32_t& flags(int x, int y) { return g_map.flags[map_cell_index(x, y)]; }
  // Number of records in the cell's chain.
  static int chain_length(int x, int y) {
    int n = 0;
    for (uint16_t i = g_map.cells[map_cell_index(x, y)].objects; i != MAP_NO_RECORD; i = g_map.pool[i].next) ++n;
    return n;
  }
  // Number of records on the free list.
  static int free_count() {
    int n = 0;
    for (uint16_t i = g_map.free_head; i != MAP_NO_RECORD; i = g_map.pool[i].next) ++n;
    return n;
  }
};

}  // namespace world_fixture
