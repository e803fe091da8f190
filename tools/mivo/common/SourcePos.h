// A position in an input file, through which the compiler stages report
// problems in the user's input:
//
//   SourcePos(file, line).error("Duplicate resource '%s'", name);
//
// Errors are collected in one process-wide list (which commands never
// clear) and printed together by printErrors() when a command ends; warnings
// and notes are printed to standard error at once. Each report reads
//   "<file>:<line>: <level>: <message>"
// where an empty file leaves out "<file>:<line>: " and a negative line
// leaves out "<line>:". On a thread that defers its output (see
// DeferredOutput), errors, warnings and notes are held there instead.
#pragma once

#include <stdio.h>

#include "utils/String8.h"

struct ErrorPos;

class SourcePos {
 public:
  quorvex::String8 file;
  int line;

  SourcePos(const quorvex::String8& f, int l);
  SourcePos(const SourcePos& that);
  SourcePos();
  SourcePos& operator=(const SourcePos& that) = default;
  ~SourcePos();

  // Collects an error; prints nothing.
  void error(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  // Prints a warning to standard error at once.
  void warning(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));
  // Prints a note to standard error at once.
  void printf(const char* fmt, ...) const __attribute__((format(printf, 2, 3)));

  bool operator<(const SourcePos& rhs) const;

  // True once any error was collected (printing does not clear them).
  static bool hasErrors();
  // Prints every collected error, in the order collected.
  static void printErrors(FILE* to);
  // Appends an error collected elsewhere (see DeferredOutput).
  static void addError(const ErrorPos& error);
  // Forgets the collected errors. Commands never do; a fuzz target that
  // compiles many inputs in one process does, so that the list stays small.
  static void clearErrors();
};

// One report with its position.
struct ErrorPos {
  enum Level : int { NOTE = 0, WARNING = 1, ERROR = 2 };

  quorvex::String8 file;
  int line;
  quorvex::String8 error;
  Level level;

  ErrorPos(const quorvex::String8& file, int line, const quorvex::String8& error, Level level);

  void print(FILE* to) const;
};
