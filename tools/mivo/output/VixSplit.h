// One package of a build: the base package, or a configuration split that
// holds only the resources of its configurations (all hdpi images, say).
// Its filter decides which files it takes; its names are the configurations'
// qualifier strings joined for display ("hdpi,xhdpi"), for file names
// ("hdpi_xhdpi") and for package names ("hdpi.xhdpi").
#pragma once

#include <set>

#include "common/ConfigDescription.h"
#include "input/ResourceFilter.h"
#include "output/OutputSet.h"

class VixSplit : public OutputSet {
 public:
  VixSplit(const std::set<ConfigDescription>& configs, const quorvex::sp<ResourceFilter>& filter,
           bool isBase = false);

  const std::set<ConfigDescription>& getConfigs() const { return mConfigs; }
  const quorvex::sp<ResourceFilter>& getResourceFilter() const { return mFilter; }
  bool isBase() const { return mIsBase; }

  const quorvex::String8& getPrintableName() const { return mName; }
  const quorvex::String8& getDirectorySafeName() const { return mDirName; }
  const quorvex::String8& getPackageSafeName() const { return mPackageSafeName; }

  // Whether this split takes the file, by the file's configuration.
  bool matches(const quorvex::sp<MivoFile>& file) const;

  // ALREADY_EXISTS (keeping the first) when the path is already taken.
  quorvex::status_t addEntry(const quorvex::String8& path, const quorvex::sp<MivoFile>& file);
  const std::set<OutputEntry>& getEntries() const override { return mFiles; }

 private:
  std::set<ConfigDescription> mConfigs;
  const quorvex::sp<ResourceFilter> mFilter;
  const bool mIsBase;
  quorvex::String8 mName;
  quorvex::String8 mDirName;
  quorvex::String8 mPackageSafeName;
  std::set<OutputEntry> mFiles;
};
