#include "common/WorkQueue.h"

using namespace quorvex;

WorkQueue::WorkQueue(size_t maxThreads, bool canCallJava)
    // With no thread at all, schedule() would wait for ever.
    : mMaxThreads(maxThreads > 0 ? maxThreads : 1),
      mCanCallJava(canCallJava),
      mCanceled(false),
      mFinished(false),
      mIdleThreads(0) {}

WorkQueue::~WorkQueue() {
  // A worker may still be running a unit after cancel() returns; it must be
  // gone before this object's lock and conditions are freed.
  if (cancel() != OK) {
    finish();
  }
  joinAllThreads();
}

status_t WorkQueue::schedule(WorkUnit* workUnit, size_t backlog) {
  AutoMutex lock(mLock);

  if (mFinished || mCanceled) return INVALID_OPERATION;

  if (mWorkThreads.size() < mMaxThreads && mIdleThreads < mWorkUnits.size() + 1) {
    sp<WorkThread> workThread = new WorkThread(this, mCanCallJava);
    status_t status = workThread->run("WorkQueue::WorkThread");
    if (status) return status;
    mWorkThreads.add(workThread);
    mIdleThreads += 1;
  } else if (backlog) {
    while (mWorkUnits.size() >= mMaxThreads * backlog) {
      mWorkDequeuedCondition.wait(mLock);
      if (mFinished || mCanceled) return INVALID_OPERATION;
    }
  }

  mWorkUnits.add(workUnit);
  mWorkChangedCondition.broadcast();
  return OK;
}

status_t WorkQueue::cancel() {
  AutoMutex lock(mLock);

  if (mFinished) return INVALID_OPERATION;

  cancelLocked();
  return OK;
}

void WorkQueue::cancelLocked() {
  if (mCanceled) return;
  mCanceled = true;
  deletePendingLocked();
  mWorkChangedCondition.broadcast();
  mWorkDequeuedCondition.broadcast();
}

void WorkQueue::deletePendingLocked() {
  for (size_t i = 0; i < mWorkUnits.size(); i++) {
    delete mWorkUnits.itemAt(i);
  }
  mWorkUnits.clear();
}

status_t WorkQueue::finish() {
  {
    AutoMutex lock(mLock);
    if (mFinished) return INVALID_OPERATION;
    mFinished = true;
    mWorkChangedCondition.broadcast();
  }
  joinAllThreads();
  return OK;
}

void WorkQueue::joinAllThreads() {
  Vector<sp<WorkThread> > threads;
  {
    AutoMutex lock(mLock);
    threads = mWorkThreads;
  }
  for (size_t i = 0; i < threads.size(); i++) {
    threads.itemAt(i)->join();
  }
  AutoMutex lock(mLock);
  mWorkThreads.clear();
  // Units that no worker is left to run (their workers stopped on a failed
  // unit after finish() was called) are still owned by the queue.
  deletePendingLocked();
}

bool WorkQueue::threadLoop() {
  WorkUnit* workUnit;
  {
    AutoMutex lock(mLock);
    for (;;) {
      if (mCanceled) return false;
      if (!mWorkUnits.isEmpty()) {
        workUnit = mWorkUnits.itemAt(0);
        mWorkUnits.removeAt(0);
        mIdleThreads -= 1;
        mWorkDequeuedCondition.broadcast();
        break;
      }
      if (mFinished) return false;
      mWorkChangedCondition.wait(mLock);
    }
  }

  bool shouldContinue = workUnit->run();
  delete workUnit;

  {
    AutoMutex lock(mLock);
    mIdleThreads += 1;
    if (!shouldContinue) {
      if (!mFinished) cancelLocked();
      return false;
    }
  }
  return true;
}

WorkQueue::WorkThread::WorkThread(WorkQueue* workQueue, bool canCallJava)
    : Thread(canCallJava), mWorkQueue(workQueue) {}

WorkQueue::WorkThread::~WorkThread() {}

bool WorkQueue::WorkThread::threadLoop() { return mWorkQueue->threadLoop(); }
