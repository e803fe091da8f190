/*
 * Turns one log statement into one line on standard error. The LOG macros ask ShouldLog first; if
 * it agrees, a temporary LogMessage gathers the streamed text, and its destructor formats the line
 * and writes it. Two settings are shared between threads: the minimum severity, held in an atomic,
 * and the default tag, guarded by a mutex.
 */
#include "base/Logging.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace quorvex::base {

namespace {

std::atomic<LogSeverity> gMinimumSeverity{INFO};

// A function-local static is built on first use, so logging also works from the static
// initialisers of other source files.
std::mutex& tagLock() {
  static std::mutex lock;
  return lock;
}

// Callers must hold tagLock() while they use the returned reference.
std::string& defaultTag() {
  static std::string tag = program_invocation_short_name;
  return tag;
}

const char* baseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

void writeToStderr(const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    // There is nowhere left to report a failure of standard error, so the rest of the line is
    // dropped.
    if (n <= 0) return;
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

char SeverityLetter(LogSeverity severity) {
  // Indexed by severity: both fatal levels, 5 and 6, print as 'F'.
  static const char kLetters[] = "VDIWEFF";
  int index = static_cast<int>(severity);
  return index >= 0 && index <= FATAL ? kLetters[index] : '?';
}

LogSeverity GetMinimumLogSeverity() { return gMinimumSeverity.load(); }

LogSeverity SetMinimumLogSeverity(LogSeverity severity) {
  return gMinimumSeverity.exchange(severity);
}

bool ShouldLog(LogSeverity severity) {
  // The first test keeps both fatal levels on even if the minimum is set above them.
  return severity >= FATAL_WITHOUT_ABORT || severity >= gMinimumSeverity.load();
}

void SetDefaultTag(const std::string& tag) {
  std::lock_guard<std::mutex> guard(tagLock());
  defaultTag() = tag;
}

std::string FormatLogLine(const char* tag, LogSeverity severity, const char* file,
                          unsigned int line, const std::string& message) {
  std::string tagText;
  if (tag != nullptr) {
    tagText = tag;
  } else {
    std::lock_guard<std::mutex> guard(tagLock());
    // Copying the tag under the lock lets the formatting below run without it.
    tagText = defaultTag();
  }

  char timeText[32] = "";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local) != nullptr) {
    strftime(timeText, sizeof(timeText), "%m-%d %H:%M:%S", &local);
  }
  const int pid = static_cast<int>(getpid());
  const unsigned long long tid = static_cast<unsigned long long>(syscall(SYS_gettid));

  // The message itself is appended unformatted: only the header goes
  // through printf.
  char header[1024];
  // A header longer than 1023 characters is cut, while the message, added afterwards, keeps its
  // full length.
  int n = snprintf(header, sizeof(header), "%s %c %s %5d %5llu %s:%u] ", tagText.c_str(),
                   SeverityLetter(severity), timeText, pid, tid, baseName(file), line);
  std::string out = n < 0 ? std::string() : std::string(header);
  out += message;
  out += '\n';
  return out;
}

LogMessage::LogMessage(const char* file, unsigned int line, LogSeverity severity, const char* tag,
                       int error)
    : mFile(file), mLine(line), mSeverity(severity), mTag(tag), mError(error) {}

LogMessage::~LogMessage() {
  std::string message = mBuffer.str();
  if (mError != -1) {
    message += ": ";
    message += strerror(mError);
  }
  writeToStderr(FormatLogLine(mTag, mSeverity, mFile, mLine, message));
  // The abort comes after the write so that the reason for it is on standard error first.
  if (mSeverity == FATAL) abort();
}

}  // namespace quorvex::base
