// Reading a directory entry by entry, with each entry's file status: the
// crunch cache's only window on directories, so that tests can stand in a
// fake tree for the file system.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>

#include "utils/String8.h"

// A modification time in nanoseconds since the epoch.
using FileTime = int64_t;

inline FileTime modificationTime(const struct stat& st) {
  return static_cast<FileTime>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

class DirectoryWalker {
 public:
  virtual ~DirectoryWalker() = default;

  // Starts reading the directory at `path`; false when it cannot be opened.
  virtual bool openDir(const quorvex::String8& path) = 0;
  virtual bool openDir(const char* path) = 0;
  // The next entry (including "." and ".."), or null at the end.
  virtual struct dirent* nextEntry() = 0;
  // The status of the entry nextEntry() returned last.
  virtual struct stat* entryStats() = 0;
  virtual void closeDir() = 0;
  // A new walker of the same kind, for a subdirectory.
  virtual std::unique_ptr<DirectoryWalker> clone() = 0;

 protected:
  struct dirent* mEntry = nullptr;
  struct stat mStats = {};
  quorvex::String8 mBasePath;
};

// The real file system. The status of an entry is that of what it names
// (links followed); an entry whose status cannot be read has an all-zero
// status, which is neither a file nor a directory.
class SystemDirectoryWalker : public DirectoryWalker {
 public:
  SystemDirectoryWalker() = default;
  ~SystemDirectoryWalker() override;
  SystemDirectoryWalker(const SystemDirectoryWalker&) = delete;
  SystemDirectoryWalker& operator=(const SystemDirectoryWalker&) = delete;

  bool openDir(const quorvex::String8& path) override;
  bool openDir(const char* path) override;
  struct dirent* nextEntry() override;
  struct stat* entryStats() override {
    return &mStats;
  }
  void closeDir() override;
  std::unique_ptr<DirectoryWalker> clone() override;

 private:
  DIR* mDir = nullptr;
};
