/*
 * Walks the files of a resource type set group by group, with next() setting the current file, its
 * configuration, path and base name; collectTypeFiles drains such a walk into a list.
 */
#include "compile/pipeline/ResourceDirIterator.h"

#include <cstdio>

#include "common/DeferredOutput.h"

using namespace quorvex;

ResourceDirIterator::ResourceDirIterator(const sp<ResourceTypeSet>& set, const String8& resType)
    : mSet(set), mResType(resType) {}

ssize_t ResourceDirIterator::next() {
  while (true) {
    // Also true before the first group, and again for a group without files, which is passed over.
    if (mGroup == nullptr || mGroupPos >= mGroup->getFiles().size()) {
      // A positive 1 marks the end, apart from NO_ERROR and the negative failure.
      if (mSet == nullptr || mSetPos >= mSet->size()) return 1;
      mGroup = mSet->valueAt(mSetPos++);
      mGroupPos = 0;
      continue;
    }
    const size_t pos = mGroupPos++;
    mFile = mGroup->getFiles().valueAt(pos);
    mParams = mGroup->getFiles().keyAt(pos).toParams();
    mLeafName = mGroup->getLeaf();

    mPath = String8(kResourceDir);
    mPath.appendPath(mGroup->getFiles().keyAt(pos).toDirName(mResType));
    mPath.appendPath(mLeafName);

    // Cuts at the first dot: "icon.9.png" gives "icon", while ".png" gives an empty name and
    // fails.
    const ssize_t dot = mLeafName.find(".");
    mBaseName = dot >= 0 ? String8(mLeafName.string(), static_cast<size_t>(dot)) : mLeafName;
    if (mBaseName.isEmpty()) {
      reportf(stderr, "Error: malformed resource filename %s\n",
              mFile->getPrintableSource().string());
      return UNKNOWN_ERROR;
    }
    return NO_ERROR;
  }
}

status_t collectTypeFiles(const sp<ResourceTypeSet>& set, const String8& resType,
                          Vector<sp<MivoFile>>* outFiles) {
  ResourceDirIterator it(set, resType);
  ssize_t err;
  while ((err = it.next()) == NO_ERROR) outFiles->add(it.getFile());
  // After a failure `outFiles` keeps the files added so far.
  return err < 0 ? UNKNOWN_ERROR : NO_ERROR;
}
