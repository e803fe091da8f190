// A memory-mapped view of a range of an open file, for reading archives and
// assets without copying. The view starts at the range's offset rounded down
// to a page boundary; getDataPtr() points at the requested first byte.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace quorvex {

class FileMap {
 public:
  FileMap();
  FileMap(FileMap&& other) noexcept;
  FileMap& operator=(FileMap&& other) noexcept;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  // Unmaps the view and frees the name.
  ~FileMap();

  // Maps [offset, offset + length) of `fd` (read-only or writable, shared
  // with the file). `origFileName` (may be NULL) is copied. On failure an
  // error is logged under the tag "filemap" and false is returned.
  bool create(const char* origFileName, int fd, off64_t offset, size_t length, bool readOnly);

  const char* getFileName() const { return mFileName; }
  void* getDataPtr() const { return mDataPtr; }
  size_t getDataLength() const { return mDataLength; }
  off64_t getDataOffset() const { return mDataOffset; }

  enum MapAdvice { NORMAL, RANDOM, SEQUENTIAL, WILLNEED, DONTNEED };
  // Passes an access hint on to the host; 0 on success, -1 otherwise.
  int advise(MapAdvice advice);

 private:
  void release();

  char* mFileName;
  void* mBasePtr;
  size_t mBaseLength;
  off64_t mDataOffset;
  void* mDataPtr;
  size_t mDataLength;
};

}  // namespace quorvex
