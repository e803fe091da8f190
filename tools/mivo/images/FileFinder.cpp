/*
 * Collects matching files by depth-first recursion: findFiles() notes the identity of the base
 * directory and hands over to findFilesBelow(), which calls itself per subdirectory and passes
 * regular files to checkAndAddFile(). The `walking` vector, shared by the whole recursion, is a
 * stack of the directories the walk is inside of. Matches are added to the caller's `fileStore`,
 * which is not cleared first.
 */
#include "images/FileFinder.h"

#include <algorithm>

using namespace quorvex;

bool SystemFileFinder::findFiles(const String8& basePath, const Vector<String8>& extensions,
                                 FileTimes& fileStore, DirectoryWalker* dw) {
  std::vector<DirectoryId> walking;
  struct stat st;
  if (stat(basePath.c_str(), &st) == 0) walking.push_back({st.st_dev, st.st_ino});
  return findFilesBelow(basePath, extensions, fileStore, dw, &walking);
}

bool SystemFileFinder::findFilesBelow(const String8& basePath, const Vector<String8>& extensions,
                                      FileTimes& fileStore, DirectoryWalker* dw,
                                      std::vector<DirectoryId>* walking) {
  if (!dw->openDir(basePath)) return false;
  while (struct dirent* entry = dw->nextEntry()) {
    // Hidden files and directories, and "." and "..".
    if (entry->d_name[0] == '.') continue;
    const String8 fullPath = basePath.appendPathCopy(entry->d_name);
    const struct stat& stats = *dw->entryStats();
    if (S_ISDIR(stats.st_mode)) {
      // A link back to a directory that is being walked would repeat the
      // tree below it without end.
      const DirectoryId id = {stats.st_dev, stats.st_ino};
      if (std::find(walking->begin(), walking->end(), id) != walking->end()) continue;
      // Popped after the recursion, so only ancestors are excluded: a directory reached through
      // two sibling links is walked twice, its files listed under both paths.
      walking->push_back(id);
      std::unique_ptr<DirectoryWalker> sub = dw->clone();
      // The result is dropped: a subdirectory that cannot be opened is passed over and the walk
      // goes on.
      findFilesBelow(fullPath, extensions, fileStore, sub.get(), walking);
      walking->pop_back();
    } else if (S_ISREG(stats.st_mode)) {
      checkAndAddFile(fullPath, stats, extensions, fileStore);
    }
  }
  dw->closeDir();
  return true;
}

void SystemFileFinder::checkAndAddFile(const String8& path, const struct stat& stats,
                                       const Vector<String8>& extensions, FileTimes& fileStore) {
  String8 ext = path.getPathExtension();
  ext.toLower();
  for (size_t i = 0; i < extensions.size(); ++i) {
    String8 wanted = extensions[i].getPathExtension();
    wanted.toLower();
    // The first match returns, so an extension listed twice adds the path once.
    if (ext == wanted) {
      fileStore.add(path, modificationTime(stats));
      return;
    }
  }
}
