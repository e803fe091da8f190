// Maps a byte range of an open file into memory with mmap and owns that mapping together with a
// private copy of a name. Since mmap takes only page-aligned file offsets, create maps from the
// page boundary at or below the wanted offset and keeps two views. The base pointer and length are
// what munmap and madvise need; the data pointer and length are the range that was asked for.
// Moving hands both over and empties the source, so a mapping is undone by one object only.
#define LOG_TAG "filemap"

#include "utils/FileMap.h"

#include <errno.h>
#include <log/log.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace quorvex {

namespace {

size_t pageSize() {
  // Read once and kept for the process.
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

}  // namespace

FileMap::FileMap()
    : mFileName(nullptr),
      mBasePtr(nullptr),
      mBaseLength(0),
      mDataOffset(0),
      mDataPtr(nullptr),
      mDataLength(0) {}

FileMap::FileMap(FileMap&& other) noexcept
    : mFileName(std::exchange(other.mFileName, nullptr)),
      mBasePtr(std::exchange(other.mBasePtr, nullptr)),
      mBaseLength(std::exchange(other.mBaseLength, 0)),
      mDataOffset(std::exchange(other.mDataOffset, 0)),
      mDataPtr(std::exchange(other.mDataPtr, nullptr)),
      mDataLength(std::exchange(other.mDataLength, 0)) {}

FileMap& FileMap::operator=(FileMap&& other) noexcept {
  // Without this check a self-move would unmap the view and leave the object empty.
  if (this != &other) {
    release();
    mFileName = std::exchange(other.mFileName, nullptr);
    mBasePtr = std::exchange(other.mBasePtr, nullptr);
    mBaseLength = std::exchange(other.mBaseLength, 0);
    mDataOffset = std::exchange(other.mDataOffset, 0);
    mDataPtr = std::exchange(other.mDataPtr, nullptr);
    mDataLength = std::exchange(other.mDataLength, 0);
  }
  return *this;
}

FileMap::~FileMap() { release(); }

// Puts the object back into its default state, so the destructor of a moved-from object finds a
// null base and unmaps nothing.
void FileMap::release() {
  if (mBasePtr != nullptr) munmap(mBasePtr, mBaseLength);
  free(mFileName);
  mFileName = nullptr;
  mBasePtr = nullptr;
  mBaseLength = 0;
  mDataPtr = nullptr;
  mDataLength = 0;
  mDataOffset = 0;
}

bool FileMap::create(const char* origFileName, int fd, off64_t offset, size_t length,
                     bool readOnly) {
  if (offset < 0) {
    ALOGE("mmap(%lld, %zu) failed: negative offset\n", static_cast<long long>(offset), length);
    return false;
  }
  // With 4096-byte pages, offset 70000 gives adjust 368 and adjOffset 69632.
  const size_t adjust = static_cast<size_t>(offset) % pageSize();
  const off64_t adjOffset = offset - static_cast<off64_t>(adjust);
  if (length > SIZE_MAX - adjust) {
    ALOGE("mmap(%lld, %zu) failed: length too large\n", static_cast<long long>(offset), length);
    return false;
  }
  // An empty range still gets a one-byte view, so the data pointer is valid.
  size_t adjLength = length + adjust;
  // Reached only when length and adjust are both zero; mmap refuses a zero length.
  if (adjLength == 0) adjLength = 1;

  const int prot = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
  void* ptr = mmap(nullptr, adjLength, prot, MAP_SHARED, fd, adjOffset);
  if (ptr == MAP_FAILED) {
    int err = errno;
    ALOGE("mmap(%lld, %zu) failed: %s\n", static_cast<long long>(adjOffset), adjLength,
          strerror(err));
    return false;
  }

  char* name = nullptr;
  if (origFileName != nullptr) {
    name = strdup(origFileName);
    if (name == nullptr) {
      munmap(ptr, adjLength);
      ALOGE("out of memory copying the file name\n");
      return false;
    }
  }

  // The earlier mapping goes only once the new view and name are ready, so a failed create leaves
  // the object as it was.
  release();
  mFileName = name;
  mBasePtr = ptr;
  mBaseLength = adjLength;
  mDataOffset = offset;
  mDataPtr = static_cast<char*>(ptr) + adjust;
  mDataLength = length;
  return true;
}

int FileMap::advise(MapAdvice advice) {
  int hint;
  switch (advice) {
    case NORMAL:
      hint = MADV_NORMAL;
      break;
    case RANDOM:
      hint = MADV_RANDOM;
      break;
    case SEQUENTIAL:
      hint = MADV_SEQUENTIAL;
      break;
    case WILLNEED:
      hint = MADV_WILLNEED;
      break;
    case DONTNEED:
      hint = MADV_DONTNEED;
      break;
    default:
      return -1;
  }
  // The hint covers the whole view, including the adjust bytes before the data, because madvise
  // needs a page-aligned start.
  if (mBasePtr == nullptr) return -1;
  return madvise(mBasePtr, mBaseLength, hint) == 0 ? 0 : -1;
}

}  // namespace quorvex
