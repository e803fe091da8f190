// Loading and validating resource tables. Every chunk, offset and count is
// checked here once, so that lookups and printing can use the structures
// without checking them again.
#define LOG_TAG "ResourceType"

#include "quorvexfw/ResTable.h"

#include <cstring>

#include "ResTableInternal.h"
#include "base/ByteReader.h"
#include "log/log.h"

namespace quorvex {

using base::arrayFits;
using base::rangeFits;

namespace {

// Offsets count bytes, hence the byte pointer. The caller must know that a whole header lies at
// the offset; both walks below ask rangeFits first.
const ResChunk_header* chunkAt(const void* base, size_t offset) {
  return reinterpret_cast<const ResChunk_header*>(static_cast<const uint8_t*>(base) + offset);
}

// Stops at the first zero unit, or after 127 units when there is none, so a name field filled
// without a terminator still gives a bounded string.
String16 packageName(const ResTable_package* pkg) {
  size_t len = 0;
  while (len < 127 && pkg->name[len] != 0) ++len;
  return String16(reinterpret_cast<const char16_t*>(pkg->name), len);
}

}  // namespace

// The table reports NO_INIT until data is added. For a package id, mPackageMap holds the position
// of its group in mPackageGroups plus one, so the zeroes written here mean that no id has a group
// yet. Ids handed out by parsePackage start at 0x02.
ResTable::ResTable() : mError(NO_INIT), mNextPackageId(0x02) {
  memset(mPackageMap, 0, sizeof(mPackageMap));
}

// A constructor can't return the result of loading, so a caller has to ask getError. Null data
// leaves NO_INIT in place, because addInternal returns before it sets anything.
ResTable::ResTable(const void* data, size_t size, const int32_t cookie, bool copyData)
    : ResTable() {
  addInternal(data, size, cookie, false, copyData, false);
}

ResTable::~ResTable() = default;

// With copyData false and word-aligned data, the table points straight into the caller's buffer,
// which then has to outlive this table and those that share its headers.
status_t ResTable::add(const void* data, size_t size, const int32_t cookie, bool copyData) {
  return addInternal(data, size, cookie, false, copyData, false);
}

// Builds a lone table header in memory owned by the Header. The zeroed buffer makes packageCount
// zero, and the emptied string pool stands in for a loaded one, so the entry adds no package.
status_t ResTable::addEmpty(const int32_t cookie) {
  auto header = std::make_shared<Header>();
  header->cookie = cookie;
  header->values.setToEmpty();
  header->ownedData.reset(new uint8_t[sizeof(ResTable_header)]());
  ResTable_header* resHeader = reinterpret_cast<ResTable_header*>(header->ownedData.get());
  resHeader->header.type = RES_TABLE_TYPE;
  resHeader->header.headerSize = sizeof(ResTable_header);
  resHeader->header.size = sizeof(ResTable_header);
  header->header = resHeader;
  header->size = sizeof(ResTable_header);
  header->dataEnd = header->ownedData.get() + sizeof(ResTable_header);
  mHeaders.push_back(std::move(header));
  return (mError = NO_ERROR);
}

// Merges by sharing: headers, packages and types are held through shared pointers, so these
// objects stay alive when src goes away. The error state of src becomes that of this table first,
// and a failed merge replaces it.
status_t ResTable::add(ResTable* src, bool isSystemAsset) {
  mError = src->mError;
  for (const auto& header : src->mHeaders) mHeaders.push_back(header);

  for (const auto& srcPg : src->mPackageGroups) {
    size_t pgIndex = 0;
    while (pgIndex < mPackageGroups.size() && mPackageGroups[pgIndex]->id != srcPg->id) ++pgIndex;
    if (pgIndex == mPackageGroups.size()) {
      // The map stores position plus one in a byte. With 254 groups present the new one gets 255,
      // the largest value a byte holds; with 255 present there is none left.
      if (mPackageGroups.size() >= 255) return (mError = UNKNOWN_ERROR);
      auto pg = std::make_unique<PackageGroup>(
          srcPg->name, srcPg->id, false, isSystemAsset || srcPg->isSystemAsset, srcPg->isDynamic);
      pg->dynamicRefTable = srcPg->dynamicRefTable;
      mPackageMap[srcPg->id] = static_cast<uint8_t>(mPackageGroups.size() + 1);
      mPackageGroups.push_back(std::move(pg));
    } else if (mPackageGroups[pgIndex]->dynamicRefTable.addMappings(srcPg->dynamicRefTable) !=
               NO_ERROR) {
      ALOGE("Failed to merge the dynamic reference tables of package 0x%02x.", srcPg->id);
      return (mError = UNKNOWN_ERROR);
    }
    PackageGroup* dst = mPackageGroups[pgIndex].get();
    for (const auto& pkg : srcPg->packages) dst->packages.push_back(pkg);
    for (size_t t = 0; t < srcPg->types.size(); ++t) {
      for (const auto& type : srcPg->types[t]) dst->types[t].push_back(type);
    }
    if (srcPg->largestTypeId > dst->largestTypeId) dst->largestTypeId = srcPg->largestTypeId;
    // Bags cached before the merge were built without the packages just added, and the filtered
    // configurations without their types, so both are renewed once the lists are complete.
    dst->clearBagCache();
    rebuildFilteredConfigs(dst);
  }
  return mError;
}

status_t ResTable::getError() const { return mError; }

void ResTable::uninit() {
  mError = NO_INIT;
  mPackageGroups.clear();
  mHeaders.clear();
  memset(mPackageMap, 0, sizeof(mPackageMap));
}

// Finds a header by address, not by content. One that isn't in this table gives UNKNOWN_ERROR,
// which a caller must test for before using the result as an index.
ssize_t ResTable::headerIndexOf(const Header* header) const {
  for (size_t i = 0; i < mHeaders.size(); ++i) {
    if (mHeaders[i].get() == header) return static_cast<ssize_t>(i);
  }
  return UNKNOWN_ERROR;
}

// Loads one table: checks its header, walks the top-level chunks and hands packages to
// parsePackage. Null data counts as nothing to add and leaves mError as it was; other outcomes are
// returned and stored in mError.
status_t ResTable::addInternal(const void* data, size_t dataSize, int32_t cookie, bool appAsLib,
                               bool copyData, bool isSystemAsset) {
  if (!data) return NO_ERROR;

  if (dataSize < sizeof(ResTable_header)) {
    ALOGE("Invalid data. Size(%d) is smaller than a ResTable_header(%d).",
          static_cast<int>(dataSize), static_cast<int>(sizeof(ResTable_header)));
    return (mError = UNKNOWN_ERROR);
  }

  auto header = std::make_shared<Header>();
  header->cookie = cookie;
  // The records are read in place, so the data must be word aligned; data
  // that is not gets copied.
  if (copyData || (reinterpret_cast<uintptr_t>(data) & 0x3) != 0) {
    header->ownedData.reset(new (std::nothrow) uint8_t[dataSize]);
    if (!header->ownedData) return (mError = NO_MEMORY);
    memcpy(header->ownedData.get(), data, dataSize);
    data = header->ownedData.get();
  }
  header->header = static_cast<const ResTable_header*>(data);
  mHeaders.push_back(header);

  const size_t headerSize = header->header->header.headerSize;
  header->size = header->header->header.size;
  if (headerSize > header->size || header->size > dataSize) {
    ALOGW("Bad resource table: header size 0x%x or total size 0x%x is larger than data size 0x%x\n",
          static_cast<unsigned>(headerSize), static_cast<unsigned>(header->size),
          static_cast<unsigned>(dataSize));
    return (mError = BAD_TYPE);
  }
  // The OR of both values has a low bit set if either has one: 0x0C | 0x102 gives 0x10E, and 0x10E
  // & 3 is 2, so the table is refused.
  if (((headerSize | header->size) & 0x3) != 0) {
    ALOGW("Bad resource table: header size 0x%x or total size 0x%x is not on an integer boundary\n",
          static_cast<unsigned>(headerSize), static_cast<unsigned>(header->size));
    return (mError = BAD_TYPE);
  }
  if (headerSize < sizeof(ResTable_header)) {
    ALOGW("Bad resource table: header size 0x%x is smaller than a ResTable_header (0x%x)\n",
          static_cast<unsigned>(headerSize), static_cast<unsigned>(sizeof(ResTable_header)));
    return (mError = BAD_TYPE);
  }
  const uint8_t* base = static_cast<const uint8_t*>(data);
  header->dataEnd = base + header->size;

  size_t curPackage = 0;
  size_t offset = headerSize;
  while (rangeFits(header->size, offset, sizeof(ResChunk_header))) {
    const ResChunk_header* chunk = chunkAt(base, offset);
    // A chunk that claims more than what is left ends the walk without an error of its own; if a
    // declared package is lost that way, the count check after the loop refuses the table.
    if (!rangeFits(header->size, offset, chunk->size)) break;
    status_t err = validate_chunk(chunk, sizeof(ResChunk_header), header->dataEnd, "ResTable");
    if (err != NO_ERROR) return (mError = err);
    const size_t csize = chunk->size;
    if (chunk->type == RES_STRING_POOL_TYPE) {
      // A pool that reports an error here hasn't been set yet, so the first string chunk fills it.
      // A later one causes a warning and is passed over.
      if (header->values.getError() != NO_ERROR) {
        err = header->values.setTo(chunk, csize);
        if (err != NO_ERROR) return (mError = err);
      } else {
        ALOGW("Multiple string chunks found in resource table.");
      }
    } else if (chunk->type == RES_TABLE_PACKAGE_TYPE) {
      if (curPackage >= header->header->packageCount) {
        ALOGW("More package chunks were found than the %d declared in the header.",
              static_cast<int>(header->header->packageCount));
        return (mError = BAD_TYPE);
      }
      err = parsePackage(reinterpret_cast<const ResTable_package*>(chunk), header, appAsLib,
                         isSystemAsset);
      if (err != NO_ERROR) return (mError = err);
      curPackage++;
    } else {
      ALOGW("Unknown chunk type 0x%x in table at 0x%zx.\n", chunk->type, offset);
    }
    // validate_chunk guarantees a non-zero, aligned size, so the walk ends.
    offset += csize;
  }

  if (curPackage < header->header->packageCount) {
    ALOGW("Fewer package chunks (%d) were found than the %d declared in the header.",
          static_cast<int>(curPackage), static_cast<int>(header->header->packageCount));
    return (mError = BAD_TYPE);
  }
  // The string pool has the last word: a table without one ends in the pool's error even though
  // its packages have been added by now.
  mError = header->values.getError();
  if (mError != NO_ERROR) ALOGW("No string values found in resource table!");
  return mError;
}

status_t ResTable::parsePackage(const ResTable_package* pkg, const std::shared_ptr<Header>& header,
                                bool appAsLib, bool isSystemAsset) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(pkg);
  // The minimum header size leaves out a final 32-bit field, typeIdOffset, so packages written
  // without it are accepted and their offset is taken as 0 below.
  status_t err = validate_chunk(&pkg->header, sizeof(ResTable_package) - sizeof(uint32_t),
                                header->dataEnd, "ResTable_package");
  if (err != NO_ERROR) return (mError = err);

  const uint32_t pkgSize = pkg->header.size;
  // typeIdOffset is read only when the header has room for it.
  const bool hasTypeIdOffset = pkg->header.headerSize >= sizeof(ResTable_package);

  // Offsets are compared with the chunk size before use, because pkgSize - typeStrings is unsigned
  // and would wrap to a huge length if the offset were larger.
  if (pkg->typeStrings >= pkgSize) {
    ALOGW("ResTable_package type strings at 0x%x are past chunk size 0x%x.", pkg->typeStrings,
          pkgSize);
    return (mError = BAD_TYPE);
  }
  if ((pkg->typeStrings & 0x3) != 0) {
    ALOGW("ResTable_package type strings at 0x%x is not on an integer boundary.", pkg->typeStrings);
    return (mError = BAD_TYPE);
  }
  if (pkg->keyStrings >= pkgSize) {
    ALOGW("ResTable_package key strings at 0x%x are past chunk size 0x%x.", pkg->keyStrings,
          pkgSize);
    return (mError = BAD_TYPE);
  }
  if ((pkg->keyStrings & 0x3) != 0) {
    ALOGW("ResTable_package key strings at 0x%x is not on an integer boundary.", pkg->keyStrings);
    return (mError = BAD_TYPE);
  }
  if (pkg->id >= 256) {
    ALOGW("ResTable_package id 0x%x is not a valid package id.", pkg->id);
    return (mError = BAD_TYPE);
  }

  uint32_t id = pkg->id;
  bool isDynamic = false;
  // These packages get an id from the counter instead of their stored one: id 0, id 0x7F loaded
  // with appAsLib, and system assets whatever their id. The first such package in a fresh table
  // gets 0x02, the next 0x03. A counter at zero means the ids have run out.
  if (id == 0 || (id == 0x7F && appAsLib) || isSystemAsset) {
    if (mNextPackageId == 0) {
      ALOGW("No package id left for shared library package.");
      return (mError = BAD_TYPE);
    }
    id = mNextPackageId++;
    isDynamic = true;
  }

  auto package = std::make_shared<Package>();
  package->header = header;
  package->package = pkg;
  package->typeIdOffset = hasTypeIdOffset ? pkg->typeIdOffset : 0;

  // Each pool runs from its offset to the end of the package chunk; the pool
  // checks its own chunk size against that.
  err = package->typeStrings.setTo(base + pkg->typeStrings, pkgSize - pkg->typeStrings);
  if (err != NO_ERROR) return (mError = err);
  err = package->keyStrings.setTo(base + pkg->keyStrings, pkgSize - pkg->keyStrings);
  if (err != NO_ERROR) return (mError = err);

  PackageGroup* group = nullptr;
  if (mPackageMap[id] == 0) {
    auto pg =
        std::make_unique<PackageGroup>(packageName(pkg), id, appAsLib, isSystemAsset, isDynamic);
    group = pg.get();
    mPackageGroups.push_back(std::move(pg));
    // Read after push_back, so the size is already the position plus one: the first group gets 1.
    mPackageMap[id] = static_cast<uint8_t>(mPackageGroups.size());
    // The new name and id go into the reference table of each group, the new one included, so that
    // packages loaded earlier can refer to this one.
    for (const auto& g : mPackageGroups) {
      g->dynamicRefTable.addMapping(group->name, static_cast<uint8_t>(group->id));
    }
  } else {
    group = mPackageGroups[mPackageMap[id] - 1].get();
  }
  group->packages.push_back(package);

  // Walk the package's children.
  size_t offset = pkg->header.headerSize;
  bool foundLibrary = false;
  while (rangeFits(pkgSize, offset, sizeof(ResChunk_header))) {
    const ResChunk_header* chunk = chunkAt(base, offset);
    if (!rangeFits(pkgSize, offset, chunk->size)) break;
    const uint8_t* chunkEnd = base + pkgSize;
    const size_t csize = chunk->size;

    if (chunk->type == RES_TABLE_TYPE_SPEC_TYPE) {
      const ResTable_typeSpec* typeSpec = reinterpret_cast<const ResTable_typeSpec*>(chunk);
      err = validate_chunk(chunk, sizeof(ResTable_typeSpec), chunkEnd, "ResTable_typeSpec");
      if (err != NO_ERROR) return (mError = err);
      // The cap keeps the flag array below 2 GiB: 0x20000000 entries of 4 bytes would take
      // 0x80000000 bytes. arrayFits then checks that the array after the header fits the chunk.
      if (typeSpec->entryCount >= 0x20000000u ||
          !arrayFits(csize, typeSpec->header.headerSize, typeSpec->entryCount, sizeof(uint32_t))) {
        ALOGW("ResTable_typeSpec entry index to %p extends beyond chunk end %p.",
              reinterpret_cast<void*>(static_cast<uintptr_t>(typeSpec->header.headerSize) +
                                      sizeof(uint32_t) * typeSpec->entryCount),
              reinterpret_cast<void*>(static_cast<uintptr_t>(csize)));
        return (mError = BAD_TYPE);
      }
      if (typeSpec->id == 0) {
        ALOGW("ResTable_type has an id of 0.");
        return (mError = BAD_TYPE);
      }
      if (typeSpec->entryCount > 0) {
        auto& typeList = group->types[typeSpec->id - 1];
        if (!typeList.empty() && typeList.front()->entryCount != typeSpec->entryCount) {
          ALOGW("ResTable_typeSpec entry count inconsistent: given %d, previously %d",
                static_cast<int>(typeSpec->entryCount),
                static_cast<int>(typeList.front()->entryCount));
        }
        // Each spec with entries gets its own Type. It points into the table's data for the spec
        // and its flags, and it holds the package, and through that the header, so the Header
        // stays alive with it.
        auto type = std::make_shared<Type>();
        type->package = package;
        type->entryCount = typeSpec->entryCount;
        type->typeSpec = typeSpec;
        type->typeSpecFlags = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(typeSpec) + typeSpec->header.headerSize);
        typeList.push_back(type);
        if (typeSpec->id > group->largestTypeId) group->largestTypeId = typeSpec->id;
      }
    } else if (chunk->type == RES_TABLE_TYPE_TYPE) {
      const ResTable_type* type = reinterpret_cast<const ResTable_type*>(chunk);
      // The smallest accepted header ends after the first four bytes of the configuration, its
      // size field, so shorter configurations can be read and the size check below has its field.
      err = validate_chunk(chunk, sizeof(ResTable_type) - sizeof(ResTable_config) + 4, chunkEnd,
                           "ResTable_type");
      if (err != NO_ERROR) return (mError = err);
      if (!arrayFits(csize, type->header.headerSize, type->entryCount, sizeof(uint32_t))) {
        ALOGW("ResTable_type entry index to %p extends beyond chunk end 0x%x.",
              reinterpret_cast<void*>(static_cast<uintptr_t>(type->header.headerSize) +
                                      sizeof(uint32_t) * static_cast<uint64_t>(type->entryCount)),
              static_cast<unsigned>(csize));
        return (mError = BAD_TYPE);
      }
      // An entry header must fit at entriesStart: if ResTable_entry takes 8 bytes, the last
      // accepted start in a chunk of 100 bytes is 92. A type without entries has nothing to read
      // there and skips the check.
      if (type->entryCount != 0 && type->entriesStart > csize - sizeof(ResTable_entry)) {
        ALOGW("ResTable_type entriesStart at 0x%x extends beyond chunk end 0x%x.",
              type->entriesStart, static_cast<unsigned>(csize));
        return (mError = BAD_TYPE);
      }
      // The configuration is copied by its own size, which must stay inside
      // the header that holds it.
      const size_t configRoom =
          type->header.headerSize - (sizeof(ResTable_type) - sizeof(ResTable_config));
      // A header that holds just the size field leaves room for 4 bytes, so a config.size of 4
      // passes and 8 is refused. copyFromDeviceNoSwap reads as many bytes as this field says, up
      // to the size of the struct.
      if (type->config.size > configRoom) {
        ALOGW("ResTable_type config size 0x%x extends beyond header size 0x%x.", type->config.size,
              static_cast<unsigned>(type->header.headerSize));
        return (mError = BAD_TYPE);
      }
      if (type->id == 0) {
        ALOGW("ResTable_type has an id of 0.");
        return (mError = BAD_TYPE);
      }
      if (type->entryCount > 0) {
        auto& typeList = group->types[type->id - 1];
        // A type chunk must come after a spec of the same type and package: the last spec in the
        // list takes it, and one left by another package of the group doesn't count.
        if (typeList.empty() || typeList.back()->package != package) {
          ALOGE("No TypeSpec for type %d", type->id);
          return (mError = BAD_TYPE);
        }
        typeList.back()->configs.push_back(type);
      }
    } else if (chunk->type == RES_TABLE_LIBRARY_TYPE) {
      if (foundLibrary || !group->dynamicRefTable.entries().empty()) {
        ALOGW("Found multiple library tables, ignoring...");
      } else {
        err = validate_chunk(chunk, sizeof(ResTable_lib_header), chunkEnd, "ResTable_lib_header");
        if (err != NO_ERROR) return (mError = err);
        err = group->dynamicRefTable.load(reinterpret_cast<const ResTable_lib_header*>(chunk));
        if (err != NO_ERROR) return (mError = err);
        // Groups created earlier passed their mappings on before this group existed, so it
        // collects them here, after load has set up its own entries.
        for (const auto& g : mPackageGroups) {
          group->dynamicRefTable.addMapping(g->name, static_cast<uint8_t>(g->id));
        }
      }
      foundLibrary = true;
    } else {
      err = validate_chunk(chunk, sizeof(ResChunk_header), chunkEnd, "ResTable_package:unknown");
      if (err != NO_ERROR) return (mError = err);
    }
    offset += csize;
  }

  // Done after the walk, when the types and configurations of this package are in the group; an
  // early error return leaves it out.
  rebuildFilteredConfigs(group);
  return NO_ERROR;
}

}  // namespace quorvex
