// A file that takes the place of another only once it is complete: it is
// written under a temporary name in the destination's directory, then
// flushed and renamed over the destination in one step. Whoever looks at
// the destination (or a crash at any moment) sees either the old file or
// the whole new one, never a part. A file that replaces another is synced
// before the rename, and the directory after it, so that even a power loss
// leaves one of the two; a file with nothing to replace is not synced,
// which costs a build nothing (a new file lost to a power loss is simply
// not there).
//
// The temporary file gets the destination's permission bits (and, where the
// process may, its owner); a file with nothing to replace gets the mode a
// newly created file would (0666 less the umask). Until commit() succeeds
// the temporary file is removed again by discard(), by the destructor, and
// when the process is ended by SIGINT, SIGTERM or SIGHUP.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "utils/Errors.h"

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates an empty temporary file beside `destination`, open for reading
  // and writing. `replaced` is the state of the file it will replace (whose
  // mode and owner it takes), or null when there is none. NAME_NOT_FOUND or
  // PERMISSION_DENIED when the directory is missing or not writable,
  // UNKNOWN_ERROR otherwise.
  quorvex::status_t create(const std::string& destination, const struct stat* replaced);

  bool active() const { return mFp != nullptr; }
  FILE* stream() const { return mFp; }
  const std::string& tempPath() const { return mTempPath; }

  // Flushes the file (and syncs it when it replaces one), renames it over
  // the destination and syncs the directory. On success the stream, which now reads the
  // destination, passes to the caller through `committed`. On failure the temporary file is removed
  // and the destination is as it was.
  quorvex::status_t commit(FILE** committed);

  // Closes and removes the temporary file, if any.
  void discard();

 private:
  FILE* mFp = nullptr;
  std::string mTempPath;
  std::string mDestination;
  int mCleanupSlot = -1;
  bool mReplaces = false;
};
