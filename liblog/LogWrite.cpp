// Entry points of the platform log. Text goes to the local log device;
// binary event records are accepted and dropped.
#include <errno.h>
#include <log/log.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "LocalLogDevice.h"

namespace {

// The terminator takes one of these bytes, so formatted text holds at most 1023.
constexpr size_t kLogBufferSize = 1024;

// Writes all of `text` to standard error, retrying interrupted writes.
void writeToStderr(const char* text, size_t len) {
  // A single write may accept just part of the text, so the loop moves on by what was taken until
  // nothing is left.
  while (len > 0) {
    ssize_t n = write(STDERR_FILENO, text, len);
    if (n < 0 && errno == EINTR) continue;
    // Any other error, or a write of zero bytes, drops the rest silently, because standard error
    // is itself the last place to report to.
    if (n <= 0) return;
    text += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

extern "C" {

int __quorvex_log_buf_write(int bufID, int prio, const char* tag, const char* text) {
  return quorvex::logdevice::writeToDevice(bufID, prio, tag, text);
}

int __quorvex_log_write(int prio, const char* tag, const char* text) {
  return __quorvex_log_buf_write(LOG_ID_MAIN, prio, tag, text);
}

int __quorvex_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  char buf[kLogBufferSize];
  // Longer text is cut but still terminated, so the device gets a proper string.
  vsnprintf(buf, sizeof(buf), fmt, ap);
  return __quorvex_log_write(prio, tag, buf);
}

int __quorvex_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int result = __quorvex_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return result;
}

// Formats here instead of going through __quorvex_log_vprint, which would send the text to
// LOG_ID_MAIN whatever bufID says.
int __quorvex_log_buf_print(int bufID, int prio, const char* tag, const char* fmt, ...) {
  char buf[kLogBufferSize];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  return __quorvex_log_buf_write(bufID, prio, tag, buf);
}

void __quorvex_log_assert(const char* cond, const char* tag, const char* fmt, ...) {
  char buf[kLogBufferSize];
  // A message takes precedence over the condition: LOG_ALWAYS_FATAL_IF(x > 3, "x is %d", x) with x
  // = 5 reports "x is 5" and not the condition's text.
  if (fmt != nullptr) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
  } else if (cond != nullptr) {
    snprintf(buf, sizeof(buf), "Assertion failed: %s", cond);
  } else {
    snprintf(buf, sizeof(buf), "Unspecified assertion failed");
  }

  // Straight to standard error first, so the message is seen even when the
  // log filter hides FATAL.
  size_t len = strlen(buf);
  writeToStderr(buf, len);
  writeToStderr("\n", 1);

  // When the device also writes to standard error and the filter passes FATAL, the message shows
  // up twice: bare, then with the log prefix.
  __quorvex_log_write(QUORVEX_LOG_FATAL, tag, buf);
  abort();
}

int __quorvex_log_error_write(int tag, const char* subTag, int32_t uid, const char* data,
                              uint32_t dataLen) {
  // The full length is returned although nothing is stored, so callers see a complete write.
  return static_cast<int>(dataLen);
}

int __quorvex_log_bwrite(int32_t tag, const void* payload, size_t len) {
  return static_cast<int>(len);
}

int __quorvex_log_btwrite(int32_t tag, char type, const void* payload, size_t len) {
  return static_cast<int>(len);
}

int __quorvex_log_bswrite(int32_t tag, const char* payload) {
  // A null payload counts as zero bytes, which keeps strlen away from it.
  return payload != nullptr ? static_cast<int>(strlen(payload)) : 0;
}

int __quorvex_log_security_bwrite(int32_t tag, const void* payload, size_t len) {
  return static_cast<int>(len);
}

}  // extern "C"
