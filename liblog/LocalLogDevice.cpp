/*
 * Filters text log entries by tag and priority, formats them and writes them to a file descriptor.
 * writeToDevice is the entry point: it obtains the shared state from device(), asks isLoggable,
 * then passes the message through formatMessage and writeAll. The state is filled once from two
 * environment variables, so later changes to them have no effect unless resetForTesting reads them
 * again. Results are a byte count, 0 for a filtered entry, or a negative errno value.
 */
#include "LocalLogDevice.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <mutex>
#include <new>

namespace quorvex::logdevice {

namespace {

// The cast matters because isspace is undefined for negative values other than EOF, which bytes
// above 127 can be where char is signed.
bool isSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// The priority an entry's one-character level stands for.
int levelPriority(char c) {
  // Digits 0 to 7 are taken as the priority number itself; 8 and 9 count as VERBOSE. Only
  // lower-case letters are matched below, so 'W' gives DEFAULT.
  if (c >= '0' && c <= '7') return c - '0';
  if (c == '8' || c == '9') return QUORVEX_LOG_VERBOSE;
  switch (c) {
    case 'v':
      return QUORVEX_LOG_VERBOSE;
    case 'd':
      return QUORVEX_LOG_DEBUG;
    case 'i':
      return QUORVEX_LOG_INFO;
    case 'w':
      return QUORVEX_LOG_WARN;
    case 'e':
      return QUORVEX_LOG_ERROR;
    case 'f':
      return QUORVEX_LOG_FATAL;
    case 's':
      return QUORVEX_LOG_SILENT;
    default:
      return QUORVEX_LOG_DEFAULT;
  }
}

// Reads the tag entries into `config`. Returns false when an entry is
// malformed; the entries before it stay in force.
bool parseTags(const char* p, LogConfig* config) {
  // Each pass handles one entry, a name with an optional ':' and level. For example, "net:w *:e"
  // adds a WARN filter for net and sets the global minimum to ERROR.
  for (;;) {
    while (isSpace(*p)) p++;
    if (*p == '\0') return true;

    char name[kMaxTagLen];
    size_t len = 0;
    while (*p != '\0' && !isSpace(*p) && *p != ':') {
      // Stops one short of the array size to leave room for the terminator.
      if (len == kMaxTagLen - 1) return false;  // name too long
      name[len++] = *p++;
    }
    name[len] = '\0';

    const bool global = strcmp(name, "*") == 0;
    // These apply when an entry has no level: "*" alone means DEBUG, a bare tag means VERBOSE.
    int minPriority = global ? QUORVEX_LOG_DEBUG : QUORVEX_LOG_VERBOSE;
    if (*p == ':') {
      p++;
      minPriority = levelPriority(*p);
      // Does not step over the terminator, so that the next pass sees it and ends the loop.
      if (*p != '\0') p++;
      if (*p != '\0' && !isSpace(*p)) return false;  // more than one level character
    }

    if (global) {
      // The global minimum takes no slot in tagSet, so "*" still works when the table is full.
      // Further tag entries are then parsed but dropped.
      config->globalMinPriority = minPriority;
    } else if (config->tagCount < kTagSetSize) {
      TagFilter& filter = config->tagSet[config->tagCount++];
      // len + 1 copies the terminator too, which isLoggable needs for its strcmp.
      memcpy(filter.tag, name, len + 1);
      filter.minPriority = minPriority;
    }
  }
}

LogFormat parseFormat(const char* text) {
  if (text == nullptr) return FORMAT_BRIEF;
  static const struct {
    const char* name;
    LogFormat format;
  } kNames[] = {
      {"brief", FORMAT_BRIEF},   {"process", FORMAT_PROCESS}, {"tag", FORMAT_TAG},
      {"thread", FORMAT_THREAD}, {"raw", FORMAT_RAW},         {"time", FORMAT_TIME},
      {"long", FORMAT_LONG},
  };
  for (const auto& entry : kNames) {
    if (strcmp(text, entry.name) == 0) return entry.format;
  }
  // Text that is not a known name is tried as a number; values outside FORMAT_BRIEF to FORMAT_LONG
  // fall back to brief.
  long value = strtol(text, nullptr, 10);
  if (value >= FORMAT_BRIEF && value <= FORMAT_LONG) return static_cast<LogFormat>(value);
  return FORMAT_BRIEF;
}

bool isBinaryBuffer(int bufId) { return bufId == LOG_ID_EVENTS || bufId == LOG_ID_SECURITY; }

struct DeviceState {
  LogConfig config;
  int fd = STDERR_FILENO;
};

std::once_flag gInitOnce;
DeviceState gState;
int gOutputFd = STDERR_FILENO;

DeviceState& device() {
  // Threads racing on the first entry wait here until one of them has filled gState, so none sees
  // a half-read configuration.
  std::call_once(gInitOnce, [] {
    gState.config = parseLogConfig(getenv("QUORVEX_LOG_TAGS"), getenv("QUORVEX_PRINTF_LOG"));
    gState.fd = gOutputFd;
  });
  return gState;
}

void appendf(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string* out, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length needed without the terminator, so 255 is the longest text that
  // fits.
  if (static_cast<size_t>(n) < sizeof(buf)) {
    out->append(buf, n);
    return;
  }
  // A long tag: format again into a buffer of the full size.
  std::string big(static_cast<size_t>(n) + 1, '\0');
  // The first pass used up the argument list, so it must be started again before formatting a
  // second time.
  va_start(ap, fmt);
  vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  out->append(big.data(), n);
}

// Pairs with appendSuffix, which closes what is opened here; the process format, for instance,
// puts its tag there. In brief format, letter W, tag net and pid 42 give "W/net     (   42): ".
void appendPrefix(std::string* out, LogFormat format, char letter, const char* tag, int pid,
                  int tid, const char* timeText) {
  switch (format) {
    case FORMAT_PROCESS:
      appendf(out, "%c(%5d) ", letter, pid);
      break;
    case FORMAT_TAG:
      appendf(out, "%c/%-8s: ", letter, tag);
      break;
    case FORMAT_THREAD:
      appendf(out, "%c(%5d:%5d) ", letter, pid, tid);
      break;
    case FORMAT_RAW:
      break;
    case FORMAT_TIME:
      appendf(out, "%s %-8s\n\t", timeText, tag);
      break;
    case FORMAT_THREADTIME:
      appendf(out, "%s %5d %5d %c %-8s \n\t", timeText, pid, tid, letter, tag);
      break;
    case FORMAT_LONG:
      appendf(out, "[ %s %5d:%5d %c/%-8s ]\n", timeText, pid, tid, letter, tag);
      break;
    case FORMAT_BRIEF:
    default:
      appendf(out, "%c/%-8s(%5d): ", letter, tag, pid);
      break;
  }
}

void appendSuffix(std::string* out, LogFormat format, const char* tag) {
  switch (format) {
    case FORMAT_PROCESS:
      appendf(out, "  (%s)\n", tag);
      break;
    case FORMAT_LONG:
      out->append("\n\n");
      break;
    default:
      out->append("\n");
      break;
  }
}

// Writes all of `text`, resuming after short or interrupted writes so that
// nothing is written twice.
int writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because fprintf may change errno. An error is returned even if part of the
      // text has already gone out.
      int err = errno;
      fprintf(stderr, "+++ LOG: write failed (errno=%d)\n", err);
      return -err;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  if (done < text.size()) {
    fprintf(stderr, "+++ LOG: write partial (%d of %d)\n", static_cast<int>(done),
            static_cast<int>(text.size()));
  }
  return static_cast<int>(done);
}

}  // namespace

bool LogConfig::isLoggable(int priority, const char* tag) const {
  for (size_t i = 0; i < tagCount; i++) {
    // The first filter with this tag decides, so "net:w net:v" keeps WARN. The global minimum
    // counts only when no filter matches.
    if (strcmp(tagSet[i].tag, tag) == 0) return priority >= tagSet[i].minPriority;
  }
  return priority >= globalMinPriority;
}

LogConfig parseLogConfig(const char* logTags, const char* printfLog) {
  LogConfig config;
  // A malformed tag list ends the setup early: the filters read so far are kept, and printfLog is
  // not looked at.
  if (logTags != nullptr && !parseTags(logTags, &config)) return config;
  config.outputFormat = parseFormat(printfLog);
  return config;
}

char priorityLetter(int priority) {
  static const char kLetters[] = "VDIWEA";
  // The range check keeps the index inside the table; priorities outside VERBOSE to FATAL print as
  // '?'.
  if (priority >= QUORVEX_LOG_VERBOSE && priority <= QUORVEX_LOG_FATAL) {
    return kLetters[priority - QUORVEX_LOG_VERBOSE];
  }
  return '?';
}

std::string formatMessage(LogFormat format, int priority, const char* tag, const char* msg) {
  const char letter = priorityLetter(priority);
  const int pid = static_cast<int>(getpid());
  const int tid = pid;
  char timeText[32] = "";
  // The clock is read once, and only for formats that show it, so every line of one message
  // carries the same time.
  if (format == FORMAT_TIME || format == FORMAT_THREADTIME || format == FORMAT_LONG) {
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) != nullptr) {
      strftime(timeText, sizeof(timeText), "%m-%d %H:%M:%S", &local);
    }
  }

  std::string out;
  const char* p = msg;
  // Gives each line of the message its own prefix and suffix. "a\n\nb" yields three entries, the
  // middle one empty; a final newline adds none, and an empty message yields no output.
  while (*p != '\0') {
    const char* end = strchr(p, '\n');
    size_t len = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
    appendPrefix(&out, format, letter, tag, pid, tid, timeText);
    out.append(p, len);
    appendSuffix(&out, format, tag);
    p += len;
    if (*p == '\n') p++;
  }
  return out;
}

int writeToDevice(int bufId, int priority, const char* tag, const char* msg) {
  if (bufId < 0 || bufId >= LOG_ID_MAX) return -EINVAL;
  // Null becomes an empty string because the tag is compared with strcmp and the message is
  // scanned to its terminator.
  if (tag == nullptr) tag = "";
  if (msg == nullptr) msg = "";
  // Entries for the binary buffers are not written or filtered; the caller just gets the message
  // length back.
  if (isBinaryBuffer(bufId)) return static_cast<int>(strlen(msg));

  DeviceState& state = device();
  if (!state.config.isLoggable(priority, tag)) return 0;

  std::string text;
  try {
    text = formatMessage(state.config.outputFormat, priority, tag, msg);
  } catch (const std::bad_alloc&) {
    // Uses a stack buffer because the heap has just failed; the tag is cut to 64 characters so
    // that the line fits.
    char fallback[256];
    snprintf(fallback, sizeof(fallback), "%c/%-8.64s(%5d): LOG: write failed, no memory\n",
             priorityLetter(priority), tag, static_cast<int>(getpid()));
    ssize_t n = write(state.fd, fallback, strlen(fallback));
    return n < 0 ? -errno : static_cast<int>(n);
  }
  return writeAll(state.fd, text);
}

void resetForTesting(int fd) {
  // Assigns the state directly, so it takes effect even after device() has run. No lock is taken,
  // so no other thread may be logging meanwhile.
  gOutputFd = fd;
  gState.config = parseLogConfig(getenv("QUORVEX_LOG_TAGS"), getenv("QUORVEX_PRINTF_LOG"));
  gState.fd = fd;
  // Make sure a later first use does not overwrite what was set here.
  std::call_once(gInitOnce, [] {});
}

}  // namespace quorvex::logdevice
