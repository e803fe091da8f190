/*
 * Keeps the variants of one file name, keyed by configuration, and settles what happens when two
 * share one: the newcomer replaces the old file or is reported as a duplicate.
 */
#include <cstdio>

#include "common/SourcePos.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"

using namespace quorvex;

status_t MivoGroup::addFile(const sp<MivoFile>& file, bool overwrite) {
  const MivoGroupEntry& entry = file->getGroupEntry();
  ssize_t index = mFiles.indexOfKey(entry);
  if (index >= 0 && overwrite) {
    fprintf(stderr, "warning: overwriting '%s' with '%s'\n",
            mFiles.valueAt(index)->getSourceFile().string(), file->getSourceFile().string());
    removeFile(static_cast<size_t>(index));
    // Makes the replaced entry count as absent, so the insertion below runs.
    index = -1;
  }
  if (index < 0) {
    file->setPath(mPath);
    mFiles.add(entry, file);
    return NO_ERROR;
  }

  // Two variants of one configuration. Often one of them names a version
  // that the other's qualifiers already imply (drawable-hdpi and
  // drawable-hdpi-v4); say so.
  ConfigDescription unversioned = entry.toParams();
  unversioned.sdkVersion = 0;
  unversioned.minorVersion = 0;
  // With the version cleared, this fills in only what the other qualifiers imply: hdpi gives 4,
  // while land leaves 0 and the hint is omitted.
  MivoConfig::applyVersionForCompatibility(&unversioned);
  SourcePos(file->getSourceFile(), -1)
      .error("Duplicate file.\n%s: Original is here. %s",
             mFiles.valueAt(index)->getPrintableSource().string(),
             unversioned.sdkVersion != 0 ? "The version qualifier may be implied." : "");
  return UNKNOWN_ERROR;
}

void MivoGroup::removeFile(size_t index) { mFiles.removeItemsAt(index); }

String8 MivoGroup::getPrintableSource() const {
  if (mFiles.size() > 0) return mFiles.valueAt(0)->getPrintableSource();
  return mPath;
}
