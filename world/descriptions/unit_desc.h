// UNIT_DESC: the root of the unit descriptions, as far as the collections and the unit
// services use it so far (class bits, graphics loading and sharing).
#pragma once
#include <cstdint>

#include "world/descriptions/desc.h"

// Class bit of the root in the flags word; every class adds its own bit.
constexpr uint32_t UNIT_DESC_CLASS_BIT = 1u << 0;
constexpr uint32_t HOUSE_DESC_CLASS_BIT = 1u << 27;

// The per-type data of one unit type of the units collection.
class UNIT_DESC : public DESC {
 public:
  explicit UNIT_DESC(const char* name);

  // Loads the colour table and sprites once; 1 when loaded.
  virtual int load_graphics();
  // Takes over the source's graphics when this description shares them. Root: nothing.
  virtual void share_graphics(UNIT_DESC* source);

  int32_t graphics_loaded = 0;                // 1 once the graphics are loaded or shared
  uint32_t flags = UNIT_DESC_CLASS_BIT;       // one bit per class of the chain
  int32_t radius = 0;                         // the unit's size in pixels; picking takes off half
};
