// The resource table reader. A ResTable loads one or more compiled resource
// tables (the tables of included packages, or the table of a package being
// inspected), validates every chunk once, and answers queries on them: the
// value of an identifier in the current configuration, the merged items of a
// bag with all its parents, the identifier of a qualified name and the name
// of an identifier, and the configurations and locales present. Tables are
// used in place (or copied once when asked) and never modified.
//
// Packages with the same id coming from several tables form one package
// group. Shared libraries (package id 0) get an id when they are loaded, and
// each group's DynamicRefTable translates the ids its resources mention.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "quorvexfw/DynamicRefTable.h"
#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResTableConfig.h"
#include "quorvexfw/ResTableFormat.h"
#include "utils/Errors.h"
#include "utils/String16.h"
#include "utils/String8.h"
#include "utils/Vector.h"

namespace quorvex {

class Asset;

class ResTable {
 public:
  ResTable();
  ResTable(const void* data, size_t size, const int32_t cookie, bool copyData = false);
  ~ResTable();
  ResTable(const ResTable&) = delete;
  ResTable& operator=(const ResTable&) = delete;

  // Adds one table. No data is not an error. `cookie` is the caller's tag
  // for the source (returned by getTableCookie). With copyData the bytes are
  // copied; otherwise they must outlive this object.
  status_t add(const void* data, size_t size, const int32_t cookie = -1, bool copyData = false);
  // Adds the whole content of an asset (its word-aligned buffer). The idmap
  // asset is accepted for interface compatibility and ignored.
  status_t add(Asset* asset, Asset* idmapAsset, const int32_t cookie = -1, bool copyData = false,
               bool appAsLib = false, bool isSystemAsset = false);
  // Takes over the tables of `src` (which must outlive this object, as the
  // data stays owned by it) and merges its package groups into these.
  status_t add(ResTable* src, bool isSystemAsset = false);
  // Records a table with an empty value pool and no packages, so that
  // header indices stay aligned with the caller's cookies.
  status_t addEmpty(const int32_t cookie);

  // The status of the last load; every query fails while it is an error.
  status_t getError() const;
  void uninit();

  // Answers value-text parsing (stringToValue) about the package being
  // compiled, whose resources are not in any loaded table yet.
  class Accessor {
   public:
    virtual ~Accessor() {}

    virtual const String16& getAssetsPackage() const = 0;
    // Identifier of an own resource, or 0.
    virtual uint32_t getCustomResource(const String16& package, const String16& type,
                                       const String16& name) const = 0;
    // As getCustomResource; with createIfNeeded an id resource is created.
    virtual uint32_t getCustomResourceWithCreation(const String16& package, const String16& type,
                                                   const String16& name,
                                                   const bool createIfNeeded) = 0;
    // The package id to write for a reference into package `origPackage`.
    virtual uint32_t getRemappedPackage(uint32_t origPackage) const = 0;
    virtual bool getAttributeType(uint32_t attrID, uint32_t* outType) = 0;
    virtual bool getAttributeMin(uint32_t attrID, uint32_t* outMin) = 0;
    virtual bool getAttributeMax(uint32_t attrID, uint32_t* outMax) = 0;
    virtual bool getAttributeEnum(uint32_t attrID, const char16_t* name, size_t nameLen,
                                  Res_value* outValue) = 0;
    virtual bool getAttributeFlags(uint32_t attrID, const char16_t* name, size_t nameLen,
                                   Res_value* outValue) = 0;
    virtual uint32_t getAttributeL10N(uint32_t attrID) = 0;
    virtual bool getLocalizationSetting() = 0;
    virtual void reportError(void* accessorCookie, const char* fmt, ...) = 0;
  };

  // Turns the text of a value in XML (a reference, theme attribute, color,
  // number, dimension, boolean, enum or flag name, or plain text) into a
  // typed value. The allowed types come from `attrType` or, when `attrID`
  // names an attribute, from its definition (the loaded bag, else the
  // accessor). With coerceType a text that does not parse as an allowed type
  // becomes a string when the attribute allows strings. A TYPE_STRING result
  // leaves the pool index to the caller; with outString the processed text
  // is stored there. Every rejection is reported through the accessor (when
  // given) and returns false; outValue may then hold a partly set type.
  bool stringToValue(Res_value* outValue, String16* outString, const char16_t* s, size_t len,
                     bool preserveSpaces, bool coerceType, uint32_t attrID = 0,
                     const String16* defType = nullptr, const String16* defPackage = nullptr,
                     Accessor* accessor = nullptr, void* accessorCookie = nullptr,
                     uint32_t attrType = ResTable_map::TYPE_ANY, bool enforcePrivate = true) const;

  // A decimal (TYPE_INT_DEC, signed 32-bit) or "0x" hexadecimal (TYPE_INT_HEX,
  // unsigned 32-bit) integer, with white space allowed around it.
  static bool stringToInt(const char16_t* s, size_t len, Res_value* outValue);
  // A float (TYPE_FLOAT), or a number followed by one of the units "px",
  // "dip", "dp", "sp", "pt", "in", "mm" (TYPE_DIMENSION), "%" or "%p"
  // (TYPE_FRACTION). Values that are not finite, and dimensions or fractions
  // too large for the 24-bit mantissa, are refused.
  static bool stringToFloat(const char16_t* s, size_t len, Res_value* outValue);
  // The text of a string value: quotes, white space and backslash escapes
  // processed (only escapes with preserveSpaces). On failure returns false
  // with the reason in outErrorMsg; with append the result is added to
  // outString instead of replacing it.
  static bool collectString(String16* outString, const char16_t* s, size_t len,
                            bool preserveSpaces, const char** outErrorMsg = nullptr,
                            bool append = false);

  struct resource_name {
    const char16_t* package = nullptr;
    size_t packageLen = 0;
    const char16_t* type = nullptr;
    const char* type8 = nullptr;
    size_t typeLen = 0;
    const char16_t* name = nullptr;
    const char* name8 = nullptr;
    size_t nameLen = 0;
  };

  // Package, type and entry name of an identifier. Type and entry names come
  // as UTF-8 (type8/name8) when allowed and the pools hold UTF-8, else UTF-16.
  bool getResourceName(uint32_t resID, bool allowUtf8, resource_name* outName) const;
  bool getResourceFlags(uint32_t resID, uint32_t* outFlags) const;

  // The value of `resID` for the current parameters (with their density
  // replaced by `density` when that is not 0). Returns the header index of
  // the table holding the value (its string block), or an error: BAD_VALUE
  // for a bag, BAD_INDEX for an unknown identifier.
  ssize_t getResource(uint32_t resID, Res_value* outValue, bool mayBeBag = false,
                      uint16_t density = 0, uint32_t* outSpecFlags = nullptr,
                      ResTable_config* outConfig = nullptr) const;

  // Follows references (at most 20 steps) to the final value. Returns the
  // string block of that value, or BAD_INDEX when a reference is unknown.
  ssize_t resolveReference(Res_value* inOutValue, ssize_t blockIndex,
                           uint32_t* outLastRef = nullptr, uint32_t* inoutTypeSpecFlags = nullptr,
                           ResTable_config* outConfig = nullptr) const;

  // The text of a TYPE_STRING value from the value pool of `stringBlock`,
  // else null.
  const char16_t* valueToString(const Res_value* value, size_t stringBlock, size_t* outLen) const;

  struct bag_entry {
    ssize_t stringBlock;  // header index owning the item's string value
    ResTable_map map;
  };

  // The items of a bag merged with all its parents, sorted by item name.
  // On success returns the item count and keeps the table locked until
  // unlockBag; on failure returns an error and the table is not locked.
  ssize_t lockBag(uint32_t resID, const bag_entry** outBag) const;
  void unlockBag(const bag_entry* bag) const;
  void lock() const;
  void unlock() const;
  // The work of lockBag, for callers that hold the lock.
  ssize_t getBagLocked(uint32_t resID, const bag_entry** outBag,
                       uint32_t* outTypeSpecFlags = nullptr) const;

  // The device configuration that queries choose values for.
  void setParameters(const ResTable_config* params);
  void getParameters(ResTable_config* params) const;

  // Identifier of "package:type/name" (each part optional when given
  // separately), or 0. Names starting with "^" are the internal bag item
  // names ("^type", "^index_3", ...).
  uint32_t identifierForName(const char16_t* name, size_t nameLen, const char16_t* type = nullptr,
                             size_t typeLen = 0, const char16_t* defPackage = nullptr,
                             size_t defPackageLen = 0, uint32_t* outTypeSpecFlags = nullptr) const;

  // Splits a reference text "[@][*][package:][type/]name" into its parts.
  static bool expandResourceRef(const char16_t* refStr, size_t refLen, String16* outPackage,
                                String16* outType, String16* outName,
                                const String16* defType = nullptr,
                                const String16* defPackage = nullptr,
                                const char** outErrorMsg = nullptr, bool* outPublicOnly = nullptr);

  // Per package group, in order of first appearance.
  size_t getBasePackageCount() const;
  const String16 getBasePackageName(size_t idx) const;
  uint32_t getBasePackageId(size_t idx) const;
  uint32_t getLastTypeIdForPackage(size_t idx) const;

  // Per added table (header), in add order.
  size_t getTableCount() const;
  const ResStringPool* getTableStringBlock(size_t index) const;
  int32_t getTableCookie(size_t index) const;

  const DynamicRefTable* getDynamicRefTableForCookie(int32_t cookie) const;
  bool isPackageDynamic(uint8_t packageID) const;
  bool isResourceDynamic(uint32_t resid) const;

  // Every distinct configuration (by `compare`) of every type chunk.
  void getConfigurations(Vector<ResTable_config>* configs, bool ignoreMipmap = false,
                         bool ignorePlatformPackage = false,
                         bool includeSystemConfigs = true) const;
  // Every distinct locale text (BCP 47), sorted by byte order; the default
  // locale is the empty string.
  void getLocales(Vector<String8>* locales, bool includeSystemLocales = true,
                  bool mergeEquivalentLangs = false) const;

  // Writes the whole table to standard output as text; with inclValues also
  // the decoded values and bag items.
  void print(bool inclValues) const;
  // The escaping used for printed strings: backslash, newline and double
  // quote get a backslash.
  static String8 normalizeForOutput(const char* input);

 private:
  struct Header;
  struct Package;
  struct PackageGroup;
  struct Type;
  struct Entry;
  struct BagSet;
  struct TypeCacheEntry;
  // The state of one stringToValue call.
  struct ValueParser;

  status_t addInternal(const void* data, size_t dataSize, int32_t cookie, bool appAsLib,
                       bool copyData, bool isSystemAsset);
  status_t parsePackage(const ResTable_package* pkg, const std::shared_ptr<Header>& header,
                        bool appAsLib, bool isSystemAsset);
  ssize_t headerIndexOf(const Header* header) const;
  void rebuildFilteredConfigs(PackageGroup* group);
  status_t getEntry(const PackageGroup* packageGroup, int typeIndex, int entryIndex,
                    const ResTable_config* config, Entry* outEntry) const;
  uint32_t findEntry(const PackageGroup* group, ssize_t typeIndex, const char16_t* name,
                     size_t nameLen, uint32_t* outTypeSpecFlags) const;
  ssize_t getResourcePackageIndex(uint32_t resID) const;
  // The group of `resID` for the query named by `what` ("value", "name",
  // "flags"), or null after logging why there is none.
  const PackageGroup* groupForQuery(uint32_t resID, const char* what,
                                    bool reportUnknownPackage) const;
  void print_value(const Package* pkg, const Res_value& value) const;
  static void print_complex(uint32_t complex, bool isFraction);
  void printEntries(const PackageGroup* pg, const Type* typeConfigs, size_t typeIndex,
                    uint32_t packageId, bool inclValues) const;

  mutable std::mutex mLock;
  mutable std::mutex mFilteredConfigLock;

  status_t mError;
  ResTable_config mParams;

  // Shared with the tables that took them over through add(ResTable*).
  std::vector<std::shared_ptr<Header>> mHeaders;
  std::vector<std::unique_ptr<PackageGroup>> mPackageGroups;
  uint8_t mPackageMap[256];
  uint8_t mNextPackageId;
};

// The integer form of ResTable::stringToInt.
bool U16StringToInt(const char16_t* s, size_t len, Res_value* outValue);

}  // namespace quorvex
