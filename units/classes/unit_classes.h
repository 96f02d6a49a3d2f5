// The seventeen unit classes, one per unit type keyword, with the crew and passenger
// places of those that hold them.
#pragma once
#include "units/ai/vehicle_ai.h"
#include "units/display/screen_record.h"
#include "units/unit.h"

struct PLANE;

// The classes by keyword.
constexpr int APC_PASSENGERS = 8;
constexpr int FURG_PASSENGERS = 10;
constexpr int JEEP_PASSENGERS = 4;

// The turreted armour (tank, tank2, apc, mzenit): their weapons, turret, targeting,
// actions and pursuit (the self-propelled gun shares the bodies through armour_units.h).
struct TURRET_UNIT : ARMOUR_UNIT {
  // The save slots (armour/armour_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_move_to(int x, int y) override;
  int can_attack_unit(UNIT* other) override;
  int can_attack_point(int x, int y) override;
  int can_turn_to(int x, int y) override;
  int act_stand() override;
  int act_move() override;
  int act_attack_unit() override;
  int act_attack_point() override;
  int act_attack_move() override;
  int act_retaliate() override;
  int act_advance() override;
  int act_turn_to() override;
  void halt() override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int order_attack_move(const ORDER_ENTRY* entry) override;
  int order_advance(const ORDER_ENTRY* entry) override;
  int order_turn_to(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int turn_step() override;
  int aim_at_point(int x, int y) override;
  int aim_at_target(int weapon) override;
  int fire_weapon(int weapon) override;
  int pursue_target() override;
  int pursue_step() override;
  void choose_targets(int extra0, int extra1, int whole_arc) override;

  // What the unit showed in the last drawn frame (never saved or hashed).
  SCREEN_RECORD screen;
  // The display and muzzle points (units/display/tank_display.cpp).
  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
  void leave_map() override;   // its last area marked for repainting, then the large unit's
};

struct TANK_UNIT : TURRET_UNIT {};
struct TANK2_UNIT : TURRET_UNIT {
  void draw_layer_3(const DRAW_RECORD* node) override;   // the turret in its own palette
};
// The mobile anti-aircraft vehicle: a tank with a third weapon on the turret, four
// barrels, that shoots at planes with a lead while the ground actions give way.
struct MZENIT_UNIT : TURRET_UNIT {
  // The save slots (armour/armour_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint16_t air_rescan_timer;   // ticks until the next plane scan
  PLANE* air_target;           // null none
  uint8_t air_engaged;         // 1 while it has a plane to shoot at
  uint8_t barrel_flash[2];     // flash countdowns of barrels 2 and 3 (0 and 1: flash_timers)

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;   // units/display/
  int act_stand() override;
  int act_move() override;
  int act_attack_move() override;
  int act_retaliate() override;
  int act_advance() override;
  void halt() override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  void on_plane_removed(void* plane) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int fire_weapon(int weapon) override;
  // The display (units/display/mzenit_display.cpp): the turret and barrel flashes of its
  // mode (air while it has a plane); layers 0 and 4 are the tank's.
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void leave_map() override;
};

// The self-propelled gun: both weapons laid by turning the hull, no turret.
struct SAMO_UNIT : ARMOUR_UNIT {
  // The save slots (armour/armour_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  SCREEN_RECORD screen;   // what the last drawn frame showed (never saved or hashed)

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;   // units/display/
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_move_to(int x, int y) override;
  int can_attack_unit(UNIT* other) override;
  int can_attack_point(int x, int y) override;
  int can_turn_to(int x, int y) override;
  int act_stand() override;
  int act_move() override;
  int act_attack_unit() override;
  int act_attack_point() override;
  int act_attack_move() override;
  int act_retaliate() override;
  int act_advance() override;
  int act_turn_to() override;
  void halt() override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int order_attack_move(const ORDER_ENTRY* entry) override;
  int order_advance(const ORDER_ENTRY* entry) override;
  int order_turn_to(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int turn_step() override;
  int aim_at_point(int x, int y) override;
  int aim_at_target(int weapon) override;
  int fire_weapon(int weapon) override;
  int pursue_target() override;
  int pursue_step() override;
  void choose_targets(int extra0, int extra1, int whole_arc) override;
  // The display (units/display/truck_display.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};

// The armoured carrier: fetches soldiers, carries them and unloads them beside itself.
struct APC_UNIT : TURRET_UNIT {
  // The save slots (armour/armour_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint8_t passenger_count;   // kept packed in places 0 .. count - 1
  UNIT_SNAPSHOT passengers[APC_PASSENGERS];
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_take_passenger(int x, int y) override;
  int32_t tow_cost(UNIT* other, int busy) override;
  int act_stand() override;
  int act_unload() override;
  int act_pick_up() override;
  int act_tow() override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int order_pick_up(const ORDER_ENTRY* entry) override;
  int order_tow(const ORDER_ENTRY* entry) override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void on_killed(int death_flags, int killer) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  void prepare_boarding(UNIT* other) override;
  int take_aboard(UNIT* other) override;
  // The pips of its passengers under the bars.
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_4(const DRAW_RECORD* node) override;
};
// The supply van: passengers it fetches, heals and unloads, and the gun it tows.
struct FURG_UNIT : TRUCK_UNIT {
  // The save slots (trucks/truck_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  UNIT* towed_gun;             // null none
  UNIT_SNAPSHOT passengers[FURG_PASSENGERS];
  uint8_t passenger_count;     // the load: a soldier 1, an emplacement 2
  uint8_t heal_countdown;
  FURG_AI ai;                  // the computer player's waits (units/ai)
  SCREEN_RECORD screen;        // never saved or hashed
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_take_passenger(int x, int y) override;
  int can_take_in_tow(int x, int y) override;
  int32_t select_type() override;
  int32_t tow_cost(UNIT* other, int busy) override;
  int32_t service_cost(UNIT* other, int busy) override;
  int act_stand() override;
  int act_unload() override;
  int act_pick_up() override;
  int act_tow() override;
  int act_serve() override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int order_pick_up(const ORDER_ENTRY* entry) override;
  int order_tow(const ORDER_ENTRY* entry) override;
  int order_serve(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  void on_unit_removed(UNIT* other) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  void prepare_boarding(UNIT* other) override;
  int take_aboard(UNIT* other) override;
  int can_hook_gun(UNIT* other) override;
  int hook_place(UNIT* other) override;
  int hook_gun(UNIT* other) override;
  int is_towing(UNIT* other) override;
  int unhook_gun(UNIT* other) override;
  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
  void ai_think(int phase) override;
  void hitch_offset(int* x, int* y) override;
  // The display (units/display/truck_display.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};
constexpr uint8_t GRUZ_WORKER_HIDDEN = 255;
// The engineer truck: serving and repairing from its two counters, crates emptied into
// them, bridges repaired, obstacles and pontoons built, with two worker figures shown.
struct GRUZ_UNIT : TRUCK_UNIT {
  // The save slots (trucks/truck_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  UNIT* serve_target;          // null none
  uint16_t scan_delay;         // ticks until the next search for units to serve
  int32_t work_timer;          // lowered by 256 every tick
  int16_t worker_offset[2][2]; // map pixels from the truck's pixel position
  uint8_t worker_direction[2]; // 0 .. 7
  uint8_t worker_anim[2][2];   // animation kind (GRUZ_WORKER_HIDDEN: not shown), progress
  uint8_t build_kind;          // 0, 1 obstacle lists, 2 pontoon
  SCREEN_RECORD screen;        // never saved or hashed
  GRUZ_AI ai;                  // the computer player's waits (units/ai)

  const SOUND_REF* ambient_sound() override;
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_serve_unit(UNIT* other) override;
  int can_repair_bridge(int x, int y) override;
  int can_build_at(int x, int y, int kind) override;
  int32_t tow_cost(UNIT* other, int busy) override;
  int32_t service_cost(UNIT* other, int busy) override;
  int act_stand() override;
  int act_serve_unit() override;
  int act_repair_bridge() override;
  int act_build() override;
  void halt() override;
  int order_serve_unit(const ORDER_ENTRY* entry) override;
  int order_repair_bridge(const ORDER_ENTRY* entry) override;
  int order_build(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  void ai_think(int phase) override;
  // The display (units/display/truck_display.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};
// The command car: up to four soldiers who fire from it with the car's bonuses.
struct JEEP_UNIT : TRUCK_UNIT {
  // The save slots (trucks/truck_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint8_t passenger_count;                     // kept packed from place 0
  UNIT_SNAPSHOT passengers[JEEP_PASSENGERS];
  uint8_t window_timers[JEEP_PASSENGERS];      // 32 after a shot in a shown direction (display)
  uint8_t fire_directions[JEEP_PASSENGERS];    // of the place's last shown shot (display)
  WEAPON_BURST fire_timers[JEEP_PASSENGERS];   // each passenger's weapon timer (runs below 0)
  UNIT* place_targets[JEEP_PASSENGERS];
  uint16_t rescan_delay;
  JEEP_AI ai;                                  // the computer player's state and waits
  SCREEN_RECORD screen;                        // never saved or hashed

  UNIT_SNAPSHOT* passenger_places(int* capacity, uint8_t** count) override;
  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;   // units/display/
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_move_to(int x, int y) override;
  int can_attack_unit(UNIT* other) override;
  int can_take_passenger(int x, int y) override;
  int32_t tow_cost(UNIT* other, int busy) override;
  int act_stand() override;
  int act_move() override;
  int act_attack_unit() override;
  int act_unload() override;
  int act_pick_up() override;
  int act_tow() override;
  int act_attack_move() override;
  int act_retaliate() override;
  int act_advance() override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int order_pick_up(const ORDER_ENTRY* entry) override;
  int order_tow(const ORDER_ENTRY* entry) override;
  int order_advance(const ORDER_ENTRY* entry) override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_killed(int death_flags, int killer) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  void prepare_boarding(UNIT* other) override;
  int take_aboard(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  void ai_think(int phase) override;
  // The display (units/display/truck_display.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};

// The rocket-launcher truck: deploys, then fires salvoes at ground points. immobile is
// its deployed state (and a disabled truck's).
struct KATYA_UNIT : TRUCK_UNIT {
  // The save slots (trucks/truck_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  WEAPON_BURST weapon_burst;   // the burst is the salvo
  uint8_t deploy_level;        // 0 stowed .. 255 fully deployed
  uint8_t deploy_wish;         // 0 stow, 255 deploy
  KATYA_AI ai;                 // the computer player's waits
  SCREEN_RECORD screen;        // never saved or hashed

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;   // units/display/
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_salvo_point(int x, int y) override;
  int act_stand() override;
  int act_attack_point() override;
  void halt() override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  int change_health(int32_t amount, int death_flags, int player) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  void ai_think(int phase) override;
  int move_tick() override;
  // The display (units/display/truck_display.cpp).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_0(const DRAW_RECORD* node) override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};
// The anti-tank gun fights ground targets in its arc on its own; the anti-aircraft gun
// shares its bodies and fights planes too.
struct ATG_UNIT : GUN_UNIT {
  // The save slots (guns/gun_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  UNIT* fire_target;       // null none
  uint16_t rescan_delay;   // ticks before the next target search

  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_unit(UNIT* other) override;
  int can_attack_point(int x, int y) override;
  int act_stand() override;
  int act_attack_unit() override;
  void halt() override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  void ai_think(int phase) override;
};
// The howitzer shells the points it is ordered to.
struct GAUB_UNIT : GUN_UNIT {
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_shell_point(int x, int y) override;
  int act_stand() override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  void tick_alive() override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  void ai_think(int phase) override;
};
struct SZENIT_UNIT : ATG_UNIT {
  // The save slots (guns/gun_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  uint16_t air_rescan_delay;
  PLANE* air_target;       // looked up again every tick; null none
  uint8_t elevation;       // 0 barrel down (ground fire) .. 4 up (air fire)

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  int act_stand() override;
  void halt() override;
  int place(const PLACEMENT_RECORD* record) override;
  void tick_alive() override;
  void on_plane_removed(void* plane) override;
  void approach_entry(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
};
// The ammunition crate: nobody's store of the two ammunition counters, emptied by trucks.
struct CRATE_UNIT : SMALL_UNIT {
  // The save slots (crate_unit.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  SCREEN_RECORD screen;   // what the last drawn frame showed (never saved or hashed)
  uint8_t facing;         // 0 .. 7, the direction of its animation
  uint8_t anim_phase;

  int order_move(const ORDER_ENTRY* entry) override;
  void status_info(HINT_RECORD* record) override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void leave_map() override;
  void tick_alive() override;
  void tick_dead() override;
  int supply_needs(UNIT* taker, int32_t* need) override;
  int resupply_from(UNIT* taker) override;
  // The display (units/display/).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};

constexpr uint8_t GUN_FACING_NONE = 255;   // wanted_gun_facing: keep the current one

// The emplacement: a turning gun that fights while its one crew soldier mans it.
struct MACHINE_UNIT : SMALL_UNIT {
  // The save slots (guns/gun_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  CREW_RECORD crew[1];        // extra[0] the crew's animation count, extra[1] its firing counter
  uint8_t flash_timer;
  uint8_t gun_facing;         // 0 .. 31
  uint8_t wanted_gun_facing;  // GUN_FACING_NONE
  uint8_t gun_turn_delay;
  WEAPON_BURST weapon_timer;
  uint16_t rescan_delay;
  UNIT* chosen_target;        // cleared together with rescan_delay
  uint8_t ai_pick_delay;
  SCREEN_RECORD screen;       // never saved or hashed

  bool manned() const { return crew[0].snapshot.description != nullptr; }

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  uint32_t command_set() override;
  uint32_t target_actions(const void* query) override;
  int target_reach(const void* query, uint32_t action) override;
  int can_attack_unit(UNIT* other) override;
  int can_attack_point(int x, int y) override;
  int can_release_crew(int x, int y) override;
  int act_stand() override;
  int act_attack_unit() override;
  int act_attack_point() override;
  int act_unload() override;
  int act_enter() override;
  void halt() override;
  int order_move(const ORDER_ENTRY* entry) override;
  int order_attack_unit(const ORDER_ENTRY* entry) override;
  int order_attack_point(const ORDER_ENTRY* entry) override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int order_enter(const ORDER_ENTRY* entry) override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void leave_map() override;
  void tick_alive() override;
  void tick_dead() override;
  void on_killed(int death_flags, int killer) override;
  const void* select_sound(int rank) override;
  const void* ack_sound(int rank, int order) override;
  void say_default(int n) override;
  int hit_by_shot(SHOT_RECORD* shot, int test) override;
  int32_t add_experience(int32_t amount) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int can_enter(UNIT* other) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  int take_aboard(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int in_ai_group(int group) override;
  void ai_think(int phase) override;
  CREW_RECORD* crew_places(int* count) override;

  // The crew soldier's drawing place: a map-pixel offset and the direction 0 .. 7.
  void crew_position(int* x, int* y, int* direction) const;
  // The display (units/display/).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};

// The paratrooper under its canopy: falls, then lands as the unit of its snapshot.
struct PARA_UNIT : SMALL_UNIT {
  // The save slots (soldiers/soldier_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  UNIT_SNAPSHOT landing;      // filled by the dropping wing
  uint32_t fall_height;       // pixels until put_on_map, then 1/256 pixel
  uint8_t canopy_frame;
  uint8_t canopy_delay;
  uint8_t facing;             // 0 .. 7
  uint8_t anim_phase;

  int is_shown() override;
  int is_pickable() override;
  int is_visible_to(int player) override;
  int is_attackable_by(int player) override;
  int is_seen_by(int player) override;
  int order_move(const ORDER_ENTRY* entry) override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void tick_alive() override;
  void tick_dead() override;
  int change_health(int32_t amount, int death_flags, int player) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  // The display: repainted every frame while it falls (units/display/).
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_1(const DRAW_RECORD* node) override;
  void draw_layer_2(const DRAW_RECORD* node) override;
  void draw_layer_5(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};

constexpr int HOUSE_PLACES = 16;

// The unit of a map house: its garrison fires from the kind's places, is hit through the
// windows and dies with the house.
struct HOUSE_UNIT : UNIT {
  // The save slots (house_save.cpp).
  int read_state(SAVE_READER* reader) override;
  int write_state(SAVE_STREAM* writer) override;
  int relocate_pointers() override;
  UNIT_SNAPSHOT places[HOUSE_PLACES];   // description null: empty
  uint8_t window_countdowns[HOUSE_PLACES];
  WEAPON_BURST fire_timers[HOUSE_PLACES];
  UNIT* place_targets[HOUSE_PLACES];
  uint16_t rescan_delay;
  uint8_t site_index;        // as the placement brought it; read through site()
  uint8_t known_garrison;    // sides that know it is garrisoned
  uint8_t spotted_by;        // sides that see its firing positions
  uint8_t unload_countdown;
  uint8_t ai_pressure;
  uint8_t ai_pick_delay;

  // The house site this unit stands for: -1 unless the site is in use and its unit is
  // this one (the index comes from outside data).
  int site() const;

  void weapon_origin(int weapon, int* screen_x, int* screen_y) override;
  uint32_t command_set() override;
  int has_occupants() override;
  int is_shown() override;
  int is_attackable_by(int player) override;
  int32_t distance_to(int32_t px, int32_t py, int32_t* own_x, int32_t* own_y) override;
  void cell_position(int32_t* x, int32_t* y) override;
  int pixel_position(int32_t* x, int32_t* y) override;
  void relation_to_local(int32_t record[3]) override;
  void status_info(HINT_RECORD* record) override;
  int32_t select_type() override;
  int act_stand() override;
  int act_unload() override;
  void halt() override;
  int order_move(const ORDER_ENTRY* entry) override;
  int order_unload(const ORDER_ENTRY* entry) override;
  int32_t sight_range() override;
  void update_sight() override;
  void update_visibility() override;
  void report_census() override;
  int place(const PLACEMENT_RECORD* record) override;
  void put_on_map() override;
  void tick_alive() override;
  void tick_dead() override;
  void on_killed(int death_flags, int killer) override;
  void destroy_if_owned_by(int player) override;
  int take_hit(SHOT_RECORD* shot, int* explosion, int test) override;
  int hit_by_shot(SHOT_RECORD* shot, int test) override;
  int change_health(int32_t amount, int death_flags, int player) override;
  int32_t add_experience(int32_t amount) override;
  int supply_needs(UNIT* supplier, int32_t* need) override;
  int resupply_from(UNIT* supplier) override;
  void on_unit_transferred(UNIT* other, int player, UNIT_ID new_id) override;
  void on_unit_removed(UNIT* other) override;
  int accepts_unit(UNIT* other) override;
  int ready_to_board(UNIT* other, int at_entry) override;
  int take_aboard(UNIT* other) override;
  int weapon_for_target(SHOT_RECORD* shot) override;
  int place_from_record(const uint8_t* unit_record) override;
  // 134, 135: the shared bodies of the mission start units.
  int init_from_record(const PERCENT_RECORD* percent, int32_t x, int32_t y, int32_t direction) override;
  int add_contained_record(const uint8_t* contained_record) override;
  int in_ai_group(int group) override;
  void ai_think(int phase) override;
  // The display (units/display/): flashes, overlay and occupant column, minimap dot.
  void refresh_screen_area() override;
  void queue_draw() override;
  void draw_layer_3(const DRAW_RECORD* node) override;
  void draw_layer_4(const DRAW_RECORD* node) override;
  void draw_minimap_dot(int x, int y, int shift) override;
};
