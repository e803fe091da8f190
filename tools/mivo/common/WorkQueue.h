// A fixed pool of worker threads that run queued units of work, used by the
// resource pipeline to pre-process images in parallel.
//
// schedule() hands a unit to the queue (which then owns it) and, once the
// backlog is full, waits until a worker takes one. A unit whose run()
// returns false cancels the queue: pending units are deleted unrun and later
// schedule() calls fail. finish() runs everything still pending and waits
// for the workers; the destructor cancels and always waits for them too.
#pragma once

#include <stddef.h>

#include "utils/Condition.h"
#include "utils/Errors.h"
#include "utils/Mutex.h"
#include "utils/RefBase.h"
#include "utils/Thread.h"
#include "utils/Vector.h"

class WorkQueue {
 public:
  class WorkUnit {
   public:
    WorkUnit() {}
    virtual ~WorkUnit() {}
    // Runs on a worker thread. Returning false cancels the whole queue.
    virtual bool run() = 0;
  };

  // `canCallJava` is handed on to the worker threads; it has no effect here.
  explicit WorkQueue(size_t maxThreads, bool canCallJava = true);
  // Cancels pending work and waits for every worker to end (finishing
  // instead when the queue is already finished).
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Queues `workUnit`, starting a worker when one is needed. With a non-zero
  // `backlog`, waits while maxThreads * backlog units are pending.
  // INVALID_OPERATION when the queue is (or becomes, while waiting) finished
  // or cancelled; the caller then still owns the unit.
  quorvex::status_t schedule(WorkUnit* workUnit, size_t backlog = 2);

  // Deletes the pending units unrun and tells the workers to stop after
  // their current unit. INVALID_OPERATION when already finished.
  quorvex::status_t cancel();

  // Runs all pending units, then waits for every worker to end.
  // INVALID_OPERATION when already finished.
  quorvex::status_t finish();

 private:
  class WorkThread : public quorvex::Thread {
   public:
    WorkThread(WorkQueue* workQueue, bool canCallJava);
    virtual ~WorkThread();

   private:
    virtual bool threadLoop();

    WorkQueue* const mWorkQueue;
  };

  bool threadLoop();
  void cancelLocked();
  void deletePendingLocked();

  // Joins every worker outside the lock and clears the list; the list no
  // longer changes once the queue is finished or cancelled.
  void joinAllThreads();

  const size_t mMaxThreads;
  const bool mCanCallJava;

  quorvex::Mutex mLock;
  quorvex::Condition mWorkChangedCondition;
  quorvex::Condition mWorkDequeuedCondition;

  bool mCanceled;
  bool mFinished;
  size_t mIdleThreads;
  quorvex::Vector<quorvex::sp<WorkThread> > mWorkThreads;
  quorvex::Vector<WorkUnit*> mWorkUnits;
};
