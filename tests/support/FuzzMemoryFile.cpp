/*
 * Backs each input with a memfd, reachable by path through this process's descriptor.
 */
#include "FuzzMemoryFile.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

namespace mivo_test {

MemoryFile::MemoryFile(const char* name) : mFd(memfd_create(name, 0)) {
  if (mFd < 0) {
    perror("memfd_create");
    abort();
  }
  mPath = "/proc/self/fd/" + std::to_string(mFd);
}

// Truncating first keeps no tail of a longer earlier input.
bool MemoryFile::setContents(const uint8_t* data, size_t size) {
  return ftruncate(mFd, 0) == 0 && pwrite(mFd, data, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace mivo_test
