// Resource filters answer whether a resource variant of a given
// configuration goes into an output. The -c option builds a weak filter
// (WeakResourceFilter.h); split packages combine the strong, inverse and
// conjunctive filters below so that each configuration lands in exactly one
// package.
#pragma once

#include <set>

#include "common/ConfigDescription.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/Errors.h"
#include "utils/RefBase.h"
#include "utils/String8.h"
#include "utils/Vector.h"

class ResourceFilter : public virtual quorvex::RefBase {
 public:
  virtual bool match(const quorvex::ResTable_config& config) const = 0;
  ~ResourceFilter() override = default;
};

// Matches exactly the configurations of its set.
class StrongResourceFilter : public ResourceFilter {
 public:
  StrongResourceFilter() = default;
  explicit StrongResourceFilter(const std::set<ConfigDescription>& configs) : mConfigs(configs) {}

  // Comma-separated qualifier strings ("hdpi,fr-rCA").
  quorvex::status_t parse(const quorvex::String8& str);
  bool match(const quorvex::ResTable_config& config) const override;
  const std::set<ConfigDescription>& getConfigs() const { return mConfigs; }

 private:
  std::set<ConfigDescription> mConfigs;
};

// Matches whatever the inner filter does not.
class InverseResourceFilter : public ResourceFilter {
 public:
  explicit InverseResourceFilter(const quorvex::sp<ResourceFilter>& filter) : mFilter(filter) {}
  bool match(const quorvex::ResTable_config& config) const override;

 private:
  const quorvex::sp<ResourceFilter> mFilter;
};

// Matches when every added filter does (tested in order); an empty one
// matches everything.
class AndResourceFilter : public ResourceFilter {
 public:
  void addFilter(const quorvex::sp<ResourceFilter>& filter) { mFilters.add(filter); }
  bool match(const quorvex::ResTable_config& config) const override;

 private:
  quorvex::Vector<quorvex::sp<ResourceFilter>> mFilters;
};
