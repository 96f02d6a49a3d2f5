// The mission front end: its profile lines and save checks, and whole runs of the
// launcher with the demo data (single play, saved games, network play on loopback).
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "demo_fixture.h"
#include "engine/files/binary_writer.h"
#include "frontend/frontend_config.h"
#include "frontend/net_lobby.h"
#include "frontend/results_report.h"
#include "frontend/save_preparer.h"
#include "platform/net/net_session.h"
#include "platform/system/profile.h"

namespace {

using namespace demo_fixture;

// Compresses in one deflate call: 16 + MAX_WBITS selects the gzip wrapper instead of the zlib one,
// and the output is sized up front so that Z_FINISH can end the stream without a second buffer.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, because the bound depends on its level and wrapper.
  // The buffer is cut to the bytes really written once deflate has ended.
  std::vector<uint8_t> out(deflateBound(&stream, uLong(bytes.size())) + 32);
  // The cast only satisfies zlib's non-const input pointer; deflate reads these bytes and does not
  // write them.
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = uInt(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  // Z_STREAM_END means that all input was consumed and the gzip trailer written. Z_OK here would
  // mean the buffer was too small and the stream incomplete.
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Unpacked save bytes: the optional network head, the menu block and a body.
std::vector<uint8_t> save_bytes(bool network, const std::string& menu, uint32_t magic, uint32_t version,
                                const std::string& rest, uint32_t connected = 0x3) {
  // The menu block is its length and then its bytes, and the body starts at the magic. A
  // single-play save with the menu "menu state" therefore has its body at offset 4 + 10 = 14,
  // which the run tests use to cut out the expected game.sav.
  BinaryWriter w;
  if (network) {
    // Sixteen recognisable filler bytes, 0xA0 to 0xAF, followed by the mask of connected players
    // with one bit each; the default 0x3 is players 0 and 1.
    for (int i = 0; i < 16; ++i) w.u8(0xA0 + i);
    w.u32(connected);
  }
  w.u32(uint32_t(menu.size()));
  w.raw(menu.data(), menu.size());
  w.u32(magic);
  w.u32(version);
  w.raw(rest.data(), rest.size());
  return w.take();
}

// Each row is one profile line and the fields expected from it. The member defaults let a refused
// row give only the line and false. The accepted rows also cover blanks around fields, a nation by
// word or number, a colour in hex or decimal (63488 is 0xF800) and an IPv6 address whose brackets
// are dropped.
TEST(FrontEndConfig, PlayerLines) {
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
    FE_PLAYER player;
    std::string error;
    ASSERT_EQ(fe_parse_player(c.line, player, error), c.ok) << error;
    // A refused line must say why; the player's fields are not looked at, since nothing is
    // promised about them after a refusal.
    if (!c.ok) {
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

// Builds saves that are wrong in one part each and expects a refusal, next to one good save of
// each kind. In "single read as network" the 16 head bytes cover the length, menu, magic and
// version, so the text "cloc" stands where the player mask belongs. In "menu block past the end"
// the length reads 65535 with only three bytes behind it.
TEST(FrontEndSave, SplitChecksEveryPart) {
  const std::string body_rest = "clock and the rest";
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
      {"menu block past the end", {0xFF, 0xFF, 0, 0, 1, 2, 3}, false, false},
      {"empty", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FE_SAVE save;
    std::string error;
    ASSERT_EQ(fe_split_save(c.bytes, c.network, save, error), c.ok) << error;
    if (!c.ok) continue;
    // Holds for the two accepted rows only: the network one was built with an empty menu, the
    // single one with the four letters of "menu".
    EXPECT_EQ(save.menu.size(), c.network ? 0u : 4u);
    // The body keeps its magic and version, 4 + 4 bytes, in front of the rest. The size is
    // asserted first because the checks below index into the body.
    ASSERT_EQ(save.body.size(), 8 + body_rest.size());
    EXPECT_EQ(u32_at(save.body, 0), FE_SAVE_MAGIC);
    EXPECT_EQ(std::string(save.body.begin() + 8, save.body.end()), body_rest);
  }
}

TEST(FrontEndSave, GunzipTakesOnlyWholeStreams) {
  std::vector<uint8_t> plain(100000);
  // The pattern repeats every 251 bytes, so it packs well while a shifted or lost piece would
  // still show in the comparison.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7 % 251);
  const std::vector<uint8_t> packed = gzip(plain);
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(fe_gunzip(packed, out, error)) << error;
  // Compared inside EXPECT_TRUE so that a failure does not print two vectors of 100000 bytes.
  EXPECT_TRUE(out == plain);
  // Half the stream lacks its end and its trailer, so an unpacker that returned what it had so far
  // would wrongly succeed here.
  std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_FALSE(fe_gunzip(cut, out, error));
  std::vector<uint8_t> damaged = packed;
  // One changed byte in the middle leaves header and length intact; the refusal has to come from
  // the deflate decoding or from the trailer's checksum.
  damaged[packed.size() / 2] ^= 0x55;
  EXPECT_FALSE(fe_gunzip(damaged, out, error));
  EXPECT_FALSE(fe_gunzip(plain, out, error)) << "plain bytes are no gzip stream";
}

// Fills a zeroed context by hand and looks for the pieces of text. What is left at zero is checked
// too: detail prints as 0, and player 0, whose name is empty, gets no row.
TEST(FrontEndResults, RowsWithNamesArePrinted) {
  MODULE_CONTEXT context{};
  context.result_code = 1;
  context.outcome = 128;
  context.elapsed_seconds = 75;
  snprintf(context.players[2].name, 32, "Ally");
  context.players[2].kills[0] = 3;
  context.players[2].score = 450;
  context.players[2].rank = 2;
  memset(context.players[5].name, 'x', 32);   // not terminated: printed cut at 32
  const std::string text = fe_results_text(context);
  EXPECT_NE(text.find("code 1, outcome 128, detail 0, 75 seconds"), std::string::npos) << text;
  EXPECT_NE(text.find("player 2 \"Ally\""), std::string::npos) << text;
  EXPECT_NE(text.find("kills 3/0/0/0/0"), std::string::npos) << text;
  EXPECT_NE(text.find("score 450, rank 2"), std::string::npos) << text;
  // The closing quote directly after 32 letters shows that the printing stopped at the field's end
  // and did not run on into the next member.
  EXPECT_NE(text.find("player 5 \"" + std::string(32, 'x') + "\""), std::string::npos) << text;
  EXPECT_EQ(text.find("player 0 "), std::string::npos) << text;
}

TEST(FrontEndRun, SinglePlayGoesThroughTheGameModuleAndBack) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const LaunchResult run = run_tolvar(demo.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("starting the game module (single play, new mission)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Mission results: code "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Front end: done"), std::string::npos) << run.out;
  // The mission's files, and nothing else, went into the exchange folder.
  const auto mission = folder_files(demo.path() / DEMO_MISSION_64);
  // The comparison covers the whole folder, so an extra file fails it as well as a missing or
  // changed one.
  EXPECT_TRUE(folder_files(demo.path() / "XCHNG" / "TOGAME") == mission);
  EXPECT_TRUE(fs::is_directory(demo.path() / "XCHNG" / "FROMGAME"));
  EXPECT_TRUE(fs::is_directory(demo.path() / "XCHNG" / "tmpgame"));
}

// A game that leaves by the menu's load entry hands back a bare save name: the front
// end prints that game's results, prepares the save from the save folder and starts
// the game again, whose results then hold only its own rows.
TEST(FrontEndRun, AGameThatAsksForASaveIsStartedAgainFromIt) {
  // The same unpacked bytes serve twice: gzipped as the file in the save folder, and cut at the
  // body as the expected game.sav.
  const std::vector<uint8_t> bytes = save_bytes(false, "menu state", FE_SAVE_MAGIC, 256, "sections");
  const struct {
    const char* what;
    bool save_there;
  } cases[] = {{"the save is there", true}, {"the save is missing", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DemoFolder demo;
    ASSERT_TRUE(demo.ok());
    // Replaces the game module with the test one, which picks its results by start kind: code 4
    // and a save name for a new mission, code 1 and no request for a saved game.
    plat_profile_write_string("StartUp", "Module2", "demo_results_module.so",
                              (demo.path() / "PolTest.ini").string().c_str());
    // Saved as "game1", listed by the menu in upper case.
    if (c.save_there) write_bytes(demo.path() / "saves" / "game1.sss", gzip(bytes));
    const LaunchResult run = run_tolvar(demo.path());
    // A missing save is a refusal: the launcher ends with a failure status.
    ASSERT_EQ(run.status, c.save_there ? 0 : 1) << run.err;
    const std::string& out = run.out;
    EXPECT_NE(out.find("Results module: start kind 0, multiplayer 0"), std::string::npos) << out;
    // The position anchors the searches below, which start from it and so prove the order of the
    // output and not just its presence.
    const size_t first = out.find("Mission results: code 4, outcome 130, detail 0, 75 seconds played");
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("player 0 \"Commander\": colour 0x3B9E, nation 0, kills 3/0/0/0/0, losses 0/0/0/0/1 "
                       "(tank/gun/sold/avia/car), score 450, rank 2",
                       first),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("player 2 \"Ally\"", first), std::string::npos) << out;
    if (!c.save_there) {
      EXPECT_NE(run.err.find("FRONTEND: Cannot load the save"), std::string::npos) << run.err;
      // No second start may happen without a save, and no game.sav may be left in the exchange
      // folder.
      EXPECT_EQ(out.find("start kind 1"), std::string::npos) << out;
      EXPECT_FALSE(fs::exists(demo.path() / "XCHNG" / "game.sav"));
      continue;
    }
    EXPECT_EQ(run.err, "");
    const size_t again = out.find("starting the game module (single play, saved game)", first);
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_NE(out.find("Results module: start kind 1, multiplayer 0", again), std::string::npos) << out;
    const size_t second = out.find("Mission results: code 1, outcome 128, detail 7, 30 seconds played", again);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.find("player 0 \"Commander\"", second), std::string::npos) << out;
    // The first game filled rows 0 and 2, the second only row 0. Searching from the second results
    // onward shows that the context's rows were cleared between the two starts.
    EXPECT_EQ(out.find("player 2 ", second), std::string::npos) << "a row of the first game was left: " << out;
    EXPECT_NE(out.find("Front end: done", second), std::string::npos) << out;
    // The menu block, 4 length bytes and the 10 letters of "menu state", is left out of game.sav
    // and goes to menu.sav without its length.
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
    // One copy lies where "../GAME1" leads from the save folder, the other inside that folder.
    // Following the path would find the first and stripping it to the bare name would find the
    // second, so only a real refusal passes.
    write_bytes(demo.path() / "game1.sss", bytes);
    write_bytes(demo.path() / "saves" / "game1.sss", bytes);
    // The launcher's process inherits the variable and the test module reads it there. It is
    // removed right after the run, before the checks, so that later tests get the default name
    // again.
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
  // A case changes profile keys, removes a file, or both; a null remove leaves the demo data
  // whole. TickLength 0 lies just below the allowed 1..1000.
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
      // fs::remove returns false for a file that was not there, so a renamed demo file fails here
      // instead of making the case pass for another reason.
      ASSERT_TRUE(fs::remove(demo.path() / c.remove));
    }
    const LaunchResult run = run_tolvar(demo.path());
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.report), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out.find("Front end: done"), std::string::npos) << run.out;
  }
}

// A run with a save as LoadGame, over an exchange folder that already holds a mission.
class FrontEndLoad : public ::testing::Test {
 protected:
  // Plants one known file of four bytes in TOGAME, so that any mission copying or clearing shows
  // up later, and points LoadGame at the file that run() writes.
  void SetUp() override {
    ASSERT_TRUE(demo_.ok());
    write_bytes(togame() / "map_info", {1, 2, 3, 4});
    set_frontend_key(demo_.path() / "PolTest.ini", "LoadGame", "saves\\game1.sss");
  }
  fs::path togame() const { return demo_.path() / "XCHNG" / "TOGAME"; }
  LaunchResult run(const std::vector<uint8_t>& save_file) {
    write_bytes(demo_.path() / "saves" / "game1.sss", save_file);
    return run_tolvar(demo_.path());
  }
  // The size is asserted before the first entry is read, since an empty folder would have none. A
  // failure here returns from this helper only; the calling test goes on.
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
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("starting the game module (single play, saved game)"), std::string::npos) << result.out;
  const std::vector<uint8_t> body(bytes.begin() + 4 + 10, bytes.end());
  EXPECT_TRUE(read_bytes(demo_.path() / "XCHNG" / "game.sav") == body);
  EXPECT_EQ(read_text(demo_.path() / "XCHNG" / "menu.sav"), "menu state");
  expect_togame_untouched();
}

// Three files fail as gzip streams; "no magic" unpacks cleanly and is refused only when the save
// is split. All cases share one demo folder, so whatever a refused run left in the exchange folder
// would also fail the cases after it.
TEST_F(FrontEndLoad, ACorruptedSaveIsRefusedWithoutTouchingTheExchangeFolder) {
  const std::vector<uint8_t> good = gzip(save_bytes(false, "menu", FE_SAVE_MAGIC, 256, std::string(5000, 's')));
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0xFF;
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
    EXPECT_EQ(result.out.find("starting the game module"), std::string::npos) << result.out;
    EXPECT_FALSE(fs::exists(demo_.path() / "XCHNG" / "game.sav"));
    expect_togame_untouched();
  }
}

// Two free UDP ports on loopback (held together while chosen, so they differ).
std::pair<int, int> free_ports() {
  NET_SESSION* a = net_session_create(1, nullptr, 0, "127.0.0.1", 0);
  NET_SESSION* b = net_session_create(2, nullptr, 0, "127.0.0.1", 0);
  EXPECT_TRUE(a && b);
  const std::pair<int, int> ports{a ? net_session_port(a) : 0, b ? net_session_port(b) : 0};
  net_session_release(a);
  net_session_release(b);
  return ports;
}

// Both launchers get the same player lines and timing and differ only in LocalSlot, which is what
// lets their player tables come out equal.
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

// Nobody opens port1 after free_ports has released it, so player 1 stays silent and the one-second
// wait runs out.
TEST(FrontEndNetwork, APeerThatNeverAnswersEndsTheWaitWithAMessage) {
  DemoFolder demo;
  ASSERT_TRUE(demo.ok());
  const auto [port0, port1] = free_ports();
  network_profile(demo, 0, port0, port1, 1);
  const LaunchResult result = run_tolvar(demo.path());
  ASSERT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("no answer from player(s) 1 within 1 seconds"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("starting the game module"), std::string::npos) << result.out;
}

TEST(FrontEndNetwork, TwoLaunchersOnLoopbackReachTheGameWithMatchingPlayerTables) {
  DemoFolder first, second;
  ASSERT_TRUE(first.ok() && second.ok());
  const auto [port0, port1] = free_ports();
  network_profile(first, 0, port0, port1, 20);
  network_profile(second, 1, port0, port1, 20);
  LaunchResult results[2];
  // The launchers wait for each other, so they must run at the same time; one after the other, the
  // first would time out. Each thread writes its own element, and the join comes before either is
  // read.
  std::thread other([&] { results[1] = run_tolvar(second.path()); });
  results[0] = run_tolvar(first.path());
  other.join();
  for (const LaunchResult& result : results) {
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("every player answered"), std::string::npos) << result.out << result.err;
    EXPECT_NE(result.out.find("starting the game module (network play, new mission)"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Mission results: code "), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "") << "the game module's start reported an error";
  }
  const std::vector<uint8_t> a = read_bytes(first.path() / "XCHNG" / "TOGAME" / "mplay_info");
  const std::vector<uint8_t> b = read_bytes(second.path() / "XCHNG" / "TOGAME" / "mplay_info");
  // 488 is 8 + 12 * 40: two leading words and twelve rows of 40 bytes. The asserted size also
  // keeps the fixed offsets below in range.
  ASSERT_EQ(a.size(), 488u);
  ASSERT_EQ(b.size(), 488u);
  EXPECT_EQ(u32_at(a, 0), 0u);
  EXPECT_EQ(u32_at(b, 0), 1u);
  // The first word is the machine's own slot, 0 or 1, and is skipped; everything after it has to
  // agree byte for byte.
  EXPECT_TRUE(std::equal(a.begin() + 4, a.end(), b.begin() + 4)) << "the player tables differ";
  // Row 1 starts at 8 + 40 = 48 with the player's name.
  EXPECT_STREQ(reinterpret_cast<const char*>(&a[8 + 40]), "Boris");
  // Offset 120 is 8 + 2 * 40 + 32, the word at offset 32 of row 2; all bits set marks a slot
  // without a player.
  EXPECT_EQ(u32_at(a, 40 + 80), 0xFFFFFFFFu) << "slot 2 is empty";
}

}  // namespace
