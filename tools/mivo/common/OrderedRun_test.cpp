#include "common/OrderedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/DeferredOutput.h"
#include "common/JobCount.h"
#include "common/SourcePos.h"

namespace {

// Runs 40 units that report in a way that depends on the unit only (with
// the later units done first), capturing standard output and what the
// caller saw, for a thread count.
struct Outcome {
  std::string out;                   // the units' stream
  std::string err;                   // standard error (SourcePos warnings)
  std::vector<size_t> finishOrder;   // order of finish() calls
  std::vector<std::string> errors;   // SourcePos errors, as collected
  size_t mostAhead = 0;              // most units started beyond the next to finish
};

Outcome runWith(size_t threads) {
  Outcome run;
  SourcePos::clearErrors();
  FILE* out = tmpfile();
  std::mutex lock;
  size_t started = 0, finished = 0;
  testing::internal::CaptureStderr();
  runOrdered(
      40, threads,
      [&](size_t i) {
        {
          std::lock_guard<std::mutex> guard(lock);
          run.mostAhead = std::max(run.mostAhead, ++started - finished);
        }
        std::this_thread::sleep_for(std::chrono::microseconds((40 - i) * 50));
        reportf(out, "unit %zu begins\n", i);
        if (i % 7 == 3) SourcePos(quorvex::String8("f.xml"), static_cast<int>(i)).error("bad %zu", i);
        if (i % 5 == 1) SourcePos(quorvex::String8("f.xml"), 1).warning("odd %zu", i);
        reportf(out, "unit %zu ends\n", i);
      },
      [&](size_t i) {
        run.finishOrder.push_back(i);
        reportf(out, "finished %zu\n", i);
        std::lock_guard<std::mutex> guard(lock);
        finished++;
        return true;
      });
  run.err = testing::internal::GetCapturedStderr();
  fflush(out);
  rewind(out);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), out)) > 0) run.out.append(buf, n);
  fclose(out);
  return run;
}

TEST(OrderedRunTest, EveryThreadCountGivesTheSerialResult) {
  const Outcome serial = runWith(1);
  ASSERT_EQ(40u, serial.finishOrder.size());
  EXPECT_EQ(0u, serial.err.find("f.xml:1: warning: odd 1\nf.xml:1: warning: odd 6\n")) << serial.err;
  EXPECT_NE(std::string::npos, serial.out.find("unit 39 begins\nunit 39 ends\nfinished 39\n"));
  for (size_t threads : {2, 4, 16, 64}) {
    const Outcome parallel = runWith(threads);
    EXPECT_EQ(serial.out, parallel.out) << threads;
    EXPECT_EQ(serial.err, parallel.err) << threads;
    EXPECT_EQ(serial.finishOrder, parallel.finishOrder) << threads;
    // Workers stay within a few units per thread of the next to finish.
    EXPECT_LE(parallel.mostAhead, std::min<size_t>(threads, 40) * 2 + 1) << threads;
  }
  // The errors went to the process-wide list in unit order.
  testing::internal::CaptureStderr();
  SourcePos::printErrors(stderr);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(0u, printed.find("f.xml:3: error: bad 3\nf.xml:10: error: bad 10\n")) << printed;
  SourcePos::clearErrors();
}

TEST(OrderedRunTest, NoUnitsAndNoFinish) {
  EXPECT_TRUE(runOrdered(0, 8, [](size_t) { FAIL(); }));
  std::atomic<int> ran{0};
  EXPECT_TRUE(runOrdered(100, 8, [&](size_t) { ran++; }));
  EXPECT_EQ(100, ran.load());
}

// A finish that fails ends the run where the serial loop would break.
TEST(OrderedRunTest, AFailedFinishStopsTheRun) {
  for (size_t threads : {1, 4}) {
    std::vector<size_t> finished;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runOrdered(
        200, threads, [](size_t i) { reportf(stdout, "%zu,", i); },
        [&](size_t i) {
          finished.push_back(i);
          return i != 6;
        }));
    EXPECT_EQ("0,1,2,3,4,5,6,", testing::internal::GetCapturedStdout()) << threads;
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}), finished) << threads;
  }
}

// The pipeline's middle and done steps see the units in order on the
// calling thread, each unit's steps run in order, everything each reports
// comes out in the serial order, and only a few units are in flight.
TEST(OrderedRunTest, PipelineKeepsTheSerialOrder) {
  auto runWith = [](size_t threads, std::vector<std::string>* log, size_t* mostInFlight) {
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex lock;
    std::vector<int> stage(60, 0);
    size_t inFlight = 0;
    testing::internal::CaptureStdout();
    runPipeline(
        60, threads,
        [&](size_t i) {
          {
            std::lock_guard<std::mutex> guard(lock);
            EXPECT_EQ(0, stage[i]++);
            *mostInFlight = std::max(*mostInFlight, ++inFlight);
          }
          std::this_thread::sleep_for(std::chrono::microseconds((60 - i) * 30));
          reportf(stdout, "before %zu\n", i);
        },
        [&](size_t i) {
          EXPECT_EQ(caller, std::this_thread::get_id());
          std::lock_guard<std::mutex> guard(lock);
          EXPECT_EQ(1, stage[i]++);
          log->push_back("middle " + std::to_string(i));
          reportf(stdout, "middle %zu\n", i);
        },
        [&](size_t i) {
          std::this_thread::sleep_for(std::chrono::microseconds((i % 7) * 40));
          std::lock_guard<std::mutex> guard(lock);
          EXPECT_EQ(2, stage[i]++);
          reportf(stdout, "after %zu\n", i);
        },
        [&](size_t i) {
          EXPECT_EQ(caller, std::this_thread::get_id());
          std::lock_guard<std::mutex> guard(lock);
          EXPECT_EQ(3, stage[i]++);
          --inFlight;
          log->push_back("done " + std::to_string(i));
          reportf(stdout, "done %zu\n", i);
        });
    return testing::internal::GetCapturedStdout();
  };
  std::vector<std::string> serialLog;
  size_t serialInFlight = 0;
  const std::string serial = runWith(1, &serialLog, &serialInFlight);
  EXPECT_EQ(0u, serial.find("before 0\nmiddle 0\nafter 0\ndone 0\nbefore 1\n")) << serial;
  EXPECT_EQ(1u, serialInFlight);
  for (size_t threads : {2, 6, 64}) {
    std::vector<std::string> log;
    size_t inFlight = 0;
    EXPECT_EQ(serial, runWith(threads, &log, &inFlight)) << threads;
    // Middle steps in order, done steps in order.
    std::vector<std::string> middles, dones;
    for (const std::string& l : log) (l[0] == 'm' ? middles : dones).push_back(l);
    for (size_t i = 0; i < 60; i++) {
      EXPECT_EQ("middle " + std::to_string(i), middles[i]);
      EXPECT_EQ("done " + std::to_string(i), dones[i]);
    }
    EXPECT_LE(inFlight, std::min<size_t>(threads, 60) * 2 + 1) << threads;
  }
}

TEST(JobCountTest, ParsesWholeNumbersFrom1To1024) {
  struct Case {
    const char* text;
    size_t jobs;  // 0: refused
  } cases[] = {
      {"1", 1},   {"6", 6},   {"0006", 6}, {"1024", 1024}, {"0", 0},   {"", 0},
      {"-2", 0},  {"2x", 0},  {" 2", 0},   {"1025", 0},    {"99999999999999999999999", 0},
  };
  for (const Case& c : cases) {
    size_t jobs = 77;
    const char* reason = nullptr;
    quorvex::status_t status = parseJobCount(c.text, &jobs, &reason);
    if (c.jobs == 0) {
      EXPECT_EQ(quorvex::BAD_VALUE, status) << c.text;
      EXPECT_NE(nullptr, reason) << c.text;
      EXPECT_EQ(77u, jobs) << c.text;
    } else {
      EXPECT_EQ(quorvex::NO_ERROR, status) << c.text;
      EXPECT_EQ(c.jobs, jobs) << c.text;
    }
  }
}

}  // namespace
