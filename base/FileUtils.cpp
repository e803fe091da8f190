/*
 * Each loop advances its pointer and shrinks the count by what the kernel actually moved, so a
 * short transfer just leads to another call. A count of zero succeeds without touching the
 * descriptor.
 */
#include "base/FileUtils.h"

#include <errno.h>
#include <unistd.h>

namespace quorvex::base {

bool ReadFully(int fd, void* data, size_t byteCount) {
  char* p = static_cast<char*>(data);
  while (byteCount > 0) {
    ssize_t n = read(fd, p, byteCount);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file and leaves errno alone; bytes read so far stay in the buffer.
    if (n <= 0) return false;
    p += n;
    byteCount -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadFullyAtOffset(int fd, void* data, size_t byteCount, off64_t offset) {
  char* p = static_cast<char*>(data);
  while (byteCount > 0) {
    ssize_t n = pread64(fd, p, byteCount, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    byteCount -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

bool WriteFully(int fd, const void* data, size_t byteCount) {
  const char* p = static_cast<const char*>(data);
  while (byteCount > 0) {
    ssize_t n = write(fd, p, byteCount);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A write that returns zero sets no errno, so one is supplied here.
      errno = EIO;
      return false;
    }
    p += n;
    byteCount -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace quorvex::base
