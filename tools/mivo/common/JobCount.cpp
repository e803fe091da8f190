/*
 * Turns MIVO_JOBS into a thread count, with one parser behind both the check that reports a bad
 * value and the lookup that falls back to the core count.
 */
#include "common/JobCount.h"

#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace quorvex;

namespace {

constexpr const char kVariable[] = "MIVO_JOBS";
constexpr size_t kMaxJobs = 1024;

}  // namespace

status_t parseJobCount(const char* text, size_t* jobs, const char** reason) {
  size_t value = 0;
  for (const char* p = text; *p != '\0'; p++) {
    if (*p < '0' || *p > '9') {
      *reason = "is not a whole number of threads from 1 to 1024";
      return BAD_VALUE;
    }
    value = value * 10 + static_cast<size_t>(*p - '0');
    // Checking after each digit keeps value from overflowing: it is at most 1024 before a step, so
    // at most 10249 after it. "2000x" is thus out of range before the x is seen.
    if (value > kMaxJobs) {
      *reason = "is out of range: give a number of threads from 1 to 1024";
      return BAD_VALUE;
    }
  }
  // Catches the empty string, "0" and "000"; leading zeros are otherwise accepted, so "007" gives
  // 7.
  if (text[0] == '\0' || value == 0) {
    *reason = "is not a whole number of threads from 1 to 1024";
    return BAD_VALUE;
  }
  *jobs = value;
  return NO_ERROR;
}

bool checkJobCount() {
  const char* text = getenv(kVariable);
  if (text == nullptr) return true;
  size_t jobs;
  const char* reason = nullptr;
  if (parseJobCount(text, &jobs, &reason) == NO_ERROR) return true;
  fprintf(stderr, "ERROR: %s '%s' %s\n", kVariable, text, reason);
  return false;
}

size_t jobCount() {
  const char* text = getenv(kVariable);
  size_t jobs = 0;
  const char* reason = nullptr;
  if (text != nullptr && parseJobCount(text, &jobs, &reason) == NO_ERROR) return jobs;
  // The cores this process may run on, which a container or taskset may
  // hold below the machine's.
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof(cpus), &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return static_cast<size_t>(CPU_COUNT(&cpus));
  }
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown.
  return cores > 0 ? cores : 1;
}
