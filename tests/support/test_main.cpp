// The entry of every test program: a headless environment, then every test.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Values given by the caller win; these are the defaults for a headless run.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("TOLVAR_BIN_DIR", TOLVAR_TEST_BIN_DIR, 0);
  setenv("TOLVAR_SOURCE_DIR", TOLVAR_TEST_SOURCE_DIR, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
