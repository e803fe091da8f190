/*
 * Pins down the exact text of reports and the moment it appears. Single reports are rendered into
 * memory through printed(), while warnings and notes are caught on standard error. The error list
 * is shared by the whole process, so it is examined in a child process that answers through its
 * exit code and output.
 */
#include "common/SourcePos.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

using namespace quorvex;

namespace {

std::string printed(const ErrorPos& e) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  e.print(f);
  // Closing the stream flushes it and sets buf and size to their final values, so it must come
  // before they are read; the buffer then has to be freed here.
  fclose(f);
  std::string out(buf, size);
  free(buf);
  return out;
}

TEST(SourcePosTest, PrintForms) {
  struct Case {
    const char* file;
    int line;
    const char* message;
    ErrorPos::Level level;
    const char* expected;
  } cases[] = {
      {"res/values/strings.xml", 12, "Duplicate", ErrorPos::ERROR,
       "res/values/strings.xml:12: error: Duplicate\n"},
      {"res/values/strings.xml", -1, "Duplicate", ErrorPos::ERROR,
       "res/values/strings.xml: error: Duplicate\n"},
      {"", 12, "Duplicate", ErrorPos::ERROR, "error: Duplicate\n"},
      {"a.xml", 0, "check this", ErrorPos::WARNING, "a.xml:0: warning: check this\n"},
      {"a.xml", 3, "see here", ErrorPos::NOTE, "a.xml:3: note: see here\n"},
      // The message is printed as given, its own newline included.
      {"a.xml", 3, "two\n", ErrorPos::NOTE, "a.xml:3: note: two\n\n"},
      {"a.xml", 3, "odd", static_cast<ErrorPos::Level>(7), "a.xml:3: odd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printed(ErrorPos(String8(c.file), c.line, String8(c.message), c.level)), c.expected);
  }
}

TEST(SourcePosTest, DefaultPositionIsUnknown) {
  SourcePos pos;
  EXPECT_TRUE(pos.file.isEmpty());
  EXPECT_EQ(pos.line, -1);
  SourcePos copy(SourcePos(String8("x.xml"), 4));
  EXPECT_STREQ(copy.file.string(), "x.xml");
  EXPECT_EQ(copy.line, 4);
}

TEST(SourcePosTest, WarningsAndNotesPrintAtOnce) {
  testing::internal::CaptureStderr();
  SourcePos(String8("res/layout/main.xml"), 7).warning("attribute %s unused", "foo");
  SourcePos(String8("res/layout/main.xml"), -1).printf("%d items", 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "res/layout/main.xml:7: warning: attribute foo unused\n"
            "res/layout/main.xml: note: 3 items\n");
}

// Runs in a fresh process (re-executed) so that no other test's errors are
// in the process-wide list.
TEST(SourcePosDeathTest, ErrorsAreCollectedInOrderAndNeverCleared) {
  // The style is a global flag, so the old value is kept and put back for later tests.
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if the list began empty, error() itself printed nothing, and
  // errors remain after two printings. The {2} in the pattern requires the same three lines twice,
  // which shows that printing leaves the list intact.
  EXPECT_EXIT(
      {
        bool before = SourcePos::hasErrors();
        testing::internal::CaptureStderr();
        SourcePos(String8("res/values/strings.xml"), 12).error("Duplicate");
        SourcePos(String8(""), -1).error("no %s at all", "position");
        SourcePos(String8("b.xml"), -1).error("%zu bytes", size_t{42});
        std::string afterError = testing::internal::GetCapturedStderr();
        bool after = SourcePos::hasErrors();
        SourcePos::printErrors(stderr);
        SourcePos::printErrors(stderr);
        exit(!before && after && afterError.empty() && SourcePos::hasErrors() ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "^(res/values/strings\\.xml:12: error: Duplicate\n"
      "error: no position at all\n"
      "b\\.xml: error: 42 bytes\n){2}$");
  GTEST_FLAG_SET(death_test_style, oldStyle);
}

}  // namespace
