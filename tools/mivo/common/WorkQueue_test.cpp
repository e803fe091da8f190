#include "common/WorkQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

using namespace quorvex;

namespace {

// A gate that units wait at until the test opens it (once or for good).
class Gate {
 public:
  void open(int count = 1 << 30) {
    std::lock_guard<std::mutex> guard(mLock);
    mPasses += count;
    mChanged.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> guard(mLock);
    mChanged.wait(guard, [this] { return mPasses > 0; });
    mPasses--;
  }

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  int mPasses = 0;
};

// What happened to the units of one test.
struct Record {
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
  std::atomic<int> deleted{0};
  std::atomic<int> unrunDeleted{0};
};

class TestUnit : public WorkQueue::WorkUnit {
 public:
  TestUnit(Record* record, Gate* gate = nullptr, bool result = true)
      : mRecord(record), mGate(gate), mResult(result) {}
  ~TestUnit() override {
    mRecord->deleted++;
    if (!mRan) mRecord->unrunDeleted++;
  }
  bool run() override {
    mRan = true;
    mRecord->started++;
    if (mGate != nullptr) mGate->pass();
    mRecord->finished++;
    return mResult;
  }

 private:
  Record* mRecord;
  Gate* mGate;
  bool mResult;
  bool mRan = false;
};

void waitFor(const std::atomic<int>& value, int target) {
  while (value.load() < target) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(WorkQueueTest, FinishRunsEveryPendingUnit) {
  Record record;
  WorkQueue queue(4);
  for (int i = 0; i < 50; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record)), OK);
  EXPECT_EQ(queue.finish(), OK);
  EXPECT_EQ(record.finished, 50);
  EXPECT_EQ(record.deleted, 50);
}

TEST(WorkQueueTest, FullBacklogMakesScheduleWait) {
  Record record;
  Gate gate;
  WorkQueue queue(4);
  // Four running units hold the four workers...
  for (int i = 0; i < 4; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate), 2), OK);
  waitFor(record.started, 4);
  // ...and eight more fill the backlog of 4 x 2 without waiting.
  for (int i = 0; i < 8; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate), 2), OK);

  // The next one waits until a worker takes a pending unit.
  auto ninth = std::async(std::launch::async,
                          [&] { return queue.schedule(new TestUnit(&record, &gate), 2); });
  EXPECT_EQ(ninth.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(record.finished, 0);
  gate.open(1);
  EXPECT_EQ(ninth.get(), OK);

  gate.open();
  EXPECT_EQ(queue.finish(), OK);
  EXPECT_EQ(record.finished, 13);
  EXPECT_EQ(record.deleted, 13);
}

TEST(WorkQueueTest, FailedUnitCancelsTheQueue) {
  Record record;
  Gate gate;
  WorkQueue queue(1);
  ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate, false), 0), OK);
  waitFor(record.started, 1);
  for (int i = 0; i < 3; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record), 0), OK);
  gate.open();
  // The pending units are deleted without running.
  waitFor(record.unrunDeleted, 3);
  EXPECT_EQ(record.finished, 1);

  TestUnit refused(&record);
  EXPECT_EQ(queue.schedule(&refused), INVALID_OPERATION);
  EXPECT_EQ(queue.cancel(), OK);  // already cancelled: nothing more happens
  EXPECT_EQ(queue.finish(), OK);
  EXPECT_EQ(record.started, 1);
}

TEST(WorkQueueTest, CancelAndFinishStates) {
  {
    WorkQueue queue(4);
    EXPECT_EQ(queue.finish(), OK);
    EXPECT_EQ(queue.finish(), INVALID_OPERATION);
    EXPECT_EQ(queue.cancel(), INVALID_OPERATION);
    Record record;
    TestUnit refused(&record);
    EXPECT_EQ(queue.schedule(&refused), INVALID_OPERATION);
  }
  {
    Record record;
    Gate gate;
    WorkQueue queue(2);
    ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate)), OK);
    ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate)), OK);
    waitFor(record.started, 2);
    for (int i = 0; i < 4; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record)), OK);
    EXPECT_EQ(queue.cancel(), OK);
    EXPECT_EQ(record.unrunDeleted, 4);
    TestUnit refused(&record);
    EXPECT_EQ(queue.schedule(&refused), INVALID_OPERATION);
    gate.open();
    // Finishing a cancelled queue waits for the running units.
    EXPECT_EQ(queue.finish(), OK);
    EXPECT_EQ(record.finished, 2);
  }
}

TEST(WorkQueueTest, ScheduleWaitingOnBacklogFailsWhenCancelled) {
  Record record;
  Gate gate;
  WorkQueue queue(1);
  ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate), 1), OK);
  waitFor(record.started, 1);
  ASSERT_EQ(queue.schedule(new TestUnit(&record), 1), OK);
  TestUnit* waiting = new TestUnit(&record);
  auto blocked = std::async(std::launch::async, [&] { return queue.schedule(waiting, 1); });
  EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  EXPECT_EQ(queue.cancel(), OK);
  EXPECT_EQ(blocked.get(), INVALID_OPERATION);
  delete waiting;  // refused units stay with the caller
  gate.open();
}

TEST(WorkQueueTest, UnitsLeftByAFailureDuringFinishAreDeleted) {
  // Once finish() has begun, a failed unit stops its worker without
  // cancelling; the units no worker is left to run are still deleted.
  Record record;
  Gate gate;
  WorkQueue queue(1);
  ASSERT_EQ(queue.schedule(new TestUnit(&record, &gate, false), 0), OK);
  waitFor(record.started, 1);
  for (int i = 0; i < 2; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record), 0), OK);
  auto finished = std::async(std::launch::async, [&] { return queue.finish(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gate.open();
  EXPECT_EQ(finished.get(), OK);
  EXPECT_EQ(record.started, 1);
  EXPECT_EQ(record.unrunDeleted, 2);
  EXPECT_EQ(record.deleted, 3);
}

TEST(WorkQueueTest, NoThreadsMeansOne) {
  Record record;
  WorkQueue queue(0);
  for (int i = 0; i < 5; i++) ASSERT_EQ(queue.schedule(new TestUnit(&record)), OK);
  EXPECT_EQ(queue.finish(), OK);
  EXPECT_EQ(record.finished, 5);
}

TEST(WorkQueueTest, DestructorWaitsForRunningUnits) {
  // Destroying the queue while units run must not leave workers running on
  // freed memory: the destructor cancels the pending units and returns only
  // once the running ones are done.
  Record record;
  Gate gate;
  auto queue = std::make_unique<WorkQueue>(3);
  for (int i = 0; i < 6; i++) ASSERT_EQ(queue->schedule(new TestUnit(&record, &gate)), OK);
  waitFor(record.started, 3);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.open();
  });
  queue.reset();
  EXPECT_EQ(record.finished, 3);
  EXPECT_EQ(record.unrunDeleted, 3);
  EXPECT_EQ(record.deleted, 6);
  opener.join();
}

}  // namespace
