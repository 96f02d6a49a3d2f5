// The description base class DESC and the collection class DESC_LIST.
#pragma once
#include <cstdint>
#include <new>

#include "engine/module/memory.h"

struct LINE_TOKENIZER;
class DESC_LIST;

constexpr uint32_t DESC_NAME_SIZE = 16;            // name field: 15 characters and the terminator
constexpr uint32_t DESC_NAME_MAX = DESC_NAME_SIZE - 1;

// A named record filled from a keyword text file at session load and kept unchanged until
// the session ends. Descriptions live in tagged heap blocks (desc_create) and are freed by
// free_desc_collection, which calls destroy and then the destructor.
class DESC {
 public:
  // Copies at most 15 characters of name (callers pass names already checked to fit).
  explicit DESC(const char* name);
  virtual ~DESC() = default;
  DESC(const DESC&) = delete;
  DESC& operator=(const DESC&) = delete;

  // Takes one tokenized key line; 1 accepted, 0 unknown key or bad values. Base: 0.
  virtual int parse_line(LINE_TOKENIZER* tokens);
  // Reads "<collection>\<name>" line by line into parse_line; 1 on success. A refused or
  // overlong line is reported under ZR_DESC and ends the read with 0.
  virtual int load_file();
  // Releases what the description owns before its memory is freed. Base: nothing.
  virtual void destroy();
  // Loads what the description needs for drawing, once per session. Base: 1.
  virtual int load_resources();
  // Frees what load_resources and the class's graphics loading allocated. Base: nothing.
  virtual void free_resources();
  // Completes the description once its whole collection is read. Base: 1.
  virtual int finish();

  DESC_LIST* collection = nullptr;     // owning collection
  char name[DESC_NAME_SIZE] = {};      // lower-case name from the list file
  DESC* next = nullptr;                // next description of the same collection
};

// One named collection of descriptions; its name is also its folder and its list file.
class DESC_LIST {
 public:
  explicit DESC_LIST(const char* name);
  virtual ~DESC_LIST() = default;
  DESC_LIST(const DESC_LIST&) = delete;
  DESC_LIST& operator=(const DESC_LIST&) = delete;

  // A new description of the class that the type keyword selects, or null (an unknown
  // keyword is reported by the collection; an allocation failure is not).
  virtual DESC* create_desc(const char* keyword, const char* name) = 0;

  char name[DESC_NAME_SIZE] = {};
  DESC* first = nullptr;               // head of the descriptions, null when empty
};

// Allocates a T under the tag tag_format (its "%s" the description name) and constructs
// it with the name and the further arguments; null when memory runs out.
template <class T, class... Args>
T* desc_create(const char* tag_format, const char* name, Args&&... args) {
  void* block = mem_alloc(sizeof(T), tag_format, name);
  if (!block) return nullptr;
  return new (block) T(name, static_cast<Args&&>(args)...);
}

// Ends a description's life: destroy, destructor, then its block goes back to the heap.
void desc_delete(DESC* desc);
