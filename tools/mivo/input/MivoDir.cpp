/*
 * Builds, checks and prints the tree of input files, in which a directory maps names to
 * subdirectories and to groups, and a group holds the variants of one file. Slurping reads a host
 * directory recursively and hands regular files to addLeafFile, which finds or makes the group.
 * Clashes between names that differ only in case are not caught while adding; validate() looks for
 * them in the finished tree and stops at the first problem.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/Bundle.h"
#include "common/SourcePos.h"
#include "input/AsciiText.h"
#include "input/DirectoryListing.h"
#include "input/HiddenFiles.h"
#include "input/MivoAssets.h"
#include "quorvexfw/FileType.h"

using namespace quorvex;

status_t MivoDir::addFile(const String8& name, const sp<MivoGroup>& file) {
  if (mFiles.indexOfKey(name) >= 0) return ALREADY_EXISTS;
  mFiles.add(name, file);
  return NO_ERROR;
}

status_t MivoDir::addDir(const String8& name, const sp<MivoDir>& dir) {
  if (mDirs.indexOfKey(name) >= 0) return ALREADY_EXISTS;
  mDirs.add(name, dir);
  return NO_ERROR;
}

void MivoDir::removeFile(const String8& name) { mFiles.removeItem(name); }

void MivoDir::removeDir(const String8& name) { mDirs.removeItem(name); }

// Follows the path from this directory, reusing what exists and creating the rest: with res
// present, res/values adds only values. An empty path returns this directory.
sp<MivoDir> MivoDir::makeDir(const String8& path) {
  MivoDir* dir = this;
  String8 remains = path;
  while (!remains.isEmpty()) {
    const String8 name = remains.walkPath(&remains);
    if (name.isEmpty()) continue;
    const ssize_t i = dir->mDirs.indexOfKey(name);
    if (i >= 0) {
      dir = dir->mDirs.valueAt(i).get();
    } else {
      sp<MivoDir> sub = new MivoDir(name, dir->mPath.appendPathCopy(name));
      dir->mDirs.add(name, sub);
      // The raw pointer stays valid after sub goes out of scope because the parent's map now holds
      // a reference.
      dir = sub.get();
    }
  }
  return dir;
}

status_t MivoDir::addLeafFile(const String8& leafName, const sp<MivoFile>& file, bool overwrite) {
  sp<MivoGroup> group = mFiles.valueFor(leafName);
  // Only an existing group can report a duplicate, since a new one has no variant yet.
  if (group == nullptr) {
    group = new MivoGroup(leafName, mPath.appendPathCopy(leafName));
    mFiles.add(leafName, group);
  }
  return group->addFile(file, overwrite);
}

// The host directories on the way down, each with where it was entered.
struct MivoDir::DirectoryChain {
  // Device and inode identify a directory however it was reached, so a symbolic link to a parent
  // is recognised under its new path.
  struct Link {
    dev_t device;
    ino_t inode;
    String8 path;
  };
  // Holds the current directory and its ancestors, outermost first. The same directory reached
  // twice through siblings is therefore allowed.
  std::vector<Link> links;

  // The directory of `path` already being read further up, or null.
  const Link* find(const struct stat& st) const {
    for (const Link& l : links) {
      if (l.device == st.st_dev && l.inode == st.st_ino) return &l;
    }
    return nullptr;
  }
};

ssize_t MivoDir::slurpFullTree(Bundle* bundle, const String8& srcDir, const MivoGroupEntry& kind,
                               const String8& resType, const sp<FilePathStore>& fullResPaths,
                               bool overwrite) {
  DirectoryChain chain;
  return slurpDirectory(bundle, srcDir, kind, resType, fullResPaths, overwrite, &chain);
}

// Returns the number of files taken in here and below, or a negative status. An error may leave
// links on the chain, because callers pass it straight up and slurpFullTree discards the chain.
ssize_t MivoDir::slurpDirectory(Bundle* bundle, const String8& srcDir, const MivoGroupEntry& kind,
                                const String8& resType, const sp<FilePathStore>& fullResPaths,
                                bool overwrite, DirectoryChain* chain) {
  struct stat st;
  // A failed stat is not reported here; that is left to the listing that follows. The flag makes
  // sure that only a link that was pushed is popped.
  const bool entered = stat(srcDir.string(), &st) == 0;
  if (entered) {
    if (const DirectoryChain::Link* seen = chain->find(st)) {
      fprintf(stderr, "ERROR: directory '%s' leads back to '%s'\n", srcDir.string(),
              seen->path.string());
      return UNKNOWN_ERROR;
    }
    chain->links.push_back({st.st_dev, st.st_ino, srcDir});
  }

  Vector<String8> listed;
  // Sorted order keeps the result, and the choice of which duplicate counts as the original,
  // independent of the order in which the file system lists entries.
  const int err = listDirectorySorted(srcDir, &listed);
  if (err != 0) {
    fprintf(stderr, "ERROR: opendir(%s): %s\n", srcDir.string(), strerror(err));
    return UNKNOWN_ERROR;
  }

  Vector<String8> names;
  for (size_t i = 0; i < listed.size(); i++) {
    if (isHidden(srcDir.string(), listed[i].string())) continue;
    names.add(listed[i]);
    // Recorded before the type is known, so subdirectories and ignored entries are included too.
    if (fullResPaths != nullptr) fullResPaths->add(srcDir.appendPathCopy(listed[i]));
  }

  ssize_t count = 0;
  for (size_t i = 0; i < names.size(); i++) {
    const String8& name = names[i];
    const String8 path = srcDir.appendPathCopy(name);
    const FileType type = getFileType(path.string());
    if (type == kFileTypeDirectory) {
      sp<MivoDir> subdir = mDirs.valueFor(name);
      const bool isNew = subdir == nullptr;
      if (isNew) subdir = new MivoDir(name, mPath.appendPathCopy(name));
      const ssize_t res =
          subdir->slurpDirectory(bundle, path, kind, resType, fullResPaths, overwrite, chain);
      if (res < 0) return res;
      // A new directory joins the tree only if files were found in it, so empty ones leave no
      // trace; an existing one is already there.
      if (res > 0 && isNew) mDirs.add(name, subdir);
      count += res;
    } else if (type == kFileTypeRegular) {
      sp<MivoFile> file = new MivoFile(path, kind, resType);
      const status_t added = addLeafFile(name, file, overwrite);
      if (added != NO_ERROR) return added;
      count++;
    } else if (bundle->getVerbose()) {
      printf("   (ignoring non-file/dir '%s')\n", path.string());
    }
  }
  if (entered) chain->links.pop_back();
  return count;
}

namespace {

// A name that can be stored in a package and extracted on any host.
bool isValidName(const String8& name) {
  const size_t len = name.length();
  if (len < 1 || len > 100) return false;
  for (size_t i = 0; i < len; i++) {
    const char c = name.string()[i];
    // Bytes above 127 fail whether char is signed or not: they are either negative, so below 0x20,
    // or above 0x7E.
    if (c < 0x20 || c > 0x7E || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string lowerCased(const String8& name) {
  std::string s(name.string(), name.length());
  for (char& c : s) c = mivo_ascii::toLower(c);
  return s;
}

// For each key, the index of the next key equal to it ignoring case, or -1.
template <typename Map>
std::vector<ssize_t> nextCaseEqual(const Map& map) {
  std::vector<ssize_t> next(map.size(), -1);
  std::unordered_map<std::string, ssize_t> later;
  // Runs backwards so that the map holds the nearest later index for a name. For the keys A, B, a,
  // the indexes 2 and 1 are entered, then index 0 finds 2, and the result is 2, -1, -1.
  for (size_t i = map.size(); i-- > 0;) {
    auto [it, inserted] = later.emplace(lowerCased(map.keyAt(i)), static_cast<ssize_t>(i));
    if (!inserted) {
      next[i] = it->second;
      it->second = static_cast<ssize_t>(i);
    }
  }
  return next;
}

// For each key of `map`, the first index in `others` of a key equal to it
// ignoring case, or -1.
template <typename Map, typename OtherMap>
std::vector<ssize_t> firstCaseEqualIn(const Map& map, const OtherMap& others) {
  std::unordered_map<std::string, ssize_t> first;
  for (size_t i = 0; i < others.size(); i++) {
    // emplace does nothing for a name already present, which keeps the lowest index.
    first.emplace(lowerCased(others.keyAt(i)), static_cast<ssize_t>(i));
  }
  std::vector<ssize_t> found(map.size(), -1);
  for (size_t i = 0; i < map.size(); i++) {
    auto it = first.find(lowerCased(map.keyAt(i)));
    if (it != first.end()) found[i] = it->second;
  }
  return found;
}

}  // namespace

status_t MivoDir::validate() const {
  // Names compare ignoring case because packages are unpacked on file
  // systems that do.
  const std::vector<ssize_t> nextSame = nextCaseEqual(mFiles);
  const std::vector<ssize_t> dirWithName = firstCaseEqualIn(mFiles, mDirs);
  for (size_t i = 0; i < mFiles.size(); i++) {
    const SourcePos pos(mFiles.valueAt(i)->getPrintableSource(), -1);
    if (!isValidName(mFiles.keyAt(i))) {
      pos.error("Invalid filename.  Unable to add.");
      return UNKNOWN_ERROR;
    }
    // Of two equal names the earlier one reports the clash; the last has -1.
    if (nextSame[i] >= 0) {
      pos.error("File is case-insensitive equivalent to: %s",
                mFiles.valueAt(nextSame[i])->getPrintableSource().string());
      return UNKNOWN_ERROR;
    }
    if (dirWithName[i] >= 0) {
      pos.error("File conflicts with dir from: %s",
                mDirs.valueAt(dirWithName[i])->getPrintableSource().string());
      return UNKNOWN_ERROR;
    }
  }

  // Clashes with files were covered by the loop above, so directories are compared among
  // themselves only.
  const std::vector<ssize_t> nextSameDir = nextCaseEqual(mDirs);
  for (size_t i = 0; i < mDirs.size(); i++) {
    const sp<MivoDir>& dir = mDirs.valueAt(i);
    const SourcePos pos(dir->getPrintableSource(), -1);
    if (!isValidName(mDirs.keyAt(i))) {
      pos.error("Invalid directory name, unable to add.");
      return UNKNOWN_ERROR;
    }
    if (nextSameDir[i] >= 0) {
      pos.error("Directory is case-insensitive equivalent to: %s",
                mDirs.valueAt(nextSameDir[i])->getPrintableSource().string());
      return UNKNOWN_ERROR;
    }
    const status_t err = dir->validate();
    if (err != NO_ERROR) return err;
  }
  return NO_ERROR;
}

void MivoDir::print(const String8& prefix) const {
  for (size_t i = 0; i < mDirs.size(); i++) {
    mDirs.valueAt(i)->print(prefix);
  }
  for (size_t i = 0; i < mFiles.size(); i++) {
    const sp<MivoGroup>& group = mFiles.valueAt(i);
    printf("%s%s\n", prefix.string(), group->getPath().string());
    const auto& files = group->getFiles();
    for (size_t j = 0; j < files.size(); j++) {
      const sp<MivoFile>& file = files.valueAt(j);
      // With an empty type this is the qualifiers alone, so the default configuration prints as
      // ().
      const String8 config = file->getGroupEntry().toDirName(String8());
      if (file->hasData()) {
        printf("%s  Gen: (%s) %zu bytes\n", prefix.string(), config.string(), file->getSize());
      } else {
        printf("%s  Src: (%s) %s\n", prefix.string(), config.string(),
               file->getPrintableSource().string());
      }
    }
  }
}

// A directory does not store where it came from, so the answer is derived: a first file from
// res/values/a.xml gives res/values. Without files the first subdirectory is asked, and an empty
// directory falls back to its path in the tree.
String8 MivoDir::getPrintableSource() const {
  if (mFiles.size() > 0) return mFiles.valueAt(0)->getPrintableSource().getPathDir();
  if (mDirs.size() > 0) return mDirs.valueAt(0)->getPrintableSource().getPathDir();
  return mPath;
}
