/*
 * Sorts files into a base package and configuration splits by asking a chain of filters. The
 * builder starts with the base alone; creating a split adds a package and at the same time narrows
 * the base's filter. The tree walk then offers each file to the builder, which hands it to the
 * first package that matches. Splits have to be created before files are added, because an entry
 * is placed at once and not moved later.
 */
#include "output/VixBuilder.h"

#include <cstdio>

using namespace quorvex;

VixBuilder::VixBuilder(const sp<ResourceFilter>& configFilter)
    : mConfigFilter(configFilter), mDefaultFilter(new AndResourceFilter()) {
  if (mConfigFilter != nullptr) mDefaultFilter->addFilter(mConfigFilter);
  // The base shares mDefaultFilter, so exclusions added to it later apply to the base too. It has
  // to be the first element, as getBaseSplit() returns mSplits[0].
  mSplits.add(new VixSplit(std::set<ConfigDescription>(), mDefaultFilter, true));
}

status_t VixBuilder::createSplitForConfigs(const std::set<ConfigDescription>& configs) {
  for (const ConfigDescription& config : configs) {
    // All configurations are checked before anything changes, so a refused call leaves the filters
    // and the list of splits as they were.
    for (size_t i = 0; i < mSplits.size(); i++) {
      if (mSplits[i]->getConfigs().count(config) > 0) {
        fprintf(stderr, "ERROR: Split configuration '%s' is already defined in another split.\n",
                config.toString().string());
        return ALREADY_EXISTS;
      }
    }
  }

  // One filter serves the new split directly and the base inverted. A file it accepts but the -c
  // filter rejects therefore ends up in neither.
  sp<StrongResourceFilter> splitFilter = new StrongResourceFilter(configs);
  // The base no longer takes what this split takes.
  mDefaultFilter->addFilter(new InverseResourceFilter(splitFilter));

  sp<AndResourceFilter> filter = new AndResourceFilter();
  filter->addFilter(splitFilter);
  if (mConfigFilter != nullptr) filter->addFilter(mConfigFilter);
  mSplits.add(new VixSplit(configs, filter));
  return NO_ERROR;
}

status_t VixBuilder::addEntry(const String8& path, const sp<MivoFile>& file) {
  for (size_t i = 0; i < mSplits.size(); i++) {
    if (mSplits[i]->matches(file)) return mSplits[i]->addEntry(path, file);
  }
  return NO_ERROR;
}

status_t addResourcesToBuilder(const sp<MivoDir>& dir, const sp<VixBuilder>& builder,
                               bool ignoreConfig) {
  const auto& dirs = dir->getDirs();
  for (size_t i = 0; i < dirs.size(); i++) {
    const sp<MivoDir>& sub = dirs.valueAt(i);
    // A prefix test, so "mipmap-hdpi-v4" counts as well as "mipmap"; a name shorter than six
    // characters is simply compared whole.
    const bool isMipmap = sub->getLeaf().view().substr(0, 6) == "mipmap";
    const status_t err = addResourcesToBuilder(sub, builder, ignoreConfig || isMipmap);
    if (err != NO_ERROR) return err;
  }

  const auto& groups = dir->getFiles();
  for (size_t i = 0; i < groups.size(); i++) {
    const sp<MivoGroup>& group = groups.valueAt(i);
    const auto& files = group->getFiles();
    for (size_t j = 0; j < files.size(); j++) {
      const sp<MivoFile>& file = files.valueAt(j);
      // Going to the base directly skips the matches() test, so an hdpi mipmap lands there even
      // when an hdpi split exists. Variants of a group share one path, so two of them in the same
      // package collide.
      const status_t err = ignoreConfig ? builder->getBaseSplit()->addEntry(group->getPath(), file)
                                        : builder->addEntry(group->getPath(), file);
      if (err != NO_ERROR) {
        fprintf(stderr, "Failed to add %s (%s) to builder.\n", group->getPath().string(),
                file->getPrintableSource().string());
        return err;
      }
    }
  }
  return NO_ERROR;
}

String8 buildVixName(const String8& outputPath, const sp<VixSplit>& split) {
  if (split->isBase()) return outputPath;
  const String8 ext = outputPath.getPathExtension();
  // For the split hdpi-v4, "out/app.vix" becomes "out/app_hdpi-v4.vix".
  if (ext == ".vix") {
    return String8::format("%s_%s%s", outputPath.getBasePath().string(),
                           split->getDirectorySafeName().string(), ext.string());
  }
  return String8::format("%s_%s", outputPath.string(), split->getDirectorySafeName().string());
}
