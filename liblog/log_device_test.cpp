// Checks the platform log from the parsing of its settings to the abort of a failed assertion.
// Parsing, filtering and formatting are tested by direct calls with no environment involved, while
// the device tests log through the macros and entry points and read back what a DeviceCapture
// collected. The environment variables and the device's cached configuration and descriptor are
// shared by the whole process, so a capture sets them up before logging and restores them at its
// end. LOG_TAG has to be defined ahead of log.h and is why "ResourceType" shows up in the expected
// device output.
#define LOG_TAG "ResourceType"
#include <errno.h>
#include <gtest/gtest.h>
#include <log/log.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "LocalLogDevice.h"

using namespace quorvex::logdevice;

namespace {

// The caller chooses the padding so that the text equals the prefix of the line: with "%5d" a pid
// of 42 gives three spaces and "42".
std::string pidText(const char* fmt) {
  char buf[32];
  snprintf(buf, sizeof(buf), fmt, static_cast<int>(getpid()));
  return buf;
}

// Sends the device's output to a temporary file under the given
// environment and returns what the logging calls wrote.
class DeviceCapture {
 public:
  // The variables must be in place before resetForTesting, because the device reads them again at
  // its next use and then keeps the result.
  DeviceCapture(const char* logTags, const char* printfLog) {
    setOrUnset("QUORVEX_LOG_TAGS", logTags);
    setOrUnset("QUORVEX_PRINTF_LOG", printfLog);
    mFile = tmpfile();
    resetForTesting(fileno(mFile));
  }
  // The device is pointed back at standard error before the file is closed, so it is not left
  // holding a closed descriptor. Nothing logs before the variables are removed, so the next test
  // starts from an unset environment.
  ~DeviceCapture() {
    resetForTesting(STDERR_FILENO);
    fclose(mFile);
    unsetenv("QUORVEX_LOG_TAGS");
    unsetenv("QUORVEX_PRINTF_LOG");
  }
  std::string text() {
    std::string out;
    // The device writes through this same descriptor, so its offset stands at the end of the
    // output and must go back to the start. Reading to the end leaves it there again, and later
    // messages are appended.
    lseek(fileno(mFile), 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fileno(mFile), buf, sizeof(buf))) > 0) out.append(buf, n);
    return out;
  }

 private:
  static void setOrUnset(const char* name, const char* value) {
    // Null means unset, which differs from a variable set to the empty string.
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  FILE* mFile;
};

// Each row gives the two variable values and the configuration expected from them. In "  a  b:w
// *:e c:3 " the bare "a" gets VERBOSE (2), "*:e" raises the global minimum to ERROR without taking
// an entry, and "c:3" gives DEBUG. A bare "*" yields DEBUG, unlike a bare tag name. The digits 8
// and 9 give VERBOSE, and an unknown letter gives DEFAULT (1).
TEST(LogConfigTest, ParsesTagsAndFormat) {
  struct Case {
    const char* tags;
    const char* format;
    int globalMin;
    std::vector<std::pair<std::string, int>> entries;
    LogFormat outputFormat;
  } cases[] = {
      {nullptr, nullptr, QUORVEX_LOG_INFO, {}, FORMAT_BRIEF},
      {"*", nullptr, QUORVEX_LOG_DEBUG, {}, FORMAT_BRIEF},
      {"*:s", "tag", QUORVEX_LOG_SILENT, {}, FORMAT_TAG},
      {"ResourceType:e", "long", QUORVEX_LOG_INFO, {{"ResourceType", 6}}, FORMAT_LONG},
      {"  a  b:w *:e c:3 ",
       "process",
       QUORVEX_LOG_ERROR,
       {{"a", 2}, {"b", 5}, {"c", 3}},
       FORMAT_PROCESS},
      {"a:0 b:7 c:8 d:9 e:x f:f g:v h:d i:i",
       nullptr,
       QUORVEX_LOG_INFO,
       {{"a", 0}, {"b", 7}, {"c", 2}, {"d", 2}, {"e", 1}, {"f", 7}, {"g", 2}, {"h", 3}, {"i", 4}},
       FORMAT_BRIEF},
      // A trailing ':' without a level character gives DEFAULT.
      {"a:", nullptr, QUORVEX_LOG_INFO, {{"a", 1}}, FORMAT_BRIEF},
      // An empty name is the entry of untagged messages.
      {":e *:v", nullptr, QUORVEX_LOG_VERBOSE, {{"", 6}}, FORMAT_BRIEF},
      // Fifteen characters are allowed; sixteen stop the parsing before the
      // format variable is read.
      {"abcdefghijklmno:w", "raw", QUORVEX_LOG_INFO, {{"abcdefghijklmno", 5}}, FORMAT_RAW},
      {"a:w abcdefghijklmnop:w b:e", "raw", QUORVEX_LOG_INFO, {{"a", 5}}, FORMAT_BRIEF},
      // More than one level character is garbage and stops the parsing too.
      {"a:w b:ww c:e", "raw", QUORVEX_LOG_INFO, {{"a", 5}}, FORMAT_BRIEF},
      // Formats by name and by number; anything unknown is brief.
      {nullptr, "thread", QUORVEX_LOG_INFO, {}, FORMAT_THREAD},
      {nullptr, "time", QUORVEX_LOG_INFO, {}, FORMAT_TIME},
      {nullptr, "7", QUORVEX_LOG_INFO, {}, FORMAT_THREADTIME},
      {nullptr, "5", QUORVEX_LOG_INFO, {}, FORMAT_RAW},
      {nullptr, "threadtime", QUORVEX_LOG_INFO, {}, FORMAT_BRIEF},
      {nullptr, "0", QUORVEX_LOG_INFO, {}, FORMAT_BRIEF},
      {nullptr, "9", QUORVEX_LOG_INFO, {}, FORMAT_BRIEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tags ? c.tags : "(unset)") + " / " +
                 (c.format ? c.format : "(unset)"));
    LogConfig config = parseLogConfig(c.tags, c.format);
    EXPECT_EQ(config.globalMinPriority, c.globalMin);
    // Stops the test on a wrong count, so the loop below does not compare entries that were not
    // parsed.
    ASSERT_EQ(config.tagCount, c.entries.size());
    for (size_t i = 0; i < c.entries.size(); i++) {
      EXPECT_EQ(config.tagSet[i].tag, c.entries[i].first);
      EXPECT_EQ(config.tagSet[i].minPriority, c.entries[i].second);
    }
    EXPECT_EQ(config.outputFormat, c.outputFormat);
  }
}

// Offers 22 entries for 16 places: the two "dup" entries and t0 to t13 fill the set, and t14 to
// t19 are left out.
TEST(LogConfigTest, KeepsAtMostSixteenTagsAndFirstMatchDecides) {
  std::string tags = "dup:e dup:v";
  for (int i = 0; i < 20; i++) tags += " t" + std::to_string(i) + ":w";
  LogConfig config = parseLogConfig(tags.c_str(), nullptr);
  EXPECT_EQ(config.tagCount, kTagSetSize);
  // The first entry, "dup:e", hides WARN. If the later "dup:v" decided, this message would pass.
  EXPECT_FALSE(config.isLoggable(QUORVEX_LOG_WARN, "dup"));
  EXPECT_TRUE(config.isLoggable(QUORVEX_LOG_ERROR, "dup"));
  EXPECT_TRUE(config.isLoggable(QUORVEX_LOG_WARN, "t13"));
  // t14 and later did not fit: the global INFO minimum applies.
  EXPECT_FALSE(config.isLoggable(QUORVEX_LOG_DEBUG, "t13"));
  // Had "t14:w" been kept, INFO would be hidden here, so passing proves that the entry was
  // dropped.
  EXPECT_TRUE(config.isLoggable(QUORVEX_LOG_INFO, "t14"));
}

TEST(LogFormatTest, PrefixAndSuffixOfEveryFormat) {
  const std::string pid = pidText("%5d");
  // The time of the call is not known beforehand, so the expected text describes the shape of the
  // time stamp instead of its value.
  const std::string t = R"(\d\d-\d\d \d\d:\d\d:\d\d)";
  struct Case {
    LogFormat format;
    std::string expected;  // a regular expression
  } cases[] = {
      {FORMAT_BRIEF, "W/tag     \\(" + pid + "\\): one\nW/tag     \\(" + pid + "\\): two\n"},
      {FORMAT_PROCESS, "W\\(" + pid + "\\) one  \\(tag\\)\nW\\(" + pid + "\\) two  \\(tag\\)\n"},
      {FORMAT_TAG, "W/tag     : one\nW/tag     : two\n"},
      {FORMAT_THREAD, "W\\(" + pid + ":" + pid + "\\) one\nW\\(" + pid + ":" + pid + "\\) two\n"},
      {FORMAT_RAW, "one\ntwo\n"},
      {FORMAT_TIME, t + " tag     \n\tone\n" + t + " tag     \n\ttwo\n"},
      {FORMAT_THREADTIME, t + " " + pid + " " + pid + " W tag      \n\tone\n" + t + " " + pid +
                              " " + pid + " W tag      \n\ttwo\n"},
      {FORMAT_LONG, "\\[ " + t + " " + pid + ":" + pid + " W/tag      \\]\none\n\n\\[ " + t + " " +
                        pid + ":" + pid + " W/tag      \\]\ntwo\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // The text ends in a newline and must still give two lines, without an empty third one.
    std::string text = formatMessage(c.format, QUORVEX_LOG_WARN, "tag", "one\ntwo\n");
    // regex_match has to cover the whole text, so a surplus line or a missing suffix fails as
    // well.
    EXPECT_TRUE(std::regex_match(text, std::regex(c.expected))) << text;
  }
}

// An empty line inside the text is kept and gets its own prefix, a last line without a newline is
// completed, and empty text yields no output. Tags are padded to eight columns but longer ones are
// not shortened.
TEST(LogFormatTest, LinesAndLetters) {
  EXPECT_EQ(formatMessage(FORMAT_TAG, QUORVEX_LOG_ERROR, "x", "a\n\nb"),
            "E/x       : a\nE/x       : \nE/x       : b\n");
  EXPECT_EQ(formatMessage(FORMAT_TAG, QUORVEX_LOG_INFO, "x", ""), "");
  EXPECT_EQ(formatMessage(FORMAT_TAG, QUORVEX_LOG_INFO, "a-rather-long-tag", "m"),
            "I/a-rather-long-tag: m\n");
  // The string is indexed by priority: 0 and 1 map to '?', 2 to 'V', 7 to 'A' and 8 (SILENT) to
  // '?' again.
  const std::string letters = "??VDIWEA?";
  for (int prio = 0; prio <= 8; prio++) EXPECT_EQ(priorityLetter(prio), letters[prio]) << prio;
}

TEST(LogDeviceTest, DefaultShowsInfoAndAboveInBrief) {
  DeviceCapture capture(nullptr, nullptr);
  ALOGW("Bad XML block");
  ALOGD("debug is hidden");
  ALOGV("verbose is hidden");
  ALOGI("first\nsecond\n");
  // A null tag is printed as an empty one, padded to eight spaces.
  __quorvex_log_write(QUORVEX_LOG_ERROR, nullptr, "no tag");
  EXPECT_EQ(capture.text(), "W/ResourceType(" + pidText("%5d") + "): Bad XML block\n" +
                                "I/ResourceType(" + pidText("%5d") + "): first\n" +
                                "I/ResourceType(" + pidText("%5d") + "): second\n" + "E/        (" +
                                pidText("%5d") + "): no tag\n");
}

// With "ResourceType:e" the tag loses its warning while "Other" keeps its own under the global
// INFO minimum. With "ResourceType *:e" it is the other way round: the bare tag admits everything
// from VERBOSE up, and the global ERROR hides "Other".
TEST(LogDeviceTest, TagFilters) {
  struct Case {
    const char* tags;
    std::string expected;
  } cases[] = {
      {"*:s", ""},
      {"ResourceType:e", "E/ResourceType: err\nW/Other   : warn\n"},
      {"*:v", "D/ResourceType: dbg\nE/ResourceType: err\nW/ResourceType: warn\nW/Other   : warn\n"},
      {"ResourceType *:e", "D/ResourceType: dbg\nE/ResourceType: err\nW/ResourceType: warn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags);
    DeviceCapture capture(c.tags, "tag");
    ALOGD("dbg");
    ALOGE("err");
    ALOGW("warn");
    // Calls the function directly because the ALOG macros would use this unit's LOG_TAG.
    __quorvex_log_print(QUORVEX_LOG_WARN, "Other", "%s", "warn");
    EXPECT_EQ(capture.text(), c.expected);
  }
}

// The 3000 characters are cut to 1023 by the formatting buffer, before the device adds the
// newline. The two binary buffers leave no trace, and the system buffer still passes text after
// them.
TEST(LogDeviceTest, LongMessagesAreCutAndBinaryBuffersDropped) {
  DeviceCapture capture(nullptr, "raw");
  std::string big(3000, 'x');
  ALOGE("%s", big.c_str());
  __quorvex_log_buf_write(LOG_ID_EVENTS, QUORVEX_LOG_ERROR, "t", "dropped");
  __quorvex_log_buf_write(LOG_ID_SECURITY, QUORVEX_LOG_ERROR, "t", "dropped");
  __quorvex_log_bwrite(1, "abc", 3);
  __quorvex_log_buf_write(LOG_ID_SYSTEM, QUORVEX_LOG_ERROR, "t", "kept");
  EXPECT_EQ(capture.text(), std::string(1023, 'x') + "\nkept\n");
}

TEST(LogDeviceTest, FailedWriteIsReported) {
  DeviceCapture capture(nullptr, nullptr);
  FILE* readOnly = fopen("/dev/null", "r");
  ASSERT_NE(readOnly, nullptr);
  // Replaces the capture's file by a descriptor open for reading, on which write fails with EBADF.
  resetForTesting(fileno(readOnly));
  // The failure report goes to the real standard error, not to the descriptor given to the device,
  // so it is caught separately.
  testing::internal::CaptureStderr();
  ALOGE("lost");
  std::string err = testing::internal::GetCapturedStderr();
  fclose(readOnly);
  EXPECT_EQ(err, "+++ LOG: write failed (errno=" + std::to_string(EBADF) + ")\n");
}

// EXPECT_DEATH runs its statement in a child process, so the abort does not end the test program.
// ALOG_ASSERT passes on the negated condition, which is why its report reads "!(x < 3)".
TEST(LogAssertDeathTest, MessagesOfTheAssertion) {
  int x = 5;
  EXPECT_DEATH(LOG_ALWAYS_FATAL_IF(x > 3), "Assertion failed: x > 3");
  EXPECT_DEATH(LOG_ALWAYS_FATAL_IF(x > 3, "x is %d", x), "x is 5");
  EXPECT_DEATH(ALOG_ASSERT(x < 3), "Assertion failed: !\\(x < 3\\)");
  EXPECT_DEATH(LOG_ALWAYS_FATAL("stop %s", "here"), "stop here");
  EXPECT_DEATH(__quorvex_log_assert(nullptr, "t", nullptr), "Unspecified assertion failed");
  // A false condition does nothing.
  LOG_ALWAYS_FATAL_IF(x < 3, "never");
  ALOG_ASSERT(x == 5);
}

// The reset inside the child makes the device read its configuration afresh and write to standard
// error. The anchors in the patterns also rule out further output before or after the expected
// lines.
TEST(LogAssertDeathTest, WritesDirectlyAndThroughTheDevice) {
  // The direct write and the device's FATAL line both reach standard error.
  EXPECT_DEATH(
      {
        resetForTesting(STDERR_FILENO);
        __quorvex_log_assert("c", "tag", "boom");
      },
      "^boom\nA/tag     \\( *[0-9]+\\): boom\n$");
  // "*:s" hides even FATAL from the device, so just the direct write is left, and the process
  // still aborts.
  EXPECT_DEATH(
      {
        setenv("QUORVEX_LOG_TAGS", "*:s", 1);
        resetForTesting(STDERR_FILENO);
        __quorvex_log_assert("c", "tag", "boom");
      },
      "^boom\n$");
}

}  // namespace
