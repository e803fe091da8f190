// Reading the inputs of a package build into the tree: the manifest, the
// asset directories, the resource directories with their overlays, and raw
// directories.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/Bundle.h"
#include "input/DirectoryListing.h"
#include "input/HiddenFiles.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"
#include "quorvexfw/FileType.h"

using namespace quorvex;

namespace {

// Prints the error for an input directory that is missing or not a
// directory; `what` names the kind of directory.
bool checkInputDirectory(const char* dir, const char* what) {
  const FileType type = getFileType(dir);
  if (type == kFileTypeNonexistent) {
    fprintf(stderr, "ERROR: %s directory '%s' does not exist\n", what, dir);
    return false;
  }
  if (type != kFileTypeDirectory) {
    fprintf(stderr, "ERROR: '%s' is not a directory\n", dir);
    return false;
  }
  return true;
}

const char* plural(ssize_t count) { return count == 1 ? "" : "s"; }

}  // namespace

ssize_t MivoAssets::slurpFromArgs(Bundle* bundle) {
  ssize_t totalCount = 0;

  if (bundle->getQuorvexManifestFile() != nullptr) {
    const String8 manifest(bundle->getQuorvexManifestFile());
    if (addFile(manifest.getPathLeaf(), MivoGroupEntry(), manifest.getPathDir(), nullptr,
                String8()) == nullptr) {
      return UNKNOWN_ERROR;
    }
    totalCount++;
  }

  // The options record holds the asset directories last first; overwriting
  // lets the one given first on the command line win.
  const Vector<const char*>& assetDirs = bundle->getAssetSourceDirs();
  if (assetDirs.size() > 0) {
    sp<MivoDir> assets = makeDir(String8(kAssetDir));
    for (size_t i = 0; i < assetDirs.size(); i++) {
      const char* dir = assetDirs[i];
      if (!checkInputDirectory(dir, "asset")) return UNKNOWN_ERROR;
      const ssize_t count = assets->slurpFullTree(bundle, String8(dir), MivoGroupEntry(), String8(),
                                                  mFullAssetPaths, true);
      if (count < 0) return count;
      if (count > 0) addGroupEntry(MivoGroupEntry());
      totalCount += count;
      if (bundle->getVerbose()) {
        printf("Found %zd custom asset file%s in %s\n", count, plural(count), dir);
      }
    }
  }

  // The first resource directory in the record (the last on the command
  // line) is this tree; each further one becomes the overlay of the one
  // before, so the first given on the command line is the last overlay.
  const Vector<const char*>& resDirs = bundle->getResourceSourceDirs();
  MivoAssets* current = this;
  for (size_t i = 0; i < resDirs.size(); i++) {
    const char* dir = resDirs[i];
    if (!checkInputDirectory(dir, "resource")) return UNKNOWN_ERROR;
    if (i > 0) {
      sp<MivoAssets> overlay = new MivoAssets();
      overlay->setFullResPaths(mFullResPaths);
      current->setOverlay(overlay);
      current = overlay.get();
    }
    const ssize_t count = current->slurpResourceTree(bundle, String8(dir));
    if (count < 0) return count;
    if (i > 0 && count > 0) {
      const status_t err = current->filter(bundle);
      if (err != NO_ERROR) return err;
    }
    totalCount += count;
  }

  for (int arg = 0; arg < bundle->getFileSpecCount(); arg++) {
    const char* dir = bundle->getFileSpecEntry(arg);
    if (!checkInputDirectory(dir, "input")) return UNKNOWN_ERROR;
    if (bundle->getVerbose()) printf("Processing raw dir '%s'\n", dir);
    const ssize_t count =
        slurpFullTree(bundle, String8(dir), MivoGroupEntry(), String8(), mFullAssetPaths);
    if (count < 0) return count;
    totalCount += count;
    if (bundle->getVerbose()) printf("Found %zd asset file%s in %s\n", count, plural(count), dir);
  }

  status_t err = validate();
  if (err != NO_ERROR) return err;
  err = filter(bundle);
  if (err != NO_ERROR) return err;
  return totalCount;
}

ssize_t MivoAssets::slurpResourceTree(Bundle* bundle, const String8& srcDir) {
  Vector<String8> names;
  const int listErr = listDirectorySorted(srcDir, &names);
  if (listErr != 0) {
    fprintf(stderr, "ERROR: opendir(%s): %s\n", srcDir.string(), strerror(listErr));
    return UNKNOWN_ERROR;
  }

  const char* maxResVersion = bundle->getMaxResVersion();
  bool invalidName = false;
  ssize_t totalCount = 0;
  for (size_t i = 0; i < names.size(); i++) {
    const String8& name = names[i];
    if (isHidden(srcDir.string(), name.string())) continue;

    MivoGroupEntry group;
    String8 resType;
    if (!group.initFromDirName(name.string(), &resType)) {
      // Keep going, so that one run names every bad directory.
      fprintf(stderr, "invalid resource directory name: %s %s\n", srcDir.string(), name.string());
      invalidName = true;
      continue;
    }

    if (maxResVersion != nullptr) {
      const int maxRes = atoi(maxResVersion);
      if (static_cast<int>(group.toParams().sdkVersion) > maxRes) {
        fprintf(stderr, "max res %d, skipping %s\n", maxRes, name.string());
        continue;
      }
    }

    const String8 subdirName = srcDir.appendPathCopy(name);
    if (getFileType(subdirName.string()) != kFileTypeDirectory) {
      if (bundle->getVerbose()) fprintf(stderr, "   (ignoring file '%s')\n", subdirName.string());
      continue;
    }

    sp<MivoDir> dir = makeDir(resType);
    const ssize_t count = dir->slurpFullTree(bundle, subdirName, group, resType, mFullResPaths);
    if (count < 0) return count;
    if (count > 0) {
      addGroupEntry(group);
      totalCount += count;
    }
    if (resDir(resType) == nullptr) mResDirs.add(dir);
  }
  // Every other directory has been read by now; the scan as a whole fails.
  if (invalidName) return -1;
  return totalCount;
}
