// The format writers: what each refuses, and the cases the demo data does not
// reach (padded records, the network session file) read back by their readers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/demo/demo_fixture.h"
#include "engine/input/keymap_writer.h"
#include "engine/files/loaders.h"
#include "engine/module/memory.h"
#include "engine/net/mplay_info_writer.h"
#include "engine/files/rs2_writer.h"
#include "engine/sound/sound_bank_writer.h"
#include "world/map/mission_files_writer.h"
#include "world/descriptions/name_tables_writer.h"
#include "world/players/sight_writer.h"

namespace {

using namespace demo_fixture;

// A valid session to start from: the first three refusal cases each change one field of it, and
// the read-back test writes it unchanged. Slots 3 and 7 are taken, with network ids 4 and 8, and
// the local slot is 3, a taken one. Changing a value here can shift what those tests prove.
MPLAY_INFO two_players() {
  MPLAY_INFO info{};
  // An empty slot is told by its id, so all entries get the marker before two of them are
  // overwritten; the read-back test looks for it in slot 0.
  for (MPLAY_ENTRY& entry : info.entries) entry.net_id = MPLAY_EMPTY_ID;
  info.local_slot = 3;
  info.entries[3] = MPLAY_ENTRY{"Anna", 4, 0, 0, 0x001F};
  info.entries[7] = MPLAY_ENTRY{"Boris", 8, 10, 3, 0xF800};
  return info;
}

// Each case gives one writer input with one thing wrong, and the loop at the end runs them all.
// The lambdas capture bytes and text by reference as scratch output; their contents after a
// refusal are not checked.
TEST(Writers, RefuseRecordsTheirReadersCouldNotTake) {
  std::vector<uint8_t> bytes;
  std::string text;
  const struct {
    const char* what;
    // The common signature takes just the error text, so writers with different parameters and
    // outputs fit in one table.
    std::function<bool(std::string&)> write;
  } cases[] = {
      {"mplay_info: local slot empty",
       [&](std::string& e) { MPLAY_INFO i = two_players(); i.local_slot = 4; return mplay_info_encode(i, bytes, e); }},
      {"mplay_info: shared network id",
       [&](std::string& e) { MPLAY_INFO i = two_players(); i.entries[7].net_id = 4; return mplay_info_encode(i, bytes, e); }},
      {"mplay_info: nation 5",
       [&](std::string& e) { MPLAY_INFO i = two_players(); i.entries[7].nation = 5; return mplay_info_encode(i, bytes, e); }},
      {"key.map: label of 16 characters",
       [&](std::string& e) { return keymap_encode({{"pause", 0x19, "Sixteen letters!"}}, text, e); }},
      {"key.map: label with a quote",
       [&](std::string& e) { return keymap_encode({{"pause", 0x19, "a\"b"}}, text, e); }},
      {"key.map: no key", [&](std::string& e) { return keymap_encode({{"pause", 0, "P"}}, text, e); }},
      {"hdr: index past the samples",
       [&](std::string& e) { return sound_bank_encode_head({{"shot", {0, 2}}}, 2, bytes, e); }},
      {"hdr: 17 variants",
       [&](std::string& e) { return sound_bank_encode_head({{"shot", std::vector<uint32_t>(17, 0)}}, 1, bytes, e); }},
      {"rus: half a 16-bit sample",
       [&](std::string& e) { return sound_bank_encode_data({{22050, 16, 0, {1, 2, 3}}}, bytes, e); }},
      {"name list: upper case",
       [&](std::string& e) { return name_list_encode({"Grass"}, 16, text, e); }},
      {"name list: a comment line", [&](std::string& e) { return name_list_encode({"-road"}, 16, text, e); }},
      {"name list: 17 names",
       [&](std::string& e) { return name_list_encode(std::vector<std::string>(17, "x"), 16, text, e); }},
      {"map_objects: land name 32",
       [&](std::string& e) { return map_objects_encode({{32, 32, 32, {0, 0, 0}}}, 4, 4, bytes, e); }},
      {"map_objects: off the map",
       [&](std::string& e) { return map_objects_encode({{128, 0, 3, {0, 0, 0}}}, 4, 4, bytes, e); }},
      {"map layers: one cell short",
       [&](std::string& e) {
         // A 2 by 2 map has four cells. Terrain gets three while the other layers get four, so the
         // short layer is the one mismatch.
         MISSION_MAP map;
         map.width = map.height = 2;
         map.terrain.assign(3, 0);
         map.flags.assign(4, 0), map.zones.assign(4, 0), map.mines.assign(4, 0), map.minimap.assign(4, 0);
         return map_rhombs_encode(map, bytes, e);
       }},
      {"map: 257 cells wide",
       [&](std::string& e) {
         // The height stays at 1, so the cell count is small and the width is what the writer has
         // to refuse.
         MISSION_MAP map;
         map.width = 257, map.height = 1;
         return map_info_encode(map, bytes, e);
       }},
      {"mis_phrases: number 64",
       [&](std::string& e) { return mis_phrases_encode({{64, {"a", "", "", ""}, "none"}}, bytes, e); }},
      {"mis_phrases: lines past 255 bytes",
       [&](std::string& e) {
         // Neither line is too long by itself: 200 + 60 = 260 bytes, so the case passes only if
         // the writer adds the lines up.
         return mis_phrases_encode({{1, {std::string(200, 'a'), std::string(60, 'b'), "", ""}, "none"}}, bytes, e);
       }},
      {"mis_woofers: maximum below minimum",
       [&](std::string& e) { return mis_woofers_encode({{"surf", 0, 0, 10, 1.0f, 500, 400}}, bytes, e); }},
      {"mis_mapunits: type past the names",
       [&](std::string& e) {
         // The second argument counts the type names. With two names the valid types are 0 and 1,
         // so 2 is the first one past them.
         MISSION_UNIT unit;
         unit.type = 2;
         return mis_mapunits_encode({unit}, 2, bytes, e);
       }},
      {"mis_scripts: no end word", [&](std::string& e) { return mis_scripts_encode({{0x80000001, 5}}, bytes, e); }},
      {"circ.dat: a radius past 31",
       [&](std::string& e) { return circ_dat_encode(std::vector<std::vector<SIGHT_POINT>>(32), bytes, e); }},
      {"mis_players: plane name of 32 characters",
       [&](std::string& e) {
         // The long name sits in the first plane's description, and the player has a name of its
         // own.
         MISSION_PLAYER player;
         player.name = "P";
         player.planes[0].description = std::string(32, 'p');
         return mis_players_encode({player}, bytes, e);
       }},
  };
  // The error text is made anew for each case, so a message left by an earlier refusal can't
  // satisfy the check that this one explains itself.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(c.write(error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// A round trip through the writer and the game's decoder. Slot 7 has a non-zero value in each
// field checked, so a field dropped or read from the wrong place shows up against the zeroed
// target.
TEST(Writers, NetworkSessionFileReadsBackFieldByField) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(mplay_info_encode(two_players(), bytes, error)) << error;
  // The file has one fixed size, and the decoder is then given exactly that many bytes.
  ASSERT_EQ(bytes.size(), size_t(MPLAY_INFO_SIZE));
  MPLAY_INFO read{};
  ASSERT_EQ(mplay_info_decode(bytes.data(), uint32_t(bytes.size()), &read), MPLAY_OK);
  EXPECT_EQ(read.local_slot, 3u);
  EXPECT_STREQ(read.entries[7].name, "Boris");
  EXPECT_EQ(read.entries[7].net_id, 8u);
  EXPECT_EQ(read.entries[7].nation, 10);
  EXPECT_EQ(read.entries[7].side, 3);
  EXPECT_EQ(read.entries[7].colour, 0xF800);
  EXPECT_EQ(read.entries[0].net_id, MPLAY_EMPTY_ID);
}

TEST(Writers, PaddedRecordFileKeepsEveryRecordOnAWordBoundary) {
  TempFolder folder("rs2");
  // Sizes 1, 0, 5 and 2 cover a short record, an empty one, one that crosses a word and one that
  // half fills it; with padding to 4 they become 4, 0, 8 and 4.
  const std::vector<std::vector<uint8_t>> records = {{1}, {}, {2, 3, 4, 5, 6}, {7, 8}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(rs2_encode(records, bytes, error, 4)) << error;
  write_bytes(folder.path() / "padded.rs2", bytes);
  // The loader finds the file by its bare name through the virtual file system, so the temporary
  // folder is mounted first, on a fresh state.
  vfs_reset();
  ASSERT_EQ(vfs_mount_dir((folder.path().string() + "/").c_str()), 1);
  uint32_t count = 0;
  void* block = rs2_load("padded.rs2", &count);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(count, records.size());
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    // This tests the address in memory, so both the block's start and the offset within it have to
    // keep the alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(rs2_record(block, i)) % 4, 0u);
    EXPECT_EQ(rs2_record_size(block, i), (records[i].size() + 3) / 4 * 4);
    if (!records[i].empty()) {
      EXPECT_EQ(memcmp(rs2_record(block, i), records[i].data(), records[i].size()), 0);
    }
  }
  EXPECT_EQ(rs2_record_size(block, 1), 0u) << "an empty record stays empty";
  // The record pointers lead into this one block, so it is freed after the last look at them.
  mem_free(block);
  vfs_shutdown();
}

// The ".pck" writer against its loader: every item, the empty one too, comes back at
// its pointer into the block, and the items lie back to back.
TEST(Writers, OffsetTableFileHandsBackEveryItem) {
  TempFolder folder("pck");
  // Sizes 3, 0, 1 and 5 put the items at offsets 0, 3, 3 and 4: the empty item has the same
  // pointer as the one after it.
  const std::vector<std::vector<uint8_t>> items = {{1, 2, 3}, {}, {4}, {5, 6, 7, 8, 9}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(pck_encode(items, bytes, error)) << error;
  write_bytes(folder.path() / "items.pck", bytes);
  vfs_reset();
  ASSERT_EQ(vfs_mount_dir((folder.path().string() + "/").c_str()), 1);
  uint8_t* table[4] = {};
  uint8_t* block = static_cast<uint8_t*>(pck_load("items.pck", table, 4));
  ASSERT_NE(block, nullptr);
  // The returned block begins with the first item's bytes, not with the file's offset table.
  EXPECT_EQ(table[0], block);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The last item has no pointer after it to measure against, so its contents alone are
    // compared.
    if (i + 1 < 4) {
      EXPECT_EQ(table[i + 1] - table[i], ptrdiff_t(items[i].size()));
    }
    if (!items[i].empty()) {
      EXPECT_EQ(memcmp(table[i], items[i].data(), items[i].size()), 0);
    }
  }
  mem_free(block);
  vfs_shutdown();
}

}  // namespace
