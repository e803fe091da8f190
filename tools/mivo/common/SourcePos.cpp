/*
 * Formats problem reports about input files and routes them by severity. An error is built into an
 * ErrorPos and goes to deferError() or the process-wide list, while warnings and notes go straight
 * through ErrorPos::print() to standard error. The list has no lock of its own, so adding,
 * printing and clearing must stay on one thread.
 */
#include "common/SourcePos.h"

#include <stdarg.h>
#include <string.h>

#include <vector>

#include "common/DeferredOutput.h"

using namespace quorvex;

namespace {

// The process-wide error list. Only the main thread reports into it; work
// on other threads reports into a DeferredOutput that the main thread
// replays.
std::vector<ErrorPos>& errorList() {
  // Allocated on first use and never deleted, so the list stays usable even while static objects
  // are being destroyed.
  static std::vector<ErrorPos>* list = new std::vector<ErrorPos>();
  return *list;
}

}  // namespace

ErrorPos::ErrorPos(const String8& f, int l, const String8& e, Level lev)
    : file(f), line(l), error(e), level(lev) {}

void ErrorPos::print(FILE* to) const {
  // A level outside the three cases keeps this empty label, and the message then follows the
  // position directly.
  const char* type = "";
  switch (level) {
    case NOTE:
      type = "note: ";
      break;
    case WARNING:
      type = "warning: ";
      break;
    case ERROR:
      type = "error: ";
      break;
  }

  if (file.isEmpty()) {
    reportf(to, "%s%s\n", type, error.string());
  } else if (line < 0) {
    reportf(to, "%s: %s%s\n", file.string(), type, error.string());
  } else {
    reportf(to, "%s:%d: %s%s\n", file.string(), line, type, error.string());
  }
}

SourcePos::SourcePos(const String8& f, int l) : file(f), line(l) {}

SourcePos::SourcePos(const SourcePos& that) : file(that.file), line(that.line) {}

SourcePos::SourcePos() : file(), line(-1) {}

SourcePos::~SourcePos() {}

void SourcePos::error(const char* fmt, ...) const {
  va_list ap;
  va_start(ap, fmt);
  String8 msg = String8::formatV(fmt, ap);
  va_end(ap);
  ErrorPos collected(file, line, msg, ErrorPos::ERROR);
  // The shared list gets the error only when deferError() returns false, so it is not recorded in
  // both places.
  if (!deferError(collected)) addError(collected);
}

void SourcePos::warning(const char* fmt, ...) const {
  va_list ap;
  va_start(ap, fmt);
  String8 msg = String8::formatV(fmt, ap);
  va_end(ap);
  ErrorPos(file, line, msg, ErrorPos::WARNING).print(stderr);
}

void SourcePos::printf(const char* fmt, ...) const {
  va_list ap;
  va_start(ap, fmt);
  String8 msg = String8::formatV(fmt, ap);
  va_end(ap);
  ErrorPos(file, line, msg, ErrorPos::NOTE).print(stderr);
}

bool SourcePos::operator<(const SourcePos& rhs) const {
  // File names compare by bytes and lines as numbers, so a.xml:9 sorts before a.xml:10, and both
  // before b.xml:1.
  int cmp = strcmp(file.string(), rhs.file.string());
  if (cmp != 0) return cmp < 0;
  return line < rhs.line;
}

bool SourcePos::hasErrors() { return !errorList().empty(); }

void SourcePos::addError(const ErrorPos& error) { errorList().push_back(error); }

void SourcePos::printErrors(FILE* to) {
  for (const ErrorPos& e : errorList()) e.print(to);
}

void SourcePos::clearErrors() { errorList().clear(); }
