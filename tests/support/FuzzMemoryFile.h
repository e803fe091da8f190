// An in-memory file that code under test can open by name: the fuzz targets
// hand each input to readers and commands that take a path, without touching
// the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mivo_test {

class MemoryFile {
 public:
  // Ends the process when the file cannot be made: a fuzz target cannot run
  // without it.
  explicit MemoryFile(const char* name);
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return mFd; }
  // A name under /proc/self/fd that opens this file.
  const char* path() const { return mPath.c_str(); }
  // Replaces the whole content; false when it cannot be written.
  bool setContents(const uint8_t* data, size_t size);

 private:
  int mFd;
  std::string mPath;
};

}  // namespace mivo_test
