// The wing's save slots: written and read back field by field, its references through
// the relocators, and saved wings that lie about their owner or route refused.
#include <cstring>

#include "tests/units/air/air_fixture.h"
#include "engine/module/error_report.h"
#include "game/save/relocator.h"
#include "game/save/save_stream.h"

namespace air_test {
namespace {

class AirSave : public AirTest {
 protected:
  void TearDown() override {
    g_save_ids.clear();
    relocation_reset();
    AirTest::TearDown();
  }
  // The bytes of the wing's write_state, with the wing, its next and its first plane
  // numbered as a save numbers them.
  std::vector<uint8_t> written(WING* w) {
    g_save_ids.clear();
    for (WING* x = g_wings; x; x = x->next) g_save_ids.number(SAVE_WINGS, x);
    for (WING* x = g_wings; x; x = x->next)
      for (PLANE* p = x->planes; p; p = p->next) g_save_ids.number(SAVE_PLANES, p);
    std::vector<uint8_t> bytes;
    SAVE_STREAM s;
    save_stream_open_memory(&s, &bytes);
    w->write_state(&s);
    save_stream_close(&s);
    return bytes;
  }
};

TEST_F(AirSave, AWingWrittenAndReadBackHasTheSameFields) {
  stock(4, 1, &spotter_, 2, 5);
  stock(5, 0, &bomber_, 1, 5);
  const SUPPORT_POINT points[3] = {{1, 800, 600}, {0, 900, 650}, {1, 1000, 700}};
  WING* older = air_wing_launch(4, 1, 2, 3, points);
  WING* newer = call(5, 0, 1, 400, 300);
  ASSERT_NE(older, nullptr);
  ASSERT_EQ(g_wings, newer);
  const std::vector<uint8_t> bytes = written(newer);
  EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 1 + 80);

  // Re-created as the loader does: unlinked, its targets recorded under their identities.
  WING* copy = wing_create(newer->kind);
  ASSERT_NE(copy, nullptr);
  SAVE_READER r;
  save_reader_init(&r, bytes.data(), bytes.size());
  ASSERT_EQ(copy->read_state(&r), 1);
  EXPECT_EQ(save_reader_left(&r), 0u);
  relocation_reset();
  relocator_create(SAVE_WINGS, 2);
  relocator_create(SAVE_PLANES, 3);
  relocator_add(SAVE_WINGS, g_save_ids.of(SAVE_WINGS, older), older);
  relocator_add(SAVE_PLANES, g_save_ids.of(SAVE_PLANES, newer->planes), newer->planes);
  ASSERT_EQ(copy->relocate_pointers(), 1);
  EXPECT_EQ(copy->next, older);
  EXPECT_EQ(copy->planes, newer->planes);
  EXPECT_EQ(copy->owner, 5);
  EXPECT_EQ(copy->kind, 0);
  EXPECT_EQ(copy->route_count, newer->route_count);
  EXPECT_EQ(std::memcmp(copy->route, newer->route, sizeof copy->route), 0);
  copy->planes = nullptr;
  wing_delete(copy);

  // The last wing of the list: no next, saved as 0.
  const std::vector<uint8_t> tail = written(older);
  EXPECT_EQ(tail[0] | tail[1] | tail[2] | tail[3], 0);
}

TEST_F(AirSave, SavedWingsWithABadOwnerOrRouteCountAreRefused) {
  stock(4, 1, &spotter_, 1, 5);
  WING* w = call(4, 1, 1, 400, 300);
  ASSERT_NE(w, nullptr);
  const std::vector<uint8_t> good = written(w);
  const struct {
    const char* what;
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"owner 12", 8, {12, 0, 0, 0}},
      {"owner -1", 8, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"route count 2", 12, {2}},
      {"route count 0", 12, {0}},
      {"route count 17", 12, {17}},
      {"cut short", good.size() - 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    if (c.bytes.empty()) bytes.resize(c.at);
    else std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + long(c.at));
    WING* copy = wing_create(1);
    SAVE_READER r;
    save_reader_init(&r, bytes.data(), bytes.size());
    error_report_trace_reset();
    EXPECT_EQ(copy->read_state(&r), 0);
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
    wing_delete(copy);
  }
  // A saved plane that was not re-created is reported, not followed.
  WING* copy = wing_create(1);
  SAVE_READER r;
  save_reader_init(&r, good.data(), good.size());
  ASSERT_EQ(copy->read_state(&r), 1);
  relocation_reset();
  relocator_create(SAVE_WINGS, 1);
  relocator_create(SAVE_PLANES, 1);
  error_report_trace_reset();
  EXPECT_EQ(copy->relocate_pointers(), 0);
  EXPECT_STREQ(error_report_trace().last_tag, "SAVER");
  EXPECT_EQ(copy->planes, nullptr);
  wing_delete(copy);
}

}  // namespace
}  // namespace air_test
