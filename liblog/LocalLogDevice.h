// The local log device: the only transport of the platform log in this tool.
// It filters text messages by priority and tag and writes them, one line per
// line of text, to standard error. Binary buffers are accepted and dropped.
//
// The device reads its configuration once, on first use, from two
// environment variables:
//   QUORVEX_LOG_TAGS   white-space separated "tag[:p]" entries ("*" is the
//                      global minimum; p is a digit or one of v d i w e f s)
//   QUORVEX_PRINTF_LOG the line format by name or number (brief by default)
#pragma once

#include <log/log.h>

#include <string>

namespace quorvex::logdevice {

enum LogFormat {
  FORMAT_BRIEF = 1,
  FORMAT_PROCESS = 2,
  FORMAT_TAG = 3,
  FORMAT_THREAD = 4,
  FORMAT_RAW = 5,
  FORMAT_TIME = 6,
  FORMAT_THREADTIME = 7,
  FORMAT_LONG = 8,
};

constexpr size_t kMaxTagLen = 16;   // tag names are at most kMaxTagLen - 1 characters
constexpr size_t kTagSetSize = 16;  // per-tag minimums kept

struct TagFilter {
  char tag[kMaxTagLen];
  int minPriority;
};

struct LogConfig {
  int globalMinPriority = QUORVEX_LOG_INFO;
  TagFilter tagSet[kTagSetSize] = {};
  size_t tagCount = 0;
  LogFormat outputFormat = FORMAT_BRIEF;

  // True when a message of this priority and tag passes the filter.
  bool isLoggable(int priority, const char* tag) const;
};

// Builds the configuration from the two variables' values (either may be
// NULL for "unset").
LogConfig parseLogConfig(const char* logTags, const char* printfLog);

// The letter a priority prints as: V D I W E A, '?' outside VERBOSE..FATAL.
char priorityLetter(int priority);

// Formats a text message as the lines the device writes (prefix, line,
// suffix for every line of the text) in the given format.
std::string formatMessage(LogFormat format, int priority, const char* tag, const char* msg);

// Writes one message to a buffer of the device. Returns the number of bytes
// accepted, or a negative errno value.
int writeToDevice(int bufId, int priority, const char* tag, const char* msg);

// For tests: forget the configuration (it is read from the environment
// again on next use) and send the device's output to `fd`.
void resetForTesting(int fd);

}  // namespace quorvex::logdevice
