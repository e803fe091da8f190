// Builder for compiled resource table fixtures: a compact description of
// packages, types, configurations, entries and bags, assembled byte by byte
// into a table chunk on top of the chunk and string pool writers of
// ResFixtureBuilder.h. Like them it never uses the project's readers.
//
// makeTable also reports where every chunk and entry landed, so that tests
// can corrupt a good table at exact boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"

namespace mivo_test {

// A configuration record (64 bytes as stored). Only the fields fixtures need.
struct ConfigSpec {
  std::string language;  // two letters, "" for any
  std::string region;    // two letters, "" for any
  uint8_t orientation = 0;
  uint16_t density = 0;
  uint16_t sdkVersion = 0;
  uint8_t screenLayout = 0;
  uint8_t uiMode = 0;
  uint16_t smallestScreenWidthDp = 0;
  uint16_t screenWidthDp = 0;
  uint16_t screenHeightDp = 0;
  // The stored `size` field; the record written is this long (at most 64).
  uint32_t size = 64;
};
std::string makeConfig(const ConfigSpec& spec);

// A value. For strValue, `str` is put in the table's value pool and the
// value's data becomes its index.
struct TableValue {
  uint8_t type = kTypeNull;
  uint32_t data = 0;
  std::string str;
  bool pooled = false;  // set by strValue: `str` goes to the pool
  // The stored Res_value size; bytes beyond 8 are written as zero padding.
  uint16_t size = 8;
};
TableValue strValue(const std::string& s);
TableValue refValue(uint32_t id);
TableValue intValue(uint8_t type, uint32_t data);

struct BagItem {
  uint32_t name;
  TableValue value;
};

struct TableEntry {
  std::string key;
  bool isBag = false;
  bool isPublic = false;
  TableValue value;               // simple entries
  uint32_t parent = 0;            // bags
  std::vector<BagItem> items;     // bags
  std::optional<uint32_t> count;  // bags: the stored count, default items.size()
};
TableEntry simple(const std::string& key, TableValue value, bool isPublic = false);
TableEntry bag(const std::string& key, uint32_t parent, std::vector<BagItem> items);

// One type chunk: the values of one type in one configuration. entries[i] is
// the entry with index i, or none.
struct TypeChunkSpec {
  ConfigSpec config;
  std::vector<std::optional<TableEntry>> entries;
  bool sparse = false;
};

struct TypeSpec {
  std::string name;                 // type name, e.g. "string"; its id is its position + 1
  std::vector<uint32_t> specFlags;  // one per entry; default: zeros for every entry
  std::vector<TypeChunkSpec> configs;
  bool writeSpec = true;  // false omits the typeSpec chunk
};

struct LibrarySpec {
  uint32_t packageId;
  std::string packageName;
};

struct PackageSpec {
  uint32_t id = 0x7f;
  std::string name = "com.example.app";
  std::vector<TypeSpec> types;
  std::vector<LibrarySpec> libraries;  // a library chunk when not empty
};

struct TableSpec {
  std::vector<PackageSpec> packages;
  bool utf8 = false;  // encoding of every pool of the table
  std::optional<uint32_t> declaredPackageCount;
};

// Where makeTable put things (byte offsets from the table start).
struct TableLayout {
  size_t valuePool = 0;
  struct TypeChunk {
    size_t offset;
    std::vector<size_t> entries;  // per written entry, in index order
  };
  struct Package {
    size_t offset;
    size_t typeStrings, keyStrings;
    std::vector<size_t> typeSpecs;
    std::vector<TypeChunk> types;
    std::optional<size_t> library;
  };
  std::vector<Package> packages;
};

std::string makeTable(const TableSpec& spec, TableLayout* layout = nullptr);

}  // namespace mivo_test

namespace mivo_test {

// A small application table used by several tests (package 0x7f
// "com.example.app"):
//   0x7f010000 string/app_name  "Example"; fr-rCA "Exemple"
//   0x7f010001 string/greeting  "Hi\n\"you\"" (default only)
//   0x7f010002 string/title     "Title"; fr-rCA "Titre" (greeting has no fr-rCA entry)
//   0x7f020000 color/accent     #ff336699 (ARGB8), public
//   0x7f030000 dimen/pad        16dp; hdpi 32dp
//   0x7f030001 dimen/neg        -1px
//   0x7f040000 integer/count    5 (decimal)
//   0x7f040001 integer/flag     true (boolean)
//   0x7f050000 style/Base       bag: 0x01010001 -> @0x7f020000, 0x01010002 -> 1
//   0x7f050001 style/Child      parent Base: 0x01010002 -> 7, 0x01010003 -> #ff000000
//   0x7f060000 layout/main      @0x7f010000; port-v13 @0x7f010001
TableSpec sampleTableSpec(bool utf8 = false);

}  // namespace mivo_test
