// The factory: every keyword gives its class and family, value-initialised, in a block
// tagged after the display name; the crew and passenger places of the classes that hold
// them; the path record of the moving units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/module/memory.h"

#include "units/classes/unit_classes.h"
#include "units/unit_services.h"

namespace {

// Creates one unit for each keyword of a table and checks its exact class, its base classes, its
// memory tag, its places and its default answers. The table gives the expected family and place
// counts, and the test derives the rest from them. The order of the families carries meaning,
// because ranges are tested with <=: up to TRUCK are the moving units, up to GUN the large ones,
// up to SOLDIER those with a path. A new family must be put where these ranges stay true.
enum FAMILY { ARMOUR, TRUCK, GUN, SOLDIER, SMALL, HOUSE };

struct CASE {
  const char* keyword;
  // Refers to the type_info that typeid yields, which lives until the program ends.
  const std::type_info& type;
  FAMILY family;
  // The number of places the class must report, not how many are filled; a new unit has them
  // empty.
  int crew;
  int passengers;
};

const CASE kCases[] = {
    {"tank", typeid(TANK_UNIT), ARMOUR, 0, 0},     {"tank2", typeid(TANK2_UNIT), ARMOUR, 0, 0},
    {"apc", typeid(APC_UNIT), ARMOUR, 0, 8},       {"mzenit", typeid(MZENIT_UNIT), ARMOUR, 0, 0},
    {"samo", typeid(SAMO_UNIT), ARMOUR, 0, 0},     {"furg", typeid(FURG_UNIT), TRUCK, 0, 10},
    {"gruz", typeid(GRUZ_UNIT), TRUCK, 0, 0},      {"jeep", typeid(JEEP_UNIT), TRUCK, 0, 4},
    {"katya", typeid(KATYA_UNIT), TRUCK, 0, 0},    {"atg", typeid(ATG_UNIT), GUN, 2, 0},
    {"gaub", typeid(GAUB_UNIT), GUN, 2, 0},        {"szenit", typeid(SZENIT_UNIT), GUN, 2, 0},
    {"guner", typeid(GUNER_UNIT), SOLDIER, 0, 0},  {"crate", typeid(CRATE_UNIT), SMALL, 0, 0},
    {"house", typeid(HOUSE_UNIT), HOUSE, 0, 0},    {"machine", typeid(MACHINE_UNIT), SMALL, 1, 0},
    {"para", typeid(PARA_UNIT), SMALL, 0, 0},
};

TEST(UnitFactory, EveryKeywordGivesItsClassAndFamily) {
  for (const CASE& c : kCases) {
    SCOPED_TRACE(c.keyword);
    UNIT* u = unit_object_create(c.keyword, "Name");
    // Stops the test here, since everything below dereferences the pointer.
    ASSERT_NE(u, nullptr);
    // typeid of the dereferenced pointer gives the class actually built, so a parent or sibling
    // class would fail.
    EXPECT_EQ(typeid(*u), c.type);
    EXPECT_EQ(dynamic_cast<ARMOUR_UNIT*>(u) != nullptr, c.family == ARMOUR);
    const bool turret = c.family == ARMOUR && c.type != typeid(SAMO_UNIT);
    EXPECT_EQ(dynamic_cast<TURRET_UNIT*>(u) != nullptr, turret) << "the samo lays its gun by the hull";
    EXPECT_EQ(dynamic_cast<TRUCK_UNIT*>(u) != nullptr, c.family == TRUCK);
    EXPECT_EQ(dynamic_cast<GUN_UNIT*>(u) != nullptr, c.family == GUN);
    EXPECT_EQ(dynamic_cast<LARGE_UNIT*>(u) != nullptr, c.family <= GUN);
    EXPECT_EQ(dynamic_cast<MOVING_UNIT*>(u) != nullptr, c.family <= TRUCK);
    EXPECT_EQ(dynamic_cast<GUNER_UNIT*>(u) != nullptr, c.family == SOLDIER);
    EXPECT_EQ(dynamic_cast<SMALL_UNIT*>(u) != nullptr, c.family == SOLDIER || c.family == SMALL);
    EXPECT_EQ(dynamic_cast<HOUSE_UNIT*>(u) != nullptr, c.family == HOUSE);
    char tag[MEM_TAG_LENGTH + 1];
    mem_tag(u, tag);
    // "unit." and "Name" make nine characters and the tenth is the space after the name; what
    // follows in the tag is not compared.
    EXPECT_EQ(std::string(tag).substr(0, 10), "unit.Name ");

    // Starting from -1 shows whether a class without places really writes 0.
    int crew = -1, capacity = -1;
    uint8_t* count = nullptr;
    CREW_RECORD* places = u->crew_places(&crew);
    EXPECT_EQ(crew, c.crew);
    EXPECT_EQ(places != nullptr, c.crew > 0);
    for (int i = 0; i < crew; ++i) EXPECT_EQ(places[i].snapshot.description, nullptr) << "empty";
    UNIT_SNAPSHOT* passengers = u->passenger_places(&capacity, &count);
    EXPECT_EQ(capacity, c.passengers);
    EXPECT_EQ(passengers != nullptr, c.passengers > 0);
    // The counter may be null for a class that carries no passengers.
    if (count) {
      EXPECT_EQ(*count, 0);
    }

    PATH_STATE* path = u->path_record();
    EXPECT_EQ(path != nullptr, c.family <= SOLDIER);
    if (auto* large = dynamic_cast<LARGE_UNIT*>(u)) {
      // The pointer must lead to the unit's own member, so that changes made through it reach the
      // unit.
      EXPECT_EQ(path, &large->path);
      // The bitwise or is zero only if each of the fields is zero, so one check covers them all.
      EXPECT_EQ(large->facing | large->wanted_facing | large->turn_delay, 0);
    }
    if (auto* soldier = dynamic_cast<GUNER_UNIT*>(u)) {
      EXPECT_EQ(path, &soldier->path);
    }
    if (auto* tank = dynamic_cast<ARMOUR_UNIT*>(u)) {
      EXPECT_EQ(tank->turret_facing | tank->turret_wanted | tank->turret_hold, 0);
    }
    EXPECT_EQ(u->flags | u->owner | u->health, 0) << "value-initialised";
    EXPECT_EQ(u->is_pickable(), c.type == typeid(PARA_UNIT) ? 0 : 1);
    // The armour, the command car and the rocket truck read their description's tables;
    // the soldier's muzzle stands 10 pixels above it; a house without a site has no place
    // to fire from.
    const bool own_origin = dynamic_cast<ARMOUR_UNIT*>(u) || dynamic_cast<GUNER_UNIT*>(u) ||
                            dynamic_cast<JEEP_UNIT*>(u) || dynamic_cast<KATYA_UNIT*>(u) || dynamic_cast<HOUSE_UNIT*>(u);
    if (!own_origin) {
      // Non-zero beforehand, so the default has to write both zeros itself.
      int x = 7, y = 7;
      u->weapon_origin(0, &x, &y);
      EXPECT_EQ(x | y, 0);
    }
    EXPECT_EQ(u->act_serve_unit(), 1) << "an unused action ends at once";
    ORDER_ENTRY entry{65, {}};
    EXPECT_EQ(u->order_lay_mine(&entry), 0) << "an unsupported acceptor refuses";
    // Guns fall in this range too: they accept a move order although they are not a MOVING_UNIT.
    const int moves = c.family <= SOLDIER ? 1 : 0;   // the crate, emplacement, paratrooper and house stay
    EXPECT_EQ(u->order_move(&entry), moves);
    EXPECT_EQ(u->order_attack_move(&entry), moves) << "forwarded to order_move";
    // The object sits in a block of the tagged allocator, so it is destroyed explicitly and the
    // block is then given back with mem_free instead of delete.
    u->~UNIT();
    mem_free(u);
  }
  // An unknown keyword yields null, so callers must check the result.
  EXPECT_EQ(unit_object_create("art", "x"), nullptr) << "no class of that keyword";
}

}  // namespace
