// The unit object model: the UNIT record with its flags and its operations in slot order,
// the family records (large, truck, gun, armour, small, soldier) and the records
// units hold (order ring, argument words, footprint, spot, crew and passenger places).
#pragma once
#include <cstdint>

#include "units/display/screen_record.h"
#include "units/pathfind/path_state.h"

class UNIT_DESC;
struct DRAW_RECORD;
struct HINT_RECORD;
struct PERCENT_RECORD;
struct PLACEMENT_RECORD;
struct SAVE_READER;
struct SAVE_STREAM;
struct SHOT_RECORD;
struct SOUND_REF;
struct EVENT_SOUND;
struct UNIT;
struct LARGE_UNIT;

// Player << 10 | unit number (1 .. 1022); 0 is never used.
typedef uint16_t UNIT_ID;

constexpr uint8_t UNIT_OWNER_NOBODY = 12;

// Bits of UNIT::flags.
enum : uint16_t {
  UF_DEAD = 1u << 0,
  UF_MOVING = 1u << 1,
  UF_TURNING = 1u << 2,
  UF_COMMAND_MARK = 1u << 3,
  UF_HOLD_POSITION = 1u << 4,
  UF_HOLD_FIRE = 1u << 5,
  UF_RESUPPLIED = 1u << 6,
  UF_NO_ENEMY_NEAR = 1u << 7,
  UF_SELECTED = 1u << 8,
  UF_DRAW_QUEUED = 1u << 9,
  UF_HIGHLIGHT_SHIFT = 10,
  UF_HIGHLIGHT_MASK = 0xFu << 10,   // countdown set to 15 when a command targets the unit
  UF_DEATH_CLEARS = UF_COMMAND_MARK | UF_SELECTED | UF_HIGHLIGHT_MASK,
  UF_PLACEMENT_CLEARS = 0x3FFF,
};
constexpr uint16_t UNIT_FLAG_DEAD = UF_DEAD;

// Death flags passed with damage.
enum : int { DEATH_NO_CREW = 2, DEATH_NO_EXPLOSION = 4, DEATH_NO_SOUND = 8 };

// An action or order argument: two i16 (a cell or a map pixel point) or a unit. Wide
// enough for a pointer; the save writes the unit's identity, never the address. It knows
// which it holds, so that a cell never reads back as a unit.
class UNIT_ARG {
 public:
  void set_xy(int16_t x, int16_t y) {
    unit_ = nullptr;
    xy_.x = x;
    xy_.y = y;
    holds_unit_ = false;
  }
  void set_unit(UNIT* unit) {
    unit_ = unit;
    holds_unit_ = true;
  }
  void clear() {
    unit_ = nullptr;
    holds_unit_ = false;
  }
  int16_t x() const { return xy_.x; }
  int16_t y() const { return xy_.y; }
  // The unit, null when the argument holds a cell or a point.
  UNIT* unit() const { return holds_unit_ ? unit_ : nullptr; }

 private:
  union {
    struct {
      int16_t x, y;
    } xy_;
    UNIT* unit_ = nullptr;
  };
  bool holds_unit_ = false;
};

constexpr uint8_t ORDER_FIRST_UNIT_CODE = 128;   // codes from 128 carry a unit
constexpr int ORDER_RING_SIZE = 8;               // 7 usable

struct ORDER_ENTRY {
  uint8_t code;   // 0: empty or cancelled, skipped when reached
  UNIT_ARG arg;
};

struct ORDER_RING {
  uint8_t head;
  uint8_t tail;
  ORDER_ENTRY entries[ORDER_RING_SIZE];
};

// A unit while it lives inside another unit, or before it is placed.
struct UNIT_SNAPSHOT {
  UNIT_DESC* description;   // null: the place is empty
  uint16_t health;
  uint16_t ammunition[2];
  uint16_t experience;
  uint8_t state[2];         // group and return count
};

constexpr uint8_t CREW_PLACE_EMPTY = 255;

// A crew place of a gun or an emplacement: a snapshot and two more bytes.
struct CREW_RECORD {
  UNIT_SNAPSHOT snapshot;
  uint8_t extra[2];         // extra[0] is CREW_PLACE_EMPTY when the place is empty
};

// Cells a large unit marks in the occupancy layer.
struct FOOTPRINT {
  int16_t x, y;             // the front cell
  uint8_t direction;        // 0 .. 7 toward the front cell from the back cell; 8 one cell only
  uint8_t mode;             // 0, 1 or 2
  uint8_t marked;           // 1 while its marks are in the occupancy layer (not saved)
};

// The marked position of a small unit.
struct SPOT {
  int16_t x, y;
  uint8_t quarter;          // 0 .. 3, 4 none
  uint8_t side_mask;
  uint8_t marked;           // 1 while its mark is in the occupancy layer (not saved)
};

// Per weapon of a firing unit: ticks until it may fire again (signed: the class runs it
// below 0 during a burst) and the shots of the current burst.
struct WEAPON_BURST {
  int16_t timer;
  uint8_t shots;
};

// Destination of a moving unit.
enum : uint8_t { DESTINATION_NONE = 0, DESTINATION_CELL = 1, DESTINATION_UNIT = 2 };

// The base of every unit class. Operations are listed in slot order; the base bodies are
// the shared ones (an unsupported acceptor refuses, an unused act_... ends at once).
struct UNIT {
  UNIT() = default;
  UNIT(const UNIT&) = default;
  UNIT& operator=(const UNIT&) = default;
  virtual ~UNIT() = default;

  UNIT_DESC* description;     // set at creation, never changed
  UNIT_ID id;
  UNIT* next_unit;            // the unit list, newest first
  UNIT* next_on_cell;         // chain of the units registered on the same cell
  UNIT* collection_link;      // free link of temporary lists (area queries, selections)
  UNIT* plan_bucket_next;     // the path-request pass's own bucket chains (not saved)
  UNIT* retaliation_target;   // last attacker to answer; null none
  uint16_t flags;             // UF_*
  uint8_t owner;              // player 0 .. 11, 12 nobody
  uint8_t retaliation_age;    // ticks since retaliation_target was set
  uint16_t retaliation_damage;
  uint16_t ticks_since_hit;   // held at 65535
  uint8_t team_sight;         // low 4 bits: the sides that see the unit
  uint8_t sight_phase;        // 0 .. 63
  uint8_t action;
  UNIT_ARG action_arg;
  UNIT* target;
  ORDER_RING orders;
  int16_t cell_x;
  int16_t cell_y;
  int16_t offset_x;           // 1/256 pixel within the cell
  int16_t offset_y;
  int16_t health;             // of a wreck: its decay counter
  uint16_t ammunition[2];
  uint16_t experience;        // 0 .. 32768
  uint8_t return_count;
  uint8_t group_key;          // 1 .. 10, 0 none
  uint8_t last_damage;        // player of the last damaging fire; 12 none
  uint32_t last_hit_tick;
  uint32_t sound_cooldowns[5];
  uint8_t mis_group;          // 0 .. 99
  uint32_t ai_flags;
  UNIT* ai_target;

  // Pixel position: cell x 32 + (offset >> 8).
  int32_t pixel_x() const { return cell_x * 32 + (offset_x >> 8); }
  int32_t pixel_y() const { return cell_y * 32 + (offset_y >> 8); }
  uint32_t class_bits() const;   // the class bits of the description

  // 0 .. 23: selection, sounds, commands and the acceptors' tests.
  virtual int is_selected();
  virtual void weapon_origin(int weapon, int* screen_x, int* screen_y);
  virtual const SOUND_REF* ambient_sound();
  virtual uint32_t command_set();
  virtual uint32_t target_actions(const void* query);
  virtual int target_reach(const void* query, uint32_t action);
  virtual int can_move_to(int x, int y);
  virtual int can_attack_move_to(int x, int y);
  virtual int can_attack_unit(UNIT* other);
  virtual int can_attack_point(int x, int y);
  virtual int can_shell_point(int x, int y);
  virtual int can_salvo_point(int x, int y);
  virtual int can_take_passenger(int x, int y);
  virtual int can_release_crew(int x, int y);
  virtual int has_occupants();
  virtual int can_take_in_tow(int x, int y);
  virtual int can_serve_unit(UNIT* other);
  virtual int can_lay_mine(int x, int y);
  virtual int can_collect_mines(int x, int y);
  virtual int can_repair_bridge(int x, int y);
  virtual int can_build_at(int x, int y, int kind);
  virtual int can_turn_to(int x, int y);
  virtual int can_take_cover();
  virtual int can_scatter();
  // 24 .. 38: tests and queries.
  virtual int is_shown();
  virtual int is_owned_by(int player);
  virtual int is_alive();
  virtual int is_pickable();
  virtual int is_visible_to(int player);
  virtual int is_attackable_by(int player);
  virtual int is_seen_by(int player);
  virtual int32_t distance_to(int32_t px, int32_t py, int32_t* own_x, int32_t* own_y);
  virtual void cell_position(int32_t* x, int32_t* y);
  virtual int pixel_position(int32_t* x, int32_t* y);   // answers the height level
  virtual void relation_to_local(int32_t record[3]);
  virtual void status_info(HINT_RECORD* record);
  virtual int32_t select_type();
  virtual int32_t tow_cost(UNIT* other, int busy);
  virtual int32_t service_cost(UNIT* other, int busy);
  // 39 .. 41: cell chain and orders.
  virtual void link_cell();
  virtual void unlink_cell();
  virtual void clear_orders();
  // 42 .. 61: action handlers; 1 when the action has ended.
  virtual int act_stand();
  virtual int act_move();
  virtual int act_attack_unit();
  virtual int act_attack_point();
  virtual int act_unload();
  virtual int act_enter();
  virtual int act_pick_up();
  virtual int act_tow();
  virtual int act_serve();
  virtual int act_attack_move();
  virtual int act_retaliate();
  virtual int act_advance();
  virtual int act_serve_unit();
  virtual int act_lay_mine();
  virtual int act_collect_mines();
  virtual int act_repair_bridge();
  virtual int act_build();
  virtual int act_turn_to();
  virtual int act_take_cover();
  virtual int act_scatter();
  // 62 .. 80: halt and the order acceptors; 1 when the order was taken.
  virtual void halt();
  virtual int order_move(const ORDER_ENTRY* entry);
  virtual int order_attack_unit(const ORDER_ENTRY* entry);
  virtual int order_attack_point(const ORDER_ENTRY* entry);
  virtual int order_unload(const ORDER_ENTRY* entry);
  virtual int order_enter(const ORDER_ENTRY* entry);
  virtual int order_pick_up(const ORDER_ENTRY* entry);
  virtual int order_tow(const ORDER_ENTRY* entry);
  virtual int order_serve(const ORDER_ENTRY* entry);
  virtual int order_attack_move(const ORDER_ENTRY* entry);
  virtual int order_advance(const ORDER_ENTRY* entry);
  virtual int order_serve_unit(const ORDER_ENTRY* entry);
  virtual int order_lay_mine(const ORDER_ENTRY* entry);
  virtual int order_collect_mines(const ORDER_ENTRY* entry);
  virtual int order_repair_bridge(const ORDER_ENTRY* entry);
  virtual int order_build(const ORDER_ENTRY* entry);
  virtual int order_turn_to(const ORDER_ENTRY* entry);
  virtual int order_take_cover(const ORDER_ENTRY* entry);
  virtual int order_scatter(const ORDER_ENTRY* entry);
  // 81 .. 109: state, sight, life cycle, speech, damage and notifications.
  virtual int set_hold_fire(int on);
  virtual int set_hold_position(int on);
  virtual void note_attacker(UNIT* neighbour, UNIT* attacker);
  virtual int32_t sight_range();
  virtual void update_sight();
  virtual void update_visibility();
  virtual UNIT* controlling_unit();
  virtual void report_census();
  virtual int place(const PLACEMENT_RECORD* record);
  virtual void put_on_map();
  virtual void leave_map();
  virtual void tick_alive();
  virtual void tick_dead();
  virtual void set_owner(int player);
  virtual void on_killed(int death_flags, int killer);
  virtual void destroy_if_owned_by(int player);
  virtual const void* select_sound(int rank);
  virtual const void* ack_sound(int rank, int order);
  // Speech n (0 .. 4) of the table (4 ranks x 5 records), from 128 the owner's alert.
  virtual void say(int n, const EVENT_SOUND* table);
  virtual void say_default(int n);
  // The damage of the shot's hit or -1; *explosion the unit's explosion type or -1.
  virtual int take_hit(SHOT_RECORD* shot, int* explosion, int test);
  virtual int hit_by_shot(SHOT_RECORD* shot, int test);
  virtual int change_health(int32_t amount, int death_flags, int player);
  virtual int32_t add_experience(int32_t amount);   // the new experience
  // 0 dead, 1 nothing to give, 2 needs but busy, 3 needs and ready; *need its size.
  virtual int supply_needs(UNIT* supplier, int32_t* need);
  virtual int resupply_from(UNIT* supplier);        // the work time given, -1 nothing
  virtual void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id);
  virtual void on_unit_removed(UNIT* other);
  virtual void on_plane_removed(void* plane);
  // 110 .. 121: boarding and towing protocols.
  virtual int can_enter(UNIT* other);
  virtual int at_entry(UNIT* other);
  virtual void approach_entry(UNIT* other);
  virtual int accepts_unit(UNIT* other);
  virtual int ready_to_board(UNIT* other, int at_entry);
  virtual void prepare_boarding(UNIT* other);
  virtual int take_aboard(UNIT* other);
  virtual int can_hook_gun(UNIT* other);
  virtual int hook_place(UNIT* other);
  virtual int hook_gun(UNIT* other);
  virtual int is_towing(UNIT* other);
  virtual int unhook_gun(UNIT* other);
  // 122 .. 131: the waiting shot and the display protocol.
  virtual int weapon_for_target(SHOT_RECORD* shot);
  virtual void refresh_screen_area();
  virtual void queue_draw();
  virtual void draw_layer_0(const DRAW_RECORD* node);
  virtual void draw_layer_1(const DRAW_RECORD* node);
  virtual void draw_layer_2(const DRAW_RECORD* node);
  virtual void draw_layer_3(const DRAW_RECORD* node);
  virtual void draw_layer_4(const DRAW_RECORD* node);
  virtual void draw_layer_5(const DRAW_RECORD* node);
  virtual void draw_minimap_dot(int x, int y, int shift);   // minimap pixel; shift unused
  // 132 .. 147: save, mission start units, behaviour, planning and path. The save slots
  // (units/unit_save.h and each class family's *_save.cpp): write_state writes the block
  // of the class, read_state reads it back (0, reported, for a value outside its range)
  // and relocate_pointers maps the identities it read, once every section is read.
  virtual int read_state(SAVE_READER* reader);
  // 133 .. 136 take a start unit from its mission records (13-byte unit record, 6-byte
  // contained-unit record); the mission start units give their bodies.
  virtual int place_from_record(const uint8_t* unit_record);
  virtual int init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction);
  virtual int add_contained_record(const uint8_t* contained_record);
  virtual int add_contained(const PERCENT_RECORD* percent, UNIT_DESC* description);
  virtual int in_ai_group(int group);
  virtual void ai_think(int phase);
  virtual int plan_priority();
  virtual int plan_wait_priority();
  virtual void mark_plan_cells();
  virtual void clear_plan_cells();
  virtual int destination_point(int32_t* x, int32_t* y);
  virtual int plan_path(int32_t x, int32_t y);   // a path to cell (x, y); 0 failed
  virtual PATH_STATE* path_record();
  virtual int write_state(SAVE_STREAM* writer);
  virtual int relocate_pointers();

  // Crew and passenger places of the classes that hold them; none in the base.
  virtual CREW_RECORD* crew_places(int* count);
  virtual UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count);
  // What the unit marks in the occupancy layer: the large units' footprint, the small
  // units' spot; null for the classes that mark nothing.
  virtual FOOTPRINT* occupancy_footprint();
  virtual SPOT* occupancy_spot();

 protected:
  // The common part of every class's tick_alive.
  void tick_common();
  friend void vehicle_tick_common(LARGE_UNIT* unit, bool crushes);
};

// Vehicles and towed guns.
struct LARGE_UNIT : UNIT {
  uint8_t facing;
  uint8_t wanted_facing;
  uint8_t turn_delay;
  FOOTPRINT footprint;
  PATH_STATE path;
  uint8_t destination_kind;   // DESTINATION_*; 2 and above a unit
  UNIT_ARG destination;
  int16_t waypoint_x, waypoint_y;
  uint16_t crush_meter;

  int pixel_position(int32_t* x, int32_t* y) override;
  int take_hit(SHOT_RECORD* shot, int* explosion, int test) override;
  void halt() override;
  int order_move(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void leave_map() override;
  void on_unit_removed(UNIT* other) override;
  int act_move() override;
  int plan_priority() override;
  int plan_wait_priority() override;
  int destination_point(int32_t* x, int32_t* y) override;
  void mark_plan_cells() override;
  void clear_plan_cells() override;
  PATH_STATE* path_record() override;
  FOOTPRINT* occupancy_footprint() override;
  // 133 .. 136: the mission start units' bodies.
  int place_from_record(const uint8_t* unit_record) override;
  int init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) override;
  int add_contained_record(const uint8_t* contained_record) override;
  int add_contained(const PERCENT_RECORD* percent, UNIT_DESC* description) override;
  // 148 .. 155.
  virtual int turn_step();
  virtual void hitch_offset(int* x, int* y);
  virtual void become_immobile();
  virtual void become_mobile();
  virtual int32_t move_speed();
  virtual void crush();
  virtual int move_tick();
  virtual int move_step();
};

// The moving vehicles' fields.
struct MOVING_UNIT : LARGE_UNIT {
  uint8_t immobile;
  uint8_t step_history[3];   // previous step, current step (8 none), next curve point
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  int change_health(int32_t amount, int death_flags, int player) override;
  void on_killed(int death_flags, int killer) override;
  int plan_path(int32_t x, int32_t y) override;
  int turn_step() override;
  int move_tick() override;
  int move_step() override;
};

struct TRUCK_UNIT : MOVING_UNIT {};

constexpr uint8_t TURRET_FOLLOWS_HULL = 255;   // turret_wanted: keep to the hull's facing
constexpr uint8_t FLASH_TICKS = 32;            // a muzzle flash's countdown after a shot

struct ARMOUR_UNIT : MOVING_UNIT {
  // The turret (tank, tank2, apc, mzenit; the samo lays its gun by the hull).
  uint8_t turret_facing;       // 0 .. 31 in map directions
  uint8_t turret_wanted;       // facing the turret turns to; TURRET_FOLLOWS_HULL
  uint8_t turret_hold;         // ticks before the turret's next step
  uint8_t flash_timers[2];     // muzzle-flash countdowns of weapon 0 and weapon 1
  // Both weapons: 0 the main (turret) weapon, 1 the hull weapon.
  UNIT* weapon_target[2];      // null none
  WEAPON_BURST weapon_burst[2];
  uint16_t rescan_timer;       // ticks until the next target scan
  // Computer-player state and waiting values.
  uint8_t ai_state;
  uint8_t ai_start_delay;
  uint8_t ai_zone_delay;
  uint16_t ai_wander_delay;

  // The armour placement: the large-unit part, the scan timer, random weapon phases,
  // no targets and the computer player's waiting values.
  int place(const PLACEMENT_RECORD* record) override;
  // 138: the computer player's think of the family (units/ai/vehicle_ai.h).
  void ai_think(int phase) override;

  // 156 .. 161. The aim checks answer CURRENT_SHOT's flags; fire_weapon 1 when a shot
  // left; the pursuits 0 firing in place, 1 moving toward the target, 2 given up.
  virtual int aim_at_point(int x, int y);
  virtual int aim_at_target(int weapon);
  virtual int fire_weapon(int weapon);
  virtual int pursue_target();
  virtual int pursue_step();
  // Targets of both weapons, the limits widened by extra0 and extra1; whole_arc lets the
  // hull weapon look all round while moving.
  virtual void choose_targets(int extra0, int extra1, int whole_arc);
};

constexpr int GUN_CREW_PLACES = 2;
constexpr uint8_t BARREL_FOLLOWS_CARRIAGE = 255;   // wanted_barrel: keep to the carriage's facing
constexpr uint8_t GUN_LIMBERED = 4;                // limber: ready to be pushed or hooked

// The crewed guns (atg, gaub, szenit); the class bodies are in units/classes/gun_*.cpp.
struct GUN_UNIT : LARGE_UNIT {
  // The save slots (units/classes/guns/gun_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  CREW_RECORD crew[GUN_CREW_PLACES];   // a place is filled when its description is set
  UNIT* tractor;              // the van towing the gun; null none
  uint8_t fire_anim;          // firing animation ticks left; FLASH_TICKS after a shot
  uint8_t barrel_facing;      // 0 .. 31
  uint8_t wanted_barrel;      // BARREL_FOLLOWS_CARRIAGE or the facing the barrel turns to
  uint8_t barrel_delay;       // ticks before the next barrel step
  int16_t work_timer;         // reload timer, below 0 during a burst
  uint8_t burst_left;         // shots of the current burst
  uint8_t limber;             // 0 deployed .. GUN_LIMBERED
  uint8_t step_dir[2];        // the step under way (8 none), then the previous one
  float tow_x, tow_y;         // tow point in map pixels while towed
  uint8_t ai_tractor_wait;
  uint8_t ai_pick_delay;      // the howitzer's fire delay
  SCREEN_RECORD screen;       // what the last drawn frame showed (never saved or hashed)

  // 0 .. 36.
  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  int is_selected() override;
  int can_move_to(int x, int y) override;
  int can_release_crew(int x, int y) override;
  int can_turn_to(int x, int y) override;
  int is_shown() override;
  int32_t select_type() override;
  // 42 .. 80.
  int act_attack_point() override;
  int act_unload() override;
  int act_enter() override;
  int act_turn_to() override;
  void halt() override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int order_enter(const ORDER_ENTRY* entry) override;
  // 84 .. 109.
  int32_t sight_range() override;
  UNIT* controlling_unit() override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void leave_map() override;
  void tick_dead() override;
  void on_killed(int death_flags, int killer) override;
  const void* select_sound(int rank) override;
  const void* ack_sound(int rank, int order) override;
  void say_default(int n) override;
  int hit_by_shot(SHOT_RECORD* shot, int test) override;
  int32_t add_experience(int32_t amount) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  void on_unit_removed(UNIT* other) override;
  // 110 .. 116: the crew boards a van, soldiers board the gun.
  int can_enter(UNIT* other) override;
  int at_entry(UNIT* other) override;
  void approach_entry(UNIT* other) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  int take_aboard(UNIT* other) override;
  // 123 .. 131: the display (units/display/gun_display_standin.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
  // 137 .. 147.
  int in_ai_group(int group) override;
  int plan_priority() override;
  int plan_path(int32_t x, int32_t y) override;
  CREW_RECORD* crew_places(int* count) override;
  // 148 .. 155: carriage, settling, pushed movement.
  int turn_step() override;
  void become_mobile() override;
  int move_tick() override;
  int move_step() override;
  // 156, 157.
  virtual int gun_barrel_step();
  virtual void gun_crew_animate();
};

// Soldier, crate, emplacement, paratrooper.
struct SMALL_UNIT : UNIT {
  SPOT spot;
  uint8_t quarter;          // bit 0 east half, bit 1 south half
  uint8_t occupancy_mask;   // 15: cannot be crushed or of no side

  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void leave_map() override;
  void set_owner(int player) override;
  void mark_plan_cells() override;
  void clear_plan_cells() override;
  SPOT* occupancy_spot() override;
  // 133 .. 136: the mission start units' bodies.
  int place_from_record(const uint8_t* unit_record) override;
  int init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) override;
  int add_contained_record(const uint8_t* contained_record) override;
  int add_contained(const PERCENT_RECORD* percent, UNIT_DESC* description) override;
};

// Bits of GUNER_UNIT::move_state.
enum : uint8_t { SOLDIER_STEP_READY = 1u << 0 };

// Soldier animations (GUNER_UNIT::anim).
enum : uint8_t { SOLDIER_STAND = 0, SOLDIER_FIRE = 1, SOLDIER_RUN = 2, SOLDIER_THROW = 3, SOLDIER_DIE = 4 };

// The step find_step chose for take_step of the same tick.
struct SOLDIER_STEP {
  int16_t x, y;         // target cell
  uint8_t direction;    // grid direction of the step, the new heading
  uint8_t quarter;      // target sub-position
  uint8_t crosses;      // 1: enters the neighbour cell and advances the path
};

struct GUNER_UNIT : SMALL_UNIT {
  // The save slots (units/classes/soldiers/soldier_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint8_t destination_kind;
  UNIT_ARG destination;
  PATH_STATE path;
  uint8_t move_state;   // SOLDIER_STEP_READY: its next step is chosen
  SOLDIER_STEP step;
  uint8_t heading;          // grid direction 0 .. 7
  uint8_t posture;          // 0 standing, 1 crouching
  uint8_t wanted_posture;   // after death: 1 leaves no body
  uint8_t anim;             // SOLDIER_STAND .. SOLDIER_DIE
  uint8_t anim_phase;
  SCREEN_RECORD screen;     // what the last drawn frame showed (never saved or hashed)
  UNIT* chosen_target;      // cleared together with rescan_delay
  uint16_t rescan_delay;
  int16_t work_timer;       // next shot; also the mine work countdown
  uint8_t burst_left;
  uint8_t ai_state;
  uint8_t ai_start_delay;
  uint8_t ai_enter_near_delay;
  uint8_t ai_enter_delay;
  uint8_t ai_enter_far_delay;
  uint8_t ai_zone_delay;
  uint16_t ai_wander_delay;

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_move_to(int x, int y) override;
  int can_attack_unit(UNIT* other) override;
  int can_attack_point(int x, int y) override;
  int can_lay_mine(int x, int y) override;
  int can_collect_mines(int x, int y) override;
  int can_take_cover() override;
  int can_scatter() override;
  int act_stand() override;
  int act_move() override;
  int act_attack_unit() override;
  int act_attack_point() override;
  int act_enter() override;
  int act_attack_move() override;
  int act_retaliate() override;
  int act_advance() override;
  int act_lay_mine() override;
  int act_collect_mines() override;
  int act_take_cover() override;
  int act_scatter() override;
  void halt() override;
  int order_move(const ORDER_ENTRY* entry) override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int order_enter(const ORDER_ENTRY* entry) override;
  int order_advance(const ORDER_ENTRY* entry) override;
  int order_lay_mine(const ORDER_ENTRY* entry) override;
  int order_collect_mines(const ORDER_ENTRY* entry) override;
  int order_take_cover(const ORDER_ENTRY* entry) override;
  int order_scatter(const ORDER_ENTRY* entry) override;
  int32_t sight_range() override;
  int place(const PLACEMENT_RECORD* record) override;
  void leave_map() override;
  void tick_alive() override;
  void tick_dead() override;
  void on_killed(int death_flags, int killer) override;
  int change_health(int32_t amount, int death_flags, int player) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int can_enter(UNIT* other) override;
  int at_entry(UNIT* other) override;
  void approach_entry(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int plan_priority() override;
  int plan_wait_priority() override;
  int destination_point(int32_t* x, int32_t* y) override;
  int plan_path(int32_t x, int32_t y) override;
  PATH_STATE* path_record() override;
  void ai_think(int phase) override;
  // The display stand-in (units/display/soldier_display_standin.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;

  // 148 .. 160.
  virtual int32_t walk_speed();
  virtual void find_step();
  virtual void take_step();
  virtual void change_posture();
  virtual void animate_stand();
  virtual void animate_fire();
  virtual void animate_run();
  virtual void animate_throw();
  virtual void animate_die();
  virtual int soldier_aim_point(int x, int y);
  virtual int soldier_aim_unit(UNIT* other, int may_move);
  virtual int soldier_fire();
  virtual int soldier_approach_target(UNIT* other);
};
