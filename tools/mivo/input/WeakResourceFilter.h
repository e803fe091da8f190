// The -c filter: a list of configurations such as "en,fr,land" or
// "en_US,sw600dp" that keeps a resource variant when, on every axis the list
// constrains and the variant uses, some listed configuration accepts it.
// Axes the variant does not use, or the list does not mention, do not count;
// a region-less variant passes a regional locale of its language, and a
// smaller smallest-width passes a larger one. Densities are not filtered
// here (--preferred-density does that): they are dropped with a warning.
#pragma once

#include <cstdint>
#include <utility>

#include "common/ConfigDescription.h"
#include "input/ResourceFilter.h"

class WeakResourceFilter : public ResourceFilter {
 public:
  WeakResourceFilter() = default;

  // Each piece is a locale name (en_US) or a qualifier string (en-rUS,
  // land). An invalid piece prints "Invalid configuration" and fails.
  quorvex::status_t parse(const quorvex::String8& str);
  bool match(const quorvex::ResTable_config& config) const override;

  bool isEmpty() const { return mConfigMask == 0; }
  // The list names the pseudo-locales en_XA and ar_XB.
  bool containsPseudo() const { return mContainsPseudoAccented; }
  bool containsPseudoBidi() const { return mContainsPseudoBidi; }

 private:
  ConfigDescription mDefault;
  uint32_t mConfigMask = 0;
  quorvex::Vector<std::pair<ConfigDescription, uint32_t>> mConfigs;
  bool mContainsPseudoAccented = false;
  bool mContainsPseudoBidi = false;
};
