// Queries on loaded tables: choosing the best entry for a configuration,
// values, references, bags, names and the configurations present.
#define LOG_TAG "ResourceType"

#include <algorithm>
#include <cstring>

#include "ResTableInternal.h"
#include "base/ByteReader.h"
#include "log/log.h"
#include "quorvexfw/ResTable.h"
#include "utils/Unicode.h"

namespace quorvex {

using base::rangeFits;

namespace {

// Bounds the walk in resolveReference: references that lead back to one another would otherwise
// loop for good. After 20 steps the value is handed back as it stands, possibly still a reference.
constexpr size_t kMaxReferenceSteps = 20;

// Ids are laid out as 0xPPTTEEEE with a type byte that counts from 1, so the index is one less:
// 0x7F030005 gives type index 2 and entry index 5. A type byte of 0 gives -1, which callers must
// reject before using it as an index.
inline int typeOf(uint32_t id) { return static_cast<int>((id >> 16) & 0xFF) - 1; }
inline int entryOf(uint32_t id) { return static_cast<int>(id & 0xFFFF); }

// Returns a copy in host byte order. Compare configurations through this copy, not through the raw
// bytes in the chunk.
ResTable_config readConfig(const ResTable_type* type) {
  ResTable_config config;
  config.copyFromDtoH(type->config);
  return config;
}

}  // namespace

// Builds, for each Type of the group, the list of chunks that match mParams. filteredConfigs[i]
// belongs to types[t][i], and getEntry pairs the two by that index, so an entry is pushed even
// when no chunk matches. Run this again whenever mParams or the group's types change.
void ResTable::rebuildFilteredConfigs(PackageGroup* group) {
  std::lock_guard<std::mutex> guard(mFilteredConfigLock);
  for (size_t t = 0; t < group->types.size(); ++t) {
    TypeCacheEntry& cache = group->typeCacheEntries[t];
    cache.filteredConfigs.clear();
    for (const auto& type : group->types[t]) {
      // Each list is a new shared object instead of an edit of the old one, so a getEntry call
      // that still holds the previous list can finish its walk over it.
      auto filtered = std::make_shared<std::vector<const ResTable_type*>>();
      for (const ResTable_type* chunk : type->configs) {
        if (readConfig(chunk).match(mParams)) filtered->push_back(chunk);
      }
      cache.filteredConfigs.push_back(std::move(filtered));
    }
  }
}

// Everything derived from the old parameters is dropped under mLock. mParams must be stored first,
// because the rebuild reads it. Clearing the bag cache frees the bags, so pointers obtained
// through getBagLocked are dead after this call. The lock order is mLock, then
// mFilteredConfigLock.
void ResTable::setParameters(const ResTable_config* params) {
  std::lock_guard<std::mutex> guard(mLock);
  mParams = *params;
  for (const auto& group : mPackageGroups) {
    group->clearBagCache();
    rebuildFilteredConfigs(group.get());
  }
}

void ResTable::getParameters(ResTable_config* params) const {
  std::lock_guard<std::mutex> guard(mLock);
  *params = mParams;
}

// Finds the entry in two stages: it picks the best chunk across all contributions to the type,
// then checks that the entry lies inside that chunk. A null config means that the first chunk
// holding the entry will do. Returns BAD_TYPE for an absent type or a malformed entry and
// BAD_INDEX when no chunk fits; outEntry is written on success alone and may be null. It takes
// mFilteredConfigLock, so do not call it with that lock held.
status_t ResTable::getEntry(const PackageGroup* packageGroup, int typeIndex, int entryIndex,
                            const ResTable_config* config, Entry* outEntry) const {
  if (typeIndex < 0 || typeIndex > 255) return BAD_TYPE;
  const auto& typeList = packageGroup->types[typeIndex];
  if (typeList.empty()) {
    ALOGV("Skipping entry type index 0x%02x because type is NULL!", typeIndex);
    return BAD_TYPE;
  }

  const ResTable_type* bestType = nullptr;
  uint32_t bestOffset = ResTable_type::NO_ENTRY;
  const Package* bestPackage = nullptr;
  uint32_t specFlags = 0;
  ResTable_config bestConfig;

  // The filtered lists were computed for mParams, so they may be used just when the caller asks
  // for those same parameters. A query with another density, for example, goes through the full
  // list and matches each chunk itself.
  const bool useFiltered = config && memcmp(&mParams, config, sizeof(mParams)) == 0;
  for (size_t i = 0; i < typeList.size(); ++i) {
    const Type* typeSpec = typeList[i].get();
    // Contributions to one type may differ in length, so a short one is skipped and the search
    // goes on. The cast turns a negative index into a huge one, which is skipped here as well.
    if (static_cast<size_t>(entryIndex) >= typeSpec->entryCount) {
      ALOGW("For resource 0x%08x, entry index(%d) is beyond type entryCount(%d)",
            static_cast<uint32_t>((packageGroup->id << 24) | ((typeIndex + 1) << 16) | entryIndex),
            entryIndex, static_cast<int>(typeSpec->entryCount));
      continue;
    }
    // Flags are gathered from each contribution visited, not just from the one that wins. Without
    // a typeSpec flag array all bits are set, so the resource is reported as varying with every
    // kind of configuration change.
    specFlags |= typeSpec->typeSpecFlags ? typeSpec->typeSpecFlags[entryIndex] : 0xFFFFFFFFu;

    std::shared_ptr<const std::vector<const ResTable_type*>> filtered;
    if (useFiltered) {
      // The lock covers just the copy of the shared pointer. That copy keeps the list alive during
      // the loop below, even if setParameters replaces the cache meanwhile. When no list exists
      // for this index, the full list is used with explicit matching.
      std::lock_guard<std::mutex> guard(mFilteredConfigLock);
      const TypeCacheEntry& cache = packageGroup->typeCacheEntries[typeIndex];
      if (i < cache.filteredConfigs.size()) filtered = cache.filteredConfigs[i];
    }
    const std::vector<const ResTable_type*>& candidates = filtered ? *filtered : typeSpec->configs;

    for (const ResTable_type* thisType : candidates) {
      const uint32_t thisOffset = entryOffsetInType(thisType, static_cast<uint32_t>(entryIndex));
      // The chunk has no value for this entry in its configuration; another chunk may still have
      // one.
      if (thisOffset == ResTable_type::NO_ENTRY) continue;
      ResTable_config thisConfig = readConfig(thisType);
      // The filtered list holds only chunks that match already.
      if (config && !filtered && !thisConfig.match(*config)) continue;
      // A candidate must be strictly better to replace the current best, so between equals the one
      // found first stays, and the order of packages and chunks matters. The comparison is not
      // reached with a null config, since the loop ends at the first hit in that case.
      if (bestType != nullptr && !thisConfig.isBetterThan(bestConfig, config)) continue;
      bestType = thisType;
      bestOffset = thisOffset;
      bestConfig = thisConfig;
      bestPackage = typeSpec->package.get();
      if (!config) break;
    }
    if (bestType && !config) break;
  }

  // The type exists, but no chunk both holds the entry and matches the configuration.
  if (bestType == nullptr) return BAD_INDEX;

  // Everything the callers read must lie inside the chunk: the entry header,
  // the rest of the entry, and for a simple entry the value after it.
  const size_t chunkSize = bestType->header.size;
  const size_t entryPos = static_cast<size_t>(bestType->entriesStart) + bestOffset;
  // These checks build on each other: the fixed header must fit before its size field can be read,
  // and that size then decides how much more must fit.
  if (!rangeFits(chunkSize, entryPos, sizeof(ResTable_entry))) {
    ALOGW("ResTable_entry at 0x%zx is beyond type chunk data 0x%zx", entryPos, chunkSize);
    return BAD_TYPE;
  }
  // The entry is read in place through a pointer below, so its offset must be a multiple of 4.
  if ((entryPos & 0x3) != 0) {
    ALOGW("ResTable_entry at 0x%zx is not on an integer boundary", entryPos);
    return BAD_TYPE;
  }
  const ResTable_entry* entry = reinterpret_cast<const ResTable_entry*>(
      reinterpret_cast<const uint8_t*>(bestType) + entryPos);
  // Callers find the value or the bag items by adding this size to the entry's address. A smaller
  // size would make them overlap the header.
  if (entry->size < sizeof(ResTable_entry)) {
    ALOGW("ResTable_entry size 0x%x is too small", static_cast<unsigned>(entry->size));
    return BAD_TYPE;
  }
  // A complex entry is followed by map items instead of one value. Their extent is not checked
  // here; getBagLocked checks each item as it reads it.
  const size_t valueSize = (entry->flags & ResTable_entry::FLAG_COMPLEX) ? 0 : sizeof(Res_value);
  if (!rangeFits(chunkSize, entryPos, static_cast<size_t>(entry->size) + valueSize)) {
    ALOGW("ResTable_entry at 0x%zx with size 0x%x extends beyond type chunk data 0x%zx", entryPos,
          static_cast<unsigned>(entry->size), chunkSize);
    return BAD_TYPE;
  }

  if (outEntry) {
    outEntry->entry = entry;
    outEntry->config = bestConfig;
    outEntry->type = bestType;
    outEntry->specFlags = specFlags;
    outEntry->package = bestPackage;
    outEntry->typeStrPool = &bestPackage->typeStrings;
    // Chunk ids count from 1 and are shifted by the package's typeIdOffset, while the string pool
    // counts from 0. With an offset of 2, chunk id 5 has its name at index 2.
    outEntry->typeStrIndex = bestType->id - 1 - bestPackage->typeIdOffset;
    outEntry->keyStrPool = &bestPackage->keyStrings;
    outEntry->keyStrIndex = entry->key.index;
  }
  return NO_ERROR;
}

// The map stores the group index plus one, so that 0 can mean an unknown package. The result is an
// index into mPackageGroups, or -1 when there is none.
ssize_t ResTable::getResourcePackageIndex(uint32_t resID) const {
  return static_cast<ssize_t>(mPackageMap[packageOf(resID)]) - 1;
}

// Shared check for the id-based queries: a non-null result means that the package is known and the
// type byte is not 0. The type and entry themselves may still be missing, which getEntry finds
// out.
const ResTable::PackageGroup* ResTable::groupForQuery(uint32_t resID, const char* what,
                                                      bool reportUnknownPackage) const {
  const ssize_t p = getResourcePackageIndex(resID);
  if (p < 0) {
    if (packageOf(resID) == 0) {
      ALOGW("No package identifier when getting %s for resource number 0x%08x", what, resID);
    } else if (reportUnknownPackage) {
      ALOGW("No known package when getting %s for resource number 0x%08x", what, resID);
    }
    return nullptr;
  }
  if (typeOf(resID) < 0) {
    ALOGW("No type identifier when getting %s for resource number 0x%08x", what, resID);
    return nullptr;
  }
  return mPackageGroups[p].get();
}

// Fetches a simple value for the current parameters, with the density replaced when one is given.
// On success the result is the index of the table the value came from; a string value must be
// looked up in that table's pool, as valueToString does. Negative results are errors.
ssize_t ResTable::getResource(uint32_t resID, Res_value* outValue, bool mayBeBag, uint16_t density,
                              uint32_t* outSpecFlags, ResTable_config* outConfig) const {
  if (mError != NO_ERROR) return mError;

  const PackageGroup* grp = groupForQuery(resID, "value", true);
  if (grp == nullptr) return BAD_INDEX;
  const int t = typeOf(resID);
  const int e = entryOf(resID);

  ResTable_config desiredConfig = mParams;
  if (density > 0) desiredConfig.density = density;

  Entry entry;
  status_t err = getEntry(grp, t, e, &desiredConfig, &entry);
  if (err != NO_ERROR) {
    // Only the caller can tell whether a missing entry matters.
    return err;
  }
  // Complex entries are refused in either case; mayBeBag just silences the warning for callers
  // that expect them.
  if (entry.entry->flags & ResTable_entry::FLAG_COMPLEX) {
    if (!mayBeBag) ALOGW("Requesting resource 0x%08x failed because it is complex\n", resID);
    return BAD_VALUE;
  }

  // The value follows the entry header, whose stored size need not be a
  // multiple of 4: copy it out rather than reading it in place.
  Res_value value;
  memcpy(&value, reinterpret_cast<const uint8_t*>(entry.entry) + entry.entry->size, sizeof(value));
  outValue->copyFrom_dtoh(value);
  // Package ids inside a table are those it was built with. They are mapped to the ids in use at
  // run time before the caller sees the value.
  if (grp->dynamicRefTable.lookupResourceValue(outValue) != NO_ERROR) {
    ALOGW("Failed to resolve referenced package: 0x%08x", outValue->data);
    return BAD_VALUE;
  }
  if (outSpecFlags) *outSpecFlags = entry.specFlags;
  if (outConfig) *outConfig = entry.config;
  return headerIndexOf(entry.package->header.get());
}

// Follows references until it reaches something else, overwriting value at each step. blockIndex
// moves along with it, so that the result names the table whose strings fit the final value. Spec
// flags are ORed over the whole chain, since a change to any link can change the result. A
// negative blockIndex is returned untouched.
ssize_t ResTable::resolveReference(Res_value* value, ssize_t blockIndex, uint32_t* outLastRef,
                                   uint32_t* inoutTypeSpecFlags, ResTable_config* outConfig) const {
  size_t count = 0;
  // A reference with data 0 is the null reference: it is a final value and is not looked up.
  while (blockIndex >= 0 && value->dataType == Res_value::TYPE_REFERENCE && value->data != 0 &&
         count < kMaxReferenceSteps) {
    // Stored before the lookup, so that it names the last id tried even when that id turns out to
    // be a bag or missing.
    if (outLastRef) *outLastRef = value->data;
    uint32_t newFlags = 0;
    const ssize_t newIndex = getResource(value->data, value, true, 0, &newFlags, outConfig);
    // A missing target is an error for the caller, unlike the other failures, which end the walk
    // at the current table index.
    if (newIndex == BAD_INDEX) return BAD_INDEX;
    if (inoutTypeSpecFlags) *inoutTypeSpecFlags |= newFlags;
    if (newIndex < 0) {
      // A bag (or another value that cannot be taken): keep the reference.
      return blockIndex;
    }
    blockIndex = newIndex;
    count++;
  }
  return blockIndex;
}

// stringBlock must be the table index that came with the value: the same string index means a
// different string in another table's pool. Returns null for values that are not strings and for
// unknown tables.
const char16_t* ResTable::valueToString(const Res_value* value, size_t stringBlock,
                                        size_t* outLen) const {
  if (!value || value->dataType != Res_value::TYPE_STRING) return nullptr;
  const ResStringPool* pool = getTableStringBlock(stringBlock);
  if (!pool) return nullptr;
  return pool->stringAt(value->data, outLen);
}

// For callers that use getBagLocked directly. The mutex is not recursive, so a thread holding it
// must not call setParameters, getParameters or lockBag.
void ResTable::lock() const { mLock.lock(); }
void ResTable::unlock() const { mLock.unlock(); }

// On success, including an empty bag with result 0, the lock stays held and the caller must call
// unlockBag. On a negative result it has already been released, and unlockBag must not be called.
ssize_t ResTable::lockBag(uint32_t resID, const bag_entry** outBag) const {
  mLock.lock();
  ssize_t err = getBagLocked(resID, outBag);
  if (err < NO_ERROR) mLock.unlock();
  return err;
}

// The bag stays in the cache, so nothing is freed here. Its pointer must not be used afterwards,
// because setParameters may now clear that cache.
void ResTable::unlockBag(const bag_entry* /*bag*/) const { mLock.unlock(); }

// Returns the number of items and points outBag at the cached array, which this object owns. The
// caller must hold mLock. The method calls itself for the parent bag, so it cannot take the lock
// on its own. A computed bag is kept until the parameters change.
ssize_t ResTable::getBagLocked(uint32_t resID, const bag_entry** outBag,
                               uint32_t* outTypeSpecFlags) const {
  if (mError != NO_ERROR) return mError;

  const ssize_t p = getResourcePackageIndex(resID);
  const int t = typeOf(resID);
  const int e = entryOf(resID);
  if (p < 0) {
    ALOGW("Invalid package identifier when getting bag for resource number 0x%08x", resID);
    return BAD_INDEX;
  }
  if (t < 0) {
    ALOGW("No type identifier when getting bag for resource number 0x%08x", resID);
    return BAD_INDEX;
  }
  const PackageGroup* grp = mPackageGroups[p].get();
  const auto& typeList = grp->types[t];
  if (typeList.empty()) {
    ALOGW("Type identifier 0x%x does not exist.", t + 1);
    return BAD_INDEX;
  }
  const size_t entryCount = typeList.front()->entryCount;
  if (static_cast<size_t>(e) >= entryCount) {
    ALOGW("Entry identifier 0x%x is larger than entry count 0x%x", e, static_cast<int>(entryCount));
    return BAD_INDEX;
  }

  // A reference to the cache entry, not to a slot inside it: the recursive call for a parent of
  // the same type works on the same vectors, so slots are always reached by index.
  TypeCacheEntry& cache = grp->typeCacheEntries[t];
  if (cache.bagStates.size() < entryCount) {
    cache.bagStates.resize(entryCount, TypeCacheEntry::BagState::kEmpty);
    cache.cachedBags.resize(entryCount);
  }
  if (cache.bagStates[e] == TypeCacheEntry::BagState::kDone) {
    const BagSet* set = cache.cachedBags[e].get();
    *outBag = set->items.data();
    if (outTypeSpecFlags) *outTypeSpecFlags = set->typeSpecFlags;
    return static_cast<ssize_t>(set->items.size());
  }
  // The slot is still being computed further up the call chain. If A has parent B and B has parent
  // A, the inner request for A fails here, B is completed with its own items alone, and A then
  // inherits those.
  if (cache.bagStates[e] == TypeCacheEntry::BagState::kInProgress) {
    ALOGW("Attempt to retrieve bag 0x%08x which is invalid or in a cycle.", resID);
    return BAD_INDEX;
  }
  cache.bagStates[e] = TypeCacheEntry::BagState::kInProgress;
  // Any failure below leaves the slot free for a later attempt.
  auto fail = [&](ssize_t err) {
    cache.bagStates[e] = TypeCacheEntry::BagState::kEmpty;
    return err;
  };

  Entry entry;
  status_t err = getEntry(grp, t, e, &mParams, &entry);
  if (err != NO_ERROR) return fail(err);

  const ResTable_type* chunk = entry.type;
  const size_t chunkSize = chunk->header.size;
  const uint8_t* chunkBase = reinterpret_cast<const uint8_t*>(chunk);
  const uint16_t entrySize = entry.entry->size;
  uint32_t parent = 0;
  uint32_t count = 0;
  // A header too short to hold a parent and a count leaves both at 0. The result is then an empty
  // bag, not an error.
  if (entrySize >= sizeof(ResTable_map_entry)) {
    const ResTable_map_entry* mapEntry = reinterpret_cast<const ResTable_map_entry*>(entry.entry);
    parent = mapEntry->parent.ident;
    count = mapEntry->count;
  }

  auto set = std::make_unique<BagSet>();
  if (parent != 0) {
    uint32_t resolvedParent = parent;
    // The parent id also carries a package id from build time and must be mapped before the
    // lookup.
    if (grp->dynamicRefTable.lookupResourceId(&resolvedParent) != NO_ERROR) {
      ALOGE("Failed resolving bag parent id 0x%08x", parent);
      return fail(UNKNOWN_ERROR);
    }
    const bag_entry* parentBag = nullptr;
    uint32_t parentTypeSpecFlags = 0;
    // A parent that fails counts as empty (its flags stay 0); one without
    // items still passes on its flags.
    const ssize_t parentCount = getBagLocked(resolvedParent, &parentBag, &parentTypeSpecFlags);
    // Inherited items are copied, so overriding them below leaves the parent's cached bag
    // unchanged. They keep their own stringBlock, since their strings live in the parent's table.
    if (parentCount > 0) set->items.assign(parentBag, parentBag + parentCount);
    set->typeSpecFlags = parentTypeSpecFlags;
  }
  set->typeSpecFlags |= entry.specFlags;

  const ssize_t stringBlock = headerIndexOf(entry.package->header.get());
  const size_t entryPos = offsetIn(chunk, entry.entry);
  // Items start right after the entry header, whatever its stored size. For an entry at 0x100 with
  // size 16, the first item is at 0x110 and, with an 8-byte value, the next one at 0x11C.
  size_t itemPos = entryPos + entrySize;
  // Merges the entry's own items into the inherited ones. The cursor just moves forward, so this
  // relies on own items being stored in ascending order of their mapped names. With inherited
  // names 1 and 3 and own names 2 and 3, item 2 is inserted, item 3 is replaced, and the bag ends
  // up with three items.
  size_t cursor = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // An item is a 4-byte name plus a value of value.size bytes (at least 8).
    if (!rangeFits(chunkSize, itemPos, sizeof(ResTable_map))) {
      ALOGW("ResTable_map at %d is beyond type chunk data %d", static_cast<int>(itemPos),
            static_cast<int>(chunkSize));
      return fail(BAD_TYPE);
    }
    // Items follow each other by their value's size, so they need not be
    // aligned: copy each one out.
    ResTable_map item;
    memcpy(&item, chunkBase + itemPos, sizeof(item));
    const ResTable_map* map = &item;
    const size_t valueSize = map->value.size;
    // The minimum also guarantees progress, as itemPos grows by the stored size; the larger check
    // covers values that claim more than the 8 bytes read so far.
    if (valueSize < sizeof(Res_value) ||
        !rangeFits(chunkSize, itemPos, sizeof(ResTable_ref) + valueSize)) {
      ALOGW("ResTable_map at %d has a bad value size %d", static_cast<int>(itemPos),
            static_cast<int>(valueSize));
      return fail(BAD_TYPE);
    }
    uint32_t newName = map->name.ident;
    // Internal names are the same in each package, so they must not go through the package
    // mapping.
    if (!isInternalName(newName) && grp->dynamicRefTable.lookupResourceId(&newName) != NO_ERROR) {
      ALOGE("Failed resolving ResTable_map name at %d with ident 0x%08x", static_cast<int>(itemPos),
            newName);
      return fail(UNKNOWN_ERROR);
    }
    while (cursor < set->items.size() && set->items[cursor].map.name.ident < newName) cursor++;
    bag_entry* slot = nullptr;
    if (cursor < set->items.size() && set->items[cursor].map.name.ident == newName) {
      slot = &set->items[cursor];
    } else {
      // Inserting may move the array, so slot is taken from the result of the insert and is not
      // kept beyond this iteration.
      slot = &*set->items.insert(set->items.begin() + cursor, bag_entry());
    }
    slot->stringBlock = stringBlock;
    slot->map.name.ident = newName;
    slot->map.value.copyFrom_dtoh(map->value);
    // Just the fixed part was copied, so a larger stored size would no longer be true of the copy.
    slot->map.value.size = sizeof(Res_value);
    if (grp->dynamicRefTable.lookupResourceValue(&slot->map.value) != NO_ERROR) {
      ALOGE("Reference item(0x%08x) in bag could not be resolved.", slot->map.value.data);
      return fail(UNKNOWN_ERROR);
    }
    cursor++;
    itemPos += sizeof(ResTable_ref) + valueSize;
  }

  *outBag = set->items.data();
  if (outTypeSpecFlags) *outTypeSpecFlags = set->typeSpecFlags;
  // Read the count before the set is moved into the cache. The array does not move with it, as
  // just the owning pointer changes hands, so outBag stays valid.
  const ssize_t n = static_cast<ssize_t>(set->items.size());
  cache.cachedBags[e] = std::move(set);
  // Marked done last, once the slot really holds a bag: the early return above dereferences it
  // without a check.
  cache.bagStates[e] = TypeCacheEntry::BagState::kDone;
  return n;
}

bool ResTable::getResourceName(uint32_t resID, bool allowUtf8, resource_name* outName) const {
  if (mError != NO_ERROR) return false;
  // An unknown package fails silently: names are asked for ids of any origin.
  const PackageGroup* grp = groupForQuery(resID, "name", false);
  if (grp == nullptr) return false;

  Entry entry;
  // The name does not depend on the configuration, so no config is passed and the first chunk with
  // the entry is enough.
  if (getEntry(grp, typeOf(resID), entryOf(resID), nullptr, &entry) != NO_ERROR) return false;

  *outName = resource_name();
  outName->package = grp->name.string();
  outName->packageLen = grp->name.size();
  if (allowUtf8) {
    outName->type8 = entry.typeStrPool->string8At(entry.typeStrIndex, &outName->typeLen);
    outName->name8 = entry.keyStrPool->string8At(entry.keyStrIndex, &outName->nameLen);
  }
  // Falls back to UTF-16 for the type and the name separately, so one may come back in type8 or
  // name8 and the other in type or name. Callers must look at both forms. The pointers refer to
  // the table's own pools and are not copies.
  if (!outName->type8) {
    outName->type = entry.typeStrPool->stringAt(entry.typeStrIndex, &outName->typeLen);
  }
  if (!outName->name8) {
    outName->name = entry.keyStrPool->stringAt(entry.keyStrIndex, &outName->nameLen);
  }
  if ((!outName->type8 && !outName->type) || (!outName->name8 && !outName->name)) return false;
  return true;
}

bool ResTable::getResourceFlags(uint32_t resID, uint32_t* outFlags) const {
  if (mError != NO_ERROR) return false;
  const PackageGroup* grp = groupForQuery(resID, "flags", true);
  if (grp == nullptr) return false;
  Entry entry;
  if (getEntry(grp, typeOf(resID), entryOf(resID), nullptr, &entry) != NO_ERROR) return false;
  *outFlags = entry.specFlags;
  return true;
}

// Searches one type index for an entry by name and builds its id from the position: group 0x7F,
// type index 2 and entry 5 give 0x7F030005. Returns 0 when nothing is found. Name indexes are
// valid within one package's key pool alone, so the name is looked up anew for each contribution.
uint32_t ResTable::findEntry(const PackageGroup* group, ssize_t typeIndex, const char16_t* name,
                             size_t nameLen, uint32_t* outTypeSpecFlags) const {
  for (const auto& type : group->types[typeIndex]) {
    const ssize_t ei = type->package->keyStrings.indexOfString(name, nameLen);
    if (ei < 0) continue;
    for (const ResTable_type* chunk : type->configs) {
      const TypeVariant tv(chunk);
      // Entries are not sorted by name, so each chunk is scanned in full. Absent entries come back
      // as null from the iterator.
      for (auto it = tv.beginEntries(); it != tv.endEntries(); ++it) {
        const ResTable_entry* entry = *it;
        if (!entry || entry->key.index != static_cast<uint32_t>(ei)) continue;
        const uint32_t resId = (group->id << 24) | (static_cast<uint32_t>(typeIndex + 1) << 16) |
                               (it.index() & 0xFFFF);
        if (outTypeSpecFlags) {
          Entry result;
          if (getEntry(group, static_cast<int>(typeIndex), static_cast<int>(it.index()), nullptr,
                       &result) != NO_ERROR) {
            ALOGW("Failed to find spec flags for 0x%08x", resId);
            return 0;
          }
          *outTypeSpecFlags = result.specFlags;
        }
        return resId;
      }
    }
  }
  return 0;
}

// Turns a name into an id, or 0 when there is none. Parts written in the name itself win over the
// type and package arguments, which serve as defaults. "@*app:string/title" is split into package
// "app", type "string" and name "title".
uint32_t ResTable::identifierForName(const char16_t* name, size_t nameLen, const char16_t* type,
                                     size_t typeLen, const char16_t* package, size_t packageLen,
                                     uint32_t* outTypeSpecFlags) const {
  // Internal names come first: they are known even to a table without
  // packages, such as the included resources of a build without -I.
  bool fakePublic = false;
  if (nameLen > 0 && name[0] == u'^') {
    static const struct {
      const char16_t* text;
      uint32_t id;
    } kInternal[] = {
        {u"type", ResTable_map::ATTR_TYPE},   {u"l10n", ResTable_map::ATTR_L10N},
        {u"min", ResTable_map::ATTR_MIN},     {u"max", ResTable_map::ATTR_MAX},
        {u"other", ResTable_map::ATTR_OTHER}, {u"zero", ResTable_map::ATTR_ZERO},
        {u"one", ResTable_map::ATTR_ONE},     {u"two", ResTable_map::ATTR_TWO},
        {u"few", ResTable_map::ATTR_FEW},     {u"many", ResTable_map::ATTR_MANY},
    };
    const char16_t* rest = name + 1;
    const size_t restLen = nameLen - 1;
    for (const auto& internal : kInternal) {
      if (strzcmp16(rest, restLen, internal.text, strlen16(internal.text)) == 0) {
        if (outTypeSpecFlags) *outTypeSpecFlags = ResTable_typeSpec::SPEC_PUBLIC;
        return internal.id;
      }
    }
    static const char16_t kIndexPrefix[] = u"index_";
    const size_t prefixLen = 6;
    if (restLen > prefixLen && memcmp(rest, kIndexPrefix, prefixLen * sizeof(char16_t)) == 0) {
      uint64_t index = 0;
      for (size_t i = prefixLen; i < restLen; ++i) {
        if (rest[i] < u'0' || rest[i] > u'9') return 0;
        index = index * 10 + (rest[i] - u'0');
        // Stops before a long run of digits can overflow the counter. The value is already far
        // above the limit, so it is rejected below.
        if (index > 0xFFFFFFFFu) break;
      }
      if (index >= 0x10000) {
        ALOGW("Array resource index: %d is too large.", static_cast<int>(index));
        return 0;
      }
      if (outTypeSpecFlags) *outTypeSpecFlags = ResTable_typeSpec::SPEC_PUBLIC;
      // The item number goes in the low 16 bits, which is why 0xFFFF is the largest accepted:
      // "^index_3" becomes ARRAY_ITEM_BASE + 3.
      return ResTable_map::ARRAY_ITEM_BASE + static_cast<uint32_t>(index);
    }
    return 0;
  }
  if (mError != NO_ERROR) return 0;

  const char16_t* packageEnd = nullptr;
  const char16_t* typeEnd = nullptr;
  const char16_t* const nameEnd = name + nameLen;
  // The last ':' and the last '/' count here, unlike in expandResourceRef, which stops at the
  // first '/'.
  for (const char16_t* p = name; p < nameEnd; ++p) {
    if (*p == u':')
      packageEnd = p;
    else if (*p == u'/')
      typeEnd = p;
  }
  const char16_t* n = name;
  if (n < nameEnd && *n == u'@') {
    n++;
    if (n < nameEnd && *n == u'*') {
      fakePublic = true;
      n++;
    }
  }
  if (packageEnd && packageEnd >= n) {
    package = n;
    packageLen = static_cast<size_t>(packageEnd - n);
    n = packageEnd + 1;
  } else if (!package) {
    return 0;
  }
  // n may already have moved past the ':', so a '/' in front of it does not mark a type: it
  // belongs to the package part.
  if (typeEnd && typeEnd >= n) {
    type = n;
    typeLen = static_cast<size_t>(typeEnd - n);
    n = typeEnd + 1;
  } else if (!type) {
    return 0;
  }
  if (n >= nameEnd) return 0;
  name = n;
  nameLen = static_cast<size_t>(nameEnd - n);
  if (packageLen == 0 || typeLen == 0) return 0;

  for (const auto& group : mPackageGroups) {
    if (strzcmp16(package, packageLen, group->name.string(), group->name.size()) != 0) continue;
    // Packages in a group have separate type pools and offsets, so the type name must be
    // translated to a group-wide index for each one before findEntry can use it.
    for (const auto& pkg : group->packages) {
      ssize_t ti = pkg->typeStrings.indexOfString(type, typeLen);
      if (ti < 0) continue;
      ti += static_cast<ssize_t>(pkg->typeIdOffset);
      if (ti > 255) continue;
      uint32_t id = findEntry(group.get(), ti, name, nameLen, outTypeSpecFlags);
      // Attributes can also be stored under a separate private type. It is tried after the plain
      // one, so an entry found under "attr" wins.
      if (id == 0 && strzcmp16(type, typeLen, u"attr", 4) == 0) {
        const char16_t kPrivate[] = u"^attr-private";
        ssize_t pi = pkg->typeStrings.indexOfString(kPrivate, strlen16(kPrivate));
        if (pi >= 0) {
          pi += static_cast<ssize_t>(pkg->typeIdOffset);
          if (pi <= 255) id = findEntry(group.get(), pi, name, nameLen, outTypeSpecFlags);
        }
      }
      if (id != 0) {
        // The "@*" form does not change which entry is found, just how it is reported: callers
        // that test for the public flag will accept it.
        if (fakePublic && outTypeSpecFlags) *outTypeSpecFlags |= ResTable_typeSpec::SPEC_PUBLIC;
        return id;
      }
    }
  }
  return 0;
}

// Splits a reference into its parts without looking anything up, so success does not mean that the
// resource exists. On failure some outputs may already have been overwritten. outErrorMsg receives
// a string literal, which the caller must not free.
bool ResTable::expandResourceRef(const char16_t* refStr, size_t refLen, String16* outPackage,
                                 String16* outType, String16* outName, const String16* defType,
                                 const String16* defPackage, const char** outErrorMsg,
                                 bool* outPublicOnly) {
  const char16_t* packageEnd = nullptr;
  const char16_t* typeEnd = nullptr;
  const char16_t* p = refStr;
  const char16_t* const end = refStr + refLen;
  while (p < end) {
    if (*p == u':')
      packageEnd = p;
    else if (*p == u'/') {
      // Nothing after the first '/' is examined, so a later ':' stays in the name: "string/a:b"
      // has type "string", name "a:b" and the default package.
      typeEnd = p;
      break;
    }
    p++;
  }
  // Only public resources may be named, unless "@*" asks for private ones
  // too.
  if (outPublicOnly) *outPublicOnly = true;
  p = refStr;
  if (p < end && *p == u'@') {
    p++;
    if (p < end && *p == u'*') {
      p++;
      if (outPublicOnly) *outPublicOnly = false;
    }
  }
  // A separator counts even with nothing before it. For ":string/title" the package becomes empty
  // and is rejected below instead of being replaced by the default.
  if (packageEnd && packageEnd >= p) {
    outPackage->setTo(p, static_cast<size_t>(packageEnd - p));
    p = packageEnd + 1;
  } else {
    if (!defPackage) {
      if (outErrorMsg) *outErrorMsg = "No resource package specified";
      return false;
    }
    *outPackage = *defPackage;
  }
  if (typeEnd && typeEnd >= p) {
    outType->setTo(p, static_cast<size_t>(typeEnd - p));
    p = typeEnd + 1;
  } else {
    if (!defType) {
      if (outErrorMsg) *outErrorMsg = "No resource type specified";
      return false;
    }
    *outType = *defType;
  }
  outName->setTo(p, static_cast<size_t>(end - p));
  if (outPackage->size() == 0) {
    if (outErrorMsg) *outErrorMsg = "Resource package cannot be an empty string";
    return false;
  }
  if (outType->size() == 0) {
    if (outErrorMsg) *outErrorMsg = "Resource type cannot be an empty string";
    return false;
  }
  if (outName->size() == 0) {
    if (outErrorMsg) *outErrorMsg = "Resource id cannot be an empty string";
    return false;
  }
  return true;
}

// The index taken by the getBasePackage methods and getLastTypeIdForPackage is a position in load
// order of the groups, from 0 to this count minus one, and not a package id.
size_t ResTable::getBasePackageCount() const {
  return mError != NO_ERROR ? 0 : mPackageGroups.size();
}

const String16 ResTable::getBasePackageName(size_t idx) const {
  if (mError != NO_ERROR || idx >= mPackageGroups.size()) return String16();
  return mPackageGroups[idx]->name;
}

uint32_t ResTable::getBasePackageId(size_t idx) const {
  if (mError != NO_ERROR || idx >= mPackageGroups.size()) return 0;
  return mPackageGroups[idx]->id;
}

uint32_t ResTable::getLastTypeIdForPackage(size_t idx) const {
  if (mError != NO_ERROR || idx >= mPackageGroups.size()) return 0;
  return mPackageGroups[idx]->largestTypeId;
}

size_t ResTable::getTableCount() const { return mHeaders.size(); }

// The index is the one returned by getResource or stored in bag_entry::stringBlock. The pool
// belongs to the table and must not be freed.
const ResStringPool* ResTable::getTableStringBlock(size_t index) const {
  if (index >= mHeaders.size()) return nullptr;
  return &mHeaders[index]->values;
}

int32_t ResTable::getTableCookie(size_t index) const {
  if (index >= mHeaders.size()) return -1;
  return mHeaders[index]->cookie;
}

// A cookie identifies a table, but the mapping belongs to a package group. If a table holds
// several packages, the first group with a package from it is returned.
const DynamicRefTable* ResTable::getDynamicRefTableForCookie(int32_t cookie) const {
  for (const auto& group : mPackageGroups) {
    for (const auto& pkg : group->packages) {
      if (pkg->header->cookie == cookie) return &group->dynamicRefTable;
    }
  }
  return nullptr;
}

bool ResTable::isPackageDynamic(uint8_t packageID) const {
  if (mError != NO_ERROR || packageID == 0) return false;
  const ssize_t p = static_cast<ssize_t>(mPackageMap[packageID]) - 1;
  return p >= 0 && mPackageGroups[p]->isDynamic;
}

bool ResTable::isResourceDynamic(uint32_t resid) const {
  return isPackageDynamic(packageOf(resid));
}

// Adds to configs without clearing it, and configurations already in the list are not added again.
// This allows results of several tables to be collected in one list.
void ResTable::getConfigurations(Vector<ResTable_config>* configs, bool ignoreMipmap,
                                 bool ignorePlatformPackage, bool includeSystemConfigs) const {
  if (mError != NO_ERROR) return;
  const String16 platform(u"quorvex");
  for (const auto& group : mPackageGroups) {
    if (ignorePlatformPackage && group->name == platform) continue;
    if (!includeSystemConfigs && group->isSystemAsset) continue;
    for (size_t t = 0; t < group->types.size(); ++t) {
      for (const auto& type : group->types[t]) {
        if (ignoreMipmap) {
          // Type indexes are shifted by the package's offset, so it is taken off again to reach
          // the name in that package's pool.
          const size_t nameIndex = t - type->package->typeIdOffset;
          if (type->package->typeStrings.string8ObjectAt(nameIndex) == String8("mipmap")) continue;
        }
        for (const ResTable_type* chunk : type->configs) {
          const ResTable_config cfg = readConfig(chunk);
          bool found = false;
          for (size_t i = 0; i < configs->size() && !found; ++i) {
            found = cfg.compare((*configs)[i]) == 0;
          }
          if (!found) configs->add(cfg);
        }
      }
    }
  }
}

// Merges the locales found into those passed in and returns them sorted without adding duplicates.
// The incoming list must already be in strcmp order, as the binary search below depends on it.
void ResTable::getLocales(Vector<String8>* locales, bool includeSystemLocales,
                          bool mergeEquivalentLangs) const {
  char locale[RESTABLE_MAX_LOCALE_LEN];
  std::vector<std::string> found;
  for (size_t i = 0; i < locales->size(); ++i) found.emplace_back((*locales)[i].c_str());
  if (mError == NO_ERROR) {
    for (const auto& group : mPackageGroups) {
      if (!includeSystemLocales && group->isSystemAsset) continue;
      for (const auto& typeList : group->types) {
        for (const auto& type : typeList) {
          for (const ResTable_type* chunk : type->configs) {
            readConfig(chunk).getBcp47Locale(locale, mergeEquivalentLangs);
            auto it = std::lower_bound(found.begin(), found.end(), std::string(locale),
                                       [](const std::string& a, const std::string& b) {
                                         return strcmp(a.c_str(), b.c_str()) < 0;
                                       });
            // Inserting at the position found keeps the list sorted for the next search.
            if (it == found.end() || *it != locale) found.insert(it, locale);
          }
        }
      }
    }
  }
  // Refilled from the copy made at the start, so the caller's earlier locales are kept, even when
  // the table is in an error state.
  locales->clear();
  for (const std::string& s : found) locales->add(String8(s.c_str()));
}

}  // namespace quorvex
