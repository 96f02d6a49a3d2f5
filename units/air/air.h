// The air support: the records of the wings and their planes, the wing list and what the
// rest of the game calls of it (launch, the tick, counts, hits, census, drawing).
#pragma once
#include <cstdint>

class PLANE_DESC;
struct SAVE_READER;
struct SAVE_STREAM;
struct SHOT_RECORD;
struct SUPPORT_POINT;
struct WING;

constexpr int ROUTE_POINTS = 16;          // with the start entry and the exit
constexpr int ROUTE_USER_POINTS = 14;     // what a call may ask for; more are cut off
constexpr int PLANE_KIND_COUNT = 4;       // 0 bombers, 1 spotters, 2 and 3 transports
constexpr int WING_OWNER_UNSET = 12;
constexpr float PLANE_START_HEIGHT = 192.0f;

enum : uint8_t { PLANE_KIND_BOMBER = 0, PLANE_KIND_SPY = 1, PLANE_KIND_DROP = 2, PLANE_KIND_DROP2 = 3 };
enum : uint8_t { ROUTE_WAYPOINT = 0, ROUTE_TARGET = 1, ROUTE_START = 255 };

// One entry of a wing's route (5 bytes in a save).
struct ROUTE_POINT {
  uint8_t type;    // ROUTE_WAYPOINT (also the exit), ROUTE_TARGET, ROUTE_START
  int16_t x, y;    // map pixels
};

// One aircraft of a wing (heap block "plane.<type name>", made by load_plane).
struct PLANE {
  PLANE_DESC* desc;
  WING* wing;
  PLANE* next;              // next plane of the same wing
  uint8_t slot;             // formation place: planes the wing had when it joined
  uint8_t leg;              // current route entry
  uint8_t state;            // per kind, at the current target point
  uint16_t spare[2];        // kept only for the save
  float x, y;               // ground position, map pixels
  float height;             // pixels above the ground
  float heading;            // radians, 0 .. 2 pi, from +x towards +y
  float speed;              // pixels per tick
  uint16_t hold;            // ticks of straight flight before turning to the aim
  float aim_x, aim_y;
  int16_t health;           // 0: shot down, falling
  uint32_t last_hit_tick;
  uint32_t counter;         // bomber: run ticks left; spotter: fuel share; transport: aim points tried
  // The kind block: bombers and transports use reload and cargo, spotters the fuel.
  uint8_t reload;           // ticks until the next bomb or drop
  uint8_t cargo[4];         // paratroopers aboard per unit type of the support entry
  uint16_t fuel;            // ticks left over targets on the whole flight
  uint16_t point_fuel;      // ticks left at the current point
  // 1 while it is in the air and not shot down: what the anti-aircraft scans look at.
  // Follows health (0 once shot down), so the save need not carry it.
  uint8_t flying;
};

// A called group of planes of one kind. The classes differ in what their planes do at a
// target point (units/air/wing_classes.h); the base answers as a wing that does nothing
// there.
struct WING {
  WING() = default;
  virtual ~WING() = default;
  // 0: the units its planes still carry count as pending in the census.
  virtual void census() {}
  // 1: a new aim point for the plane at its (new) route entry, by the entry's type.
  virtual void aim_at_waypoint(PLANE* plane);
  // 2: every plane to its start place beyond the map edge, heading for the first point.
  virtual void form_up();
  // 3: one tick of every plane; 0 once no plane is left.
  virtual int tick();
  // 4: 1 while the plane stays with its route entry, 0 when it is done with it.
  virtual int keep_at_waypoint(PLANE* plane);
  // 5 to 8: the drawn frame's parts (units/air/wing_display.cpp).
  virtual void refresh();
  virtual void draw();
  virtual void draw_shadows();
  virtual void draw_minimap();
  // 9: the player sends circling spotters on (spotters only).
  virtual void release() {}
  // 10 to 12: the save (units/air/wing_save.cpp). next, planes (as identities), owner,
  // route count and route; a read refuses an owner outside 0 .. 11 or a route count
  // outside 3 .. 16 (0, reported under SAVER); the relocation maps the two identities
  // to the re-created wing and plane (0, reported, for one that was not re-created).
  virtual void write_state(SAVE_STREAM* stream);
  virtual int read_state(SAVE_READER* reader);
  virtual int relocate_pointers();

  WING* next = nullptr;        // the wing list, newest first
  PLANE* planes = nullptr;     // newest first; null when none is left
  int32_t owner = 0;           // calling player 0 .. 11 (12 until the launch)
  uint8_t kind = 0;            // 0 .. 3
  uint8_t route_count = 0;     // user points + 2
  ROUTE_POINT route[ROUTE_POINTS] = {};
  // What read_state found for next and planes, until relocate_pointers.
  uint32_t saved_next = 0, saved_planes = 0;
};

// The wing list, newest first.
extern WING* g_wings;

// What the flight step of every plane measured last: the squared distance to its aim
// point and the heading error towards it, in -pi .. pi.
extern float g_plane_aim_dist2;
extern float g_plane_aim_turn;

// The list. reset_air_wings empties it at mission load (1); free_air_wings frees every
// wing and plane at session end without telling anyone.
int reset_air_wings();
void free_air_wings();
// Calls up to n planes of the player's slot of the kind along the points (the first 14);
// null, and nothing changed, for a player outside 0 .. 11, a kind outside 0 .. 3, a slot
// without a plane type, no ready plane, a spent limit or no point.
WING* air_wing_launch(int player, int plane_kind, int wanted, int point_count, const SUPPORT_POINT* points);
// One tick of every wing (after the units), then the players' returning planes count down.
void air_wings_tick();
// Planes (flying or falling) of the player's wings of the kind.
int air_count_planes(int player, int plane_kind);
// An impact of an air-mode shot: every plane of every wing takes its explosion unless skip
// is non-zero; the answer is not used.
int air_explosion_hit(SHOT_RECORD* shot, int skip);
// Spotters of the player circling a point go on (support command 5).
void air_wings_notify_side(int player);
// 1 while the local player has a spotter circling a target point.
int air_local_spy_active();
// The transports' cargo as pending arrivals of the census.
void air_wings_report_census();
// The map view's parts of a drawn frame: screen areas (collect pass), shadows (after the
// layer-1 walk), pictures (last); and the minimap's marks.
void air_wings_refresh();
void air_wings_draw_marks();
void air_wings_draw();
void air_wings_draw_minimap();

// Wings and planes.
// A wing of the kind's class, unlinked, owner 0 and no route; null for a kind outside
// 0 .. 3 or without memory.
WING* wing_create(int kind);
// wing_create, owner 12, linked at the head of the list.
WING* wing_create_linked(int kind);
// Unlinks and frees a wing whose planes are gone.
void wing_delete(WING* wing);
// The route: the start beyond the owner's map edge, the points (at most 14), the exit.
void wing_set_route(WING* wing, int n, const SUPPORT_POINT* points);
// One ready plane from the owner's stock into the wing; 1 when one joined. The stock
// node and the limit are only taken for a plane that was made.
int wing_add_plane(WING* wing);
// Takes the plane out for good: a plane still in the air goes back to the stock.
void wing_remove_plane(WING* wing, PLANE* plane);
// Fills a new plane and links it at the head of the wing's planes (load_plane calls it).
PLANE* plane_init(PLANE* plane, PLANE_DESC* description, WING* wing, uint8_t slot);
// Every unit hears that the plane is gone; no sound follows it any more.
void notify_plane_removed(PLANE* plane);
// The plane's save block (units/air/plane_save.cpp): the 60 bytes after its description,
// its wing and next plane as the identities of a save, f32 fields as their bit patterns,
// and the kind block its wing's kind lays out (spotters: fuel, point fuel and a zero byte).
void plane_write_state(const PLANE* plane, SAVE_STREAM* stream);
// Reads a block into a plane load_plane made unlinked. Its wing must be one read already
// (the wing relocator's), which it gets at once; its next plane stays an identity for the
// relocation. 0, reported under SAVER, for no such wing, a leg outside the wing's route,
// or a position, height, heading or speed that is no finite value of the sky's range.
int plane_read_state(PLANE* plane, SAVE_READER* reader, uint32_t* wing_identity, uint32_t* next_identity);
// The start point of the player's wings: one map size beyond the centre towards its
// approach direction (0 .. 7; anything else gives the centre).
void wing_start_point(int approach, int32_t* x, int32_t* y);
