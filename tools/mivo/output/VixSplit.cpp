/*
 * Derives the split's three names once, in the constructor; afterwards matches() tests a file
 * against the filter and addEntry() stores one, without consulting the filter itself.
 */
#include "output/VixSplit.h"

#include <algorithm>
#include <string>

using namespace quorvex;

VixSplit::VixSplit(const std::set<ConfigDescription>& configs, const sp<ResourceFilter>& filter,
                   bool isBase)
    : mConfigs(configs), mFilter(filter), mIsBase(isBase) {
  // Names follow the set's sort order, and an empty set leaves all three empty.
  bool first = true;
  for (const ConfigDescription& config : mConfigs) {
    const String8 text = config.toString();
    if (!first) {
      mName.append(",");
      mDirName.append("_");
      mPackageSafeName.append(".");
    }
    first = false;
    mName.append(text);
    mDirName.append(text);
    std::string packageSafe(text.string(), text.size());
    // Hyphens are not legal in package names, so "land-hdpi" becomes "land_hdpi" here only.
    std::replace(packageSafe.begin(), packageSafe.end(), '-', '_');
    mPackageSafeName.append(packageSafe.data(), packageSafe.size());
  }
}

bool VixSplit::matches(const sp<MivoFile>& file) const {
  return mFilter->match(file->getGroupEntry().toParams());
}

status_t VixSplit::addEntry(const String8& path, const sp<MivoFile>& file) {
  // insert() leaves the set unchanged on a duplicate and reports false in second.
  const bool inserted = mFiles.insert(OutputEntry(path, file)).second;
  return inserted ? NO_ERROR : ALREADY_EXISTS;
}
