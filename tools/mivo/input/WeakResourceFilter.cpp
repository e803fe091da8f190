/*
 * Turns a comma-separated list into configurations paired with a bit mask of the axes on which
 * they differ from the default, then judges variants axis by axis. parse also ORs these masks into
 * mConfigMask, and match uses that union to find the axes it has to settle. Entries may settle
 * different axes of the same variant: with "en,land", en-land takes its locale from the first
 * entry and its orientation from the second. A failing parse leaves the entries read before the
 * bad piece in place.
 */
#include "input/WeakResourceFilter.h"

#include <cstdio>
#include <cstring>

#include "input/MivoConfig.h"
#include "input/MivoLocaleValue.h"
#include "input/MivoUtil.h"
#include "quorvexfw/LocaleData.h"

using namespace quorvex;

status_t WeakResourceFilter::parse(const String8& str) {
  const Vector<String8> pieces = MivoUtil::split(str, ',');
  mConfigMask = 0;
  mConfigs.clear();
  mConfigs.setCapacity(pieces.size());

  for (size_t i = 0; i < pieces.size(); i++) {
    const String8& piece = pieces[i];
    if (piece == "en_XA") {
      mContainsPseudoAccented = true;
    } else if (piece == "ar_XB") {
      mContainsPseudoBidi = true;
    }

    std::pair<ConfigDescription, uint32_t> entry;
    MivoLocaleValue locale;
    // The locale reading goes first, so a piece that fits both forms is taken as a locale.
    if (locale.initFromFilterString(piece)) {
      locale.writeTo(&entry.first);
    } else if (!MivoConfig::parse(piece, &entry.first)) {
      fprintf(stderr, "Invalid configuration: %s\n", piece.string());
      return UNKNOWN_ERROR;
    }

    entry.second = static_cast<uint32_t>(mDefault.diff(entry.first));
    // Parsing can add a version, as in hdpi-v4, and leaving its bit set would make that version
    // something variants have to match.
    entry.second &= ~static_cast<uint32_t>(ResTable_config::CONFIG_VERSION);
    if (entry.second & ResTable_config::CONFIG_DENSITY) {
      fprintf(stderr, "warning: ignoring flag -c %s. Use --preferred-density instead.\n",
              entry.first.toString().string());
      // Cleared in the configuration as well as in the mask, after the warning has printed it.
      entry.first.density = 0;
      entry.second &= ~static_cast<uint32_t>(ResTable_config::CONFIG_DENSITY);
    }
    mConfigMask |= entry.second;
    mConfigs.add(entry);
  }
  return NO_ERROR;
}

namespace {

bool hasScript(const ResTable_config& c) { return c.localeScript[0] != '\0'; }

// The script `c` has, or the one its language and region are most likely
// written in.
void scriptOf(const ResTable_config& c, char out[4]) {
  if (hasScript(c)) {
    memcpy(out, c.localeScript, 4);
  } else {
    localeDataComputeScript(out, c.language, c.country);
  }
}

// Whether a region-less variant `config` serves the listed locale `listed`:
// same language, and scripts that agree once a missing one is inferred.
bool localeServes(const ResTable_config& listed, const ResTable_config& config) {
  // A variant with its own region or variant code gets no leniency here: en-rGB does not serve
  // en_US.
  if (config.country[0] != '\0' || config.localeVariant[0] != '\0') return false;
  if (config.language[0] == '\0') return false;
  if (config.language[0] != listed.language[0] || config.language[1] != listed.language[1]) {
    return false;
  }
  if (hasScript(listed) == hasScript(config)) {
    return memcmp(listed.localeScript, config.localeScript, 4) == 0;
  }
  // One side names a script, the other leaves it to be inferred.
  const ResTable_config& without = hasScript(listed) ? config : listed;
  const ResTable_config& with = hasScript(listed) ? listed : config;
  char inferred[4];
  scriptOf(without, inferred);
  static const char kNone[4] = {};
  // An inference that leaves four zero bytes counts as agreement, so the matching language alone
  // decides.
  return memcmp(inferred, kNone, 4) == 0 || memcmp(inferred, with.localeScript, 4) == 0;
}

}  // namespace

bool WeakResourceFilter::match(const ResTable_config& config) const {
  const uint32_t used = static_cast<uint32_t>(mDefault.diff(config));
  const uint32_t common = used & mConfigMask;
  if (common == 0) return true;

  uint32_t matched = 0;
  for (size_t i = 0; i < mConfigs.size(); i++) {
    const ConfigDescription& listed = mConfigs[i].first;
    const uint32_t axes = mConfigs[i].second;
    // Only the axes this entry constrains count.
    const uint32_t diff = static_cast<uint32_t>(listed.diff(config)) & axes;
    if (diff == 0) {
      matched |= axes;
    } else if (diff == ResTable_config::CONFIG_SMALLEST_SCREEN_SIZE) {
      // A resource for smaller screens still serves a larger-screen filter.
      if (config.smallestScreenWidthDp != 0 &&
          config.smallestScreenWidthDp < listed.smallestScreenWidthDp) {
        matched |= ResTable_config::CONFIG_SMALLEST_SCREEN_SIZE;
      }
    } else if (diff == ResTable_config::CONFIG_LOCALE) {
      if (localeServes(listed, config)) matched |= ResTable_config::CONFIG_LOCALE;
    }
  }
  // Every shared axis needs an entry that settled it: for "en,land" and fr-land only orientation
  // is, so the variant is dropped.
  return matched == common;
}
