/*
 * Walks one directory at a time, keeping the handle, the current entry and its stat data; opening
 * another directory closes the previous one first.
 */
#include "images/DirectoryWalker.h"

#include <cstring>

using namespace quorvex;

SystemDirectoryWalker::~SystemDirectoryWalker() { closeDir(); }

bool SystemDirectoryWalker::openDir(const String8& path) {
  closeDir();
  mBasePath = path;
  mDir = opendir(path.c_str());
  return mDir != nullptr;
}

bool SystemDirectoryWalker::openDir(const char* path) { return openDir(String8(path)); }

struct dirent* SystemDirectoryWalker::nextEntry() {
  if (mDir == nullptr) return nullptr;
  mEntry = readdir(mDir);
  if (mEntry == nullptr) return nullptr;
  const String8 fullPath = mBasePath.appendPathCopy(mEntry->d_name);
  // An entry that cannot be examined, such as a dangling link, is still returned, with zeroed data
  // instead of the previous entry's.
  if (stat(fullPath.c_str(), &mStats) != 0) memset(&mStats, 0, sizeof(mStats));
  return mEntry;
}

void SystemDirectoryWalker::closeDir() {
  if (mDir != nullptr) closedir(mDir);
  mDir = nullptr;
  mEntry = nullptr;
}

std::unique_ptr<DirectoryWalker> SystemDirectoryWalker::clone() {
  return std::make_unique<SystemDirectoryWalker>();
}
