// The curve file read back as written, and its faults: short, a point out of reach, a
// step curve without points.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/files/vfs.h"
#include "engine/module/error_report.h"
#include "support/temp_dir.h"
#include "units/movement/move_curves_writer.h"
#include "units/unit_services.h"

namespace {

// Writes curve tables to a file in a temporary directory, loads them through the mounted file
// system and checks the global curve table and the error trace. Each load() writes the bytes,
// resets the file system, mounts the directory and only then reads, so one test can try several
// files in turn. The curve table, the mounts and the error trace are global, so SetUp and TearDown
// reset them around each test, and the fault loop clears the trace before every case.
class MoveCurves : public ::testing::Test {
 protected:
  void SetUp() override { error_report_trace_reset(); }
  void TearDown() override {
    free_move_curves();
    vfs_shutdown();
  }
  int load(const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is mounted and read.
    std::ofstream(dir_.file("curvenew"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    vfs_reset();
    EXPECT_EQ(vfs_mount_dir(dir_.str().c_str()), 1);
    return load_move_curves();
  }
  static std::vector<uint8_t> encoded(const std::vector<std::vector<MOVE_CURVE_POINT>>& curves) {
    std::vector<uint8_t> out;
    std::string error;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed encoding is recorded and
    // the test goes on. The encoder has to accept the faulty curves too, since the loader is what
    // is tested.
    EXPECT_TRUE(move_curves_encode(curves, out, error)) << error;
    return out;
  }
  static bool table_empty() {
    for (const MOVE_CURVE& c : g_move_curves)
      if (c.count || c.points) return false;
    return true;
  }
  TempDir dir_{"curves"};
};

TEST_F(MoveCurves, TheDemoCurvesReadBackAsWritten) {
  const auto curves = move_curves_demo();
  ASSERT_EQ(load(encoded(curves)), 1);
  EXPECT_EQ(error_report_trace().count, 0u);
  for (int i = 0; i < MOVE_CURVES; ++i) {
    ASSERT_EQ(g_move_curves[i].count, curves[size_t(i)].size()) << i;
    for (size_t k = 0; k < curves[size_t(i)].size(); ++k) {
      EXPECT_EQ(g_move_curves[i].points[k].x, curves[size_t(i)][k].x);
      EXPECT_EQ(g_move_curves[i].points[k].y, curves[size_t(i)][k].y);
    }
  }
  // A step curve ends at the centre of the entered cell, a stop curve is the centre.
  EXPECT_EQ(move_curve(1, 0).points[move_curve(1, 0).count - 1].x, 3840);
  EXPECT_EQ(move_curve(8, 3).count, 1);
}

TEST_F(MoveCurves, AFaultyFileFailsWithItsCurveAndLeavesNothingLoaded) {
  const auto good = move_curves_demo();
  auto far = good;
  // Entry 2 * 9 + 5 is reported as curve 5:2, the remainder by nine first and the row second.
  far[2 * 9 + 5][3].x = 16384;
  auto empty_step = good;
  empty_step[4 * 9 + 8].clear();
  auto empty_stop = good;
  empty_stop[8 * 9 + 8].clear();
  const std::vector<uint8_t> full = encoded(good);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    const char* text;
  } cases[] = {
      {"short", std::vector<uint8_t>(full.begin(), full.end() - 3), 0, "curve 8:8"},
      {"a point beyond the neighbour cells", encoded(far), 0, "curve 5:2"},
      {"a step curve without points", encoded(empty_step), 0, "curve 8:4"},
      {"a stop curve without points", encoded(empty_stop), 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    error_report_trace_reset();
    EXPECT_EQ(load(c.bytes), c.result);
    // A case without text must load cleanly, so it skips the check for an empty table.
    if (!c.text) {
      EXPECT_EQ(error_report_trace().count, 0u);
      continue;
    }
    EXPECT_EQ(error_report_trace().count, 1u);
    EXPECT_STREQ(error_report_trace().last_tag, "ZRFILE");
    EXPECT_NE(std::string(error_report_trace().last_text).find(c.text), std::string::npos) << error_report_trace().last_text;
    EXPECT_TRUE(table_empty());
  }
  error_report_trace_reset();
  // The previous case left the directory mounted; without this reset its file would still be
  // found.
  vfs_reset();
  EXPECT_EQ(load_move_curves(), 0) << "no file";
  EXPECT_NE(std::string(error_report_trace().last_text).find("File not found curvenew"), std::string::npos);
}

}  // namespace
