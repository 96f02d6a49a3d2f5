// Libraries by file name: beside the program, then in the current folder; the errors of missing ones.
#include "platform/system/library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/temp_folder.h"

namespace {

TEST(Library, LoadsBesideTheProgramAndFindsSymbols) {
  const std::string dir = plat_executable_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  ASSERT_TRUE(std::filesystem::exists(dir + "libplatform.so")) << "the platform library sits beside its tests";

  for (const char* name : {"libplatform.so", "LIBPLATFORM.SO"}) {   // file names without case
    plat_library library = plat_load_library(name);
    ASSERT_NE(library, nullptr) << name << ": " << plat_last_error_text();
    // The layer's functions have C++ names; this is plat_load_library(const char*).
    EXPECT_EQ(plat_find_symbol(library, "_Z17plat_load_libraryPKc"), (void*)&plat_load_library);
    EXPECT_EQ(plat_find_symbol(library, "KorModule_Init"), nullptr);
    EXPECT_EQ(plat_last_error(), 127u);
    EXPECT_STRNE(plat_last_error_text(), "");
    plat_free_library(library);
  }
}

TEST(Library, MissingAndBrokenLibrariesReportTheirError) {
  EXPECT_EQ(plat_load_library("no-such-module.so"), nullptr);
  EXPECT_EQ(plat_last_error(), 126u);
  EXPECT_NE(std::string(plat_last_error_text()).find("no-such-module.so"), std::string::npos);

  // A name without a slash is also looked for in the current folder; a file that is no
  // library is found there and refused with another number.
  temp_folder folder;
  folder.write("broken.so", "not a library");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  EXPECT_EQ(plat_load_library("broken.so"), nullptr);
  const uint32_t broken_error = plat_last_error();
  EXPECT_EQ(plat_load_library("./missing.so"), nullptr);
  const uint32_t missing_error = plat_last_error();
  std::filesystem::current_path(previous);
  EXPECT_EQ(broken_error, 193u);
  EXPECT_EQ(missing_error, 126u);

  plat_set_last_error(0);
  EXPECT_EQ(plat_last_error(), 0u);
  EXPECT_STREQ(plat_last_error_text(), "");
}

}  // namespace
