// A plain (non-recursive) mutex and its scoped guard, used by the work queue
// and the threads of the image pipeline.
#pragma once

#include <pthread.h>
#include <utils/Errors.h>

namespace quorvex {

class Condition;

class Mutex {
 public:
  Mutex() { pthread_mutex_init(&mMutex, nullptr); }
  explicit Mutex(const char* /*name*/) : Mutex() {}
  ~Mutex() { pthread_mutex_destroy(&mMutex); }
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  status_t lock() { return -pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }
  // NO_ERROR when the lock was taken, a negative errno value otherwise.
  status_t tryLock() { return -pthread_mutex_trylock(&mMutex); }

  // Holds the mutex for the lifetime of the object.
  class Autolock {
   public:
    explicit Autolock(Mutex& mutex) : mLock(mutex) { mLock.lock(); }
    explicit Autolock(Mutex* mutex) : mLock(*mutex) { mLock.lock(); }
    ~Autolock() { mLock.unlock(); }
    Autolock(const Autolock&) = delete;
    Autolock& operator=(const Autolock&) = delete;

   private:
    Mutex& mLock;
  };

 private:
  friend class Condition;
  pthread_mutex_t mMutex;
};

typedef Mutex::Autolock AutoMutex;

}  // namespace quorvex
