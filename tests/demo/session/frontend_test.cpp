// The mission front end: its profile lines and save checks, and whole runs of the
// launcher with the demo data (single play, saved games, network play on loopback).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/demo/demo_fixture.h"
#include "engine/files/binary_writer.h"
#include "frontend/frontend_config.h"
#include "frontend/net_lobby.h"
#include "frontend/results_report.h"
#include "frontend/save_preparer.h"
#include "platform/net/net_session.h"
#include "platform/system/profile.h"
#include "tests/support/heap_peak.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace demo_fixture;

// Packs the bytes as a single gzip member in one deflate call. The checks in it are EXPECT and not
// ASSERT because an ASSERT needs a function that returns void.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  // Level 1 favours speed, which counts when a test packs 100 MiB.
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The bound is asked for after deflateInit2, so it covers these settings. With that much room a
  // single Z_FINISH call can take all the input and end in Z_STREAM_END.
  std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = uInt(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // The buffer is cut from the bound to the bytes really written, so a test that appends to the
  // result puts its bytes directly behind the gzip trailer.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Unpacked save bytes: the optional network head, the menu block and a body.
std::vector<uint8_t> save_bytes(bool network, const std::string& menu, uint32_t magic, uint32_t version,
                                const std::string& rest, uint32_t connected = 0x3) {
  // The body begins at the magic, and the menu's length says where that is. Without the network
  // head it lies at 4 + menu.size(): for "menu state" at byte 14. The network head adds 20 bytes
  // in front, 16 of filler and 4 of mask.
  BinaryWriter w;
  if (network) {
    for (int i = 0; i < 16; ++i) w.u8(0xA0 + i);
    // One bit for each connected player. The default 0x3 sets players 0 and 1; callers pass 0 or
    // bit 12 to get a head that must be refused.
    w.u32(connected);
  }
  w.u32(uint32_t(menu.size()));
  w.raw(menu.data(), menu.size());
  // Magic and version belong to the body, not to the menu block, so a split save's body is 8 bytes
  // longer than the rest given here.
  w.u32(magic);
  w.u32(version);
  w.raw(rest.data(), rest.size());
  return w.take();
}

// Paths of the profile are joined to the profile's folder; ".\" names that folder and an
// absolute path stands alone.
TEST(FrontEndFiles, JoinTakesTheProfilesFolder) {
  // A folder without a closing separator gets a backslash, even after "/home/a"; one that ends in
  // a separator gets nothing more. A leading "./" or ".\" is dropped from the path, but a lone "."
  // stays. An empty folder leaves the path as it is.
  const struct {
    const char *folder, *path, *joined;
  } cases[] = {
      {".\\", ".\\missions\\demo64", ".\\missions\\demo64"},
      {".\\", "missions", ".\\missions"},
      {"/home/a", "missions", "/home/a\\missions"},
      {"/home/a/", "./missions", "/home/a/missions"},
      {"/home/a/", "/data/missions", "/data/missions"},
      {"", "missions", "missions"},
      {"/home/a/", ".", "/home/a/."},
  };
  for (const auto& c : cases) EXPECT_EQ(fe_join(c.folder, c.path), c.joined) << c.folder << " + " << c.path;
}

TEST(FrontEndConfig, PlayerLines) {
  // The fields after ok have defaults, so a refused row can stop there. The accepted rows show the
  // freedom of the format: a nation by word or number, blanks round the fields, a colour in hex or
  // decimal (63488 is 0xF800), and an IPv6 address whose brackets are dropped. The last row's name
  // has 37 characters.
  const struct {
    const char* line;
    bool ok;
    const char* name = "";
    int nation = 0, side = 0;
    uint16_t colour = 0;
    const char* address = "";
    int port = 0;
  } cases[] = {
      {"Anna,russian,0,0x001F,127.0.0.1:5000", true, "Anna", 0, 0, 0x001F, "127.0.0.1", 5000},
      {" Bo , 1 , 3 , 63488 , [::1]:6001", true, "Bo", 1, 3, 0xF800, "::1", 6001},
      {"Cy,10,2,0,host.example:7", true, "Cy", 10, 2, 0, "host.example", 7},
      {"Cy,3,2,0,host:7", false},                 // nation 3 is no nation
      {"Cy,allied,4,0,host:7", false},            // side 4
      {"Cy,allied,1,0x10000,host:7", false},      // colour past 16 bits
      {"Cy,allied,1,0,host", false},              // no port
      {"Cy,allied,1,0,host:0", false},            // port 0
      {"Cy,allied,1,0,:5000", false},             // no address
      {",allied,1,0,host:5000", false},           // no name
      {"Cy,allied,1,0", false},                   // a field short
      {"ThisNameIsFarTooLongForThePlayerTable,0,0,0,h:1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A new player for each row keeps the values of an earlier line from passing for this one's.
    FE_PLAYER player;
    std::string error;
    ASSERT_EQ(fe_parse_player(c.line, player, error), c.ok) << error;
    if (!c.ok) {
      // A refusal has to come with its reason, not just with false.
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(player.name, c.name);
    EXPECT_EQ(player.nation, c.nation);
    EXPECT_EQ(player.side, c.side);
    EXPECT_EQ(player.colour, c.colour);
    EXPECT_EQ(player.address, c.address);
    EXPECT_EQ(player.port, c.port);
  }
}

// Profile lines that would otherwise be dropped or misread are refused, naming the key.
TEST(FrontEndConfig, SectionsThatWouldBeMisreadAreRefusedByKey) {
  // The two lines are valid together, so a row that adds a third player line is judged by that
  // line alone.
  const std::string players =
      "Player0=Anna,russian,0,0x001F,127.0.0.1:5000\nPlayer1=Boris,german,1,0xF800,127.0.0.1:5001\n";
  // The last two duplicate rows add the same Player2 line and differ in LocalSlot: port 5001 is
  // the local player's own when the slot is 1, and merely the same as Player1's when it is 0. The
  // message has to follow that difference.
  const struct {
    std::string section;
    const char* says;   // "" when accepted
  } cases[] = {
      {"Multiplayer=1\nLocalSlot=0\n" + players, ""},
      {"Multiplayer=0\n", ""},
      {"Multiplayer=yes\nLocalSlot=0\n" + players, "Multiplayer must be 0 or 1, not \"yes\""},
      {"Multiplayer=1\nLocalSlot=0\n" + players + "Player12=Cy,allied,2,0,127.0.0.1:5002\n", "Player12: only Player0"},
      {"Multiplayer=1\nLocalSlot=0\n" + players + "player007=Cy,allied,2,0,127.0.0.1:5002\n", "player007: only"},
      {"Multiplayer=1\nLocalSlot=1\n" + players + "Player2=Cy,allied,2,0,127.0.0.1:5001\n",
       "Player2: the address is the local player's own (Player1)"},
      {"Multiplayer=1\nLocalSlot=0\n" + players + "Player2=Cy,allied,2,0,127.0.0.1:5001\n",
       "Player2: the same address as Player1"},
      // Another section's keys are not the front end's.
      {"Multiplayer=1\nLocalSlot=0\n" + players + "[Other]\nPlayer12=x\n", ""},
  };
  TempFolder root("feconfig");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    // This first write serves to get the path; the file is written again below with its section
    // header.
    const std::string ini = root.write("PolTest.ini", std::vector<uint8_t>(c.section.begin(), c.section.end()));
    // The header comes first, so the row's lines fall into [FrontEnd]. The row with [Other] closes
    // that section itself, which puts its Player12 out of the front end's reach.
    const std::string text = "[FrontEnd]\nMission=m\n" + c.section;
    write_bytes(ini, std::vector<uint8_t>(text.begin(), text.end()));
    FE_CONFIG config;
    std::string error;
    const bool ok = fe_read_config(ini.c_str(), config, error);
    // An empty text stands for acceptance, so the read must succeed exactly when the row names no
    // message.
    EXPECT_EQ(ok, std::string(c.says).empty()) << error;
    if (!ok) {
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

TEST(FrontEndSave, SplitChecksEveryPart) {
  const std::string body_rest = "clock and the rest";
  // In "single read as network" the 16-byte head swallows length, menu, magic and version (4 + 4 +
  // 4 + 4), and body text lands where the player mask belongs. In "menu block past the end" the
  // length says 65535 while 3 bytes follow. Versions 256 and 257 are the accepted ones, with 255
  // and 258 as the refused neighbours.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool network, ok;
  } cases[] = {
      {"single", save_bytes(false, "menu", FE_SAVE_MAGIC, 256, body_rest), false, true},
      {"network", save_bytes(true, "", FE_SAVE_MAGIC, 256, body_rest), true, true},
      {"single read as network", save_bytes(false, "menu", FE_SAVE_MAGIC, 256, body_rest), true, false},
      {"no players connected", save_bytes(true, "", FE_SAVE_MAGIC, 256, body_rest, 0), true, false},
      {"player 12 connected", save_bytes(true, "", FE_SAVE_MAGIC, 256, body_rest, 1u << 12), true, false},
      {"version 0 body", save_bytes(false, "m", 40, 4, body_rest), false, false},
      {"version 255", save_bytes(false, "m", FE_SAVE_MAGIC, 255, body_rest), false, false},
      {"version 257", save_bytes(false, "menu", FE_SAVE_MAGIC, 257, body_rest), false, true},
      {"version 258", save_bytes(false, "m", FE_SAVE_MAGIC, 258, body_rest), false, false},
      {"menu block past the end", {0xFF, 0xFF, 0, 0, 1, 2, 3}, false, false},
      {"empty", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FE_SAVE save;
    std::string error;
    // The table is const, so the call gets a temporary copy of the row's bytes and leaves the
    // table alone.
    ASSERT_EQ(fe_split_save(std::vector<uint8_t>(c.bytes), c.network, save, error), c.ok) << error;
    if (!c.ok) continue;
    // This ties the accepted rows to their menus: a network row has an empty one, a single play
    // row the four letters "menu". A new accepted row has to keep to that or change this line.
    EXPECT_EQ(save.menu.size(), c.network ? 0u : 4u);
    // The 8 bytes are the magic and the version, which stay in front of the body: 8 + 18 = 26
    // bytes here.
    ASSERT_EQ(save.body.size(), 8 + body_rest.size());
    EXPECT_EQ(u32_at(save.body, 0), FE_SAVE_MAGIC);
    EXPECT_EQ(std::string(save.body.begin() + 8, save.body.end()), body_rest);
  }
}

TEST(FrontEndSave, GunzipTakesOnlyWholeStreams) {
  std::vector<uint8_t> plain(100000);
  // The pattern repeats only after 251 bytes and its values stay below 251, so they fit a byte: i
  // = 36 gives 252 % 251 = 1.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 % 251);
  const std::vector<uint8_t> packed = gzip(plain);
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(fe_gunzip(packed, out, error)) << error;
  EXPECT_TRUE(out == plain);
  // Half of the stream has neither the end of the deflate data nor the trailer, so the input runs
  // out before the stream is complete.
  std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_FALSE(fe_gunzip(cut, out, error));
  std::vector<uint8_t> damaged = packed;
  // One changed byte in the middle either breaks the deflate data or yields other bytes, which the
  // checksum in the gzip trailer then gives away.
  damaged[packed.size() / 2] ^= 0x55;
  EXPECT_FALSE(fe_gunzip(damaged, out, error));
  EXPECT_FALSE(fe_gunzip(plain, out, error)) << "plain bytes are no gzip stream";
  // Exactly one stream: bytes after it, or a second member, are refused.
  std::vector<uint8_t> trailing = packed;
  trailing.push_back(0);
  // Cleared because the refusals above left their own texts, and the exact message of this call is
  // compared next.
  error.clear();
  EXPECT_FALSE(fe_gunzip(trailing, out, error));
  EXPECT_EQ(error, "bytes follow its gzip stream");
  // The gzip format itself allows members one after another, and common tools unpack them as one.
  // The front end is stricter, so this valid file must fail.
  std::vector<uint8_t> two = packed;
  const std::vector<uint8_t> second = gzip({1, 2, 3});
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_FALSE(fe_gunzip(two, out, error));
}

// Reading a save holds its unpacked bytes once: the body is neither copied out of them
// nor grown by doubling on the way.
TEST(FrontEndSave, ASaveIsReadWithoutACopyOfItsBody) {
  // 100 MiB, or 104857600 bytes, for the whole body. The text written below is 8 bytes shorter to
  // leave room for magic and version.
  constexpr size_t kBody = size_t(100) << 20;
  TempDir dir("save-read");
  const std::string path = (dir.path() / "big.sss").string();
  {
    // The inner scope ends before the read is measured, so the source text and the packed bytes
    // are already freed by then.
    std::string rest(kBody - 8, '\0');
    for (size_t i = 0; i < rest.size(); ++i) rest[i] = char(i * 7 % 251);
    write_bytes(path, gzip(save_bytes(false, "menu", FE_SAVE_MAGIC, 256, rest)));
  }
  FE_SAVE save;
  std::string error;
  size_t peak = 0;
  {
    // The window surrounds the read alone, and its peak is taken while it is still open.
    const heap_peak::Window window;
    ASSERT_TRUE(fe_read_save(path, false, save, error)) << error;
    peak = window.peak();
  }
  ASSERT_EQ(save.body.size(), kBody);
  EXPECT_EQ(u32_at(save.body, 0), FE_SAVE_MAGIC);
  // Index 8 + 1000 is byte 1000 of the text behind magic and version: 7000 % 251 = 223. It shows
  // that the body starts at the right place and not a few bytes off.
  EXPECT_EQ(uint8_t(save.body[8 + 1000]), 1000 * 7 % 251);
  // The limit is about 110 MiB. A second copy of the body would need some 200 MiB, while the tenth
  // on top leaves room for the packed file and the inflate state.
  EXPECT_LT(double(peak), 1.1 * double(kBody)) << "peak " << peak << " bytes";
}

// A small stream that unpacks past the limit is refused while it inflates: memory stays
// at the limit, never the whole unpacked size.
TEST(FrontEndSave, AGzipBombIsRefusedNearTheLimit) {
  const std::vector<uint8_t> bomb = gzip(std::vector<uint8_t>(16 << 20, 0));
  // Makes sure that the input really is small, so a refusal can only come from the unpacked size.
  ASSERT_LT(bomb.size(), 100000u);
  const size_t limit = 1 << 20;
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(fe_gunzip(bomb, out, error, limit));
  EXPECT_EQ(error, "it unpacks to more than the front end accepts");
  // Capacity is checked, not size, because it shows what was allocated: a buffer that doubled past
  // 1048576 bytes would fail here even if it held less.
  EXPECT_LE(out.capacity(), limit);
  // At the limit exactly it still unpacks.
  const std::vector<uint8_t> fits = gzip(std::vector<uint8_t>(limit, 0));
  // The limit is inclusive: 1048576 unpacked bytes pass with a limit of 1048576.
  EXPECT_TRUE(fe_gunzip(fits, out, error, limit)) << error;
  EXPECT_EQ(out.size(), limit);
  EXPECT_LE(out.capacity(), limit);
}

// The mission is read whole before XCHNG\TOGAME changes: a file that cannot be read
// leaves an earlier game's files in place; a missing folder and a file get their own words.
TEST(FrontEndFiles, AMissionIsReadWholeBeforeTheExchangeFolderChanges) {
  TempFolder root("femission");
  const FE_EXCHANGE exchange = fe_exchange(root.dir());
  std::string error;
  ASSERT_TRUE(fe_make_exchange(exchange, error)) << error;
  // The marker of an earlier game. It must outlive every refused read and vanish with the first
  // replacement.
  write_bytes(root.path() / "XCHNG" / "TOGAME" / "old.txt", {'o', 'l', 'd'});
  fs::create_directories(root.path() / "mission");
  fs::create_directories(root.path() / "empty");
  write_bytes(root.path() / "mission" / "a.txt", {'a'});
  write_bytes(root.path() / "plain.txt", {'p'});
  // A link to nothing is listed in the folder but cannot be opened. Unlike a file without read
  // permission, it fails for the superuser too.
  fs::create_symlink(root.path() / "nowhere", root.path() / "mission" / "b.txt");

  const struct {
    const char* mission;
    const char* says;
  } cases[] = {
      {"mission", "cannot read "},
      {"missing", " does not exist"},
      {"plain.txt", " is a file, not a folder"},
      {"empty", " holds no files"},
  };
  for (const auto& c : cases) {
    std::vector<FE_FILE> files;
    error.clear();
    EXPECT_FALSE(fe_read_mission(fe_join(root.dir(), c.mission), files, error)) << c.mission;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.mission << ": " << error;
    // The mission folder also holds the readable a.txt, so an empty list shows that a failed read
    // hands out no part of a mission.
    EXPECT_TRUE(files.empty()) << c.mission;
  }
  // After all four refusals old.txt is still the only file there.
  EXPECT_EQ(folder_files(root.path() / "XCHNG" / "TOGAME").size(), 1u);

  // Without the broken link the same folder is a good mission, so the first refusal was due to
  // that link alone.
  fs::remove(root.path() / "mission" / "b.txt");
  std::vector<FE_FILE> files;
  ASSERT_TRUE(fe_read_mission(fe_join(root.dir(), "mission"), files, error)) << error;
  ASSERT_TRUE(fe_replace_togame(exchange, files, error)) << error;
  const auto now = folder_files(root.path() / "XCHNG" / "TOGAME");
  // One file means that the folder's content was replaced and not added to: old.txt is gone and
  // a.txt has taken its place.
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now.begin()->first, "a.txt");
}

TEST(FrontEndResults, RowsWithNamesArePrinted) {
  // Everything starts at zero, so the players not filled in below have empty names. That is what
  // keeps their rows out of the text.
  MODULE_CONTEXT context{};
  context.result_code = 1;
  context.outcome = 128;
  context.elapsed_seconds = 75;
  snprintf(context.players[2].name, 32, "Ally");
  context.players[2].side = 1;   // the nation word
  context.players[2].kills[0] = 3;
  context.players[2].score = 450;
  context.players[2].rank = 2;
  // All 32 bytes are set, leaving no place for a terminator. The printing has to stop at the
  // field's length or it would run on into the fields behind the name.
  memset(context.players[5].name, 'x', 32);   // not terminated: printed cut at 32
  const std::string text = fe_results_text(context);
  EXPECT_NE(text.find("Mission results: victory (code 1), outcome 128 (none set by the mission), detail 0; "
                      "played 1 min 15 s\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("player 2 \"Ally\" (german, colour 0x0000): kills tanks 3, guns 0, soldiers 0, planes 0, cars 0;"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("score 450, rank 2"), std::string::npos) << text;
  EXPECT_NE(text.find("player 5 \"" + std::string(32, 'x') + "\""), std::string::npos) << text;
  // The blank after the number belongs to the search: it keeps to the start of a row for player 0,
  // which has no name.
  EXPECT_EQ(text.find("player 0 "), std::string::npos) << text;
}

TEST(FrontEndResults, CodesAndOutcomesAreNamed) {
  // The wording of an outcome depends on the code: 130 reads "no result for the local player"
  // after a defeat and "the mission was left" after code 4. Times have no hours and two-digit
  // seconds: 61 s gives "1 min 01 s" and 3600 s gives "60 min". Code 0 prints no outcome at all.
  const struct {
    int32_t code, outcome, detail;
    uint32_t seconds;
    const char* says;
  } cases[] = {
      {0, 0, 0, 0, "Mission results: the game ended before any result was written (code 0); played 0 min 00 s"},
      {2, 130, 0, 61, "defeat (code 2), outcome 130 (none: no result for the local player), detail 0; played 1 min 01 s"},
      {3, 129, 4, 3600, "without a victory or a defeat (code 3), outcome 129 (set by the mission), detail 4; played 60 min"},
      {4, 130, 0, 5, "left to load a saved game (code 4), outcome 130 (none: the mission was left)"},
      {5, 130, 0, 5, "left through the in-game menu's second quit entry (code 5)"},
      {6, 130, 0, 5, "left through the in-game menu's first quit entry (single play) (code 6)"},
      {9, 1, 2, 5, "unknown result (code 9)"},
  };
  for (const auto& c : cases) {
    MODULE_CONTEXT context{};
    context.result_code = c.code;
    context.outcome = c.outcome;
    context.detail = c.detail;
    context.elapsed_seconds = c.seconds;
    const std::string text = fe_results_text(context);
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

TEST(FrontEndRun, SinglePlayGoesThroughTheGameModuleAndBack) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const LaunchResult run = run_tolvar(demo.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("starting the game module (single play, new mission)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Mission results: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Front end: done"), std::string::npos) << run.out;
  // The mission's files, and nothing else, went into the exchange folder.
  const auto mission = folder_files(demo.path() / DEMO_MISSION_64);
  // The maps hold names and contents, so a missing, extra or changed file in the exchange folder
  // fails the comparison.
  EXPECT_TRUE(folder_files(demo.path() / "XCHNG" / "TOGAME") == mission);
  EXPECT_TRUE(fs::is_directory(demo.path() / "XCHNG" / "FROMGAME"));
  EXPECT_TRUE(fs::is_directory(demo.path() / "XCHNG" / "tmpgame"));
}

// A game that leaves by the menu's load entry hands back a bare save name: the front
// end prints that game's results, prepares the save from the save folder and starts
// the game again, whose results then hold only its own rows.
TEST(FrontEndRun, AGameThatAsksForASaveIsStartedAgainFromIt) {
  // Kept unpacked, because the prepared files are compared with slices of it at the end of the
  // test.
  const std::vector<uint8_t> bytes = save_bytes(false, "menu state", FE_SAVE_MAGIC, 256, "sections");
  const struct {
    const char* what;
    bool save_there;
  } cases[] = {{"the save is there", true}, {"the save is missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoFolder demo;
    ASSERT_TRUE(demo.ok());
    // Puts a module with fixed results in place of the game: its first start asks for a save with
    // code 4, its start from a save reports a victory. The expected texts below are that module's
    // values.
    plat_profile_write_string("StartUp", "Module2", "demo_results_module.so",
                              (demo.path() / "PolTest.ini").string().c_str());
    // Saved as "game1", listed by the menu in upper case.
    if (c.save_there) write_bytes(demo.path() / "saves" / "game1.sss", gzip(bytes));
    const LaunchResult run = run_tolvar(demo.path());
    // A missing save is a refusal: the launcher ends with a failure status.
    ASSERT_EQ(run.status, c.save_there ? 0 : 1) << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("Results module: start kind 0, multiplayer 0"), std::string::npos) << out;
    // The position is kept because the later searches start from it. That way the test checks the
    // order of the output and not only its presence.
    const size_t first = out.find(
        "Mission results: left to load a saved game (code 4), outcome 130 (none: the mission was left), detail 0; "
        "played 1 min 15 s");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("player 0 \"Commander\" (russian, colour 0x3B9E): kills tanks 3, guns 0, soldiers 0, planes 0, "
                       "cars 0; losses tanks 0, guns 0, soldiers 0, planes 0, cars 1; score 450, rank 2",
                       first),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("player 2 \"Ally\"", first), std::string::npos) << out;
    if (!c.save_there) {
      EXPECT_NE(run.err.find("FRONTEND: Cannot load the save"), std::string::npos) << run.err;
      // Without the save the module must not be started a second time, and no game.sav may appear.
      EXPECT_EQ(out.find("start kind 1"), std::string::npos) << out;
      EXPECT_FALSE(fs::exists(demo.path() / "XCHNG" / "game.sav"));
      continue;
    }
    EXPECT_EQ(run.err, "");
    // Searched from the first results on, so the line has to belong to the second start.
    const size_t again = out.find("starting the game module (single play, saved game)", first);
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_NE(out.find("Results module: start kind 1, multiplayer 0", again), std::string::npos) << out;
    const size_t second = out.find("Mission results: victory (code 1), outcome 128 (none set by the mission), detail 7; played 0 min 30 s", again);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("player 0 \"Commander\"", second), std::string::npos) << out;
    // The first game's row for player 2 is still in the output further up, so only the text from
    // the second results on may be searched.
    EXPECT_EQ(out.find("player 2 ", second), std::string::npos) << "a row of the first game was left: " << out;
    EXPECT_NE(out.find("Front end: done", second), std::string::npos) << out;
    // game.sav is the save without its menu block: the 4-byte length and the 10 bytes of "menu
    // state" are skipped.
    EXPECT_TRUE(read_bytes(demo.path() / "XCHNG" / "game.sav") ==
                std::vector<uint8_t>(bytes.begin() + 4 + 10, bytes.end()));
    EXPECT_EQ(read_text(demo.path() / "XCHNG" / "menu.sav"), "menu state");
  }
}

// The save name comes from the game: one that leads out of the save folder is refused,
// even where a file of that name is there.
TEST(FrontEndRun, ASaveNameThatLeadsOutOfTheSaveFolderIsRefused) {
  const std::vector<uint8_t> bytes = gzip(save_bytes(false, "menu state", FE_SAVE_MAGIC, 256, "sections"));
  for (const char* name : {"..\\GAME1", "../GAME1", "/tmp/GAME1"}) {
    SCOPED_TRACE(name);
    DemoFolder demo;
    ASSERT_TRUE(demo.ok());
    plat_profile_write_string("StartUp", "Module2", "demo_results_module.so",
                              (demo.path() / "PolTest.ini").string().c_str());
    write_bytes(demo.path() / "game1.sss", bytes);
    // A good save lies in the save folder as well. If the front end cut the name down to its last
    // part, it would load this one and the test would notice.
    write_bytes(demo.path() / "saves" / "game1.sss", bytes);
    // The name reaches the module through the environment, so it is set before the launcher runs
    // and taken away right after, before another test can inherit it.
    setenv("TOLVAR_TEST_SAVE_NAME", name, 1);
    const LaunchResult run = run_tolvar(demo.path());
    unsetenv("TOLVAR_TEST_SAVE_NAME");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the name leads out of the save folder"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("start kind 1"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(demo.path() / "XCHNG" / "game.sav"));
  }
}

// Every refused start ends the launcher with a failure status and one report line,
// so that scripts tell it from a played game.
TEST(FrontEndRun, RefusedStartsEndWithAFailureStatus) {
  // Each row spoils one thing in otherwise good demo data: a profile key or a data file. The last
  // row leaves the front end's settings valid, and the report has to name the missing file.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> frontend_keys;
    const char* remove;   // a file of the demo data removed
    const char* report;
  } cases[] = {
      {"missing mission", {{"Mission", "missions\\nosuch"}}, nullptr, "FRONTEND: Cannot prepare the mission"},
      {"bad [FrontEnd] line", {{"TickLength", "0"}}, nullptr, "FRONTEND: [FrontEnd] TickLength must be 1..1000 ms"},
      {"missing save", {{"LoadGame", "saves\\nosuch.sss"}}, nullptr, "FRONTEND: Cannot load the save"},
      {"the game cannot start: key.map missing", {}, "data/key.map", "key.map"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoFolder demo;
    ASSERT_TRUE(demo.ok());
    for (const auto& [key, value] : c.frontend_keys) set_frontend_key(demo.path() / "PolTest.ini", key, value);
    if (c.remove) {
      // remove returns false when the file was not there, so a renamed data file shows up here and
      // not as a puzzling result further down.
      ASSERT_TRUE(fs::remove(demo.path() / c.remove));
    }
    const LaunchResult run = run_tolvar(demo.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.report), std::string::npos) << run.err;
    // Exactly one line break means one report: neither silence nor a second message from a later
    // stage.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.find("Front end: done"), std::string::npos) << run.out;
  }
}

// A run with a save as LoadGame, over an exchange folder that already holds a mission.
class FrontEndLoad : public ::testing::Test {
 protected:
  // Prepares an earlier mission of four known bytes in TOGAME, then points LoadGame at the save
  // that run() writes. Both have to be in place before the launcher starts.
  void SetUp() override {
    ASSERT_TRUE(demo_.ok());
    write_bytes(togame() / "map_info", {1, 2, 3, 4});
    set_frontend_key(demo_.path() / "PolTest.ini", "LoadGame", "saves\\game1.sss");
  }
  fs::path togame() const { return demo_.path() / "XCHNG" / "TOGAME"; }
  // Writes the save under the name LoadGame holds and runs the launcher. Calling it again replaces
  // the save, so one test can go through several files with the same demo folder.
  LaunchResult run(const std::vector<uint8_t>& save_file) {
    write_bytes(demo_.path() / "saves" / "game1.sss", save_file);
    return run_tolvar(demo_.path());
  }
  // A save carries its own game, so the mission files must stay as SetUp left them: one file with
  // the same four bytes. The ASSERT leaves only this helper, not the test that calls it.
  void expect_togame_untouched() {
    const auto files = folder_files(togame());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files.begin()->second == std::vector<uint8_t>({1, 2, 3, 4}));
  }
  DemoFolder demo_;
};

TEST_F(FrontEndLoad, ASavePreparesGameSavAndMenuSav) {
  const std::vector<uint8_t> bytes = save_bytes(false, "menu state", FE_SAVE_MAGIC, 256, "sections");
  const LaunchResult result = run(gzip(bytes));
  // The body holds no game: the game module refuses the start under SAVER, and the run
  // says so with its status (a real save resumes: savegame_process_test).
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("SAVER"), std::string::npos) << result.err;
  EXPECT_NE(result.out.find("starting the game module (single play, saved game)"), std::string::npos) << result.out;
  // 4 bytes of length and 10 of menu come off the front; what is left starts with the magic.
  const std::vector<uint8_t> body(bytes.begin() + 4 + 10, bytes.end());
  EXPECT_TRUE(read_bytes(demo_.path() / "XCHNG" / "game.sav") == body);
  EXPECT_EQ(read_text(demo_.path() / "XCHNG" / "menu.sav"), "menu state");
  expect_togame_untouched();
}

TEST_F(FrontEndLoad, ACorruptedSaveIsRefusedWithoutTouchingTheExchangeFolder) {
  // The 5000 bytes of text only give the save some length; the cut and the changed byte are then
  // placed in the middle of the packed stream.
  const std::vector<uint8_t> good = gzip(save_bytes(false, "menu", FE_SAVE_MAGIC, 256, std::string(5000, 's')));
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0xFF;
  // The first three rows fail at the gzip stage. The last one unpacks well and is refused by the
  // split, since its body does not start with the magic.
  const struct {
    const char* what;
    std::vector<uint8_t> file;
  } cases[] = {
      {"not gzip", {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'}},
      {"cut short", cut},
      {"damaged", flipped},
      {"no magic", gzip(save_bytes(false, "menu", 0x12345678, 256, "x"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LaunchResult result = run(c.file);
    ASSERT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("FRONTEND: Cannot load the save"), std::string::npos) << result.err;
    // The refusal has to come before the module starts, so the start line must not be printed.
    EXPECT_EQ(result.out.find("starting the game module"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(demo_.path() / "XCHNG" / "game.sav"));
    expect_togame_untouched();
  }
}

// Two free UDP ports on loopback (held together while chosen, so they differ).
std::pair<int, int> free_ports() {
  // Port 0 lets the system pick a free port, which net_session_port then reports.
  NET_SESSION* a = net_session_create(1, nullptr, 0, "127.0.0.1", 0);
  NET_SESSION* b = net_session_create(2, nullptr, 0, "127.0.0.1", 0);
  EXPECT_TRUE(a && b);
  const std::pair<int, int> ports{a ? net_session_port(a) : 0, b ? net_session_port(b) : 0};
  // Both are released before the return, since the launchers have to bind these ports themselves.
  net_session_release(a);
  net_session_release(b);
  return ports;
}

// Both sides of a game get the same two player lines and differ only in LocalSlot, which tells a
// launcher which line is its own. 50 ms with 3 ticks to a turn makes turns of 150 ms.
void network_profile(const DemoFolder& demo, int local_slot, int port0, int port1, int wait_seconds) {
  const fs::path profile = demo.path() / "PolTest.ini";
  set_frontend_key(profile, "Multiplayer", "1");
  set_frontend_key(profile, "LocalSlot", std::to_string(local_slot));
  set_frontend_key(profile, "TickLength", "50");
  set_frontend_key(profile, "TicksPerTurn", "3");
  set_frontend_key(profile, "WaitSeconds", std::to_string(wait_seconds));
  set_frontend_key(profile, "Player0", "Anna,russian,0,0x001F,127.0.0.1:" + std::to_string(port0));
  set_frontend_key(profile, "Player1", "Boris,german,1,0xF800,127.0.0.1:" + std::to_string(port1));
}

TEST(FrontEndNetwork, APeerThatNeverAnswersEndsTheWaitWithAMessage) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const auto [port0, port1] = free_ports();
  // Nobody is started on port1, so slot 0 waits its one second in vain.
  network_profile(demo, 0, port0, port1, 1);
  // What an earlier game left in the exchange folder stays when the wait fails.
  const fs::path togame = demo.path() / "XCHNG" / "TOGAME";
  fs::create_directories(togame);
  write_bytes(togame / "mplay_info", std::vector<uint8_t>(488, 7));
  write_bytes(togame / "earlier.txt", {'e'});
  // Taken before the run, names and contents together, so the comparison at the end catches an
  // added, removed or rewritten file.
  const auto before = folder_files(togame);
  const LaunchResult result = run_tolvar(demo.path());
  ASSERT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("no answer from player(s) 1 within 1 seconds"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("starting the game module"), std::string::npos) << result.out;
  EXPECT_EQ(folder_files(togame), before);
}

// A network save is checked before the wait and written only after it: a wait that fails
// leaves an earlier game's save and player file alone.
TEST(FrontEndNetwork, AFailedWaitLeavesTheEarlierSaveAndPlayerFile) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const auto [port0, port1] = free_ports();
  network_profile(demo, 0, port0, port1, 1);
  set_frontend_key(demo.path() / "PolTest.ini", "LoadGame", "saves\\net.sms");
  // The default mask 0x3 names players 0 and 1, the same two as in the profile, so the save itself
  // is good and the failure comes from the wait.
  write_bytes(demo.path() / "saves" / "net.sms", gzip(save_bytes(true, "menu", FE_SAVE_MAGIC, 256, "body")));
  fs::create_directories(demo.path() / "XCHNG" / "TOGAME");
  write_bytes(demo.path() / "XCHNG" / "game.sav", {'o', 'l', 'd'});
  write_bytes(demo.path() / "XCHNG" / "TOGAME" / "mplay_info", std::vector<uint8_t>(488, 7));
  const LaunchResult result = run_tolvar(demo.path());
  EXPECT_NE(result.err.find("no answer from player(s) 1 within 1 seconds"), std::string::npos) << result.err;
  EXPECT_EQ(read_text(demo.path() / "XCHNG" / "game.sav"), "old");
  // There was no menu.sav before, so its absence shows that nothing of the new save was written.
  EXPECT_FALSE(fs::exists(demo.path() / "XCHNG" / "menu.sav"));
  EXPECT_TRUE(read_bytes(demo.path() / "XCHNG" / "TOGAME" / "mplay_info") == std::vector<uint8_t>(488, 7));
}

TEST(FrontEndNetwork, TwoLaunchersOnLoopbackReachTheGameWithMatchingPlayerTables) {
  DemoFolder first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const auto [port0, port1] = free_ports();
  network_profile(first, 0, port0, port1, 20);
  network_profile(second, 1, port0, port1, 20);
  LaunchResult results[2];
  // The launchers wait for each other, so they must run at the same time; one after the other, the
  // first would run out of its 20 seconds. Each thread writes its own element, and the results are
  // read after the join.
  std::thread other([&] { results[1] = run_tolvar(second.path()); });
  results[0] = run_tolvar(first.path());
  other.join();
  for (const LaunchResult& result : results) {
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("every player answered"), std::string::npos) << result.out << result.err;
    EXPECT_NE(result.out.find("starting the game module (network play, new mission)"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Mission results: "), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "") << "the game module's start reported an error";
  }
  const std::vector<uint8_t> a = read_bytes(first.path() / "XCHNG" / "TOGAME" / "mplay_info");
  const std::vector<uint8_t> b = read_bytes(second.path() / "XCHNG" / "TOGAME" / "mplay_info");
  ASSERT_EQ(a.size(), 488u);
  ASSERT_EQ(b.size(), 488u);
  // The first four bytes hold the local slot and must differ between the machines. Everything
  // behind them has to be equal.
  EXPECT_EQ(u32_at(a, 0), 0u);
  EXPECT_EQ(u32_at(b, 0), 1u);
  EXPECT_TRUE(std::equal(a.begin() + 4, a.end(), b.begin() + 4)) << "the player tables differ";
  // The entries start at byte 8 and take 40 bytes each, so slot 1 begins at 48 with its name.
  EXPECT_STREQ(reinterpret_cast<const char*>(&a[8 + 40]), "Boris");
  // Slot 2 begins at 8 + 80 = 88, so byte 120 lies 32 bytes into it. All bits set there mark the
  // slot as unused.
  EXPECT_EQ(u32_at(a, 40 + 80), 0xFFFFFFFFu) << "slot 2 is empty";
}

// One start of three launchers through a relay with that seed; "" when every one of them
// played with the same player table, else what went wrong.
std::string lossy_start(const DemoFolder (&demos)[3], int seed) {
  // Failures are returned as text because this runs on worker threads; the test checks the texts
  // after joining them.
  const std::string relay = bin_dir() + "/netproc_relay";
  const char* const names[3] = {"Anna,russian,0,0x001F", "Boris,german,1,0xF800", "Cyril,allied,2,0x07E0"};
  TempFolder work("lobbyrelay");
  int ports[3];
  // All three sessions stay open until every port is known, so the system cannot give the same
  // port twice. They are released before the launchers need to bind.
  NET_SESSION* held[3];
  for (int i = 0; i < 3; ++i) {
    held[i] = net_session_create(uint32_t(i + 1), nullptr, 0, "127.0.0.1", 0);
    if (!held[i]) return "no free port";
    ports[i] = net_session_port(held[i]);
  }
  for (NET_SESSION* h : held) net_session_release(h);
  // The relay is given the folder and not the ports, so these files have to be there before it
  // starts.
  for (int i = 0; i < 3; ++i) {
    const std::string line = std::to_string(ports[i]) + "\n";
    write_bytes(work.path() / ("peer" + std::to_string(i) + ".port"), std::vector<uint8_t>(line.begin(), line.end()));
  }
  // The closing & leaves the relay running in the background and lets the shell return at once.
  // Its readiness shows only when relay.ports appears, which the loop below waits for.
  const std::string start = "'" + relay + "' 3 '" + work.str() + "' " + std::to_string(seed) + " 10 50 >'" +
                            work.str() + "/relay.log' 2>&1 &";
  if (std::system(start.c_str()) != 0) return "the relay did not start";
  std::string relay_ports;
  // Waits up to 10 s (1000 times 10 ms) for a line break, not just for the file, so that a
  // half-written line is not taken for the port numbers.
  for (int tries = 0; tries < 1000 && relay_ports.find('\n') == std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fs::exists(work.path() / "relay.ports")) relay_ports = read_text(work.path() / "relay.ports");
  }
  int through[3] = {};
  if (sscanf(relay_ports.c_str(), "%d %d %d", &through[0], &through[1], &through[2]) != 3) return "no relay ports";
  for (int i = 0; i < 3; ++i) {
    const fs::path profile = demos[i].path() / "PolTest.ini";
    set_frontend_key(profile, "Multiplayer", "1");
    set_frontend_key(profile, "LocalSlot", std::to_string(i));
    // Time enough for a start that the rest of a loaded parallel test run slows down: the
    // test is about every machine reaching the same verdict, and a decided wait ends at once.
    set_frontend_key(profile, "WaitSeconds", "30");
    // The local line gives the port to bind; the others where the relay stands for each.
    for (int k = 0; k < 3; ++k)
      set_frontend_key(profile, "Player" + std::to_string(k),
                       std::string(names[k]) + ",127.0.0.1:" + std::to_string(k == i ? ports[k] : through[k]));
  }
  LaunchResult results[3];
  std::thread others[2] = {std::thread([&] { results[1] = run_tolvar(demos[1].path()); }),
                           std::thread([&] { results[2] = run_tolvar(demos[2].path()); })};
  results[0] = run_tolvar(demos[0].path());
  // Both threads refer to the local results and must be joined before any return; destroying a
  // thread that is still joinable would end the program.
  for (std::thread& t : others) t.join();
  // An empty file named "stop" asks the relay to finish. The loop after it gives the relay up to 5
  // s to write its closing line, so the log is complete if it has to be returned.
  write_bytes(work.path() / "stop", {});
  for (int tries = 0; tries < 500 && read_text(work.path() / "relay.log").find("relay forwarded") == std::string::npos;
       ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  int played = 0;
  // The comparison adds 1 for a launcher that heard from everyone and 0 for another.
  for (const LaunchResult& r : results) played += r.out.find("every player answered") != std::string::npos;
  if (played != 3) {
    std::string text = "seed " + std::to_string(seed) + ": " + std::to_string(played) + " of 3 played\n";
    for (const LaunchResult& r : results) text += r.out + r.err + "---\n";
    return text + read_text(work.path() / "relay.log");
  }
  const std::vector<uint8_t> a = read_bytes(demos[0].path() / "XCHNG" / "TOGAME" / "mplay_info");
  for (int i = 1; i < 3; ++i) {
    const std::vector<uint8_t> b = read_bytes(demos[i].path() / "XCHNG" / "TOGAME" / "mplay_info");
    // The sizes are tested first because std::equal with three iterators trusts the second range
    // to be as long as the first. Bytes 0 to 3 are the local slot and differ by design.
    if (a.size() != 488 || b.size() != 488 || !std::equal(a.begin() + 4, a.end(), b.begin() + 4))
      return "seed " + std::to_string(seed) + ": the player tables differ";
  }
  return "";
}

// Three launchers wait for each other through a relay that drops half of the datagrams
// and duplicates or reorders some more: for every seed all three reach the same verdict
// (here: all play, with the same player table). Four starts run side by side.
TEST(FrontEndNetwork, ThreeLaunchersThroughALossyRelayDecideAlike) {
  ASSERT_TRUE(fs::exists(bin_dir() + "/netproc_relay"));
  constexpr int kGroups = 4, kSeeds = 20;
  // Sized in advance with one place for each seed. No two threads write the same element and the
  // vector never grows, so no lock is needed.
  std::vector<std::string> failures(kSeeds);
  std::vector<std::thread> groups;
  for (int g = 0; g < kGroups; ++g)
    groups.emplace_back([&failures, g] {
      // A group uses its three folders for one seed after another, and lossy_start sets the
      // network keys anew each time. Separate folders for each group keep the parallel starts
      // apart.
      DemoFolder demos[3];
      // The seeds are dealt out in steps of four: group 0 takes 1, 5, 9, 13 and 17, group 3 takes
      // 4, 8, 12, 16 and 20. Together they cover 1 to 20 once.
      for (int seed = 1 + g; seed <= kSeeds; seed += kGroups) failures[seed - 1] = lossy_start(demos, seed);
    });
  for (std::thread& t : groups) t.join();
  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
