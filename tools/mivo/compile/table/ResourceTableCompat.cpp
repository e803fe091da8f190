// Compatibility versioning of the table's bags (styles and the like): keys
// naming platform attributes newer than the minimum SDK move into copies of
// the bag qualified with the attribute's level. Also the rules every
// compatibility pass shares: the level of a platform attribute, the minimum
// SDK, and when a versioned copy is needed.
#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "cli/Bundle.h"
#include "compile/table/CompatVersioning.h"
#include "compile/table/ResourceTable.h"
#include "quorvexfw/ResTableFormat.h"

using namespace quorvex;

namespace {

// Platform attribute identifiers were handed out in ascending order, one
// range per platform level: the last entry index of each level's range.
struct LevelRange {
  uint16_t lastEntry;
  int level;
};
constexpr LevelRange kAttributeLevels[] = {
    {0x021C, 1},  {0x021D, 2},  {0x0269, 3},  {0x028D, 4},  {0x02AD, 5},  {0x02B3, 6},
    {0x02B5, 7},  {0x02BD, 8},  {0x02CB, 9},  {0x0361, 11}, {0x0366, 12}, {0x03A6, 13},
    {0x03AE, 16}, {0x03CC, 17}, {0x03DA, 18}, {0x03F1, 19}, {0x03F6, 20}, {0x04CE, 21},
};

// Identifiers of the platform package's attribute type.
constexpr uint32_t kPlatformAttrTypeMask = 0xFFFF0000;
constexpr uint32_t kPlatformAttrType = 0x01010000;
constexpr uint32_t kPlatformPackageId = 0x01;

int levelOfAttributeEntry(uint32_t entry) {
  for (const LevelRange& r : kAttributeLevels) {
    if (entry <= r.lastEntry) return r.level;
  }
  return kFirstLevelWithoutCompat;
}

bool includesPackage(const ResTable& table, uint32_t packageId) {
  for (size_t i = 0; i < table.getBasePackageCount(); ++i) {
    if (table.getBasePackageId(i) == packageId) return true;
  }
  return false;
}

// The level a bag key needs: that of the public platform attribute it names.
int levelOfBagKey(const ResourceTable& table, const String16& key) {
  static const String16 kAttr16("attr");
  const char* msg = nullptr;
  const uint32_t id = table.getResId(key, &kAttr16, nullptr, &msg);
  return id != 0 ? table.getPublicAttributeSdkLevel(id) : -1;
}

}  // namespace

int compatMinSdk(const Bundle* bundle) {
  const char* text = bundle->getManifestMinSdkVersion();
  if (text == nullptr || *text == '\0') text = bundle->getMinSdkVersion();
  if (text == nullptr || *text == '\0') return 0;
  // Like atoi, but a number too large for an int is simply very recent.
  errno = 0;
  const long value = strtol(text, nullptr, 10);
  if (errno == ERANGE || value > INT32_MAX) return value > 0 ? INT32_MAX : 0;
  return value < INT32_MIN ? 0 : static_cast<int>(value);
}

ConfigDescription withSdkVersion(const ConfigDescription& config, int sdkVersion) {
  ConfigDescription versioned(config);
  versioned.sdkVersion = static_cast<uint16_t>(sdkVersion);
  return versioned;
}

String8 generatedXmlResPath(const ConfigDescription& config, const String8& resourceType,
                            const String16& name) {
  String8 path =
      String8::format("res/%s/%s.xml", MivoGroupEntry(config).toDirName(resourceType).c_str(),
                      String8(name).c_str());
  return path.convertToResPath();
}

bool shouldGenerateVersionedResource(const sp<ResourceTable::ConfigList>& resource,
                                     const ConfigDescription& sourceConfig,
                                     int sdkVersionToGenerate) {
  if (resource == nullptr) return true;
  const auto& entries = resource->getEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ConfigDescription& config = entries.keyAt(i);
    if (config <= sourceConfig) continue;
    if (withSdkVersion(config, sourceConfig.sdkVersion) != sourceConfig) continue;
    return config.sdkVersion > sdkVersionToGenerate;
  }
  return true;
}

int ResourceTable::getPublicAttributeSdkLevel(uint32_t attrId) const {
  if ((attrId & kPlatformAttrTypeMask) != kPlatformAttrType) return -1;
  const ResTable& included = includedResources();
  if (!includesPackage(included, kPlatformPackageId)) return -1;
  uint32_t specFlags = 0;
  if (!included.getResourceFlags(attrId, &specFlags)) return -1;
  if ((specFlags & ResTable_typeSpec::SPEC_PUBLIC) == 0) return -1;
  return levelOfAttributeEntry(attrId & 0xFFFF);
}

status_t ResourceTable::modifyForCompat(const Bundle* bundle) {
  const int minSdk = compatMinSdk(bundle);
  if (minSdk >= kFirstLevelWithoutCompat) return NO_ERROR;

  for (const sp<Package>& p : mOrderedPackages) {
    for (const sp<Type>& t : p->getOrderedTypes()) {
      if (t == nullptr) continue;
      for (const sp<ConfigList>& c : t->getOrderedConfigs()) {
        if (c != nullptr) versionBagsForCompat(bundle, minSdk, *p, *t, c);
      }
    }
  }
  return NO_ERROR;
}

void ResourceTable::versionBagsForCompat(const Bundle* bundle, int minSdk, const Package& package,
                                         const Type& type, const sp<ConfigList>& resource) {
  struct Copy {
    int level;
    ConfigDescription config;
    sp<Entry> entry;
  };
  std::vector<Copy> copies;

  const auto& entries = resource->getEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ConfigDescription& config = entries.keyAt(i);
    const sp<Entry>& entry = entries.valueAt(i);
    if (entry->getType() != Entry::TYPE_BAG || config.sdkVersion >= kFirstLevelWithoutCompat) {
      continue;
    }

    // The keys too new for this configuration, by level (ascending), each
    // level's keys in bag order.
    std::map<int, std::vector<String16>> newerKeys;
    const auto& bag = entry->getBag();
    for (size_t k = 0; k < bag.size(); ++k) {
      const int level = levelOfBagKey(*this, bag.keyAt(k));
      if (level >= 2 && level > minSdk && level > config.sdkVersion) {
        newerKeys[level].push_back(bag.keyAt(k));
      }
    }
    if (newerKeys.empty()) continue;

    // Each copy keeps the keys up to its own level.
    for (auto group = newerKeys.begin(); group != newerKeys.end(); ++group) {
      if (!shouldGenerateVersionedResource(resource, config, group->first)) continue;
      sp<Entry> copy = new Entry(*entry);
      for (auto newer = std::next(group); newer != newerKeys.end(); ++newer) {
        for (const String16& key : newer->second) copy->removeFromBag(key);
      }
      copies.push_back({group->first, withSdkVersion(config, group->first), copy});
    }
    for (const auto& group : newerKeys) {
      for (const String16& key : group.second) entry->removeFromBag(key);
    }
  }

  // Added only now: the copies must not take part in the decisions above.
  for (const Copy& copy : copies) {
    resource->addEntry(copy.config, copy.entry);
    if (bundle->getVerbose()) {
      copy.entry->getPos().printf(
          "using v%d attributes; synthesizing resource %s:%s/%s for configuration %s.", copy.level,
          String8(package.getName()).c_str(), String8(type.getName()).c_str(),
          String8(resource->getName()).c_str(), copy.config.toString().c_str());
    }
  }
}
