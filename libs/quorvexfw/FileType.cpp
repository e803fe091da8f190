// File kind and modification time of host files.
#include "quorvexfw/FileType.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

namespace quorvex {

// Uses stat, which follows symbolic links: a link is classed by its target, and a dangling one
// counts as nonexistent.
FileType getFileType(const char* fileName) {
  struct stat sb;
  if (stat(fileName, &sb) < 0) {
    // ENOTDIR means that a parent in the path is no directory, so the file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return kFileTypeNonexistent;
    fprintf(stderr, "getFileType got errno=%d on '%s'\n", errno, fileName);
    return kFileTypeUnknown;
  }
  if (S_ISREG(sb.st_mode)) return kFileTypeRegular;
  if (S_ISDIR(sb.st_mode)) return kFileTypeDirectory;
  if (S_ISCHR(sb.st_mode)) return kFileTypeCharDev;
  if (S_ISBLK(sb.st_mode)) return kFileTypeBlockDev;
  if (S_ISFIFO(sb.st_mode)) return kFileTypeFifo;
  // Sockets, for example, end up here.
  return kFileTypeUnknown;
}

time_t getFileModDate(const char* fileName) {
  struct stat sb;
  if (stat(fileName, &sb) < 0) return static_cast<time_t>(-1);
  return sb.st_mtime;
}

}  // namespace quorvex
