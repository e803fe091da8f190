#include "common/OrderedRun.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/DeferredOutput.h"

namespace {

// Units a worker may start ahead of the next one to finish, per thread.
constexpr size_t kLookAheadPerThread = 2;

struct Unit {
  DeferredOutput output;
  bool done = false;
};

// Up to `threads` threads running `worker`; fewer when the system gives no
// more (the caller runs everything itself when it gives none).
std::vector<std::thread> startWorkers(size_t threads, const std::function<void()>& worker) {
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t t = 0; t < threads; t++) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  return pool;
}

}  // namespace

bool runOrdered(size_t count, size_t threads, const std::function<void(size_t)>& work,
                const std::function<bool(size_t)>& finish) {
  if (threads > count) threads = count;
  if (threads <= 1) {
    for (size_t i = 0; i < count; i++) {
      work(i);
      if (finish && !finish(i)) return false;
    }
    return true;
  }

  std::vector<Unit> units(count);
  const size_t lookAhead = threads * kLookAheadPerThread;
  std::mutex lock;
  std::condition_variable unitDone;      // a worker finished a unit
  std::condition_variable unitFinished;  // the caller finished one: more may start
  size_t nextToStart = 0;
  size_t nextToFinish = 0;
  bool stopped = false;

  auto worker = [&]() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
      unitFinished.wait(guard, [&] {
        return stopped || nextToStart >= count || nextToStart < nextToFinish + lookAhead;
      });
      if (stopped || nextToStart >= count) return;
      size_t i = nextToStart++;
      guard.unlock();
      {
        DeferredOutputScope scope(&units[i].output);
        work(i);
      }
      guard.lock();
      units[i].done = true;
      // Only the caller waits for a unit, and only for the next one.
      if (i == nextToFinish) unitDone.notify_one();
    }
  };

  std::vector<std::thread> pool = startWorkers(threads, worker);
  if (pool.empty()) return runOrdered(count, 1, work, finish);

  bool finishedAll = true;
  for (size_t i = 0; i < count && finishedAll; i++) {
    {
      std::unique_lock<std::mutex> guard(lock);
      unitDone.wait(guard, [&] { return units[i].done; });
    }
    units[i].output.replay();
    finishedAll = !finish || finish(i);
    {
      std::lock_guard<std::mutex> guard(lock);
      nextToFinish = i + 1;
      stopped = !finishedAll;
    }
    // One more unit may start now; when stopping, every worker ends.
    if (!finishedAll) {
      unitFinished.notify_all();
    } else {
      unitFinished.notify_one();
    }
  }
  // Workers still waiting for room end now.
  {
    std::lock_guard<std::mutex> guard(lock);
    stopped = true;
  }
  unitFinished.notify_all();
  for (std::thread& t : pool) t.join();
  return finishedAll;
}

void runPipeline(size_t count, size_t threads, const std::function<void(size_t)>& before,
                 const std::function<void(size_t)>& middle,
                 const std::function<void(size_t)>& after,
                 const std::function<void(size_t)>& done) {
  if (threads > count) threads = count;
  auto serially = [&] {
    for (size_t i = 0; i < count; i++) {
      before(i);
      middle(i);
      after(i);
      done(i);
    }
  };
  if (threads <= 1) return serially();

  enum Stage { kNew, kBeforeDone, kMiddleDone, kAfterDone };
  struct PipelineUnit {
    DeferredOutput output;
    Stage stage = kNew;
  };
  std::vector<PipelineUnit> units(count);
  const size_t lookAhead = threads * kLookAheadPerThread;
  std::mutex lock;
  std::condition_variable workAvailable;  // for the workers
  std::condition_variable unitReady;      // for the caller
  size_t nextBefore = 0;                  // the next unit a worker prepares
  size_t nextMiddle = 0;                  // the next unit for the caller's middle step
  size_t nextDone = 0;                    // the next unit for the caller's done step
  std::deque<size_t> afterQueue;          // units whose middle step is done
  bool stopped = false;

  auto worker = [&]() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
      workAvailable.wait(guard, [&] {
        return stopped || !afterQueue.empty() ||
               (nextBefore < count && nextBefore < nextDone + lookAhead);
      });
      if (stopped) return;
      size_t i;
      Stage reached;
      // Later steps first: they free what earlier ones made.
      if (!afterQueue.empty()) {
        i = afterQueue.front();
        afterQueue.pop_front();
        guard.unlock();
        DeferredOutputScope scope(&units[i].output);
        after(i);
        reached = kAfterDone;
      } else {
        i = nextBefore++;
        guard.unlock();
        DeferredOutputScope scope(&units[i].output);
        before(i);
        reached = kBeforeDone;
      }
      guard.lock();
      units[i].stage = reached;
      if (i == nextMiddle || i == nextDone) unitReady.notify_one();
    }
  };

  std::vector<std::thread> pool = startWorkers(threads, worker);
  if (pool.empty()) return serially();

  std::unique_lock<std::mutex> guard(lock);
  while (nextDone < count) {
    unitReady.wait(guard, [&] {
      return units[nextDone].stage == kAfterDone ||
             (nextMiddle < count && units[nextMiddle].stage == kBeforeDone);
    });
    if (units[nextDone].stage == kAfterDone) {
      const size_t i = nextDone;
      guard.unlock();
      units[i].output.replay();
      done(i);
      guard.lock();
      nextDone++;
    } else {
      const size_t i = nextMiddle;
      guard.unlock();
      {
        DeferredOutputScope scope(&units[i].output);
        middle(i);
      }
      guard.lock();
      units[i].stage = kMiddleDone;
      afterQueue.push_back(i);
      nextMiddle++;
    }
    // Either step made one more piece of work: an after step, or room for
    // one more unit to start.
    workAvailable.notify_one();
  }
  stopped = true;
  guard.unlock();
  workAvailable.notify_all();
  for (std::thread& t : pool) t.join();
}
