#include "images/FileFinder.h"

using namespace quorvex;

bool SystemFileFinder::findFiles(const String8& basePath, const Vector<String8>& extensions,
                                 FileTimes& fileStore, DirectoryWalker* dw) {
  if (!dw->openDir(basePath)) return false;
  while (struct dirent* entry = dw->nextEntry()) {
    // Hidden files and directories, and "." and "..".
    if (entry->d_name[0] == '.') continue;
    const String8 fullPath = basePath.appendPathCopy(entry->d_name);
    const struct stat& stats = *dw->entryStats();
    if (S_ISDIR(stats.st_mode)) {
      std::unique_ptr<DirectoryWalker> sub = dw->clone();
      findFiles(fullPath, extensions, fileStore, sub.get());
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
    if (ext == wanted) {
      fileStore.add(path, modificationTime(stats));
      return;
    }
  }
}
