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
    EXPECT_LE(parallel.mostAhead, std::min<size_t>(threads, 40) * 4 + 1) << threads;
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
