// The demo's unit and plane types, drawn procedurally: a body pointing along its facing
// for every picture of a pack, soldiers as small figures in 80 groups, and hot points on
// a circle around the unit.
#include "tools/mkdemo/units/demo_units.h"

#include <algorithm>
#include <cmath>

#include "engine/files/rs2_writer.h"
#include "tools/mkdemo/units/demo_armour_pictures.h"
#include "tools/mkdemo/units/demo_unit_colours.h"
#include "units/movement/move_curves_writer.h"
#include "engine/pictures/palette_writer.h"
#include "tools/rle/rle_codec.h"
#include "world/descriptions/desc_list_writer.h"
#include "world/descriptions/units/unit_graphics_writer.h"

namespace {

typedef std::map<std::string, std::vector<uint8_t>> FILES;

std::vector<uint8_t> bytes_of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A body of w by h pixels turned to direction d of 32, shaded from colour index base, in the
// blended coding the unit layers draw with (or a shadow from its outline).
std::vector<uint8_t> body_sprite(int w, int h, int d, int base, uint8_t tag) {
  const int side = std::max(w, h) + 2;
  RleImage image;
  image.width = image.height = side;
  image.dx = image.dy = int16_t(-side / 2);
  image.index.assign(size_t(side) * side, 0);
  image.mask.assign(image.index.size(), 0);
  const double a = d * 3.14159265358979 / 16, c = std::cos(a), s = std::sin(a);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const double px = x - side / 2.0, py = (y - side / 2.0) * 2;
      const double u = px * c + py * s, v = -px * s + py * c;
      const bool core = std::abs(x - side / 2) <= DEMO_KEY_CORE && std::abs(y - side / 2) <= DEMO_KEY_CORE / 2;
      if (!core && (std::fabs(u) > w / 2.0 || std::fabs(v) > h / 2.0)) continue;
      const size_t at = size_t(y) * side + x;
      // The front and the core round the anchor show the key entry (base + 15).
      image.index[at] = uint8_t(base + (core || u > w / 4.0 ? 15 : 6 + (x + y) % 4));
      image.mask[at] = tag == RLE_TAG_SHADOW;  // the blended coding's mask marks 50 % runs
    }
  return rle_encode(image, tag);
}

// The pictures of a pack its layers draw with the shadow blit: [first, end) ranges.
struct SHADOWS {
  int first[3] = {0, 0, 0}, end[3] = {0, 0, 0};
  bool has(int i) const {
    for (int r = 0; r < 3; ++r)
      if (i >= first[r] && i < end[r]) return true;
    return false;
  }
};

// n pictures: facing i % 32, the size stepping every 32 pictures so every block differs;
// the shadows' places in the shadow coding, every other in the blended one.
std::vector<std::vector<uint8_t>> body_pack(int n, int w, int h, int base, const SHADOWS& shadows) {
  std::vector<std::vector<uint8_t>> items;
  for (int i = 0; i < n; ++i)
    items.push_back(body_sprite(w + (i / 32) % 3, h, i % 32, shadows.has(i) ? 0 : base,
                                shadows.has(i) ? RLE_TAG_SHADOW : RLE_TAG_BLEND));
  return items;
}

// A ramp of 256 colours of the demo's hue; entry 0 stays the colour key.
std::vector<uint16_t> colours(int r, int g, int b) {
  std::vector<uint16_t> out(256);
  out[0] = RLE_DIRECT_KEY;
  for (int i = 1; i < 256; ++i) out[i] = rgb565(r * i / 255, g * i / 255, b * i / 255);
  return out;
}

// The table of a body type: the ramp from 16 climbs to its class's key colour at
// DEMO_KEY_INDEX; without a key colour, the demo's plain hue.
std::vector<uint16_t> body_colours(const char* file) {
  const uint16_t key = demo_key_colour(file);
  std::vector<uint16_t> out = colours(200, 180, 120);
  if (!key) return out;
  const int r = (key >> 11) * 255 / 31, g = (key >> 5 & 63) * 255 / 63, b = (key & 31) * 255 / 31;
  for (int i = 16; i < DEMO_KEY_INDEX; ++i) {
    const int k = i - 16 + 4;
    out[size_t(i)] = rgb565(r * k / 19, g * k / 19, b * k / 19);
  }
  out[DEMO_KEY_INDEX] = key;
  return out;
}

// entries hot points on a circle of radius r (screen pixels), one per facing and table.
std::vector<uint8_t> hot_circle(int entries, int r) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < entries; ++i) {
    const double a = (i % 32) * 3.14159265358979 / 16;
    points.push_back({int32_t(std::lround(std::cos(a) * r)), int32_t(std::lround(std::sin(a) * r / 2))});
  }
  return hot_encode(points);
}

// The van's hitch: for each facing a point about 20 pixels behind it, as screen offsets.
std::vector<uint8_t> hot_hitch(int r) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int f = 0; f < 32; ++f) {
    const double a = f * 3.14159265358979 / 16;
    const int32_t mx = int32_t(std::lround(-r * std::cos(a))), my = int32_t(std::lround(-r * std::sin(a)));
    points.push_back({mx - my, (mx + my) / 2});
  }
  return hot_encode(points);
}

bool add_pack(FILES& files, const std::string& file, int n, int w, int h, int base, const SHADOWS& shadows,
              std::string& error) {
  return pck_encode(body_pack(n, w, h, base, shadows), files[file + ".pck"], error);
}

// Graphics of one unit type: colour table, sprites and hot entries (0: no .hot).
bool add_graphics(FILES& files, const std::string& file, int sprites, int hot_entries, int w, int h,
                  const SHADOWS& shadows, std::string& error) {
  files[file + ".col"] = palette_encode(body_colours(file.c_str()));
  if (hot_entries) files[file + ".hot"] = hot_circle(hot_entries, 16);
  return add_pack(files, file, sprites, w, h, 16, shadows, error);
}

// 80 groups of soldier pictures: 10 kinds x 8 directions, 4 frames each.
std::vector<uint8_t> soldier_file() {
  std::vector<std::vector<std::vector<uint8_t>>> groups(80);
  for (int g = 0; g < 80; ++g)
    for (int f = 0; f < 4; ++f) groups[g].push_back(body_sprite(4 + f % 2, 10, (g % 8) * 4, 32, RLE_TAG_BLEND));
  return soldier_graphics_encode(groups);
}

std::vector<uint8_t> para_file() {
  std::vector<std::vector<uint8_t>> sprites;
  for (int f = 0; f < 4; ++f) sprites.push_back(body_sprite(14 + f, 8, 0, 48, RLE_TAG_BLEND));
  for (int f = 0; f < 4; ++f) sprites.push_back(body_sprite(14 + f, 8, 0, 0, RLE_TAG_SHADOW));
  return para_pictures_encode(sprites);
}

void add_desc(FILES& files, const std::string& collection, const std::string& name, const std::string& text) {
  files[collection + "\\" + name] = bytes_of(text);
}

// Keys every armoured type shares.
const char kArmourKeys[] =
    "health 400\nammo1 40\nammo2 400\nsight 8 12\ntargettype armour\nattackpref armour 10\narmor bullet 200 220 180 200 "
    "150 180\nengine track\nmovespeed 1.5 0.5\nturndelay 4 2\nmovesmoke smoke fl_smoke\nmovesmokesound engine 0.3\n"
    "expa_crush 200 400\nmovedamagehp 60\n"
    "idlesnd_move engine\ndieexplosion blast\ndiesound explosion\nshot1_id tracer\nshot1_range 320 400\n"
    "shot1_damage 60 80\nshot1_delay 40 0\nshot1_useammo 1 1\nshot1_animat muzzle fl_gun 0 0 8\nshot1_sound shot\n"
    "shot2_id bullet\nshot2_range 160 200\nshot2_useammo 2 1\nsayselect 1 radio\nsayack 1 move radio\n"
    "sayack 1 stop radio\nsayack 1 attack_ground radio\nsayack 1 attack_unit radio\nsayack 1 attack_move radio\n"
    "sayack 1 rotate radio\nsayack 1 unload radio\nsayack 1 pickup radio\n"
    "scream 1 40 underattack radio\nscoretype tank\nscorevalue 50\n"
    // Fire: a main gun with a dead zone, experience and a line of fire; a machine gun in
    // bursts of three with its sounds.
    "shot1_deadzone 40 30\nshot1_expa 20 10\nshot1_reloadtime 60 40\nshot2_damage 10 14\nshot2_delay 2 0\n"
    "shot2_sound shot 0.3\nshot2_burstshots 3 5\nshot2_reloadtime 4 3\nshot2_burstreloadtime 40 30\n"
    "shot2_startburstsound click\nshot2_endburstsound click\n"
    // Armour by side, what it is and prefers, scans, hits and speech.
    "armor shell 60 80 120 140 160 180\narmor pierce 100 110 140 150 180 200\narmor heavy 20 40 60 80 100 120\n"
    "attackpref ground 4\nscandelay 12\nexpa_loosehp 0.5 0.25\nradboomtype small\ndirboomtype medium\n"
    "reload1 1 2\nreload2 1 0.25\nrepair 2 1\nscream 1 300 closetodeath radio\nscream 1 200 startattack radio\n"
    "scream 1 400 enemyinsight radio\n"
    // Behaviour: answering attackers within 3 cells beyond the gun's reach, firing at the
    // ground, and the half width of the bar block.
    "alarmrange 3 5\ncanattackpoint 1\nselector 16\n"
    // The firing flashes, one group per direction.
    "shot1_animation gunflash\nshot2_animation mgflash\n";
const char kSoldierKeys[] =
    "health 20\nsight 6 9\ntargettype ground\ncamouflage russian\nmovespeed 0.5 0.7\nanispeed stop 16 24 12 16\n"
    "anispeed fire 96 128 80 100\nanispeed run 24 32 16 20\nanispeed throw 48 64 40 48\nanispeed die 12 16 12 16\n"
    "crouchsight 5 7\ncancrouchexpa 4000\ncrouchtofire 1\ncrouchmovespeed 0.3 0.4\nalarmrange 4 6\n"
    "scream 1 200 enemyinsight click\nscream 1 200 startattack click\nscream 1 300 outofammo click\n"
    "gun_sayselect 1 radio\nsayselect 1 click\nsayack 1 move click\nsayack 1 stop click\nsayack 1 attack_unit click\n"
    "sayack 1 attack_ground click\nsayack 1 goin click\nsayack 1 lay_mine click\nsayack 1 get_mine click\n"
    "scoretype sold\ncanbecrushed 1\nattackpref ground 8\nattackpref armour -200\nscandelay 8\n"
    "expa_loosehp 1 0.5\narmor bullet 0 20 0 20 0 20\narmor shell 0 20 0 20 0 20\nscream 1 250 underattack click\n"
    "selector 8\n";

bool unit_descriptions(FILES& files, std::string& error) {
  // The crew soldier first, the tank before its tank2, the carrier sharing the tank's graphics.
  const std::vector<std::pair<std::string, std::string>> list = {
      {"art", "crew"},     {"guner", "rifle"},  {"para", "jumper"}, {"tank", "t34"},     {"tank2", "t34cmd"},
      {"apc", "carrier"},  {"mzenit", "flakv"}, {"samo", "su85"},   {"furg", "van"},     {"gruz", "engineer"},
      {"jeep", "jeep"},    {"katya", "katya"},  {"atg", "atg"},     {"gaub", "howitzer"}, {"szenit", "flak"},
      {"machine", "mg"},   {"crate", "crate"},  {"house", "house"},  {"crate", "shells"},
  };
  std::string text;
  if (!desc_list_encode("units", list, text, error)) return false;
  files["units\\units"] = bytes_of(text);
  const std::string soldier(kSoldierKeys), armour(kArmourKeys);
  add_desc(files, "units", "crew", "name \"Gun crew\"\nfile crew\n" + soldier);
  add_desc(files, "units", "rifle",
           "name Rifleman\nfile rifle\n" + soldier +
               "shot1_id bullet\nshot1_range 96 160\nshot1_damage 8 12\nshot1_delay 12 30\nshot1_sound shot 0.4\n"
               "ammo1 60\nshot1_useammo 1 1\nshot1_reloadtime 20 12\nshot1_expa 4 2\nshot1_animation mgflash\n"
               "mineammo 3\nlayminetime 40 20\ngetminetime 30 15\n"
               // A grenade for the ground: the second weapon, from the mines' counter.
               "canattackpoint 2\nammo2 30\nshot2_id shrapnel\nshot2_range 64 96\nshot2_deadzone 32 24\n"
               "shot2_damage 30 40\nshot2_delay 16 24\nshot2_useammo 2 1\nshot2_reloadtime 60 40\n");
  add_desc(files, "units", "jumper",
           "name Paratrooper\nfile jumper\nart rifle\nfallspeed 0.75\nparaframedelay 4\nparaanicenter 2\n");
  add_desc(files, "units", "t34",
           "name T-34\nfile t34\n" + armour +
               "gunturndelay 2\ngunshotwait 10\ndavirange auto\ncrew_unit rifle\ncrew_number 2\ncrew_ver 0.6\n");
  add_desc(files, "units", "t34cmd", "name \"T-34 command\"\nfile t34cmd\nbase t34\n" + armour);
  add_desc(files, "units", "carrier", "name Carrier\nfile !t34\n" + armour + "stock 8\n");
  // Its block 2 is the anti-aircraft weapon: a flak shell of the air hit type.
  add_desc(files, "units", "flakv",
           "name \"Flak tank\"\nfile flakv\n" + armour +
               "shot2_id flakshell\nshot2_range 240 300\nshot2_speed 16 4\nshot2_damage 30 40\nshot2_accuracy 24 16\n"
               "airscandelay 8\n");
  add_desc(files, "units", "su85", "name SU-85\nfile su85\n" + armour + "movedamagehp 120\n");
  add_desc(files, "units", "van",
           "name \"Supply van\"\nfile van\nhealth 120\nselector 14\nengine whell\nmovespeed 2 0.5\nturndelay 2 1\nmovedamagehp 20\n"
           "movesmoke smoke fl_smoke\nmovesmokesound engine 0.3\nstock 6\nhealdelay 20 10\n"
           "expa_heal 1 2\nhavepricep 1\nreload1 2 1.5\nrepair 5 3\nsayack 1 move radio\nsayack 1 stop radio\n"
           "sayack 1 pickup radio\nsayack 1 pricep radio\nsayack 1 unload radio\n");
  add_desc(files, "units", "engineer",
           "name Engineer\nfile engineer\nhealth 120\nselector 14\nengine whell\nmovespeed 2 0.5\nturndelay 3 1\nmech 1\nart crew\nez1 1 2\nez2 3\n"
           "ammo1 100\nammo2 60\nscanrange 4\nscandelay 8\nmovedamagehp 20\n"
           "ez1buildtime 100 60\nez2buildtime 80 50\npontbuildtime 60 40\nez1buildcost 5\nez2buildcost 8\n"
           "pontbuildcost 20\nanireload 1 1\nanireload 2 2\nanibuildez1 1 3 40\nanibuildez1 2 4 40\n"
           "anibuildez2 1 5\nanibuildez2 2 6\nanifixmost 1 7\nanifixmost 2 8\nanibuildpont 1 9 32\n"
           "anibuildpont 2 0 32\nidlesnd_reload engine\nidlesnd_buildez click\nidlesnd_fixmost click\n"
           "idlesnd_buildpont click\nammoregendelay 10 5 20 10\nexpa_reload 1 3\nsayack 1 move radio\nsayack 1 stop radio\n"
           "sayack 1 reload radio\nsayack 1 fixmost radio\nsayack 1 build1 radio\nsayack 1 build2 radio\n"
           "sayack 1 build3 radio\n");
  add_desc(files, "units", "jeep",
           "name Jeep\nfile jeep\nhealth 60\nselector 12\nengine whell\nmovespeed 3 1\nturndelay 1 1\nexpa_crush 100 200\nmovedamagehp 10\n"
           "stock 4\nbonus_sight 2\nbonus_shotrange 32\nbonus_shotdeadzone 8\n");
  add_desc(files, "units", "katya",
           "name Katyusha\nfile katya\nhealth 100\nselector 14\nengine whell\nmovespeed 2 0.5\nturndelay 3 1\nmovedamagehp 20\n"
           "siegespeed 4\nsiegesound engine\nunsiegesound engine\n"
           // A salvo of eight rockets, each from its own tube with a launch smoke.
           "shot_id katyusha\nshot_range 600 800\nshot_deadzone 128 96\nshot_useammo 1 1\nammo1 48\n"
           "shot_burstshots 8 8\nshot_reloadtime 4 3\nshot_burstreloadtime 300 200\nshot_speed 12 4\n"
           "shot_accuracy 48 32\nshot_damage 60 80\nshot_animat smoke fl_smoke\nshot_sound shot 0.5\n"
           "sayack 1 move radio\nsayack 1 attack_ground radio\nshot_animation gunflash\n");
  // The crewed guns: pushed at a walk, turning their carriage slowly and their barrel
  // within maxgund of it; the crew's sight lengthened by bonus_sight.
  const std::string gun =
      "health 80\nselector 12\nart crew\nengine whell\nmovespeed 0.5 0.2\nturndelay 3 1\ngunturndelay 2\nmaxgund 4\n"
      "bonus_sight 2\nprotection shell 100 120 80 100 60 80\nprotection bullet 60 80 40 60 30 40\n"
      "scandelay 6\nsayack 1 attack_unit radio\nsayack 1 attack_ground radio\nsayack 1 rotate radio\n"
      "sayack 1 unload radio\nsayack 1 move radio\n";
  add_desc(files, "units", "atg",
           "name \"Anti-tank gun\"\nfile atg\n" + gun +
               "shot_id tracer\nshot_range 400 480\nshot_deadzone 64 48\nshot_speed 16 20\nshot_animat muzzle fl_gun\n"
               "shot_sound shot\nammo1 30\nshot_useammo 1 1\nshot_damage 50 70\nshot_reloadtime 50 30\nshot_animation gunflash\n"
               "canattackpoint 1\n");
  // The howitzer shells points far beyond its crew's sight with a wide-hitting shell.
  add_desc(files, "units", "howitzer",
           "name Howitzer\nfile howitzer\n" + gun +
               "shot_id hshell\nshot_range 640 800\nshot_deadzone 128 96\nshot_speed 8 10\nshot_accuracy 24 12\n"
               "shot_animat muzzle fl_gun\nshot_sound shot\nammo1 20\nshot_useammo 1 1\nshot_damage 80 100\n"
               "shot_reloadtime 90 60\ncanattackpoint 1\nshot_animation gunflash\n");
  // The flak gun: shrapnel at the ground with its barrel down, flak shells at planes.
  add_desc(files, "units", "flak",
           "name \"Flak gun\"\nfile flak\n" + gun +
               "shot_id shrapnel\nshot_range 240 300\nshot_deadzone 32 24\nshot_speed 12 16\nshot_sound shot\n"
               "ammo1 40\nshot_useammo 1 1\nshot_damage 20 30\nshot_reloadtime 30 20\n"
               "shot1_id flakshell\nshot1_range 400 480\nshot1_speed 12 16\nshot1_sound shot 0.6\nammo2 60\n"
               "shot1_useammo 2 1\nshot1_damage 40 60\nshot1_reloadtime 20 12\nshot_animation mgflash\n"
               "shot1_animation gunflash\n");
  add_desc(files, "units", "mg",
           "name \"Machine gun nest\"\nfile mg\nhealth 60\nselector 12\nart crew\ngunturndelay 2\naninum 1\nshot_id bullet\n"
           "shot_range 160 200\nammo1 200\nshot_useammo 1 1\nshot_damage 6 8\nshot_burstshots 5 6\nshot_reloadtime 3 2\n"
           "shot_burstreloadtime 30 20\nshot_animation mgflash\n");
  add_desc(files, "units", "crate",
           "name \"Ammunition crate\"\nselector 8\nart crew\nani 9\nhealth 10\nammo1 100\nammo2 20\nparaani 2\nreload1 1 2\n"
           "reload2 1 3\n");
  add_desc(files, "units", "shells", "name Shells\nselector 8\nart crew\nani 9\nhealth 10\nammo1 40\nparaani 2\nreload1 1 2\n");
  add_desc(files, "units", "house", "name House\nhealth 500\nseltype none\n");
  return true;
}

// The planes, one type of each kind: 64 directions of the plane, then 64 shadows; a
// colour table and 128 hot points each.
struct DEMO_PLANE {
  const char* file;
  int length, width;
  uint8_t r, g, b;
};
const DEMO_PLANE kPlanes[] = {
    {"ilbomb", 24, 10, 120, 130, 90}, {"spotter", 16, 6, 200, 200, 120},
    {"dakota", 22, 8, 160, 160, 170}, {"junkers", 26, 10, 110, 110, 120},
};

bool plane_graphics(FILES& files, std::string& error) {
  for (const DEMO_PLANE& p : kPlanes) {
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 128; ++i)
      pictures.push_back(
          body_sprite(p.length, p.width, (i % 64) / 2, i < 64 ? 16 : 0, i < 64 ? RLE_TAG_BLEND : RLE_TAG_SHADOW));
    const std::string file = p.file;
    if (!pck_encode(pictures, files[file + ".pck"], error)) return false;
    files[file + ".col"] = palette_encode(colours(p.r, p.g, p.b));
    files[file + ".hot"] = hot_circle(128, 10);
  }
  return true;
}

bool unit_graphics(FILES& files, std::string& error) {
  struct KIND {
    const char* file;
    int sprites, hot_entries, w, h;
    SHADOWS shadows;  // where the class's layers take shadows
  };
  const KIND kinds[] = {
      {"su85", 192, 64, 20, 12, {{160}, {192}}},       {"van", 256, 32, 18, 10, {{192}, {256}}},
      {"engineer", 160, 0, 18, 10, {{96}, {160}}},     {"jeep", 160, 128, 12, 8, {{96}, {160}}},
      {"katya", 256, 256, 18, 10, {{160}, {256}}},     {"atg", 352, 96, 12, 6, {{96, 224, 320}, {160, 288, 352}}},
      {"howitzer", 352, 96, 14, 6, {{96, 224, 320}, {160, 288, 352}}},
      {"flak", 448, 160, 12, 8, {{64, 256, 416}, {128, 384, 448}}},
      {"mg", 66, 64, 8, 6, {{33}, {66}}},
  };
  for (const KIND& k : kinds)
    if (!add_graphics(files, k.file, k.sprites, k.hot_entries, k.w, k.h, k.shadows, error)) return false;
  // The self-propelled gun's second table has no hull weapon while it faces round 8.
  std::vector<std::pair<int32_t, int32_t>> su85;
  for (int i = 0; i < 64; ++i) {
    const double a = (i % 32) * 3.14159265358979 / 16;
    const bool none = i >= 32 && i % 32 >= 6 && i % 32 <= 10;
    su85.push_back(none ? std::pair<int32_t, int32_t>{0x7fffffff, 0}
                        : std::pair<int32_t, int32_t>{int32_t(std::lround(std::cos(a) * (i < 32 ? 18 : 10))),
                                                      int32_t(std::lround(std::sin(a) * (i < 32 ? 9 : 5)))});
  }
  files["su85.hot"] = hot_encode(su85);
  // The guns' first table holds the tow points: an ellipse whose mean map length less 6
  // gives a tow length near 16 pixels; the muzzle tables after it.
  for (const char* file : {"atg", "howitzer", "flak"}) {
    const std::vector<uint8_t> tow = hot_circle(32, 31);
    std::vector<uint8_t>& hot = files[std::string(file) + ".hot"];
    if (hot.size() < tow.size()) return (error = std::string(file) + ".hot too short"), false;
    std::copy(tow.begin(), tow.end(), hot.begin());
  }
  files["van.hot"] = hot_hitch(20);
  if (!demo_armour_pictures(files, error)) return false;
  files["crew.rs2"] = soldier_file();
  files["rifle.rs2"] = soldier_file();
  // sold.pl comes with the game's colour tables: its greys take the nations' tints.
  files["jumper.col"] = palette_encode(colours(230, 230, 220));
  files["jumper.pck"] = para_file();
  return plane_graphics(files, error);
}

}  // namespace

bool demo_unit_files(FILES& files, std::string& error) {
  if (!unit_descriptions(files, error) || !unit_graphics(files, error)) return false;
  if (!move_curves_encode(move_curves_demo(), files["curvenew"], error)) return false;
  std::string text;
  if (!desc_list_encode("avia",
                        {{"plane", "ilbomb"}, {"plane", "spotter"}, {"plane", "dakota"}, {"plane", "junkers"},
                         {"plane", "dropship"}},
                        text, error))
    return false;
  files["avia\\avia"] = bytes_of(text);
  // Every plane smokes as it falls, crashes in a blast, drones while it flies.
  const std::string common =
      "idlesound engine\nfallsound explosion\nexplosion blast\nflysmoke none\nfallsmoke spark\n";
  // The bomber: a run of (160 + 40) / 5 ticks over a target, a bomb every 9 ticks.
  add_desc(files, "avia", "ilbomb",
           "file ilbomb\nspeed 5\nturn 3\nhealth 160\nsight 6\nshotahead 48\nfirespeed 4\nscorevalue 150\n" + common +
               "shot_id bomb\nshot_damage 120 140\nshot_range 160 160\nshot_deadzone 40 40\nshot_speed 6 6\n"
               "shot_accuracy 24 24\nshot_reloadtime 8 8\nshot_animat cloud fl_smoke\nshot_sound shot 0.6\n");
  add_desc(files, "avia", "spotter",
           "file spotter\nspeed 4\nturn 3\nhealth 80\nsight 10\nfirespeed 3\nspyfuel 400\nscorevalue 80\n" + common);
  add_desc(files, "avia", "dakota",
           "file dakota\nspeed 4\nturn 2\nhealth 200\nsight 12\npara jumper\nparareload 30\nfirespeed 3\n" + common +
               "shot_id shrapnel\nshot_damage 40 60\nspyfuel 8\nscorevalue 100\n");
  add_desc(files, "avia", "junkers",
           "file junkers\nspeed 4.5\nturn 2.5\nhealth 240\nsight 10\npara jumper\nparareload 40\nfirespeed 3\n"
           "scorevalue 120\n" + common);
  // The plane a single-play chat code puts into the local player's first two slots: the
  // transport's pictures, faster and tougher.
  add_desc(files, "avia", "dropship",
           "file dakota\nspeed 6\nturn 3\nhealth 400\nsight 14\npara jumper\nparareload 20\nfirespeed 3\n" + common +
               "shot_id shrapnel\nshot_damage 40 60\nspyfuel 12\nscorevalue 150\n");
  return true;
}
