// What the crunch cache does to its destination tree: create directories,
// delete stale files, crunch an image. An interface so that the cache's
// comparison logic can be tried without touching the file system.
#pragma once

#include <cstddef>

#include "utils/Errors.h"
#include "utils/String8.h"

class Bundle;

class CacheUpdater {
 public:
  virtual ~CacheUpdater() = default;
  // Creates the directory `path` and any missing parents.
  virtual void ensureDirectoriesExist(const quorvex::String8& path) = 0;
  virtual void deleteFile(const quorvex::String8& path) = 0;
  // Crunches `source` into `dest`.
  virtual quorvex::status_t processImage(const quorvex::String8& source,
                                         const quorvex::String8& dest) = 0;
};

// The real file system, crunching with preProcessImageToCache.
class SystemCacheUpdater : public CacheUpdater {
 public:
  explicit SystemCacheUpdater(const Bundle* bundle) : mBundle(bundle) {}

  void ensureDirectoriesExist(const quorvex::String8& path) override;
  // Prints "ERROR DELETING <path>" when the file cannot be removed.
  void deleteFile(const quorvex::String8& path) override;
  // Creates the destination's directory first.
  quorvex::status_t processImage(const quorvex::String8& source,
                                 const quorvex::String8& dest) override;

  // The images that could not be crunched so far.
  size_t failureCount() const { return mFailures; }

 private:
  const Bundle* mBundle;
  size_t mFailures = 0;
};
