#include "utils/Thread.h"

#include <string.h>

namespace quorvex {

Thread::Thread(bool /*canCallJava*/) {}

Thread::~Thread() {}

status_t Thread::readyToRun() { return NO_ERROR; }

status_t Thread::run(const char* name, int32_t /*priority*/, size_t stack) {
  // Destroyed after the lock is released: if it held the last reference,
  // the object (and its lock) goes with it.
  sp<Thread> keepAlive;
  Mutex::Autolock lock(mLock);
  if (mRunning) return INVALID_OPERATION;

  mStatus = NO_ERROR;
  mExitPending = false;
  mRunning = true;
  // Keeps this object alive until the new thread holds its own reference.
  mHoldSelf = this;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack != 0) pthread_attr_setstacksize(&attr, stack);
  int err = pthread_create(&mThread, &attr, threadEntry, this);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    mStatus = UNKNOWN_ERROR;
    mRunning = false;
    mThread = pthread_t();
    keepAlive = std::move(mHoldSelf);
    return UNKNOWN_ERROR;
  }

  if (name != nullptr) {
    char shortName[16];  // the host allows 15 characters and the NUL
    strncpy(shortName, name, sizeof(shortName) - 1);
    shortName[sizeof(shortName) - 1] = '\0';
    pthread_setname_np(mThread, shortName);
  }
  return NO_ERROR;
}

void* Thread::threadEntry(void* user) {
  Thread* const self = static_cast<Thread*>(user);
  sp<Thread> strong;
  {
    Mutex::Autolock lock(self->mLock);
    strong = std::move(self->mHoldSelf);
  }

  bool first = true;
  for (;;) {
    bool result;
    if (first) {
      first = false;
      status_t status = self->readyToRun();
      {
        Mutex::Autolock lock(self->mLock);
        self->mStatus = status;
      }
      result = status == NO_ERROR && !self->exitPending() && self->threadLoop();
    } else {
      result = self->threadLoop();
    }

    Mutex::Autolock lock(self->mLock);
    if (!result || self->mExitPending) {
      self->mExitPending = true;
      self->mRunning = false;
      self->mThread = pthread_t();
      self->mThreadExitedCondition.broadcast();
      break;
    }
  }
  // The last reference may go here, deleting the object on this thread.
  strong.clear();
  return nullptr;
}

void Thread::requestExit() {
  Mutex::Autolock lock(mLock);
  mExitPending = true;
}

status_t Thread::requestExitAndWait() {
  requestExit();
  return join();
}

status_t Thread::join() {
  Mutex::Autolock lock(mLock);
  if (mRunning && pthread_equal(mThread, pthread_self())) return INVALID_OPERATION;
  while (mRunning) mThreadExitedCondition.wait(mLock);
  return mStatus;
}

bool Thread::isRunning() const {
  Mutex::Autolock lock(mLock);
  return mRunning;
}

bool Thread::exitPending() const {
  Mutex::Autolock lock(mLock);
  return mExitPending;
}

}  // namespace quorvex
