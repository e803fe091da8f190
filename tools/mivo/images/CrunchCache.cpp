/*
 * Compares two listings of PNG files, path to modification time, taken when the cache is built.
 * crunch uses them up as it goes: each source entry is handled and removed together with its copy,
 * so the destination entries that remain are stale. Both listings are then read again.
 */
#include "images/CrunchCache.h"

#include <algorithm>

using namespace quorvex;

CrunchCache::CrunchCache(const String8& sourcePath, const String8& destPath, FileFinder* ff)
    : mSourcePath(sourcePath), mDestPath(destPath), mFileFinder(ff) {
  mExtensions.add(String8(".png"));
  loadFiles();
}

void CrunchCache::loadFiles() {
  mSourceFiles.clear();
  mDestFiles.clear();
  SystemDirectoryWalker dw;
  mFileFinder->findFiles(mSourcePath, mExtensions, mSourceFiles, &dw);
  mFileFinder->findFiles(mDestPath, mExtensions, mDestFiles, &dw);
}

size_t CrunchCache::crunch(CacheUpdater* cu, bool forceOverwrite) {
  size_t numFilesUpdated = 0;
  while (!mSourceFiles.isEmpty()) {
    const String8& fullPath = mSourceFiles.keyAt(0);
    const char* relative = fullPath.c_str() + std::min(mSourcePath.size(), fullPath.size());
    if (*relative == '/') ++relative;
    // An owned copy, since fullPath refers to the entry removed below while the relative path is
    // still needed after that.
    const String8 relativePath(relative);
    if (forceOverwrite || needsUpdating(relativePath)) {
      cu->processImage(mSourcePath.appendPathCopy(relativePath),
                       mDestPath.appendPathCopy(relativePath));
      ++numFilesUpdated;
    }
    mSourceFiles.removeItemsAt(0);
    mDestFiles.removeItem(mDestPath.appendPathCopy(relativePath));
  }
  // What is left has no source any more.
  for (size_t i = 0; i < mDestFiles.size(); ++i) cu->deleteFile(mDestFiles.keyAt(i));
  loadFiles();
  return numFilesUpdated;
}

// Must be asked while the source entry is still listed. Equal times count as up to date.
bool CrunchCache::needsUpdating(const String8& relativePath) const {
  const FileTime sourceTime = mSourceFiles.valueFor(mSourcePath.appendPathCopy(relativePath));
  const FileTime destTime = mDestFiles.valueFor(mDestPath.appendPathCopy(relativePath));
  return sourceTime > destTime;
}
