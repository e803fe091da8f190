/*
 * Converts between a resource directory name and its type plus configuration. The first dash
 * separates the two, and the qualifiers after it are left to MivoConfig.
 */
#include "input/MivoGroupEntry.h"

#include <cstring>
#include <string_view>

#include "input/MivoConfig.h"

using namespace quorvex;

namespace {

// The directory types a resource directory may have.
constexpr std::string_view kResourceTypes[] = {
    "anim",   "animator", "interpolator", "transition", "font", "drawable", "layout",
    "values", "xml",      "raw",          "color",      "menu", "mipmap",
};

bool isResourceType(std::string_view type) {
  for (std::string_view t : kResourceTypes) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

bool MivoGroupEntry::initFromDirName(const char* dir, String8* outType) {
  const char* dash = strchr(dir, '-');
  const size_t typeLength = dash != nullptr ? static_cast<size_t>(dash - dir) : strlen(dir);
  if (!isResourceType(std::string_view(dir, typeLength))) return false;

  ConfigDescription config;
  if (dash != nullptr && !MivoConfig::parse(String8(dash + 1), &config)) return false;
  // Set only after both parts are accepted, so a failure leaves the entry and outType unchanged.
  mParams = config;
  if (outType != nullptr) outType->setTo(dir, typeLength);
  return true;
}

String8 MivoGroupEntry::toDirName(const String8& resType) const {
  String8 s = resType;
  String8 params = mParams.toString();
  if (params.length() > 0) {
    // The dash is needed only between two non-empty parts, so an empty type yields bare
    // qualifiers.
    if (s.length() > 0) s.append("-");
    s.append(params);
  }
  return s;
}
