// Loads outside bytes as one or two resource tables (a table whose chunk is
// shorter than the input is followed by a second one, as an application's
// table follows the platform's) and asks every question the package and dump
// commands ask: every identifier's value, name and flags, every bag with its
// parents, names back to identifiers, configurations, locales, and the whole
// printed table with values.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSeeds.h"
#include "quorvexfw/ResTable.h"
#include "utils/String16.h"
#include "utils/Vector.h"

using namespace quorvex;

namespace {

// Bounds on the queries per input, so that one large input cannot make a
// single run slow.
constexpr uint32_t kMaxTypes = 32;
constexpr uint32_t kMaxEntries = 24;
constexpr size_t kMaxWordIds = 256;

void query(const ResTable& res, uint32_t id) {
  Res_value value;
  uint32_t flags = 0;
  ResTable_config config;
  ssize_t block = res.getResource(id, &value, true, 0, &flags, &config);
  if (block >= 0) {
    size_t len = 0;
    res.valueToString(&value, block, &len);
    uint32_t lastRef = 0;
    block = res.resolveReference(&value, block, &lastRef, &flags, &config);
    if (block >= 0) res.valueToString(&value, block, &len);
  }
  res.getResource(id, &value, false, 240);
  res.getResourceFlags(id, &flags);
  res.isResourceDynamic(id);

  const ResTable::bag_entry* bag = nullptr;
  const ssize_t count = res.lockBag(id, &bag);
  if (count >= 0) {
    for (ssize_t i = 0; i < count; ++i) {
      size_t len = 0;
      if (bag[i].stringBlock >= 0) res.valueToString(&bag[i].map.value, bag[i].stringBlock, &len);
    }
    res.unlockBag(bag);
  }

  for (bool utf8 : {false, true}) {
    ResTable::resource_name name;
    if (!res.getResourceName(id, utf8, &name)) continue;
    const String16 type = name.type8 != nullptr ? String16(name.type8, name.typeLen)
                                                : String16(name.type, name.typeLen);
    const String16 entry = name.name8 != nullptr ? String16(name.name8, name.nameLen)
                                                 : String16(name.name, name.nameLen);
    const String16 package =
        name.package != nullptr ? String16(name.package, name.packageLen) : String16();
    uint32_t specFlags = 0;
    res.identifierForName(entry.string(), entry.size(), type.string(), type.size(),
                          package.string(), package.size(), &specFlags);
  }
}

void queryAll(const ResTable& res, const std::vector<uint32_t>& wordIds) {
  for (size_t g = 0; g < res.getBasePackageCount(); ++g) {
    const uint32_t packageId = res.getBasePackageId(g);
    res.getBasePackageName(g);
    res.isPackageDynamic(static_cast<uint8_t>(packageId));
    const uint32_t lastType = res.getLastTypeIdForPackage(g);
    for (uint32_t t = 1; t <= lastType && t <= kMaxTypes; ++t) {
      for (uint32_t e = 0; e < kMaxEntries; ++e) query(res, (packageId << 24) | (t << 16) | e);
    }
  }
  for (uint32_t id : wordIds) query(res, id);
}

// Every aligned word of the input whose top byte names a loaded package:
// these are the identifiers the tables themselves mention.
std::vector<uint32_t> idsInInput(const ResTable& res, const uint8_t* data, size_t size) {
  bool known[256] = {};
  for (size_t g = 0; g < res.getBasePackageCount(); ++g)
    known[res.getBasePackageId(g) & 0xff] = true;
  std::vector<uint32_t> ids;
  for (size_t off = 0; off + 4 <= size && ids.size() < kMaxWordIds; off += 4) {
    uint32_t word;
    memcpy(&word, data + off, 4);
    if (known[word >> 24] && (word & 0x00ff0000) != 0) ids.push_back(word);
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mivo_test::writeFuzzSeedsIfAsked();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size heap copies, so that reading one byte past a table is caught.
  size_t firstSize = size;
  if (size >= 8) {
    uint32_t chunkSize;
    memcpy(&chunkSize, data + 4, 4);
    if (chunkSize >= 8 && chunkSize < size) firstSize = chunkSize;
  }
  std::vector<uint8_t> first(data, data + firstSize);
  std::vector<uint8_t> second(data + firstSize, data + size);

  ResTable res;
  res.add(first.data(), first.size(), 1);
  if (!second.empty()) res.add(second.data(), second.size(), 2);
  if (res.getError() != NO_ERROR) return 0;

  const std::vector<uint32_t> wordIds = idsInInput(res, data, size);
  queryAll(res, wordIds);

  for (size_t i = 0; i < res.getTableCount(); ++i) {
    const ResStringPool* pool = res.getTableStringBlock(i);
    if (pool != nullptr) pool->size();
    res.getDynamicRefTableForCookie(res.getTableCookie(i));
  }

  Vector<ResTable_config> configs;
  res.getConfigurations(&configs, false, false, true);
  Vector<ResTable_config> filtered;
  res.getConfigurations(&filtered, true, true, false);
  Vector<String8> locales;
  res.getLocales(&locales, true, false);
  Vector<String8> merged;
  res.getLocales(&merged, false, true);

  // Values as a device with the first configuration found would see them.
  if (configs.size() > 0) {
    res.setParameters(&configs[0]);
    queryAll(res, {});
  }

  res.print(true);

  // A table that takes over the loaded ones, as the asset manager merges the
  // tables of several packages.
  ResTable combined;
  if (combined.add(&res) == NO_ERROR) queryAll(combined, wordIds);
  return 0;
}
