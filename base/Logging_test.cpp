/*
 * Checks the logger through what it prints: lines are either formatted directly or captured from
 * standard error and matched against patterns. The death tests run their statement in a child
 * process, since a failed CHECK or LOG(FATAL) aborts. The minimum severity and default tag are
 * global to the process, so a test that changes them affects later ones unless it restores them.
 */
#include "base/Logging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>

namespace quorvex::base {
namespace {

// Takes a plain function pointer, so only lambdas without captures can be passed.
std::string captured(void (*body)()) {
  testing::internal::CaptureStderr();
  body();
  return testing::internal::GetCapturedStderr();
}

TEST(LoggingTest, LineFormat) {
  std::string line = FormatLogLine("ziparchive", WARNING, "/src/dir/Zip.cpp", 42, "bad entry");
  std::regex expected(R"(ziparchive W \d\d-\d\d \d\d:\d\d:\d\d +(\d+) +\d+ Zip.cpp:42\] bad entry
)");
  // regex_match must cover the entire line, which is why the pattern ends with a literal newline.
  // Group 1 is the pid.
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, expected)) << line;
  EXPECT_EQ(std::stoi(m[1]), getpid());
  // The pid and tid columns are at least five wide.
  EXPECT_NE(line.find(" W "), std::string::npos);
  std::string letters;
  for (int s = VERBOSE; s <= FATAL; s++) letters += SeverityLetter(static_cast<LogSeverity>(s));
  EXPECT_EQ(letters, "VDIWEFF");
}

TEST(LoggingTest, StatementsBelowTheMinimumAreNotBuilt) {
  SetDefaultTag("mivo");
  int evaluated = 0;
  auto count = [&] { return ++evaluated; };
  testing::internal::CaptureStderr();
  // DEBUG lies below INFO, so the whole stream expression is skipped and count() does not run; the
  // next statement therefore prints 1.
  LOG(DEBUG) << "hidden " << count();
  LOG(INFO) << "shown " << count();
  LOG(ERROR) << "error " << 7;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(evaluated, 1);
  EXPECT_TRUE(std::regex_match(err, std::regex(R"(mivo I [^\n]*Logging_test.cpp:\d+\] shown 1
mivo E [^\n]*\] error 7
)"))) << err;

  LogSeverity old = SetMinimumLogSeverity(VERBOSE);
  EXPECT_EQ(old, INFO);
  std::string verbose = captured([] { LOG(VERBOSE) << "now shown"; });
  // Restores the default so that the raised verbosity does not leak into other tests.
  SetMinimumLogSeverity(INFO);
  EXPECT_NE(verbose.find("mivo V "), std::string::npos);
  EXPECT_NE(verbose.find("] now shown\n"), std::string::npos);
}

TEST(LoggingTest, PlogAppendsTheErrorText) {
  std::string err = captured([] {
    // PLOG reads errno when the statement starts, so it is set immediately before.
    errno = ENOENT;
    PLOG(ERROR) << "open x";
  });
  EXPECT_NE(err.find("] open x: No such file or directory\n"), std::string::npos) << err;
}

TEST(LoggingDeathTest, ChecksAbortWithTheirCondition) {
  int size = 4;
  int offset = 9;
  CHECK(offset > size) << "never";
  CHECK_LE(size, offset);
  EXPECT_DEATH(CHECK(offset <= size) << "offset " << offset,
               R"( F .*\] Check failed: offset <= size offset 9)");
  // The operands are 4 + 1 and 9, so the message must show both the expressions and their values,
  // 5 and 9.
  EXPECT_DEATH(CHECK_EQ(size + 1, offset),
               R"(\] Check failed: size \+ 1 == offset \(size \+ 1=5, offset=9\) )");
  EXPECT_DEATH(LOG(FATAL) << "stop", R"( F .*\] stop)");
}

TEST(LoggingTest, FatalWithoutAbortReturns) {
  std::string err = captured([] { LOG(FATAL_WITHOUT_ABORT) << "still here"; });
  EXPECT_NE(err.find(" F "), std::string::npos);
  EXPECT_NE(err.find("] still here\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvex::base
