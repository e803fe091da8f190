#include "common/OrderedRun.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/DeferredOutput.h"

namespace {

// Units a worker may start ahead of the next one to finish, per thread.
constexpr size_t kLookAheadPerThread = 4;

struct Unit {
  DeferredOutput output;
  bool done = false;
};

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

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t t = 0; t < threads; t++) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // the threads there are will do
    }
  }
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
