/*
 * Turns qualifier strings into configurations and compares configurations by the axes in which
 * they differ. parse() splits the text at dashes and walks the parts with one index: mcc, mnc, the
 * locale, then the parsers of kAfterLocale. A parser that accepts the current part moves the
 * index; one that refuses leaves the part to the next. No parser is asked twice, so a repeated or
 * misplaced qualifier is left over and fails the whole string. Last, the version is raised to what
 * the qualifiers need, which isDensityOnly() relies on.
 */
#include "input/MivoConfig.h"

#include <sys/types.h>

#include "input/MivoLocaleValue.h"
#include "input/MivoUtil.h"

using namespace quorvex;

namespace {

using QualifierParser = bool (*)(const char*, ResTable_config*);

// The qualifiers after the locale, in the order a directory name must give
// them.
constexpr QualifierParser kAfterLocale[] = {
    MivoConfig::parseLayoutDirection,
    MivoConfig::parseSmallestScreenWidthDp,
    MivoConfig::parseScreenWidthDp,
    MivoConfig::parseScreenHeightDp,
    MivoConfig::parseScreenLayoutSize,
    MivoConfig::parseScreenLayoutLong,
    MivoConfig::parseScreenRound,
    MivoConfig::parseWideColorGamut,
    MivoConfig::parseHdr,
    MivoConfig::parseOrientation,
    MivoConfig::parseUiModeType,
    MivoConfig::parseUiModeNight,
    MivoConfig::parseDensity,
    MivoConfig::parseTouchscreen,
    MivoConfig::parseKeysHidden,
    MivoConfig::parseKeyboard,
    MivoConfig::parseNavHidden,
    MivoConfig::parseNavigation,
    MivoConfig::parseScreenSize,
    MivoConfig::parseVersion,
};

// Tries `parser` on the current part; on success moves to the next one.
void tryQualifier(QualifierParser parser, const Vector<String8>& parts, size_t* index,
                  ResTable_config* config) {
  if (*index < parts.size() && parser(parts[*index].string(), config)) (*index)++;
}

// The lowest platform version that knows every qualifier of `config`.
uint16_t minSdkForQualifiers(const ResTable_config& config) {
  // The tests run from the highest version down and the first match wins, so a configuration with
  // both a smallest width and hdpi gets 13, not 4.
  if ((config.uiMode & ResTable_config::MASK_UI_MODE_TYPE) ==
          ResTable_config::UI_MODE_TYPE_VR_HEADSET ||
      (config.colorMode & ResTable_config::MASK_WIDE_COLOR_GAMUT) != 0 ||
      (config.colorMode & ResTable_config::MASK_HDR) != 0) {
    return 26;
  }
  if ((config.screenLayout2 & ResTable_config::MASK_SCREENROUND) != 0) return 23;
  // Must precede the general density test below, which would answer 4 for this density too.
  if (config.density == ResTable_config::DENSITY_ANY) return 21;
  if (config.smallestScreenWidthDp != 0 || config.screenWidthDp != 0 ||
      config.screenHeightDp != 0) {
    return 13;
  }
  if ((config.uiMode &
       (ResTable_config::MASK_UI_MODE_TYPE | ResTable_config::MASK_UI_MODE_NIGHT)) != 0) {
    return 8;
  }
  if ((config.screenLayout &
       (ResTable_config::MASK_SCREENSIZE | ResTable_config::MASK_SCREENLONG)) != 0 ||
      config.density != ResTable_config::DENSITY_DEFAULT) {
    return 4;
  }
  return 0;
}

}  // namespace

namespace MivoConfig {

bool parse(const String8& str, ConfigDescription* out) {
  ConfigDescription config;
  if (str.isEmpty()) {
    if (out != nullptr) *out = config;
    return true;
  }

  const Vector<String8> parts = MivoUtil::splitAndLowerCase(str, '-');
  size_t index = 0;
  tryQualifier(parseMcc, parts, &index, &config);
  tryQualifier(parseMnc, parts, &index, &config);
  if (index < parts.size()) {
    MivoLocaleValue locale;
    // A locale can span several parts: for "fr-rCA-land" the result is 2, the index of "land". An
    // unchanged index means there is no locale here, a negative one that the string is invalid.
    const ssize_t next = locale.initFromDirName(parts, index);
    if (next < 0) return false;
    if (static_cast<size_t>(next) > index) {
      locale.writeTo(&config);
      index = static_cast<size_t>(next);
    }
  }
  // "land-hdpi" uses up both parts, but in "hdpi-land" the orientation parser has had its turn
  // before density accepts "hdpi", so "land" remains.
  for (QualifierParser parser : kAfterLocale) {
    tryQualifier(parser, parts, &index, &config);
  }
  // A part left over is unknown, repeated or out of order.
  if (index != parts.size()) return false;

  applyVersionForCompatibility(&config);
  if (out != nullptr) *out = config;
  return true;
}

bool parseCommaSeparatedList(const String8& str, std::set<ConfigDescription>* outSet) {
  const Vector<String8> pieces = MivoUtil::splitAndLowerCase(str, ',');
  for (size_t i = 0; i < pieces.size(); i++) {
    ConfigDescription config;
    // Pieces parsed before the invalid one stay in the set.
    if (!parse(pieces[i], &config)) return false;
    outSet->insert(config);
  }
  return true;
}

void applyVersionForCompatibility(ConfigDescription* config) {
  if (config == nullptr) return;
  const uint16_t minSdk = minSdkForQualifiers(*config);
  // Never lowers a version: hdpi becomes v4, while hdpi-v21 stays v21.
  if (minSdk > config->sdkVersion) config->sdkVersion = minSdk;
}

String8 getVersion(const ResTable_config& config) {
  return String8::format("v%u", static_cast<unsigned>(config.sdkVersion));
}

bool isSameExcept(const ResTable_config& a, const ResTable_config& b, int configMask) {
  // Equality, not a bit test: identical configurations give 0 and so do not match a density mask,
  // nor do two that differ in version as well.
  return a.diff(b) == configMask;
}

bool isDensityOnly(const ResTable_config& config) {
  if (config.density == ResTable_config::DENSITY_DEFAULT) return false;
  // These numbers must agree with minSdkForQualifiers(), or parsed density-only configurations
  // would no longer be recognised.
  const uint16_t implied = config.density == ResTable_config::DENSITY_ANY ? 21 : 4;
  if (config.sdkVersion != implied || config.minorVersion != 0) return false;
  const int otherAxes = ~(ResTable_config::CONFIG_DENSITY | ResTable_config::CONFIG_VERSION);
  return (ConfigDescription().diff(config) & otherAxes) == 0;
}

}  // namespace MivoConfig
