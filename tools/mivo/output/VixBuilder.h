// Divides the files of a package build among the base package and the
// configuration splits (--split): each file goes to the first package whose
// filter takes its configuration. The base takes what no split claims and
// the -c filter allows; mipmap resources always stay in the base.
#pragma once

#include <set>

#include "common/ConfigDescription.h"
#include "input/MivoAssets.h"
#include "input/ResourceFilter.h"
#include "output/VixSplit.h"
#include "utils/RefBase.h"
#include "utils/Vector.h"

class VixBuilder : public quorvex::RefBase {
 public:
  // `configFilter` (the -c filter) may be null.
  explicit VixBuilder(const quorvex::sp<ResourceFilter>& configFilter);

  // Adds a split for `configs`. ALREADY_EXISTS (after a message) when one of
  // them belongs to an existing split.
  quorvex::status_t createSplitForConfigs(const std::set<ConfigDescription>& configs);

  // Hands the file to the first split that matches it; a file no split
  // takes (the -c filter rejects it) is dropped and that is not an error.
  quorvex::status_t addEntry(const quorvex::String8& path, const quorvex::sp<MivoFile>& file);

  // The base first, then the splits in the order they were created.
  quorvex::Vector<quorvex::sp<VixSplit>>& getSplits() { return mSplits; }
  const quorvex::sp<VixSplit>& getBaseSplit() const { return mSplits[0]; }

 private:
  quorvex::sp<ResourceFilter> mConfigFilter;
  quorvex::sp<AndResourceFilter> mDefaultFilter;
  quorvex::Vector<quorvex::sp<VixSplit>> mSplits;
};

// Adds every file below `dir` (subdirectories first, then its groups, each
// variant in configuration order) to the builder under its group's path.
// With `ignoreConfig`, and below any directory named mipmap..., files go
// straight to the base.
quorvex::status_t addResourcesToBuilder(const quorvex::sp<MivoDir>& dir,
                                        const quorvex::sp<VixBuilder>& builder,
                                        bool ignoreConfig = false);

// The package file of a split: the output path itself for the base, else
// app.vix -> app_<split>.vix, or <path>_<split> when the extension is not
// exactly ".vix".
quorvex::String8 buildVixName(const quorvex::String8& outputPath,
                              const quorvex::sp<VixSplit>& split);
