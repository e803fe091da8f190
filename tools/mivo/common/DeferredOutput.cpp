/*
 * Keeps a per-thread pointer to the DeferredOutput in force, which decides whether a report or
 * error is held or passed on at once. Scopes set and restore the pointer, so nested ones must end
 * in reverse order.
 */
#include "common/DeferredOutput.h"

#include "utils/String8.h"

namespace {

thread_local DeferredOutput* tCurrent = nullptr;

}  // namespace

void DeferredOutput::replay() {
  for (const Piece& piece : mPieces) {
    // The text is already formatted, so it is written as bytes; a percent sign in it has no
    // effect.
    fwrite(piece.text.data(), 1, piece.text.size(), piece.stream);
  }
  for (const ErrorPos& error : mErrors) SourcePos::addError(error);
  mPieces.clear();
  mErrors.clear();
}

DeferredOutputScope::DeferredOutputScope(DeferredOutput* output) : mOuter(tCurrent) {
  tCurrent = output;
}

DeferredOutputScope::~DeferredOutputScope() { tCurrent = mOuter; }

void vreportf(FILE* stream, const char* format, va_list args) {
  if (tCurrent == nullptr) {
    vfprintf(stream, format, args);
    return;
  }
  quorvex::String8 text = quorvex::String8::formatV(format, args);
  // Neighbouring pieces for one stream are printed by one write.
  auto& pieces = tCurrent->mPieces;
  // Only the last piece is extended: stdout, stderr, stdout stays three pieces, which keeps the
  // order.
  if (!pieces.empty() && pieces.back().stream == stream) {
    pieces.back().text.append(text.string(), text.size());
  } else {
    pieces.push_back({stream, std::string(text.string(), text.size())});
  }
}

void reportf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreportf(stream, format, args);
  va_end(args);
}

bool deferError(const ErrorPos& error) {
  if (tCurrent == nullptr) return false;
  tCurrent->mErrors.push_back(error);
  return true;
}
