// Finding the files of a directory tree that have one of a few extensions,
// with their modification times (for the crunch cache).
#pragma once

#include <vector>

#include "images/DirectoryWalker.h"
#include "utils/KeyedVector.h"
#include "utils/String8.h"
#include "utils/Vector.h"

// Full path to modification time; absent paths count as time 0.
using FileTimes = quorvex::DefaultKeyedVector<quorvex::String8, FileTime>;

class FileFinder {
 public:
  virtual ~FileFinder() = default;
  // Adds every wanted file below `basePath` to `fileStore`; false when
  // `basePath` cannot be read.
  virtual bool findFiles(const quorvex::String8& basePath,
                         const quorvex::Vector<quorvex::String8>& extensions, FileTimes& fileStore,
                         DirectoryWalker* dw) = 0;
};

// Walks the tree with `dw` (and clones of it for subdirectories). Names
// starting with "." are skipped, files and directories alike; extensions
// compare without regard to case. Links to directories are followed, except
// back into a directory the walk is inside of.
class SystemFileFinder : public FileFinder {
 public:
  bool findFiles(const quorvex::String8& basePath,
                 const quorvex::Vector<quorvex::String8>& extensions, FileTimes& fileStore,
                 DirectoryWalker* dw) override;

 private:
  // A directory as the file system knows it, whatever path leads there.
  struct DirectoryId {
    dev_t device;
    ino_t inode;
    bool operator==(const DirectoryId&) const = default;
  };

  bool findFilesBelow(const quorvex::String8& basePath,
                      const quorvex::Vector<quorvex::String8>& extensions, FileTimes& fileStore,
                      DirectoryWalker* dw, std::vector<DirectoryId>* walking);
  static void checkAndAddFile(const quorvex::String8& path, const struct stat& stats,
                              const quorvex::Vector<quorvex::String8>& extensions,
                              FileTimes& fileStore);
};
