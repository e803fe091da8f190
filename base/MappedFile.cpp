/*
 * Maps a byte range that may start anywhere, although mmap accepts only page-aligned file offsets.
 * FromFd widens the range down to a page boundary and remembers the distance, and the destructor
 * unmaps the widened view.
 */
#include "base/MappedFile.h"

#include <errno.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

namespace quorvex::base {

namespace {

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::FromFd(int fd, off64_t offset, size_t length, int prot) {
  if (offset < 0) {
    errno = EINVAL;
    return nullptr;
  }
  // With 4096-byte pages, offset 70000 gives adjust 368 and start 69632, so a length of 1000 needs
  // a view of 1368 bytes.
  const size_t adjust = static_cast<size_t>(offset) % pageSize();
  const off64_t start = offset - static_cast<off64_t>(adjust);
  // Checked before the sum below, which would otherwise wrap to a small view.
  if (length > SIZE_MAX - adjust) {
    errno = EINVAL;
    return nullptr;
  }
  // An empty range still gets a (one-byte) view so that data() is valid.
  const size_t viewLength = length + adjust == 0 ? 1 : length + adjust;
  void* base = mmap(nullptr, viewLength, prot, MAP_SHARED, fd, start);
  if (base == MAP_FAILED) return nullptr;
  return std::unique_ptr<MappedFile>(
      new MappedFile(static_cast<char*>(base), viewLength, adjust, length));
}

MappedFile::~MappedFile() { munmap(mBase, mViewLength); }

}  // namespace quorvex::base
