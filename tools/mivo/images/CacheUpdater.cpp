/*
 * Carries out the crunch cache's requests on the real file system, counting failed crunches and
 * carrying on after them.
 */
#include "images/CacheUpdater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "images/Images.h"

using namespace quorvex;

namespace {

bool exists(const String8& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

void SystemCacheUpdater::ensureDirectoriesExist(const String8& path) {
  // The missing directories, deepest first.
  std::vector<String8> missing;
  // Climbs until a directory exists or the path is empty: for a/b/c with only a present, it
  // collects a/b/c, then a/b.
  for (String8 dir = path; !dir.isEmpty() && !exists(dir); dir = dir.getPathDir()) {
    missing.push_back(dir);
  }
  // mkdir makes one level only, so parents go first.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) mkdir(it->c_str(), 0777);
}

void SystemCacheUpdater::deleteFile(const String8& path) {
  if (remove(path.c_str()) != 0) fprintf(stderr, "ERROR DELETING %s\n", path.c_str());
}

status_t SystemCacheUpdater::processImage(const String8& source, const String8& dest) {
  ensureDirectoriesExist(dest.getPathDir());
  status_t err = preProcessImageToCache(mBundle, source, dest);
  if (err != NO_ERROR) ++mFailures;
  return err;
}
