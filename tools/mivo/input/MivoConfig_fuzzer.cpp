// Feeds outside text to the qualifier and filter parsers: as a directory
// name, a qualifier string, a -c list, a --split list and a locale name.
// Whatever parses is printed back, matched against filters and parsed again
// from its printed form.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "input/MivoConfig.h"
#include "input/MivoGroupEntry.h"
#include "input/MivoLocaleValue.h"
#include "input/ResourceFilter.h"
#include "input/WeakResourceFilter.h"

using quorvex::ResTable_config;
using quorvex::String8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Names and options are C strings: anything after a NUL is not seen.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const String8 str(text.c_str());

  MivoGroupEntry entry;
  String8 type;
  if (entry.initFromDirName(str.string(), &type)) {
    entry.toDirName(type);
    MivoConfig::isDensityOnly(entry.toParams());
  }

  ConfigDescription config;
  if (MivoConfig::parse(str, &config)) {
    ConfigDescription again;
    MivoConfig::parse(config.toString(), &again);
    MivoConfig::isSameExcept(config, again, ResTable_config::CONFIG_DENSITY);
    MivoConfig::getVersion(config);
  }

  std::set<ConfigDescription> configs;
  if (MivoConfig::parseCommaSeparatedList(str, &configs)) {
    StrongResourceFilter strong(configs);
    strong.match(config);
  }

  MivoLocaleValue locale;
  if (locale.initFromFilterString(str)) {
    ConfigDescription withLocale;
    locale.writeTo(&withLocale);
    MivoLocaleValue back;
    back.initFromResTable(withLocale);
  }

  WeakResourceFilter weak;
  if (weak.parse(str) == quorvex::NO_ERROR) {
    weak.match(config);
    weak.match(ConfigDescription());
    for (const ConfigDescription& c : configs) weak.match(c);
  }
  return 0;
}
