// Message boxes without a display: one line on standard error and the first button's answer.
#include "platform/display/msgbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The report is the caption, a colon, a space and the text. A newline is added only if the text
// does not end in one: "Save?" gains one, while "two\nlines\n\n" keeps its two and gets no third.
TEST(MessageBox, HeadlessPrintsTheReportAndAnswersTheFirstButton) {
  ASSERT_EQ(plat_headless(), 1) << "tests run with the dummy video driver";
  struct box_case {
    const char* text;
    const char* caption;
    uint32_t flags;
    const char* printed;
    int answer;
  };
  const box_case cases[] = {
    {"Can't load profile x.ini.\n", "KorStart Error", BOX_OK | BOX_ICON_ERROR,
     "KorStart Error: Can't load profile x.ini.\n", BOX_RESULT_OK},
    {"Units limit reached.", "CGAME", BOX_OK, "CGAME: Units limit reached.\n", BOX_RESULT_OK},
    {"Save?", "SAVER", BOX_OK_CANCEL | BOX_ICON_QUESTION, "SAVER: Save?\n", BOX_RESULT_OK},
    {"Quit?", "Menu", BOX_YES_NO, "Menu: Quit?\n", BOX_RESULT_YES},
    {"two\nlines\n\n", "T", BOX_OK, "T: two\nlines\n\n", BOX_RESULT_OK},
    {"", "Empty", BOX_OK, "Empty: \n", BOX_RESULT_OK},
  };
  for (const box_case& c : cases) {
    testing::internal::CaptureStderr();
    // The answer is kept in a variable because the capture has to end before the results are
    // checked; a failure message would otherwise land in it.
    const int answer = plat_message_box(nullptr, c.text, c.caption, c.flags);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    EXPECT_EQ(answer, c.answer) << c.caption;
  }
}

}  // namespace
