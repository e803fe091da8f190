/*
 * Gathers a build's resource files by type, folds overlays into those sets, and registers the
 * result. The sets and groups are reference counted and changed in place, so a merge is seen by
 * everyone who holds the same group. Collecting comes first, for the base tree and for each
 * overlay, because merging reads the type maps; registering comes after merging, so that the table
 * sees the files that won. Errors in single files are gathered while the walk goes on, and show up
 * in the final status.
 */
#include "compile/pipeline/ResourceFiles.h"

#include <cstdio>

#include "cli/Bundle.h"
#include "compile/pipeline/ResourceDirIterator.h"
#include "compile/table/ResourceTable.h"
#include "images/PreProcessImages.h"

using namespace quorvex;

namespace {

// Tests one UTF-16 unit, so upper case, '-' and anything outside ASCII fail. '.' passes, though a
// resource name cut at its first '.' holds none.
bool isValidFileNameChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

void printFlavors(const char* what, const MivoGroup& group) {
  const auto& files = group.getFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    printf("%s %zd has flavor %s\n", what, static_cast<ssize_t>(i),
           files.keyAt(i).toParams().toString().string());
  }
}

// One overlay group whose name the base set already has: each overlay file
// replaces the base file of its configuration.
void mergeOverlayGroup(Bundle* bundle, const sp<MivoAssets>& assets, const sp<MivoGroup>& base,
                       const sp<MivoGroup>& overlay) {
  if (bundle->getVerbose()) {
    printFlavors("baseFile", *base);
    printFlavors("overlayFile", *overlay);
  }
  const auto& overlayFiles = overlay->getFiles();
  for (size_t i = 0; i < overlayFiles.size(); ++i) {
    const MivoGroupEntry& entry = overlayFiles.keyAt(i);
    const String8 flavor = entry.toParams().toString();
    // Looked up afresh for every overlay file, since each removal and addition below can shift the
    // positions in the base group.
    const ssize_t match = base->getFiles().indexOfKey(entry);
    if (match >= 0) {
      if (bundle->getVerbose()) {
        printf("found a match (%zd) for overlay file %s, for flavor %s\n", match,
               overlay->getLeaf().string(), flavor.string());
      }
      // The old file leaves before the new one enters, so the group holds one file for this
      // configuration.
      base->removeFile(static_cast<size_t>(match));
    } else {
      printf("nothing matches overlay file %s, for flavor %s\n", overlay->getLeaf().string(),
             flavor.string());
    }
    base->addFile(overlayFiles.valueAt(i));
    // Done for matched and unmatched files alike, so the base assets also learn of configurations
    // that only an overlay brings.
    assets->addGroupEntry(entry);
  }
}

}  // namespace

void collect_files(const sp<MivoAssets>& assets, ResourceTypeMap* resources) {
  // Copied: removing a directory from the tree must not disturb the walk.
  const Vector<sp<MivoDir>> dirs = assets->resDirs();
  for (const sp<MivoDir>& dir : dirs) {
    const auto& groups = dir->getFiles();
    for (size_t i = 0; i < groups.size(); ++i) {
      const sp<MivoGroup>& group = groups.valueAt(i);
      const auto& files = group->getFiles();
      // An empty group has no first file to take the type from.
      if (files.isEmpty()) continue;
      const String8& resType = files.valueAt(0)->getResourceType();
      const String8& leaf = groups.keyAt(i);

      const ssize_t index = resources->indexOfKey(resType);
      if (index < 0) {
        sp<ResourceTypeSet> set = new ResourceTypeSet();
        // The set takes the directory's own group, not a copy. With layout/main.xml and
        // layout-land/main.xml, the first directory's group is stored under "main.xml" and the
        // second directory's file is later added to that same group.
        set->add(leaf, group);
        resources->add(resType, set);
        continue;
      }
      const sp<ResourceTypeSet>& set = resources->valueAt(index);
      const ssize_t existing = set->indexOfKey(leaf);
      if (existing < 0) {
        set->add(leaf, group);
        continue;
      }
      const sp<MivoGroup>& into = set->valueAt(existing);
      for (size_t f = 0; f < files.size(); ++f) into->addFile(files.valueAt(f));
    }
    // The groups outlive their directory here because the sets hold references to them.
    assets->removeDir(dir->getLeaf());
  }
}

void applyFileOverlay(Bundle* bundle, const sp<MivoAssets>& assets, sp<ResourceTypeSet>* baseSet,
                      const char* resType) {
  if (bundle->getVerbose()) printf("applyFileOverlay for %s\n", resType);
  const String8 type(resType);
  // Overlays are applied in chain order, each onto the result of the ones before, so for the same
  // name and configuration the last overlay in the chain wins.
  for (sp<MivoAssets> overlay = assets->getOverlay(); overlay != nullptr;
       overlay = overlay->getOverlay()) {
    ResourceTypeMap* overlayRes = overlay->getResources();
    if (overlayRes == nullptr) continue;
    const ssize_t index = overlayRes->indexOfKey(type);
    if (index < 0) continue;
    const sp<ResourceTypeSet> overlaySet = overlayRes->valueAt(index);
    for (size_t i = 0; i < overlaySet->size(); ++i) {
      const String8& key = overlaySet->keyAt(i);
      const sp<MivoGroup>& group = overlaySet->valueAt(i);
      if (bundle->getVerbose()) printf("trying overlaySet Key=%s\n", key.string());
      // A null base set counts as having no match, which leads to its creation below.
      const ssize_t baseIndex = *baseSet != nullptr ? (*baseSet)->indexOfKey(key) : -1;
      if (baseIndex >= 0) {
        mergeOverlayGroup(bundle, assets, (*baseSet)->valueAt(baseIndex), group);
        continue;
      }
      if (*baseSet == nullptr) {
        *baseSet = new ResourceTypeSet();
        // The new set goes into the base assets' map as well as to the caller through `baseSet`,
        // so both refer to one set.
        assets->getResources()->add(type, *baseSet);
      }
      (*baseSet)->add(key, group);
      const auto& files = group->getFiles();
      for (size_t f = 0; f < files.size(); ++f) assets->addGroupEntry(files.keyAt(f));
    }
  }
}

status_t preProcessImages(const Bundle* bundle, const sp<MivoAssets>& assets,
                          const sp<ResourceTypeSet>& set, const char* resType) {
  if (bundle->getUseCrunchCache()) return NO_ERROR;
  Vector<sp<MivoFile>> files;
  // A malformed name does not end the work: the files listed before it are still crunched, and the
  // failure is kept for the result.
  const status_t listed = collectTypeFiles(set, String8(resType), &files);
  // This is the overload from images/PreProcessImages.h that takes a file list, not a recursive
  // call.
  const status_t crunched = preProcessImages(bundle, assets, files);
  return listed != NO_ERROR || crunched != NO_ERROR ? UNKNOWN_ERROR : NO_ERROR;
}

status_t makeFileResources(Bundle* bundle, const sp<MivoAssets>& assets, ResourceTable* table,
                           const sp<ResourceTypeSet>& set, const char* resType) {
  const String8 type8(resType);
  const String16 type16(resType);
  const String16 package(assets->getPackage());
  bool hasErrors = false;
  ResourceDirIterator it(set, type8);
  ssize_t res;
  while ((res = it.next()) == NO_ERROR) {
    if (bundle->getVerbose()) {
      printf("    (new resource id %s from %s)\n", it.getBaseName().string(),
             it.getFile()->getPrintableSource().string());
    }
    const String16 baseName(it.getBaseName());
    // Checks every unit without stopping, so a name with two bad characters, such as "My-icon",
    // prints the message twice.
    for (size_t i = 0; i < baseName.size(); ++i) {
      if (!isValidFileNameChar(baseName.string()[i])) {
        fprintf(stderr, "%s: Invalid file name: must contain only [a-z0-9_.]\n",
                it.getPath().string());
        hasErrors = true;
      }
    }
    // The converted copy is what the table and the tree store, while messages and the source
    // position keep the unconverted path.
    String8 resPath = it.getPath();
    resPath.convertToResPath();
    const status_t err = table->addEntry(SourcePos(it.getPath(), 0), package, type16, baseName,
                                         String16(resPath), nullptr, &it.getParams());
    // A file the table refuses is not put into the tree, and the loop continues so that later
    // files are still checked.
    if (err != NO_ERROR) {
      hasErrors = true;
    } else {
      assets->addResource(it.getLeafName(), resPath, it.getFile(), type8);
    }
  }
  // A malformed file name stopped the walk; it has been reported.
  return hasErrors || res < 0 ? UNKNOWN_ERROR : NO_ERROR;
}
