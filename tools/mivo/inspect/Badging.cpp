/*
 * Prints the badging report in a fixed order around one walk of the manifest. dumpBadging gathers
 * the table's densities and locales into a BadgingPackage, lets BadgingWalk run over the manifest,
 * and then prints what the walk collected: permissions, features, roles and screens, followed by
 * locales, densities and native code. The walk has to finish first because these sections depend
 * on the target SDK and the feature lists it gathers. If it fails, the closing sections are not
 * printed.
 */
#include "inspect/Badging.h"

#include <cstdio>
#include <memory>
#include <set>

#include "cli/Bundle.h"
#include "inspect/BadgingWalk.h"
#include "inspect/DumpCommand.h"
#include "quorvexfw/AssetDir.h"
#include "quorvexfw/AssetManager.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

// Every density the table has resources for, the default one counted as
// medium.
SortedVector<int> tableDensities(const ResTable& table) {
  Vector<ResTable_config> configs;
  table.getConfigurations(&configs, false, false, true);
  SortedVector<int> densities;
  for (size_t i = 0; i < configs.size(); i++) {
    const int density = configs[i].density;
    densities.add(density == 0 ? ResTable_config::DENSITY_MEDIUM : density);
  }
  return densities;
}

void printFeatures(BadgingWalk& walk) {
  FeatureGroup& common = walk.commonFeatures();
  std::vector<FeatureGroup>& groups = walk.featureGroups();
  // Implied features are passed on along this path alone; explicit groups receive the common
  // features but not the implied ones.
  if (groups.empty()) {
    printDefaultFeatureGroup(common, walk.impliedFeatures());
    return;
  }
  // Each group stands for one way to run the app, so it needs the features
  // every way needs as well.
  for (FeatureGroup& group : groups) {
    if (common.openGLESVersion > group.openGLESVersion) {
      group.openGLESVersion = common.openGLESVersion;
    }
    // emplace leaves an existing key alone, so the group's own entry for a feature wins over the
    // common one.
    for (const auto& [name, feature] : common.features) group.features.emplace(name, feature);
    if (!group.features.empty()) printFeatureGroup(group);
  }
}

void printLocalesAndDensities(const BadgingPackage& package) {
  printf("locales:");
  for (size_t i = 0; i < package.locales.size(); i++) {
    const String8& locale = package.locales[i];
    // A locale with an empty name is shown as --_--.
    printf(" '%s'", locale.isEmpty() ? "--_--" : normalizeForOutput(locale).string());
  }
  printf("\n");
  printf("densities:");
  for (size_t i = 0; i < package.densities.size(); i++) {
    printf(" '%d'", package.densities[i]);
  }
  printf("\n");
}

// The ABIs under "lib/". A multi-architecture package names its 64-bit one
// first and the others as alternatives.
void printNativeCode(const BadgingPackage& package, bool multiArch) {
  std::unique_ptr<AssetDir> dir(package.assets.openNonAssetDir(package.cookie, "lib"));
  std::set<String8> abis;
  for (size_t i = 0; i < dir->getFileCount(); i++) {
    abis.insert(normalizeForOutput(dir->getFileName(static_cast<int>(i))));
  }
  bool printedPrimary = false;
  if (multiArch) {
    // For x86_64, arm64-v8a and armeabi-v7a the first is printed as native-code, and the other two
    // follow on the alt-native-code line.
    for (const char* primary : {"x86_64", "arm64-v8a"}) {
      auto it = abis.find(String8(primary));
      if (it == abis.end()) continue;
      printf("native-code: '%s'\n", primary);
      // Removed so that the line of alternatives does not repeat it, and no such line appears when
      // it was the sole ABI.
      abis.erase(it);
      printedPrimary = true;
      break;
    }
  }
  if (abis.empty()) return;
  printf("%snative-code:", printedPrimary ? "alt-" : "");
  for (const String8& abi : abis) printf(" '%s'", abi.string());
  printf("\n");
}

}  // namespace

bool dumpBadging(const Bundle& bundle, AssetManager& assets, int32_t cookie, ResXMLTree& manifest) {
  const ResTable& table = *assets.getResources(false);
  BadgingPackage package{assets,
                         cookie,
                         String8(bundle.getFileSpecEntry(1)),
                         table,
                         table.getDynamicRefTableForCookie(cookie),
                         {},
                         tableDensities(table)};
  table.getLocales(&package.locales, true, false);

  BadgingWalk walk(bundle, package, manifest);
  if (!walk.run()) return false;

  walk.impliedPermissions().print(walk.targetSdk());
  // Has to precede printFeatures, which is where the implied list is read for printing.
  if (!hasFeature("quorvex.hardware.touchscreen", walk.commonFeatures(), walk.impliedFeatures())) {
    addImpliedFeature(&walk.impliedFeatures(), "quorvex.hardware.faketouch",
                      String8("default feature for all apps"), false);
  }
  printFeatures(walk);
  walk.roles().print();
  walk.screens().print(walk.targetSdk());
  printLocalesAndDensities(package);
  printNativeCode(package, walk.multiArch());
  return true;
}
