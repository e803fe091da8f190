// Configuration qualifiers: the text after the resource type in a resource
// directory name ("fr-rCA-land-hdpi-v21"), turned into a configuration.
//
// Qualifiers must come in their fixed order (mcc, mnc, locale, layout
// direction, smallest width, width, height, screen size, long, round, wide
// colour gamut, HDR, orientation, UI mode type, night mode, density,
// touchscreen, keys hidden, keyboard, nav hidden, navigation, screen
// dimensions, version), each at most once; "any" resets a qualifier. A parsed
// configuration gets the lowest platform version its qualifiers need
// (drawable-hdpi is drawable-hdpi-v4).
//
// The single-qualifier parsers take one lower-cased part and, when it is
// theirs and `out` is given, write only their own field or bits.
#pragma once

#include <set>

#include "common/ConfigDescription.h"
#include "quorvexfw/ResTableConfig.h"
#include "utils/String8.h"

namespace MivoConfig {

// True when the whole qualifier string is valid (the empty string is the
// default configuration); `out` is written only then.
bool parse(const quorvex::String8& str, ConfigDescription* out = nullptr);

// Parses each comma-separated piece into `outSet`; false at the first
// invalid piece.
bool parseCommaSeparatedList(const quorvex::String8& str, std::set<ConfigDescription>* outSet);

// Raises the platform version to the lowest one that knows every qualifier
// the configuration uses.
void applyVersionForCompatibility(ConfigDescription* config);

bool parseMcc(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseMnc(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseLayoutDirection(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseSmallestScreenWidthDp(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenWidthDp(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenHeightDp(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenLayoutSize(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenLayoutLong(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenRound(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseWideColorGamut(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseHdr(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseOrientation(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseUiModeType(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseUiModeNight(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseDensity(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseTouchscreen(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseKeysHidden(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseKeyboard(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseNavHidden(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseNavigation(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseScreenSize(const char* name, quorvex::ResTable_config* out = nullptr);
bool parseVersion(const char* name, quorvex::ResTable_config* out = nullptr);

// "v<sdkVersion>".
quorvex::String8 getVersion(const quorvex::ResTable_config& config);

// True when `a` and `b` differ in exactly the axes of `configMask`.
bool isSameExcept(const quorvex::ResTable_config& a, const quorvex::ResTable_config& b,
                  int configMask);

// True for a configuration that sets a density and nothing else but the
// version that density implies.
bool isDensityOnly(const quorvex::ResTable_config& config);

}  // namespace MivoConfig
