// The platform log: tagged messages with a priority, written by the local
// log device to standard error (filtered by QUORVEX_LOG_TAGS, formatted as
// QUORVEX_PRINTF_LOG asks), plus the fatal assertion path that ends the
// process.
//
// Every source unit that logs defines LOG_TAG before including this header;
// the ALOG* macros use it as the message tag:
//
//   #define LOG_TAG "ResourceType"
//   #include <log/log.h>
//   ...
//   ALOGW("Bad XML block: header size %d", size);
//   LOG_ALWAYS_FATAL_IF(index >= count, "index %zu out of range", index);
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#ifndef LOG_TAG
#define LOG_TAG ""
#endif

#if defined(__GNUC__)
#define QUORVEX_LOG_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QUORVEX_LOG_PRINTF_FORMAT(fmt, args)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum quorvex_LogPriority {
  QUORVEX_LOG_UNKNOWN = 0,
  QUORVEX_LOG_DEFAULT = 1,
  QUORVEX_LOG_VERBOSE = 2,
  QUORVEX_LOG_DEBUG = 3,
  QUORVEX_LOG_INFO = 4,
  QUORVEX_LOG_WARN = 5,
  QUORVEX_LOG_ERROR = 6,
  QUORVEX_LOG_FATAL = 7,
  QUORVEX_LOG_SILENT = 8,
} quorvex_LogPriority;

// The log buffers. Text written to a binary buffer (events, security) is
// dropped by the local device.
typedef enum log_id {
  LOG_ID_MAIN = 0,
  LOG_ID_RADIO = 1,
  LOG_ID_EVENTS = 2,
  LOG_ID_SYSTEM = 3,
  LOG_ID_CRASH = 4,
  LOG_ID_STATS = 5,
  LOG_ID_SECURITY = 6,
  LOG_ID_KERNEL = 7,
  LOG_ID_MAX
} log_id_t;

// Formats into a 1024-byte buffer (longer text is cut at 1023 bytes) and
// writes the result with __quorvex_log_write.
int __quorvex_log_print(int prio, const char* tag, const char* fmt, ...)
    QUORVEX_LOG_PRINTF_FORMAT(3, 4);
int __quorvex_log_vprint(int prio, const char* tag, const char* fmt, va_list ap)
    QUORVEX_LOG_PRINTF_FORMAT(3, 0);

// Hands priority, tag (the empty string when NULL) and text to the log
// device's main buffer.
int __quorvex_log_write(int prio, const char* tag, const char* text);
int __quorvex_log_buf_write(int bufID, int prio, const char* tag, const char* text);
int __quorvex_log_buf_print(int bufID, int prio, const char* tag, const char* fmt, ...)
    QUORVEX_LOG_PRINTF_FORMAT(4, 5);

// Writes the message (the formatted text; else "Assertion failed: <cond>";
// else "Unspecified assertion failed") and a newline straight to standard
// error, logs it at FATAL under the tag and aborts.
[[noreturn]] void __quorvex_log_assert(const char* cond, const char* tag, const char* fmt, ...)
    QUORVEX_LOG_PRINTF_FORMAT(3, 4);

// Binary event records. The local device drops them; they report success.
int __quorvex_log_error_write(int tag, const char* subTag, int32_t uid, const char* data,
                              uint32_t dataLen);
int __quorvex_log_bwrite(int32_t tag, const void* payload, size_t len);
int __quorvex_log_btwrite(int32_t tag, char type, const void* payload, size_t len);
int __quorvex_log_bswrite(int32_t tag, const char* payload);
int __quorvex_log_security_bwrite(int32_t tag, const void* payload, size_t len);

#ifdef __cplusplus
}
#endif

// Expands to nothing when given arguments, so that `QUORVEX_LOG_NULL_IF_EMPTY(x)(NULL)`
// yields NULL only for an empty argument list.
#define QUORVEX_LOG_DROP_(x)
#define QUORVEX_LOG_FMT_OR_NULL_(...) __VA_OPT__(__VA_ARGS__) __VA_OPT__(QUORVEX_LOG_DROP_)(NULL)

#define LOG_PRI(priority, tag, ...) __quorvex_log_print(priority, tag, __VA_ARGS__)

#define ALOGV(...) ((void)LOG_PRI(QUORVEX_LOG_VERBOSE, LOG_TAG, __VA_ARGS__))
#define ALOGD(...) ((void)LOG_PRI(QUORVEX_LOG_DEBUG, LOG_TAG, __VA_ARGS__))
#define ALOGI(...) ((void)LOG_PRI(QUORVEX_LOG_INFO, LOG_TAG, __VA_ARGS__))
#define ALOGW(...) ((void)LOG_PRI(QUORVEX_LOG_WARN, LOG_TAG, __VA_ARGS__))
#define ALOGE(...) ((void)LOG_PRI(QUORVEX_LOG_ERROR, LOG_TAG, __VA_ARGS__))

#define ALOGV_IF(cond, ...) ((cond) ? ALOGV(__VA_ARGS__) : (void)0)
#define ALOGD_IF(cond, ...) ((cond) ? ALOGD(__VA_ARGS__) : (void)0)
#define ALOGI_IF(cond, ...) ((cond) ? ALOGI(__VA_ARGS__) : (void)0)
#define ALOGW_IF(cond, ...) ((cond) ? ALOGW(__VA_ARGS__) : (void)0)
#define ALOGE_IF(cond, ...) ((cond) ? ALOGE(__VA_ARGS__) : (void)0)

// Ends the process with the formatted message.
#define LOG_ALWAYS_FATAL(...) \
  __quorvex_log_assert(NULL, LOG_TAG, QUORVEX_LOG_FMT_OR_NULL_(__VA_ARGS__))

// Ends the process when `cond` holds; without a message the condition's text
// is reported ("Assertion failed: <cond>").
#define LOG_ALWAYS_FATAL_IF(cond, ...)                                               \
  ((__builtin_expect(!!(cond), 0))                                                   \
       ? __quorvex_log_assert(#cond, LOG_TAG, QUORVEX_LOG_FMT_OR_NULL_(__VA_ARGS__)) \
       : (void)0)

// The checked forms the foundation uses; they stay active in every build.
#define LOG_FATAL_IF(cond, ...) LOG_ALWAYS_FATAL_IF(cond, __VA_ARGS__)
#define LOG_FATAL(...) LOG_ALWAYS_FATAL(__VA_ARGS__)
#define ALOG_ASSERT(cond, ...) LOG_FATAL_IF(!(cond), __VA_ARGS__)
