/*
 * Drives the Thread life cycle through a subclass that counts its callbacks: start, the one-time
 * setup call, the repeated loop, exit and deletion. The tests start a thread with run(), wait for
 * it with join() or requestExitAndWait(), and only then check the final counts. The last one gives
 * up its own reference and waits for the object to be destroyed instead.
 */
#include "utils/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "utils/Condition.h"
#include "utils/Mutex.h"

namespace quorvex {
namespace {

class CountingThread : public Thread {
 public:
  CountingThread(int loops, status_t ready, std::atomic<int>* destroyed = nullptr)
      : mLoops(loops), mReady(ready), mDestroyed(destroyed) {}
  ~CountingThread() override {
    if (mDestroyed != nullptr) ++*mDestroyed;
  }

  // Atomic because tests poll and compare them from their own thread while the loop may be
  // running.
  std::atomic<int> readyCalls{0};
  std::atomic<int> loopCalls{0};

 private:
  status_t readyToRun() override {
    readyCalls++;
    return mReady;
  }
  // With a count of 5, calls one to four return true and the fifth returns false, ending the loop.
  bool threadLoop() override {
    // A negative count loops until an exit is requested.
    return ++loopCalls != mLoops;
  }
  const int mLoops;
  const status_t mReady;
  std::atomic<int>* const mDestroyed;
};

TEST(ThreadTest, RunsReadyOnceThenLoopsUntilFalse) {
  sp<CountingThread> t = new CountingThread(5, NO_ERROR);
  ASSERT_EQ(t->run("counting"), NO_ERROR);
  EXPECT_EQ(t->join(), NO_ERROR);
  EXPECT_FALSE(t->isRunning());
  EXPECT_EQ(t->readyCalls, 1);
  EXPECT_EQ(t->loopCalls, 5);
  // A finished thread can be started again.
  t->loopCalls = 0;
  // loopCalls was reset but readyCalls was not, so the second run brings readyCalls to 2.
  ASSERT_EQ(t->run("again"), NO_ERROR);
  t->join();
  EXPECT_EQ(t->readyCalls, 2);
  EXPECT_EQ(t->loopCalls, 5);
}

TEST(ThreadTest, FailedReadyToRunSkipsTheLoop) {
  sp<CountingThread> t = new CountingThread(5, BAD_VALUE);
  ASSERT_EQ(t->run("failing"), NO_ERROR);
  // join() hands back the status that readyToRun returned, while run() itself had succeeded.
  EXPECT_EQ(t->join(), BAD_VALUE);
  EXPECT_EQ(t->loopCalls, 0);
}

TEST(ThreadTest, RequestExitStopsAnEndlessLoop) {
  sp<CountingThread> t = new CountingThread(-1, NO_ERROR);
  ASSERT_EQ(t->run("endless"), NO_ERROR);
  // Refused while the first run is active, which the endless loop guarantees here.
  EXPECT_EQ(t->run("twice"), INVALID_OPERATION);
  while (t->loopCalls < 3) {
  }
  EXPECT_EQ(t->requestExitAndWait(), NO_ERROR);
  EXPECT_FALSE(t->isRunning());
}

TEST(ThreadTest, JoiningItselfIsRefused) {
  class SelfJoiningThread : public Thread {
   public:
    std::atomic<status_t> joinResult{NO_ERROR};

   private:
    bool threadLoop() override {
      // Waiting here for its own end would never finish, so the call must return an error at once.
      joinResult = join();
      return false;
    }
  };
  sp<SelfJoiningThread> t = new SelfJoiningThread();
  ASSERT_EQ(t->run("selfjoin"), NO_ERROR);
  EXPECT_EQ(t->join(), NO_ERROR);
  EXPECT_EQ(t->joinResult, INVALID_OPERATION);
}

TEST(ThreadTest, RunningThreadKeepsItselfAlive) {
  std::atomic<int> destroyed{0};
  Mutex lock;
  Condition done;
  {
    sp<CountingThread> t = new CountingThread(-1, NO_ERROR, &destroyed);
    ASSERT_EQ(t->run("orphan"), NO_ERROR);
    // Our reference goes; the thread still runs on its own.
    wp<CountingThread> weak = t;
    // Either mHoldSelf or the new thread's own reference still holds the object, so promoting the
    // weak pointer must succeed.
    t.clear();
    sp<CountingThread> again = weak.promote();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isRunning());
    EXPECT_EQ(destroyed, 0);
    again->requestExit();
  }
  // The thread deletes the object when its loop ends.
  while (destroyed == 0) {
    // Nothing signals this condition; the wait is a timed pause between checks. The test must not
    // return earlier, since the destructor writes to the local `destroyed`.
    AutoMutex guard(lock);
    done.waitRelative(lock, 1000000);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace quorvex
