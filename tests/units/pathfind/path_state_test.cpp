// The path record's ring and empty state.
#include "units/pathfind/path_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

PATH_STATE full_of_junk() {
  PATH_STATE r;
  memset(&r, 0x5A, sizeof r);
  return r;
}

TEST(PathRing, EntriesSitInNibblesEvenHigh) {
  PATH_STATE r{};
  path_ring_put(&r, 0, 3);
  path_ring_put(&r, 1, 5);
  path_ring_put(&r, 63, 7);
  EXPECT_EQ(r.steps[0], 0x35);
  EXPECT_EQ(r.steps[31], 0x07);
  // Rewriting one entry leaves its neighbour in the byte alone.
  path_ring_put(&r, 0, 6);
  EXPECT_EQ(r.steps[0], 0x65);
  EXPECT_EQ(path_ring_get(&r, 1), 5);
  // Indices are masked: 64 is entry 0.
  path_ring_put(&r, 64, 2);
  EXPECT_EQ(path_ring_get(&r, 0), 2);
}

TEST(PathRing, HoldsSixtyThreeAndKeepsOrder) {
  PATH_STATE r{};
  path_ring_empty(&r);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(path_ring_append(&r, i & 7), 1) << i;
  EXPECT_EQ(path_ring_append(&r, 1), 0);
  EXPECT_EQ(path_ring_length(&r), 63);
  for (int i = 0; i < 63; ++i) EXPECT_EQ(path_ring_take(&r), i & 7);
  EXPECT_TRUE(path_ring_is_empty(&r));
  EXPECT_EQ(path_ring_take(&r), 8);
  EXPECT_EQ(path_ring_peek(&r), 8);
}

TEST(PathRing, WrapsAroundTheEnd) {
  PATH_STATE r{};
  r.ring_head = r.ring_tail = 62;
  for (int d : {1, 2, 3, 4}) path_ring_append(&r, d);
  EXPECT_EQ(r.ring_tail, 2);
  EXPECT_EQ(path_ring_length(&r), 4);
  EXPECT_EQ(path_ring_peek(&r), 1);
  path_ring_cut(&r, 3);
  EXPECT_EQ(r.ring_tail, 1);
  for (int d : {1, 2, 3}) EXPECT_EQ(path_ring_take(&r), d);
  EXPECT_TRUE(path_ring_is_empty(&r));
}

TEST(PathRing, CutKeepsAtMostWhatIsThere) {
  PATH_STATE r{};
  path_ring_empty(&r);
  for (int i = 0; i < 5; ++i) path_ring_append(&r, 2);
  path_ring_cut(&r, 10);
  EXPECT_EQ(path_ring_length(&r), 5);
  path_ring_cut(&r, 0);
  EXPECT_TRUE(path_ring_is_empty(&r));
}

// A saved record may hold any bytes: the indices never leave the ring.
TEST(PathRing, IndicesFromOutsideAreMasked) {
  PATH_STATE r = full_of_junk();
  r.ring_head = 200;   // entry 8
  r.ring_tail = 255;   // entry 63
  EXPECT_EQ(path_ring_length(&r), 55);
  EXPECT_EQ(path_ring_take(&r), 0x5);   // entry 8: the high nibble of 0x5A
  EXPECT_EQ(r.ring_head, 9);
  EXPECT_EQ(path_ring_append(&r, 4), 1);
  EXPECT_EQ(r.ring_tail, 0);
  EXPECT_EQ(path_ring_get(&r, 63), 4);
}

TEST(PathState, ClearGivesTheEmptyState) {
  PATH_STATE r = full_of_junk();
  UNIT* chain = r.request_next;
  path_state_clear(&r);
  EXPECT_EQ(r.status, PATH_IDLE);
  EXPECT_EQ(r.wait_count, 0);
  EXPECT_EQ(r.base_length, PATH_NO_BASE);
  EXPECT_EQ(r.base_progress, 0.0);
  EXPECT_EQ(r.ring_head, 0);
  EXPECT_EQ(r.ring_tail, 0);
  EXPECT_EQ(r.ring_mark, -1);
  EXPECT_EQ(r.retry_count, 0);
  EXPECT_EQ(r.retry_delay, 0);
  EXPECT_EQ(r.search_count, 0u);
  EXPECT_EQ(r.request_next, chain);   // the pass's chain is not the record's state
}

}  // namespace
