// The reader's own structures, shared by the loading, lookup and printing
// halves of ResTable. Every pointer into table data here has been checked
// against its chunk when the table was added.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "quorvexfw/ResTable.h"

namespace quorvex {

// One added table.
struct ResTable::Header {
  std::unique_ptr<uint8_t[]> ownedData;
  const ResTable_header* header = nullptr;
  size_t size = 0;
  const uint8_t* dataEnd = nullptr;
  int32_t cookie = -1;
  ResStringPool values;
};

struct ResTable::Package {
  std::shared_ptr<Header> header;
  const ResTable_package* package = nullptr;
  ResStringPool typeStrings;
  ResStringPool keyStrings;
  size_t typeIdOffset = 0;
};

// One package's contribution to one type: its typeSpec chunk and its type
// chunks (one per configuration), in file order.
struct ResTable::Type {
  std::shared_ptr<Package> package;
  size_t entryCount = 0;
  const ResTable_typeSpec* typeSpec = nullptr;
  const uint32_t* typeSpecFlags = nullptr;
  std::vector<const ResTable_type*> configs;
};

// Query result of getEntry.
struct ResTable::Entry {
  ResTable_config config;
  const ResTable_entry* entry = nullptr;
  const ResTable_type* type = nullptr;
  uint32_t specFlags = 0;
  const Package* package = nullptr;
  const ResStringPool* typeStrPool = nullptr;
  size_t typeStrIndex = 0;
  const ResStringPool* keyStrPool = nullptr;
  size_t keyStrIndex = 0;
};

// A computed bag: its items (own and inherited), sorted by name.
struct ResTable::BagSet {
  std::vector<bag_entry> items;
  uint32_t typeSpecFlags = 0;
};

// Per type index of a group: the computed bags (one slot per entry) and, per
// Type, the type chunks matching the current parameters.
struct ResTable::TypeCacheEntry {
  enum class BagState : uint8_t { kEmpty, kInProgress, kDone };
  std::vector<BagState> bagStates;
  std::vector<std::unique_ptr<BagSet>> cachedBags;
  std::vector<std::shared_ptr<const std::vector<const ResTable_type*>>> filteredConfigs;
};

struct ResTable::PackageGroup {
  String16 name;
  uint32_t id = 0;
  std::vector<std::shared_ptr<Package>> packages;
  std::array<std::vector<std::shared_ptr<Type>>, 256> types;
  uint8_t largestTypeId = 0;
  mutable std::array<TypeCacheEntry, 256> typeCacheEntries;
  DynamicRefTable dynamicRefTable;
  bool isSystemAsset = false;
  bool isDynamic = false;

  PackageGroup(const String16& groupName, uint32_t groupId, bool appAsLib, bool systemAsset,
               bool dynamic)
      : name(groupName),
        id(groupId),
        dynamicRefTable(static_cast<uint8_t>(groupId), appAsLib),
        isSystemAsset(systemAsset),
        isDynamic(dynamic) {}

  void clearBagCache() const {
    for (TypeCacheEntry& e : typeCacheEntries) {
      e.bagStates.clear();
      e.cachedBags.clear();
    }
  }
};

inline uint8_t packageOf(uint32_t id) { return static_cast<uint8_t>(id >> 24); }

// Internal bag item names (ATTR_*, array items) carry no package or type.
inline bool isInternalName(uint32_t id) {
  return (id & 0xFFFF0000u) != 0 && (id & 0x00FF0000u) == 0;
}

// The value of a hexadecimal digit (either case), or -1.
inline int hexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Offset of `p` from `base`, for messages.
inline size_t offsetIn(const void* base, const void* p) {
  return static_cast<size_t>(static_cast<const uint8_t*>(p) - static_cast<const uint8_t*>(base));
}

// The offset of entry `entryIndex` from entriesStart in a type chunk, or
// NO_ENTRY. The chunk's index has been checked to lie inside it.
uint32_t entryOffsetInType(const ResTable_type* type, uint32_t entryIndex);

}  // namespace quorvex
