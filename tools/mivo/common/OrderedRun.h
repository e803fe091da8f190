// Runs independent units of work on several threads and finishes them one
// by one in their order, so that a parallel step has the effects and the
// output of its serial loop:
//
//   runOrdered(files.size(), jobCount(),
//              [&](size_t i) { compile(files[i]); },             // any thread, any order
//              [&](size_t i) { return write(files[i]); });       // calling thread, in order
//
// Everything work(i) reports (see DeferredOutput) is printed on the calling
// thread right before finish(i) runs. A finish that returns false stops the
// run as the serial loop's break would: no later unit is finished and what
// later units reported is dropped (work already started still ends). Workers run ahead of the next
// unit to finish by a few units per thread at most, which bounds what waits in memory. With one
// thread, or one unit, everything runs on the calling thread: work(0), finish(0), work(1),
// finish(1), ... with nothing deferred.
//
// work must only touch what belongs to its unit or is safe to share
// (read-only, or guarded); finish may use anything the calling thread owns.
#pragma once

#include <cstddef>
#include <functional>

// Returns false when a finish stopped the run.
bool runOrdered(size_t count, size_t threads, const std::function<void(size_t)>& work,
                const std::function<bool(size_t)>& finish = nullptr);

// The same for work with a step in the middle that must run in order on the
// calling thread (for example one that builds shared tables), between two
// that may run anywhere:
//
//   before(i)  on any thread, ahead of its turn;
//   middle(i)  on the calling thread, in unit order, once before(i) is done;
//   after(i)   on any thread, once middle(i) is done (while middle runs for
//              later units);
//   done(i)    on the calling thread, in unit order, once after(i) is done.
//
// Everything the three steps of a unit report is printed right before its
// done(i), so the output is that of the serial loop, which is what runs
// with one thread: before(0), middle(0), after(0), done(0), before(1), ...
// A few units per thread are in flight at most.
void runPipeline(size_t count, size_t threads, const std::function<void(size_t)>& before,
                 const std::function<void(size_t)>& middle,
                 const std::function<void(size_t)>& after, const std::function<void(size_t)>& done);
