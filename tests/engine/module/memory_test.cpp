// Tagged heap blocks: tags, alignment, sizes and resizing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/module/memory.h"

namespace {

// The buffer has one byte more than the tag for the terminator, which the conversion to
// std::string relies on; padding blanks stay in the result.
std::string tag_of(const void* block) {
  char tag[MEM_TAG_LENGTH + 1];
  mem_tag(block, tag);
  return tag;
}

TEST(Memory, TagIsPaddedWithBlanksOrCutAtSixteen) {
  struct Case {
    const char* format;
    int number;
    const char* expected;
  } cases[] = {
      {"ab", 0, "ab              "},
      {"rec#%i", 7, "rec#7           "},
      {"exactly16chars!!", 0, "exactly16chars!!"},
      {"twenty-characters-ab", 0, "twenty-character"},
      {"", 0, "                "},
      {"%-300i", 5, "5               "},   // longer than the 255-character format buffer
  };
  for (const Case& c : cases) {
    // The number is passed for every case; a format without a conversion ignores it.
    void* block = mem_alloc(8, c.format, c.number);
    ASSERT_NE(block, nullptr) << c.format;
    EXPECT_EQ(tag_of(block), c.expected) << c.format;
    // The tag lies in the 16 bytes right below the payload, without terminator.
    EXPECT_EQ(std::string((const char*)block - 16, 16), c.expected);
    mem_free(block);
  }
}

TEST(Memory, PayloadIsAlignedAndHoldsItsSize) {
  // Sizes below, at and above the 16-byte alignment, up to one byte over 4096.
  for (size_t size : {1u, 3u, 16u, 100u, 4097u}) {
    uint8_t* block = (uint8_t*)mem_alloc(size, "size %zu", size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((uintptr_t)block % 16, 0u) << size;
    EXPECT_GE(mem_size(block), size);
    // Fills the reported size, not the requested one, so any extra bytes mem_size counts must be
    // writable too.
    memset(block, 0xAB, mem_size(block));
    mem_free(block);
  }
}

TEST(Memory, ZeroNullAndImpossibleSizes) {
  EXPECT_EQ(mem_alloc(0, "none"), nullptr);
  mem_free(nullptr);
  EXPECT_EQ(mem_alloc(SIZE_MAX, "huge"), nullptr);
  // The 16 tag bytes alone still fit here (SIZE_MAX - 20 + 16 = SIZE_MAX - 4), so a check for that
  // sum wrapping would not catch this size.
  EXPECT_EQ(mem_alloc(SIZE_MAX - 20, "huge"), nullptr);
  EXPECT_EQ(mem_realloc(nullptr, 0), nullptr);
}

TEST(Memory, ReallocKeepsTagAndContents) {
  // Resizing null allocates; with no format to take a tag from, the block gets a default one.
  void* fresh = mem_realloc(nullptr, 10);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(tag_of(fresh), "ZR_mem_realloc  ");
  mem_free(fresh);

  char* block = (char*)mem_alloc(4, "grow me");
  memcpy(block, "abcd", 4);
  block = (char*)mem_realloc(block, 5000);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(block, 4), "abcd");
  EXPECT_EQ(tag_of(block), "grow me         ");
  EXPECT_GE(mem_size(block), 5000u);
  EXPECT_EQ(mem_realloc(block, 0), nullptr);   // freed: the sanitizer sees any leak

  // A failed resize leaves the old block as it was.
  char* kept = (char*)mem_alloc(4, "kept");
  memcpy(kept, "wxyz", 4);
  // The result is not stored in kept: null would overwrite the only pointer to a block that still
  // has to be freed.
  EXPECT_EQ(mem_realloc(kept, SIZE_MAX), nullptr);
  EXPECT_EQ(std::string(kept, 4), "wxyz");
  mem_free(kept);
}

}  // namespace
