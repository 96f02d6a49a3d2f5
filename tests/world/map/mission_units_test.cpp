// The mission's start units: points snapped by class, per cents kept to the fields, crews
// and passengers only where a place is free and the receiver takes them, bad records
// refused, and the support file read after every unit.
#include <gtest/gtest.h>

#include "tests/world/players/support_fixture.h"
#include "world/map/mission_units.h"
#include "world/map/unit_collections.h"

namespace {

using namespace support_test;

// A record names its unit by its index in this list. "gone" is in the list but has no description,
// unlike an index past the end, and the two fail differently.
const std::vector<std::string> kNames = {"tank", "rifle", "gun", "crew", "van", "mg", "jeep", "crate", "house", "gone"};
// The values are indexes into kNames, so both must keep the same order.
enum : uint8_t { TANK = 0, RIFLE, GUN, CREW, VAN, MG, JEEP, CRATE, HOUSE, GONE };

// Contained units get default per cents; the crew test sees them arrive with a health of 30000,
// the same as 100 per cent gives.
MISSION_UNIT start(uint8_t type, int x, int y, uint8_t owner = 0, std::vector<uint8_t> inside = {}) {
  MISSION_UNIT u;
  u.type = type;
  u.x = int16_t(x), u.y = int16_t(y), u.owner = owner;
  for (uint8_t t : inside) u.contained.push_back({MISSION_PERCENT{}, t});
  return u;
}

class StartUnits : public SupportTest {
 protected:
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  Bytes encode(const std::vector<MISSION_UNIT>& units) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(mis_mapunits_encode(units, kNames.size(), out, error)) << error;
    return out;
  }
  int read(const Bytes& bytes) { return read_mission_units_bytes(names(kNames), bytes.data(), bytes.size()); }
  // Offset of record k's byte b when every record before it carries the given counts.
  static size_t at(const std::vector<int>& carried_before, size_t b) {
    size_t offset = 4;
    for (int c : carried_before) offset += 13 + 6 * size_t(c);
    return offset + b;
  }
};

TEST_F(StartUnits, PointsSnapToTheCellCentreOrTheQuarterCentreByClass) {
  ASSERT_EQ(read(encode({start(TANK, 300, 200), start(RIFLE, 300, 200), start(CRATE, 300, 200), start(MG, 300, 200)})), 1);
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), 4u);
  // Point 300 is in column 9, which starts at 288, and the tank goes to 288 + 15 = 303; 200 is in
  // row 6, 192 + 15 = 207.
  EXPECT_EQ(u[0]->pixel_x(), 303);
  EXPECT_EQ(u[0]->pixel_y(), 207);
  EXPECT_EQ(u[0]->cell_x, 9);
  EXPECT_EQ(u[0]->cell_y, 6);
  // The other classes snap within a quarter of 16 pixels: 288 + 7 = 295 and 192 + 7 = 199.
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(u[k]->pixel_x(), 295) << k;
    EXPECT_EQ(u[k]->pixel_y(), 199) << k;
  }
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(StartUnits, PerCentsComputeWideAndStayInTheirFields) {
  const struct {
    uint8_t health, ammunition, experience;
    int16_t want_health;
    uint16_t want_ammo0, want_ammo1, want_experience;
  } cases[] = {
      {0, 50, 100, 1, 1, 30000, 32768},            // 0 % health still lives; 50 % of 3 is 1
      {255, 255, 255, 32767, 7, 65535, 32768},    // 255 % of 30000 and of 60000 are cut to the fields
      {100, 100, 50, 30000, 3, 60000, 16384},
      {1, 0, 1, 300, 0, 0, 327},
  };
  // The four tanks share one point. Reading does not refuse that, so the cases need no separate
  // places.
  std::vector<MISSION_UNIT> list(std::size(cases), start(TANK, 300, 200));
  Bytes bytes = encode(list);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Bytes 1 to 3 of a record are health, ammunition and experience per cents. The records carry
    // nothing, so they lie a plain 13 bytes apart. Fractions are cut: 255 % of 3 is 7.65 and gives
    // 7, and 1 % of 32768 gives 327. Experience stops at 32768 even for 255 %, while 255 % of
    // 60000 is 153000, far past 16 bits, and becomes 65535.
    bytes[4 + 13 * i + 1] = cases[i].health;
    bytes[4 + 13 * i + 2] = cases[i].ammunition;
    bytes[4 + 13 * i + 3] = cases[i].experience;
  }
  ASSERT_EQ(read(bytes), 1);
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(u[i]->health, cases[i].want_health);
    EXPECT_EQ(u[i]->ammunition[0], cases[i].want_ammo0);
    EXPECT_EQ(u[i]->ammunition[1], cases[i].want_ammo1);
    EXPECT_EQ(u[i]->experience, cases[i].want_experience);
  }
}

TEST_F(StartUnits, GroupReturnCountAndFacingComeFromTheRecord) {
  Bytes bytes = encode({start(TANK, 300, 200)});
  bytes[4 + 0] = 7;    // mission group
  bytes[4 + 4] = 3;    // return count
  bytes[4 + 11] = 37;  // facing, taken modulo 32
  ASSERT_EQ(read(bytes), 1);
  auto* tank_unit = static_cast<LARGE_UNIT*>(g_unit_table.first);
  EXPECT_EQ(tank_unit->mis_group, 7);
  EXPECT_EQ(tank_unit->return_count, 3);
  // 37 modulo 32.
  EXPECT_EQ(tank_unit->facing, 5);
}

TEST_F(StartUnits, UnknownTypesSkipTheirContainedRecords) {
  // An unknown name and an index past the names table, each carrying records that would
  // read as units if they were not skipped.
  Bytes bytes = encode({start(GONE, 300, 200, 0, {TANK, TANK}), start(TANK, 300, 200, 0, {TANK}), start(RIFLE, 200, 200)});
  // The second record follows one with two contained units. Its name index becomes 200, while its
  // own contained tank stays in the file and must be stepped over.
  bytes[at({2}, 5)] = 200;
  ASSERT_EQ(read(bytes), 1);
  const std::vector<UNIT*> u = units_in_order();
  // A wrong skip would read contained bytes as a start record and lose the rifle at the end.
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0]->description, &soldier);
  // An unknown name fails quietly; an index past the table is a damaged record.
  EXPECT_EQ(reports(), 1u) << last_report();
  EXPECT_EQ(last_report(), "unit 1: name index 200 past the 10 names\n");
}

TEST_F(StartUnits, CrewsAndPassengersTakeOnlyFreePlacesTheReceiverServes) {
  // More units are offered than fit: three for the gun's two places, six for the van's four, two
  // for the machine gun's one. The jeep is also offered vehicles, and the tank a soldier.
  ASSERT_EQ(read(encode({start(GUN, 300, 200, 0, {CREW, CREW, CREW}), start(VAN, 400, 400, 0, {RIFLE, RIFLE, RIFLE, RIFLE, RIFLE, RIFLE}),
                         start(MG, 500, 500, 0, {CREW, CREW}), start(JEEP, 600, 600, 0, {TANK, RIFLE, VAN}),
                         start(TANK, 700, 700, 0, {RIFLE})})),
            1);
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), 5u);
  int count = 0;
  CREW_RECORD* gun_crew = u[0]->crew_places(&count);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(gun_crew[i].snapshot.description, &crew) << i;
    EXPECT_EQ(gun_crew[i].snapshot.health, 30000) << i;
    EXPECT_EQ(gun_crew[i].extra[0], 0) << "a taken place is not empty";
  }
  int capacity = 0;
  uint8_t* passengers = nullptr;
  u[1]->passenger_places(&capacity, &passengers);
  EXPECT_EQ(*passengers, 4) << "a van of capacity 4 keeps four of six";
  CREW_RECORD* mg_crew = u[2]->crew_places(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(mg_crew[0].snapshot.description, &crew);
  UNIT_SNAPSHOT* jeep_places = u[3]->passenger_places(&capacity, &passengers);
  EXPECT_EQ(*passengers, 1) << "the command car takes the soldier, not the vehicles";
  // The soldier was offered second but has place 0, so a refused unit does not use up a place.
  EXPECT_EQ(jeep_places[0].description, &soldier);
  // Units left over or not taken are dropped without a report, unlike damaged records.
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(StartUnits, ContainedUnitsWithoutGraphicsOrOfUnknownTypeAreDropped) {
  // Changed before reading, since the description is consulted while the contained units are
  // placed.
  crew.graphics = 0;
  Bytes bytes = encode({start(GUN, 300, 200, 0, {CREW, GONE, RIFLE})});
  // 13 bytes of the gun's record, 6 of the first contained one, then byte 5 of the second: its
  // name index.
  bytes[at({}, 13 + 6 + 5)] = 99;   // the second contained record's name lies past the table
  ASSERT_EQ(read(bytes), 1);
  int count = 0;
  CREW_RECORD* places = g_unit_table.first->crew_places(&count);
  // The soldier was third in the file and takes the first place, because neither dropped unit
  // holds one.
  EXPECT_EQ(places[0].snapshot.description, &soldier) << "the crew without graphics is dropped, the soldier still read";
  EXPECT_EQ(places[1].snapshot.description, nullptr);
  EXPECT_EQ(reports(), 1u) << "the unknown contained type is reported";
  EXPECT_EQ(last_report(), "Unknown units desc index 99 (of 10 names)\n") << "by its index";
}

TEST_F(StartUnits, BadOwnersAndPointsOffTheInteriorAreReportedAndSkipped) {
  // The first three records are bad, by owner, column and row, and each carries a soldier that
  // must be skipped with it. The last is good and shows that reading kept in step.
  Bytes bytes = encode({start(TANK, 300, 200, 0, {RIFLE}), start(VAN, 2 * 32, 300, 0, {RIFLE}),
                        start(VAN, 300, 60 * 32, 0, {RIFLE}), start(RIFLE, 300, 300)});
  // Byte 12 of a record is the owner; 13 is refused.
  bytes[at({}, 12)] = 13;
  ASSERT_EQ(read(bytes), 1);
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0]->description, &soldier);
  EXPECT_EQ(reports(), 3u);
  EXPECT_EQ(last_tag(), "ZR_UNITS_LOAD");
}

TEST_F(StartUnits, EachRefusalNamesItsCause) {
  const struct {
    MISSION_UNIT unit;
    uint8_t owner;
    const char* text;
  } cases[] = {
      {start(TANK, 300, 200, 0, {RIFLE}), 200, "unit 0: owner 200 refused\n"},
      {start(TANK, 300, 200), 13, "unit 0: owner 13 refused\n"},
      {start(VAN, 2 * 32, 300, 0, {RIFLE}), 0, "unit 0: point (64, 300) off the interior\n"},
      {start(VAN, 300, 60 * 32), 0, "unit 0: point (300, 1920) off the interior\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Units and reports pile up across reads, so both are cleared for the counts below to belong
    // to one case.
    free_units();
    error_report_trace_reset();
    Bytes bytes = encode({c.unit, start(RIFLE, 300, 300)});
    // Written into the bytes for each case, also where the owner is a good 0 and the point is what
    // is refused.
    bytes[at({}, 12)] = c.owner;
    ASSERT_EQ(read(bytes), 1);
    EXPECT_EQ(unit_count(), 1) << "the next record is still read";
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), "ZR_UNITS_LOAD");
    EXPECT_EQ(last_report(), c.text);
  }
}

TEST_F(StartUnits, AFileEndingInsideARecordFailsTheLoad) {
  const Bytes whole = encode({start(TANK, 300, 200), start(GUN, 400, 400, 0, {CREW, CREW})});
  // The cuts fall inside the count, five bytes into the second record, and one byte before the
  // end, inside the last contained record. The whole file is 4 + 13 + 13 + 12 = 42 bytes.
  for (size_t cut : {size_t(2), size_t(4 + 13 + 5), whole.size() - 1}) {
    SCOPED_TRACE(cut);
    free_units();
    error_report_trace_reset();
    Bytes bytes(whole.begin(), whole.begin() + long(cut));
    EXPECT_EQ(read(bytes), 0);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(last_tag(), "ZR_UNITS_LOAD");
  }
  free_units();
  Bytes more = encode({start(TANK, 300, 200)});
  // The low byte of the count.
  more[0] = 2;   // a count past the records there
  EXPECT_EQ(read(more), 0);
  // The unit read before the failure stays in the table; a failed load does not take back what it
  // has placed.
  EXPECT_EQ(unit_count(), 1);
}

// A house comes from the map: its start record leaves no unit behind, neither in the
// table nor on cell (0, 0), where an unplaced unit would be linked.
TEST_F(StartUnits, AHouseRecordLeavesNoUnitAndSkipsWhatItCarries) {
  // The two soldiers the house carries must be skipped as well, or the tank's record would be read
  // from the wrong offset.
  ASSERT_EQ(read(encode({start(HOUSE, 300, 200, 12, {RIFLE, RIFLE}), start(TANK, 400, 400)})), 1);
  const std::vector<UNIT*> u = units_in_order();
  ASSERT_EQ(u.size(), 1u) << "the tank after the house's contained records";
  EXPECT_EQ(u[0]->description, &tank);
  // Looks through the table's slots as well as the chain, since a leftover might be in one and not
  // the other.
  for (UNIT* unit : g_unit_table.units) EXPECT_TRUE(unit == nullptr || unit == u[0]);
  // Puts the chained units on the map so that a leftover without a place would show up on cell (0,
  // 0).
  for (UNIT* unit = g_unit_table.first; unit; unit = unit->next_unit) unit->put_on_map();
  EXPECT_EQ(units_near_cell(0, 0, 0), nullptr);
  EXPECT_EQ(reports(), 1u);
  EXPECT_EQ(last_tag(), "ZR_UNITS_LOAD");
  EXPECT_EQ(last_report(), "unit 0: a house is not placed from a record\n");
}

class StartUnitFiles : public StartUnits {
 protected:
  // Writes the names, the start units and, if asked, the support file. Without the last, the load
  // gets through the units and then fails.
  void write_mission(bool with_support) {
    Bytes out;
    std::string error;
    ASSERT_TRUE(mis_unitnames_encode(kNames, out, error)) << error;
    write_file("XCHNG/TOGAME/mis_unitnames", out);
    write_file("XCHNG/TOGAME/mis_mapunits", encode({start(TANK, 300, 200), start(GUN, 400, 400, 0, {CREW, CREW})}));
    if (!with_support) return;
    // Group 0 stays empty and group 1 holds a van with one soldier, so the check on
    // g_support_groups[1] also shows that groups keep their index.
    std::vector<MISSION_SUPPORT_GROUP> groups(2);
    groups[1].units = {start(VAN, 0, 0, 0, {RIFLE})};
    ASSERT_TRUE(mis_support_encode({{3, 10, 3, 10, 5}}, groups, kNames.size(), out, error)) << error;
    write_file("XCHNG/TOGAME/mis_support", out);
  }
};

TEST_F(StartUnitFiles, LoadsTheUnitsThenTheSupportFile) {
  write_mission(true);
  ASSERT_EQ(load_mission_units(), 1) << last_report();
  EXPECT_EQ(unit_count(), 2);
  ASSERT_NE(g_support_groups[1], nullptr);
  EXPECT_EQ(g_support_groups[1]->units[0].description, &van);
  // The fifth number of the entry point written by write_mission().
  EXPECT_EQ(g_entry_points[0].count, 5);
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(StartUnitFiles, ASupportFailureFailsTheLoadAfterTheUnitsExist) {
  write_mission(false);
  EXPECT_EQ(load_mission_units(), 0);
  EXPECT_EQ(last_tag(), "RESERV");
  EXPECT_EQ(last_report(), "no togame.support");
  // Support is read last, so its failure still leaves both units in the table although the load
  // returns 0.
  EXPECT_EQ(unit_count(), 2);
}

TEST_F(StartUnitFiles, MissingUnitFilesAreReported) {
  // With no files written, the names are the first to be missed.
  EXPECT_EQ(load_mission_units(), 0);
  EXPECT_EQ(last_report(), "no togame.unitnames");
  write_mission(true);
  // Names and support remain, so the report must come from the missing units file, and no unit is
  // created.
  std::filesystem::remove("XCHNG/TOGAME/mis_mapunits");
  EXPECT_EQ(load_mission_units(), 0);
  EXPECT_EQ(last_tag(), "ZR_UNITS_LOAD");
  EXPECT_EQ(last_report(), "no togame.mapunits");
  EXPECT_EQ(unit_count(), 0);
}

}  // namespace
