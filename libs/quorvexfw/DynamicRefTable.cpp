// Translates the package id in the top byte of a resource id from its build-time value to the one
// used at run time. load() records which build-time id each package name had, and addMapping()
// then ties that id to a runtime id in mLookupTable, so a name must be loaded before it can be
// mapped. lookupResourceId() reads the table, and lookupResourceValue() applies it to typed
// values. A zero in the table means that there is no mapping.
#define LOG_TAG "ResourceType"

#include "quorvexfw/DynamicRefTable.h"

#include <cstring>

#include "log/log.h"
#include "quorvexfw/ResTableFormat.h"

namespace quorvex {

namespace {

constexpr uint8_t kSystemPackageId = 0x01;
constexpr uint8_t kAppPackageId = 0x7F;

// A zero-terminated name of at most 128 units (127 are used).
String16 name128(const uint16_t* units) {
  size_t len = 0;
  while (len < 127 && units[len] != 0) ++len;
  return String16(reinterpret_cast<const char16_t*>(units), len);
}

}  // namespace

DynamicRefTable::DynamicRefTable() : DynamicRefTable(0, false) {}

DynamicRefTable::DynamicRefTable(uint8_t packageId, bool appAsLib)
    : mAssignedPackageId(packageId), mAppAsLib(appAsLib) {
  memset(mLookupTable, 0, sizeof(mLookupTable));
  // The platform and the application keep their ids.
  mLookupTable[kSystemPackageId] = kSystemPackageId;
  mLookupTable[kAppPackageId] = kAppPackageId;
}

status_t DynamicRefTable::load(const ResTable_lib_header* header) {
  const uint32_t entryCount = header->count;
  const uint32_t sizeOfEntries = static_cast<uint32_t>(sizeof(ResTable_lib_entry));
  // Needs a headerSize no larger than size, which validate_chunk checks; otherwise the subtraction
  // would wrap to a huge value.
  const size_t bodySize = header->header.size - header->header.headerSize;
  // Dividing the body size avoids the overflow that multiplying a huge count could cause.
  if (entryCount > bodySize / sizeOfEntries) {
    ALOGE("ResTable_lib_header size %u is too small to fit %u entries (x %u).",
          static_cast<unsigned>(bodySize), entryCount, sizeOfEntries);
    return UNKNOWN_ERROR;
  }
  const ResTable_lib_entry* entry = reinterpret_cast<const ResTable_lib_entry*>(
      reinterpret_cast<const uint8_t*>(header) + header->header.headerSize);
  for (uint32_t i = 0; i < entryCount; ++i, ++entry) {
    if (entry->packageId >= 256) {
      ALOGE("Bad package id 0x%08x", entry->packageId);
      return UNKNOWN_ERROR;
    }
    // A repeated name keeps the last id. Entries stored before a bad one remain even though the
    // load fails.
    mEntries[name128(entry->packageName)] = static_cast<uint8_t>(entry->packageId);
  }
  return NO_ERROR;
}

// Merges in two passes: all conflicts are looked for first, so a refused merge leaves this table
// unchanged.
status_t DynamicRefTable::addMappings(const DynamicRefTable& other) {
  if (mAssignedPackageId != other.mAssignedPackageId) return UNKNOWN_ERROR;
  for (const auto& [name, id] : other.mEntries) {
    auto it = mEntries.find(name);
    if (it != mEntries.end() && it->second != id) return UNKNOWN_ERROR;
  }
  for (size_t i = 0; i < 256; ++i) {
    if (mLookupTable[i] != 0 && other.mLookupTable[i] != 0 &&
        mLookupTable[i] != other.mLookupTable[i]) {
      return UNKNOWN_ERROR;
    }
  }
  for (const auto& [name, id] : other.mEntries) mEntries.emplace(name, id);
  for (size_t i = 0; i < 256; ++i) {
    if (mLookupTable[i] == 0) mLookupTable[i] = other.mLookupTable[i];
  }
  return NO_ERROR;
}

status_t DynamicRefTable::addMapping(const String16& packageName, uint8_t packageId) {
  auto it = mEntries.find(packageName);
  if (it == mEntries.end()) return UNKNOWN_ERROR;
  // Goes from name to build-time id to table slot: a name loaded with 0x02 and mapped to 0x05 sets
  // slot 0x02 to 0x05.
  mLookupTable[it->second] = packageId;
  return NO_ERROR;
}

void DynamicRefTable::addMapping(uint8_t buildPackageId, uint8_t runtimePackageId) {
  mLookupTable[buildPackageId] = runtimePackageId;
}

status_t DynamicRefTable::lookupResourceId(uint32_t* resId) const {
  uint32_t res = *resId;
  const uint8_t packageId = static_cast<uint8_t>(res >> 24);
  if (packageId == kAppPackageId && !mAppAsLib) return NO_ERROR;
  // Package 0 stands for the table's own package: with assigned id 0x05, 0x00010002 becomes
  // 0x05010002. An application loaded as a library has its 0x7F ids treated the same way.
  if (packageId == 0 || (packageId == kAppPackageId && mAppAsLib)) {
    *resId = (res & 0x00FFFFFFu) | (static_cast<uint32_t>(mAssignedPackageId) << 24);
    return NO_ERROR;
  }
  const uint8_t translated = mLookupTable[packageId];
  // On failure *resId keeps its old value.
  if (translated == 0) {
    ALOGW("DynamicRefTable(0x%02x): No mapping for build-time package ID 0x%02x.",
          mAssignedPackageId, packageId);
    for (size_t i = 0; i < 256; ++i) {
      if (mLookupTable[i] != 0)
        ALOGW("e[0x%02x] -> 0x%02x", static_cast<unsigned>(i), mLookupTable[i]);
    }
    return UNKNOWN_ERROR;
  }
  *resId = (res & 0x00FFFFFFu) | (static_cast<uint32_t>(translated) << 24);
  return NO_ERROR;
}

status_t DynamicRefTable::lookupResourceValue(Res_value* value) const {
  uint8_t resolvedType = Res_value::TYPE_REFERENCE;
  switch (value->dataType) {
    case Res_value::TYPE_ATTRIBUTE:
      resolvedType = Res_value::TYPE_ATTRIBUTE;
      [[fallthrough]];
    case Res_value::TYPE_REFERENCE:
      // Plain references already hold final ids, except in an application loaded as a library.
      if (!mAppAsLib) return NO_ERROR;
      break;
    case Res_value::TYPE_DYNAMIC_ATTRIBUTE:
      resolvedType = Res_value::TYPE_ATTRIBUTE;
      break;
    case Res_value::TYPE_DYNAMIC_REFERENCE:
      break;
    default:
      return NO_ERROR;
  }
  // Works on a copy, so a failed lookup changes neither data nor type. On success a dynamic type
  // becomes its plain counterpart, and a second call does not translate it again unless mAppAsLib
  // is set.
  uint32_t res = value->data;
  status_t err = lookupResourceId(&res);
  if (err != NO_ERROR) return err;
  value->data = res;
  value->dataType = resolvedType;
  return NO_ERROR;
}

}  // namespace quorvex
