// The kind and modification time of a host file, as the asset manager, the
// input tree and the package writer need them.
#pragma once

#include <time.h>

namespace quorvex {

enum FileType {
  kFileTypeUnknown = 0,
  kFileTypeNonexistent,
  kFileTypeRegular,
  kFileTypeDirectory,
  kFileTypeCharDev,
  kFileTypeBlockDev,
  kFileTypeFifo,
  kFileTypeSymlink,
  kFileTypeSocket,
};

// Follows links. A missing file (or a path through a non-directory) is
// kFileTypeNonexistent; other failures print a message to standard error and
// give kFileTypeUnknown.
FileType getFileType(const char* fileName);

// Modification time in seconds, or -1 when the file's status can't be read.
time_t getFileModDate(const char* fileName);

}  // namespace quorvex
