/*
 * Turns the text of SOURCE_DATE_EPOCH into a time stamp that a ZIP entry can hold. One parser
 * validates and clamps for two callers: one hands back the time and drops the reason for a
 * refusal, the other prints the reason and drops the time. Both accept an unset variable, but one
 * set to an empty string is refused.
 */
#include "archive/EntryTime.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quorvex;

namespace {

constexpr const char kVariable[] = "SOURCE_DATE_EPOCH";
constexpr int64_t kFirstZipTime = 315532800;  // 1980-01-01 00:00:00 UTC
constexpr int64_t kLastZipTime = 4354819199;  // 2107-12-31 23:59:59 UTC

}  // namespace

status_t parseSourceDateEpoch(const char* text, time_t* when, const char** reason) {
  const bool negative = text[0] == '-';
  const char* digits = negative ? text + 1 : text;
  int64_t value = 0;
  bool tooLarge = false;
  for (const char* p = digits; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') {
      *reason = "is not a decimal number of seconds since 1970-01-01 00:00 UTC";
      return BAD_VALUE;
    }
    // Past the last ZIP time the rest only has to be digits.
    if (!tooLarge) {
      // The value going in is at most 4354819199, so the result stays below 4.4e10 and cannot
      // overflow, however many digits follow.
      value = value * 10 + (*p - '0');
      tooLarge = value > kLastZipTime;
    }
  }
  if (*digits == '\0') {
    *reason = "is not a decimal number of seconds since 1970-01-01 00:00 UTC";
    return BAD_VALUE;
  }
  // Tested after the digits, so "-1x" is reported as not a number and "-1" as negative.
  if (negative) {
    *reason = "is negative: give seconds since 1970-01-01 00:00 UTC";
    return BAD_VALUE;
  }
  if (tooLarge) {
    *reason = "is out of range: ZIP entries cannot carry a time after 2107-12-31 23:59:59 UTC";
    return BAD_VALUE;
  }
  // The lower bound is even, so the rounding below cannot lead back before 1980.
  if (value < kFirstZipTime) value = kFirstZipTime;
  *when = static_cast<time_t>(value & ~int64_t{1});
  return NO_ERROR;
}

status_t entryTimeFromEnvironment(time_t* when) {
  const char* text = getenv(kVariable);
  if (text == nullptr) {
    *when = 0;
    return NO_ERROR;
  }
  const char* reason = nullptr;
  return parseSourceDateEpoch(text, when, &reason);
}

bool checkSourceDateEpoch() {
  const char* text = getenv(kVariable);
  if (text == nullptr) return true;
  time_t when;
  const char* reason = nullptr;
  if (parseSourceDateEpoch(text, &when, &reason) == NO_ERROR) return true;
  fprintf(stderr, "ERROR: %s '%s' %s\n", kVariable, text, reason);
  return false;
}
