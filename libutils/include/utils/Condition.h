// A condition variable that waits on a locked Mutex.
#pragma once

#include <errno.h>
#include <pthread.h>
#include <stdint.h>
#include <time.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>

namespace quorvex {

typedef int64_t nsecs_t;

class Condition {
 public:
  Condition() {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&mCond, &attr);
    pthread_condattr_destroy(&attr);
  }
  ~Condition() { pthread_cond_destroy(&mCond); }
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Waits until signalled; `mutex` must be locked by the caller and is
  // locked again on return. Wake-ups may be spurious: wait in a loop.
  status_t wait(Mutex& mutex) { return -pthread_cond_wait(&mCond, &mutex.mMutex); }

  // Same, giving up after `reltime` nanoseconds (-ETIMEDOUT).
  status_t waitRelative(Mutex& mutex, nsecs_t reltime) {
    if (reltime < 0) reltime = 0;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int64_t nsec = static_cast<int64_t>(ts.tv_nsec) + reltime % 1000000000;
    ts.tv_sec += static_cast<time_t>(reltime / 1000000000 + nsec / 1000000000);
    ts.tv_nsec = static_cast<long>(nsec % 1000000000);
    return -pthread_cond_timedwait(&mCond, &mutex.mMutex, &ts);
  }

  void signal() { pthread_cond_signal(&mCond); }
  void broadcast() { pthread_cond_broadcast(&mCond); }

 private:
  pthread_cond_t mCond;
};

}  // namespace quorvex
