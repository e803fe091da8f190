// Keeps a destination tree of crunched PNGs in step with a source resource
// tree: images that are new or newer than their crunched copy are crunched
// again, and crunched copies whose source is gone are deleted.
#pragma once

#include <cstddef>

#include "images/CacheUpdater.h"
#include "images/FileFinder.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class CrunchCache {
 public:
  // Looks at both trees through `ff` (not owned, kept for the cache's life).
  CrunchCache(const quorvex::String8& sourcePath, const quorvex::String8& destPath, FileFinder* ff);

  // Brings the destination up to date through `cu` (every image when
  // `forceOverwrite`); the number of images it tried to crunch.
  size_t crunch(CacheUpdater* cu, bool forceOverwrite = false);

  // Whether the source of `relativePath` is newer than its crunched copy.
  bool needsUpdating(const quorvex::String8& relativePath) const;

 private:
  void loadFiles();

  quorvex::String8 mSourcePath;
  quorvex::String8 mDestPath;
  quorvex::Vector<quorvex::String8> mExtensions;
  FileTimes mSourceFiles;
  FileTimes mDestFiles;
  FileFinder* mFileFinder;
};
