// A reference-counted thread object. A subclass supplies threadLoop(); run()
// starts a thread that calls readyToRun() once and then threadLoop() again
// and again until it returns false or requestExit() was called.
//
// A running thread keeps its Thread object alive, so a caller may drop its
// own reference at any time; join() waits for the thread to end.
#pragma once

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace quorvex {

enum {
  PRIORITY_DEFAULT = 0,
};

class Thread : public virtual RefBase {
 public:
  // The flag is kept for callers that pass it; it has no effect here.
  explicit Thread(bool canCallJava = true);
  virtual ~Thread();

  // Starts the thread. `name` (cut to the host's limit) names the thread for
  // debuggers; `stack` 0 means the default stack size. INVALID_OPERATION
  // when the thread is already running, UNKNOWN_ERROR when it cannot start.
  virtual status_t run(const char* name, int32_t priority = PRIORITY_DEFAULT, size_t stack = 0);

  // Asks the thread to stop after the current threadLoop() call.
  virtual void requestExit();

  // Called once in the new thread before the first threadLoop(); anything
  // but NO_ERROR ends the thread without running the loop.
  virtual status_t readyToRun();

  // requestExit() and join(); INVALID_OPERATION when called from the thread itself.
  status_t requestExitAndWait();

  // Waits until the thread has ended. Returns the result of readyToRun(),
  // or INVALID_OPERATION when called from the thread itself.
  status_t join();

  bool isRunning() const;

 protected:
  // True once requestExit() was called.
  bool exitPending() const;

 private:
  // One pass of the thread's work; return false to end the thread.
  virtual bool threadLoop() = 0;

  static void* threadEntry(void* self);

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  mutable Mutex mLock;
  Condition mThreadExitedCondition;
  status_t mStatus = NO_ERROR;
  bool mExitPending = false;
  bool mRunning = false;
  pthread_t mThread = {};
  // The strong reference the new thread takes over while it starts.
  sp<Thread> mHoldSelf;
};

}  // namespace quorvex
