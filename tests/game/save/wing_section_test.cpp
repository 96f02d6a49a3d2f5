// The wings' section of a body: wings of every kind with planes in flight (one shot down
// and falling) written, read into a running world and written again; and a table of
// damaged wing and plane records, each refused under SAVER.
#include <gtest/gtest.h>

#include <cstring>

#include "game/save/save_sections.h"
#include "save_fixture.h"
#include "units/air/air.h"
#include "world/players/players.h"

namespace {

using namespace save_fixture;
using Bytes = std::vector<uint8_t>;

constexpr int kWingsPart = 13;   // in save_body_to_memory's ends
constexpr size_t kWingRecord = 8 + 93, kPlaneRecord = 8 + 60;

void put_u32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint32_t bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// What a wing and its planes, in list order, look like from outside.
struct SEEN {
  int kind, owner, route_count;
  std::vector<std::vector<uint32_t>> planes;
  bool operator==(const SEEN&) const = default;
};
std::vector<SEEN> seen_wings() {
  std::vector<SEEN> out;
  for (const WING* w = g_wings; w; w = w->next) {
    SEEN s{w->kind, w->owner, w->route_count, {}};
    for (const PLANE* p = w->planes; p; p = p->next) {
      EXPECT_EQ(p->wing, w);
      s.planes.push_back({p->slot, p->leg, p->state, bits(p->x), bits(p->y), bits(p->height), bits(p->heading),
                          bits(p->speed), uint32_t(p->health), p->counter, p->reload, p->fuel, p->point_fuel,
                          p->cargo[0], p->flying});
    }
    out.push_back(s);
  }
  return out;
}

class WingSection : public SaveSession {
 protected:
  void SetUp() override {
    SaveSession::SetUp();
    start_mission();
    // Every kind for player 0 over two points near the middle of the map; the enemy's
    // bombers too, so that the list holds two owners.
    const SUPPORT_POINT points[2] = {{ROUTE_TARGET, 30 * 32, 30 * 32}, {ROUTE_WAYPOINT, 36 * 32, 24 * 32}};
    for (int kind = 0; kind < PLANE_KIND_COUNT; ++kind) ASSERT_NE(air_wing_launch(0, kind, 8, 2, points), nullptr);
    ASSERT_NE(air_wing_launch(1, PLANE_KIND_BOMBER, 2, 2, points), nullptr);
    play(300);
    // One bomber shot down, spiralling for a while yet.
    for (WING* w = g_wings; w; w = w->next)
      if (w->owner == 0 && w->kind == PLANE_KIND_BOMBER && w->planes && w->planes->next) {
        w->planes->next->health = 0;
        w->planes->next->flying = 0;
      }
    play(20);
    save_body_to_memory(&body_, 0, &ends_);
    ASSERT_EQ(ends_.size(), 17u);
  }
  size_t wings_at() const { return ends_[kWingsPart - 1]; }
  uint32_t wing_count() const { return u32_at(body_, wings_at() + 4); }
  size_t wing_at(uint32_t k) const { return wings_at() + 8 + kWingRecord * k; }
  uint32_t plane_count() const { return u32_at(body_, wing_at(wing_count())); }
  size_t plane_at(uint32_t j) const { return wing_at(wing_count()) + 4 + kPlaneRecord * j; }
  Bytes body_;
  std::vector<uint32_t> ends_;
};

TEST_F(WingSection, EveryKindInFlightComesBackAsSaved) {
  const std::vector<SEEN> before = seen_wings();
  uint32_t planes = 0;
  for (const SEEN& s : before) planes += uint32_t(s.planes.size());
  ASSERT_EQ(wing_count(), before.size());
  ASSERT_EQ(plane_count(), planes);
  EXPECT_EQ(ends_[kWingsPart] - wings_at(), 8 + kWingRecord * before.size() + 4 + kPlaneRecord * planes);
  bool falling = false;
  for (int kind = 0; kind < PLANE_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    bool in_flight = false;
    for (const SEEN& s : before)
      for (const auto& p : s.planes)
        if (s.kind == kind) in_flight |= p[1] > 0 && p[14] == 1, falling |= p[14] == 0;
    EXPECT_TRUE(in_flight);
  }
  EXPECT_TRUE(falling);

  ASSERT_EQ(load_body_sections(body_.data(), body_.size(), 0), 1) << last_report();
  EXPECT_EQ(seen_wings(), before);
  Bytes again;
  std::vector<uint32_t> ends;
  save_body_to_memory(&again, 0, &ends);
  ASSERT_EQ(ends, ends_);
  const Bytes section(body_.begin() + ptrdiff_t(wings_at()), body_.begin() + ptrdiff_t(ends_[kWingsPart]));
  const Bytes section_again(again.begin() + ptrdiff_t(wings_at()), again.begin() + ptrdiff_t(ends[kWingsPart]));
  EXPECT_EQ(section_again, section);
  // The planes at base and the slots' limits come back with the players.
  constexpr int kPlayersPart = 7;
  EXPECT_TRUE(std::equal(again.begin() + ptrdiff_t(ends[kPlayersPart - 1]), again.begin() + ptrdiff_t(ends[kPlayersPart]),
                         body_.begin() + ptrdiff_t(ends_[kPlayersPart - 1])));
  // The loaded planes fly on: the falling bomber crashes, the others keep their routes.
  play(250);
  EXPECT_EQ(reports(), 0u) << last_report();
}

TEST_F(WingSection, DamagedWingsAndPlanesAreRefused) {
  const uint32_t w = wing_count(), p = plane_count();
  ASSERT_GE(w, 3u);
  // The first plane listed by the second wing, and the last plane of a one-plane list.
  uint32_t second_first = 0, single = p;
  for (uint32_t j = 0, k = 0; k < w; ++k) {
    const uint32_t listed = u32_at(body_, wing_at(k) + 12);
    uint32_t n = 0;
    while (j + n < p && u32_at(body_, plane_at(j + n) + 8) == u32_at(body_, wing_at(k))) ++n;
    if (k == 1) second_first = j;
    if (n == 1 && single == p) single = j;
    ASSERT_EQ(listed, n ? u32_at(body_, plane_at(j)) : 0u);
    j += n;
  }
  ASSERT_LT(single, p);
  const uint32_t route_of_first = body_[wing_at(0) + 20];
  struct CASE {
    const char* what;
    size_t at;
    uint32_t value;
    int bytes;
    const char* says;
  } cases[] = {
      {"a wing of kind 4", wing_at(0) + 4, 4, 4, "kind 4"},
      {"a leg past the route", plane_at(0) + 17, route_of_first, 1, "leg"},
      {"a wing list that loops", wing_at(w - 1) + 8, u32_at(body_, wing_at(0)), 4, "cycle"},
      {"a plane list that loops", plane_at(single) + 12, u32_at(body_, plane_at(single)), 4, "cycle"},
      {"a plane in two wings", wing_at(2) + 12, u32_at(body_, plane_at(second_first)), 4, "two wings"},
      {"a plane naming another wing", plane_at(0) + 8, u32_at(body_, wing_at(1)), 4, "does not name"},
      {"a wing of no player", wing_at(1) + 16, 12, 4, "player"},
      {"a plane of an unknown type", plane_at(1) + 4, 9999, 4, "plane type"},
      {"a plane at no position", plane_at(1) + 8 + 15, 0x7FC00000u, 4, "sky"},
      {"a plane count beyond the body", wing_at(w), 0x01000000u, 4, "wings"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = body_;
    if (c.bytes == 1) b[c.at] = uint8_t(c.value);
    else put_u32(b, c.at, c.value);
    error_report_trace_reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_body_sections(b.data(), b.size(), 0), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(error_report_trace().last_tag, "SAVER") << last_report();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // The world takes the good body after all of them.
  error_report_trace_reset();
  EXPECT_EQ(load_body_sections(body_.data(), body_.size(), 0), 1) << last_report();
  play(20);
  EXPECT_EQ(reports(), 0u) << last_report();
}

}  // namespace
