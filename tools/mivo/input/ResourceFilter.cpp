/*
 * Answers by exact set membership, by negating an inner filter, or by requiring a list of filters
 * to agree.
 */
#include "input/ResourceFilter.h"

#include "input/MivoConfig.h"

using namespace quorvex;

status_t StrongResourceFilter::parse(const String8& str) {
  // Dropping the old set first makes a second parse replace it rather than extend it.
  mConfigs.clear();
  return MivoConfig::parseCommaSeparatedList(str, &mConfigs) ? NO_ERROR : UNKNOWN_ERROR;
}

bool StrongResourceFilter::match(const ResTable_config& config) const {
  return mConfigs.count(ConfigDescription(config)) > 0;
}

bool InverseResourceFilter::match(const ResTable_config& config) const {
  return !mFilter->match(config);
}

bool AndResourceFilter::match(const ResTable_config& config) const {
  for (size_t i = 0; i < mFilters.size(); i++) {
    if (!mFilters[i]->match(config)) return false;
  }
  return true;
}
