// Translation of package ids between build time and run time. A table built
// against a shared library records the library's id as it was then; when the
// library is loaded it may get another id. Each package group keeps one
// DynamicRefTable that maps the ids its resources mention (by package name) to
// the ids the packages got here, and the reader and the XML parser pass every
// identifier they hand out through it.
#pragma once

#include <cstdint>
#include <map>

#include "quorvexfw/ResChunk.h"
#include "utils/Errors.h"
#include "utils/String16.h"

namespace quorvex {

struct ResTable_lib_header;

class DynamicRefTable {
 public:
  DynamicRefTable();
  // `packageId` is the id given to the package that owns this table; with
  // appAsLib an application package (0x7F) is translated like a library.
  DynamicRefTable(uint8_t packageId, bool appAsLib);

  // Reads a library chunk whose `header.size` bytes have already been
  // checked to be readable. Stores each (name, build-time id) pair.
  status_t load(const ResTable_lib_header* header);

  // Copies the entries and lookup slots of `other` that this table lacks;
  // fails when the two disagree.
  status_t addMappings(const DynamicRefTable& other);

  // Maps the build-time id recorded for `packageName` to `packageId`;
  // UNKNOWN_ERROR when the name is not among the entries.
  status_t addMapping(const String16& packageName, uint8_t packageId);
  void addMapping(uint8_t buildPackageId, uint8_t runtimePackageId);

  // Translates the package byte of an identifier in place.
  status_t lookupResourceId(uint32_t* resId) const;
  // Translates a reference or attribute value in place (dynamic types become
  // their plain forms).
  status_t lookupResourceValue(Res_value* value) const;

  uint8_t getAssignedPackageId() const { return mAssignedPackageId; }
  bool isAppAsLib() const { return mAppAsLib; }
  // Package name -> build-time id, sorted by name (UTF-16 code units).
  const std::map<String16, uint8_t>& entries() const { return mEntries; }

 private:
  uint8_t mAssignedPackageId;
  uint8_t mLookupTable[256];
  std::map<String16, uint8_t> mEntries;
  bool mAppAsLib;
};

}  // namespace quorvex
