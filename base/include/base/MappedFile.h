// A read or write view of a range of an open file. The view is mapped from
// the range's start rounded down to a page boundary; data() and size() refer
// to the requested range only. The mapping is released when the object goes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

namespace quorvex::base {

class MappedFile {
 public:
  // Maps [offset, offset + length) of `fd` with the given protection
  // (PROT_READ, PROT_WRITE). Returns nullptr with errno set on failure.
  static std::unique_ptr<MappedFile> FromFd(int fd, off64_t offset, size_t length, int prot);

  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  char* data() const { return mBase + mOffset; }
  size_t size() const { return mSize; }

 private:
  MappedFile(char* base, size_t viewLength, size_t offset, size_t size)
      : mBase(base), mViewLength(viewLength), mOffset(offset), mSize(size) {}

  char* mBase;         // start of the mapped view (page aligned)
  size_t mViewLength;  // length of the mapped view
  size_t mOffset;      // distance from the view's start to the requested byte
  size_t mSize;        // requested length
};

}  // namespace quorvex::base
