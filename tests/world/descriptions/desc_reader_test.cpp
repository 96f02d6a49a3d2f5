// The description reader: the line limit, comments, nested includes and their depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/tokenizer.h"
#include "world/descriptions/desc_reader.h"
#include "tests/world/world_fixture.h"

namespace {

using world_fixture::DataTest;

// Small text files are written into a data folder, mounted and read back to check what the
// description reader makes of them. All but the line limit test go through read_all, which opens a
// file by name, pulls lines until the answer is 0 and puts each answer in front of its line, so
// one vector comparison covers text, order and status together. The line limit test calls
// read_text_line on an open handle instead, below comments and includes.
class DescReader : public DataTest {
 protected:
  // Every line the reader hands out for the file, as "<answer>:<raw line>".
  std::vector<std::string> read_all(const char* name) {
    std::vector<std::string> out;
    DESC_READER_SCOPE scope;
    LINE_TOKENIZER tokens;
    tokenizer_init(&tokens);
    // A failed open gives a marker entry, so a missing file cannot pass for an empty one.
    if (!open_desc_reader(&scope.reader, name)) return {"<not opened>"};
    const char* line = nullptr;
    while (int got = next_desc_line(&scope.reader, &tokens, &line)) out.push_back(std::to_string(got) + ":" + line);
    for (VFS_FILE h : scope.reader.handles) EXPECT_EQ(h, VFS_NONE);   // all closed at the end
    return out;
  }
};

TEST_F(DescReader, LineLimitCutsLongLinesAndDropsTheirRest) {
  const std::string exact(255, 'a'), over(256, 'b'), much(600, 'c');
  write("lines", exact + "\r\n" + over + "\n" + much + "\nlast\n");
  mount();
  VFS_OPEN_FILE file;
  ASSERT_EQ(vfs_open(&file.handle, "lines"), 1);
  char line[DESC_LINE_MAX + 1];
  // Starts as true so that the first EXPECT_FALSE proves the call writes the flag even for a line
  // that fits.
  bool too_long = true;
  EXPECT_EQ(read_text_line(&file.handle, line, &too_long), 255);
  EXPECT_FALSE(too_long);
  EXPECT_EQ(std::string(line), exact);
  EXPECT_EQ(read_text_line(&file.handle, line, &too_long), 255);
  EXPECT_TRUE(too_long);
  EXPECT_EQ(std::string(line), over.substr(0, 255));
  // One call uses up all 600 characters: 255 are kept and 345 dropped, so the next call starts at
  // "last".
  EXPECT_EQ(read_text_line(&file.handle, line, &too_long), 255);
  EXPECT_TRUE(too_long);
  EXPECT_EQ(read_text_line(&file.handle, line, &too_long), 4);
  EXPECT_FALSE(too_long);
  EXPECT_EQ(std::string(line), "last");
  EXPECT_EQ(read_text_line(&file.handle, line, &too_long), -1);
}

TEST_F(DescReader, CommentsEmptyLinesAndIncludesInPlace) {
  write("top", "-comment\n\n   \nfirst 1\n#inner\n#missing\nlast 3\n");
  write("inner", "-inner comment\nmiddle 2\n");
  mount();
  EXPECT_EQ(read_all("top"), (std::vector<std::string>{"1:first 1", "1:middle 2", "1:last 3"}));
  EXPECT_EQ(reports(), 0u);   // the missing include is skipped silently
}

TEST_F(DescReader, IncludesFollowFifteenDeepThenReadAsKeyLines) {
  // f0 includes f1, ... f15 includes f16; each file has a key before and after its include.
  for (int i = 0; i <= 16; ++i) {
    std::string n = std::to_string(i);
    write("f" + n, "before" + n + "\n#f" + std::to_string(i + 1) + "\nafter" + n + "\n");
  }
  mount();
  std::vector<std::string> expected;
  for (int i = 0; i <= 15; ++i) expected.push_back("1:before" + std::to_string(i));
  // f0 to f15 are then open at depths 0 to 15. f16 exists too, so it is the depth and not a
  // missing file that stops the include.
  expected.push_back("1:#f16");   // met at depth 15: an ordinary line
  for (int i = 15; i >= 0; --i) expected.push_back("1:after" + std::to_string(i));
  EXPECT_EQ(read_all("f0"), expected);
}

// The self-include leaves no line behind, unlike an include met at the depth limit, which is
// handed out as text.
TEST_F(DescReader, FileThatIncludesItselfIsNotFollowed) {
  write("self", "one\n#self\ntwo\n");
  mount();
  EXPECT_EQ(read_all("self"), (std::vector<std::string>{"1:one", "1:two"}));
}

TEST_F(DescReader, OverlongLinesAreHandedOutAsInvalid) {
  const std::string long_key = "key " + std::string(300, 'k');
  // The overlong comment is dropped whole. The key line has 304 characters and comes out cut to
  // 255; the include has 301 and comes out as '#' and 254 letters instead of being followed.
  write("top", "-" + std::string(400, '-') + "\n" + long_key + "\n#" + std::string(300, 'i') + "\nnext 1\n");
  mount();
  EXPECT_EQ(read_all("top"), (std::vector<std::string>{"2:" + long_key.substr(0, 255),
                                                       "2:#" + std::string(254, 'i'), "1:next 1"}));
}

TEST_F(DescReader, MissingFirstFileIsReported) {
  mount();
  EXPECT_EQ(read_all("nothing"), (std::vector<std::string>{"<not opened>"}));
  EXPECT_EQ(last_tag(), "ZRFILE");
  EXPECT_EQ(last_report(), "File not found nothing\n");
}

}  // namespace
