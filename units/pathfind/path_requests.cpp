// The path-request pass: unit buckets by plan_priority through the units' own bucket
// links, request buckets by plan_wait_priority through the records' request links; no
// allocation. The pass can reach code that gathers units through collection_link.
#include "units/pathfind/path_requests.h"

#include "units/pathfind/path_plan.h"
#include "units/unit_table.h"

namespace {
constexpr int kBuckets = 256;
int bucket_of(int b) { return b < 0 ? 0 : b >= kBuckets ? kBuckets - 1 : b; }

void serve(UNIT* u) {
  PATH_STATE* p = u->path_record();
  int32_t x = 0, y = 0;
  const int r = u->destination_point(&x, &y);
  if (r == -1) {
    path_ring_empty(p);
    p->status = PATH_FAILED;
    return;
  }
  const int ok = u->plan_path(x, y);
  // A moving target is planned again after at most 10 steps.
  if (r != 0) path_ring_cut(p, PATH_UNIT_GOAL_STEPS);
  if (!ok) {
    path_ring_empty(p);
    p->status = PATH_FAILED;
  } else if (!path_ring_is_empty(p)) {
    p->status = PATH_NEW;
  }
}
}  // namespace

void serve_path_requests() {
  UNIT* units[kBuckets] = {};
  UNIT* requests[kBuckets] = {};
  for (UNIT* u = g_unit_table.first; u; u = u->next_unit) {
    const int b = bucket_of(u->plan_priority());
    u->plan_bucket_next = units[b];
    units[b] = u;
    PATH_STATE* p = u->path_record();
    if ((u->flags & UF_DEAD) || !p || p->status != PATH_REQUESTED) continue;
    if (p->retry_delay) {
      path_ring_empty(p);
      continue;
    }
    const int w = bucket_of(u->plan_wait_priority());
    p->request_next = requests[w];
    requests[w] = u;
  }
  for (int b = 0; b < kBuckets; ++b) {
    for (UNIT* u = requests[b]; u;) {
      UNIT* next = u->path_record()->request_next;
      serve(u);
      u = next;
    }
    for (UNIT* u = units[b]; u; u = u->plan_bucket_next) u->mark_plan_cells();
  }
  for (int b = 0; b < kBuckets; ++b)
    for (UNIT* u = units[b]; u; u = u->plan_bucket_next) u->clear_plan_cells();
}
