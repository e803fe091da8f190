// Checks that every translatable string has a default and, with -z, a value
// for every locale asked for with -c. Only warnings: the build goes on.
#include <algorithm>
#include <set>

#include "cli/Bundle.h"
#include "compile/table/ResourceTable.h"
#include "input/MivoLocaleValue.h"
#include "input/MivoUtil.h"

using namespace quorvex;

namespace {

// The parts of the -c list that name a locale, pseudo-locales left out.
Vector<String8> requiredLocales(const String8& configurations) {
  // Parts that the locale parser turns down are passed over without a message, since the -c list
  // may hold other qualifiers too.
  Vector<String8> locales;
  for (const String8& part : MivoUtil::split(configurations, ',')) {
    MivoLocaleValue locale;
    if (!locale.initFromFilterString(part)) continue;
    if (part == "en_XA" || part == "ar_XB") continue;
    locales.add(part);
  }
  return locales;
}

}  // namespace

status_t ResourceTable::validateLocalizations() {
  // A default translation is filed under the default-constructed key.
  const String8 defaultLocale;
  const SourcePos noPosition;
  const String8& configurations = mBundle->getConfigurations();
  const bool checkRequired = !configurations.isEmpty() && mBundle->getRequireLocalization();
  const Vector<String8> required =
      checkRequired ? requiredLocales(configurations) : Vector<String8>();

  for (const auto& [name16, locales] : mLocalizations) {
    const String8 name(name16);
    const bool hasDefault = locales.indexOfKey(defaultLocale) >= 0;

    if (!hasDefault) {
      noPosition.warning("string '%s' has no default translation.", name.c_str());
      if (mBundle->getVerbose()) {
        // Each line is printed through the position stored for that locale, so it points at the
        // place the translation came from.
        for (size_t j = 0; j < locales.size(); ++j) {
          locales.valueAt(j).printf("locale %s found", locales.keyAt(j).c_str());
        }
      }
    }

    if (!checkRequired) continue;
    // A set, so a locale named twice in -c is counted and listed once, and the list comes out
    // sorted.
    std::set<String8> missing;
    for (const String8& locale : required) {
      // A default translation stands in for every required locale, so such a string never gets the
      // second warning.
      if (hasDefault || locales.indexOfKey(locale) >= 0) continue;
      // A region falls back to its language: "en_US" is cut to "en" and is satisfied by an "en"
      // translation. The std::min keeps the length within a shorter string.
      if (locales.indexOfKey(String8(locale.c_str(), std::min<size_t>(2, locale.size()))) >= 0) {
        continue;
      }
      missing.insert(locale);
    }
    if (missing.empty()) continue;
    String8 list;
    for (const String8& locale : missing) {
      list += " ";
      list += locale;
    }
    noPosition.warning("string '%s' is missing %u required localizations:%s", name.c_str(),
                       static_cast<unsigned>(missing.size()), list.c_str());
  }
  return NO_ERROR;
}
