// Pruning the variants a build does not need: those the -c filter rejects,
// and, with --preferred-density, the densities farther from the preferred
// one than another variant of the same configuration.
#include <cstdio>

#include "base/Strings.h"
#include "cli/Bundle.h"
#include "input/MivoAssets.h"
#include "input/MivoConfig.h"
#include "input/WeakResourceFilter.h"

using namespace quorvex;

namespace {

// The sole variant of a group is always kept. XML files stay too: their
// table entries are filtered when the resource table is written.
bool mayPrune(const MivoGroup& group, const MivoFile& file) {
  return group.getFiles().size() > 1 && !quorvex::base::EndsWith(file.getPath().view(), ".xml");
}

void removeVariant(Bundle* bundle, MivoGroup* group, size_t index) {
  if (bundle->getVerbose()) {
    printf("Pruning unneeded resource: %s\n",
           group->getFiles().valueAt(index)->getPrintableSource().string());
  }
  group->removeFile(index);
}

void pruneByFilter(Bundle* bundle, MivoGroup* group, const WeakResourceFilter& filter) {
  for (size_t k = 0; k < group->getFiles().size();) {
    const sp<MivoFile>& file = group->getFiles().valueAt(k);
    if (mayPrune(*group, *file) && !filter.match(file->getGroupEntry().toParams())) {
      removeVariant(bundle, group, k);
    } else {
      k++;
    }
  }
}

// The density, among `config`'s and those of the variants that differ from
// it in density only, that serves `preferred` best: the smallest one not
// below it, else the largest one below it.
uint16_t bestDensity(const MivoGroup& group, size_t self, uint16_t preferred) {
  const ResTable_config& config = group.getFiles().valueAt(self)->getGroupEntry().toParams();
  uint16_t best = config.density;
  for (size_t m = 0; m < group.getFiles().size(); m++) {
    if (m == self) continue;
    const ResTable_config& other = group.getFiles().valueAt(m)->getGroupEntry().toParams();
    if (!MivoConfig::isSameExcept(config, other, ResTable_config::CONFIG_DENSITY)) continue;
    if (other.density < best && other.density >= preferred && best > preferred) {
      best = other.density;
    } else if (other.density > best && best < preferred) {
      best = other.density;
    }
  }
  return best;
}

void pruneByDensity(Bundle* bundle, MivoGroup* group, uint16_t preferred) {
  for (size_t k = 0; k < group->getFiles().size();) {
    const sp<MivoFile>& file = group->getFiles().valueAt(k);
    const uint16_t density = file->getGroupEntry().toParams().density;
    if (mayPrune(*group, *file) && density != 0 && density != preferred &&
        bestDensity(*group, k, preferred) != density) {
      removeVariant(bundle, group, k);
    } else {
      k++;
    }
  }
}

}  // namespace

status_t MivoAssets::filter(Bundle* bundle) {
  sp<WeakResourceFilter> reqFilter = new WeakResourceFilter();
  const status_t err = reqFilter->parse(bundle->getConfigurations());
  if (err != NO_ERROR) return err;

  uint16_t preferred = 0;
  const String8& preferredText = bundle->getPreferredDensity();
  if (!preferredText.isEmpty()) {
    ResTable_config preferredConfig;
    if (!MivoConfig::parseDensity(preferredText.string(), &preferredConfig)) {
      fprintf(stderr, "Error parsing preferred density: %s\n", preferredText.string());
      return UNKNOWN_ERROR;
    }
    preferred = preferredConfig.density;
  }

  if (reqFilter->isEmpty() && preferred == 0) return NO_ERROR;
  if (bundle->getVerbose()) {
    if (!reqFilter->isEmpty()) {
      printf("Applying required filter: %s\n", bundle->getConfigurations().string());
    }
    if (preferred != 0) printf("Applying preferred density filter: %s\n", preferredText.string());
  }

  // Values are filtered entry by entry when the table is written; mipmaps
  // (launcher icons) keep every density.
  for (size_t i = 0; i < mResDirs.size(); i++) {
    const sp<MivoDir>& dir = mResDirs[i];
    if (dir->getLeaf() == kValuesDir || dir->getLeaf() == kMipmapDir) continue;
    const auto& groups = dir->getFiles();
    for (size_t j = 0; j < groups.size(); j++) {
      MivoGroup* group = groups.valueAt(j).get();
      if (!reqFilter->isEmpty()) pruneByFilter(bundle, group, *reqFilter);
      if (preferred != 0) pruneByDensity(bundle, group, preferred);
    }
  }
  return NO_ERROR;
}
