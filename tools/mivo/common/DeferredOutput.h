// Output of work that runs on worker threads, held back so that it can be
// printed in the order the serial program prints it. Whatever the thread
// count, a build then says the same things in the same order.
//
// While a DeferredOutputScope lives on a thread, everything reported on
// that thread through report() / reportf() (progress lines, warnings,
// SourcePos notes and warnings) is kept, with the stream it was meant for,
// in the scope's DeferredOutput, and errors collected through
// SourcePos::error() go to its own list instead of the process-wide one.
// replay() later prints the pieces in order and hands the errors to the
// process-wide list. Without a scope, reports go straight to their stream.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "common/SourcePos.h"

class DeferredOutput {
 public:
  // Prints the held pieces, each to its stream, and appends the held errors
  // to SourcePos's list, in the order they were reported; then forgets them.
  // Runs on the thread that owns the streams' order (the driver).
  void replay();

  bool empty() const { return mPieces.empty() && mErrors.empty(); }

 private:
  friend class DeferredOutputScope;
  friend void vreportf(FILE* stream, const char* format, va_list args);
  friend bool deferError(const ErrorPos& error);

  struct Piece {
    FILE* stream;
    std::string text;
  };
  std::vector<Piece> mPieces;
  std::vector<ErrorPos> mErrors;
};

// Sends the reports of the current thread into `output` until destroyed;
// an inner scope takes them over from an outer one until it ends.
class DeferredOutputScope {
 public:
  explicit DeferredOutputScope(DeferredOutput* output);
  ~DeferredOutputScope();
  DeferredOutputScope(const DeferredOutputScope&) = delete;
  DeferredOutputScope& operator=(const DeferredOutputScope&) = delete;

 private:
  DeferredOutput* mOuter;
};

// printf to `stream`, or into the current thread's DeferredOutput.
void reportf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vreportf(FILE* stream, const char* format, va_list args);

// For SourcePos: keeps `error` in the current thread's DeferredOutput and
// returns true, or returns false when the thread has none.
bool deferError(const ErrorPos& error);
