// Records of the compiled resource table ("resources.arsc"): one chunk tree of
// a table header, the global value string pool and one chunk per package.
// Each package holds its type-name and key-name pools and, per resource type,
// one typeSpec chunk plus one type chunk per configuration. The layouts
// here are the file layouts (little-endian, fixed widths); readers overlay
// them on bytes only after checking that the bytes are there.
//
// `TypeVariant` walks the entries of one type chunk, dense or sparse, and
// hands out only entries that lie inside the chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quorvexfw/ResChunk.h"
#include "quorvexfw/ResTableConfig.h"

namespace quorvex {

// The root chunk (RES_TABLE_TYPE): followed by the value string pool and
// `packageCount` package chunks.
struct ResTable_header {
  ResChunk_header header;
  uint32_t packageCount;
};

// A package chunk (RES_TABLE_PACKAGE_TYPE).
struct ResTable_package {
  ResChunk_header header;
  // 0x01 platform, 0x7F application, 0 a shared library whose id is given
  // when it is loaded. Always below 256.
  uint32_t id;
  // UTF-16, zero-terminated within the 128 units.
  uint16_t name[128];
  // Offset from the chunk start to the type-name string pool, 0 if none.
  uint32_t typeStrings;
  uint32_t lastPublicType;
  // Offset from the chunk start to the key-name string pool.
  uint32_t keyStrings;
  uint32_t lastPublicKey;
  // Subtracted from a type id to get the index into the type-name pool.
  uint32_t typeIdOffset;
};

// A typeSpec chunk (RES_TABLE_TYPE_SPEC_TYPE), followed by
// `entryCount` uint32 flags: the configuration difference bits in which each
// entry varies, plus the bits below.
struct ResTable_typeSpec {
  ResChunk_header header;
  uint8_t id;  // type id, never 0
  uint8_t res0;
  uint16_t res1;
  uint32_t entryCount;

  enum : uint32_t {
    SPEC_PUBLIC = 0x40000000u,
    SPEC_OVERLAYABLE = 0x80000000u,
  };
};

// A type chunk (RES_TABLE_TYPE_TYPE): the values of one type in one
// configuration. At `header.headerSize` follows the index (dense: entryCount
// uint32 offsets relative to `entriesStart`, NO_ENTRY for none; sparse:
// entryCount ResTable_sparseTypeEntry sorted by idx), then the entries.
struct ResTable_type {
  ResChunk_header header;

  enum : uint32_t { NO_ENTRY = 0xFFFFFFFFu };
  enum : uint8_t { FLAG_SPARSE = 0x01 };

  uint8_t id;  // type id, never 0
  uint8_t flags;
  uint16_t reserved;
  uint32_t entryCount;
  uint32_t entriesStart;
  // Older files may carry a shorter configuration, as its `size` says; the
  // header is then 20 + that size. Read it with `copyFromDtoH`.
  ResTable_config config;
};

// One record of a sparse type's index.
struct ResTable_sparseTypeEntry {
  uint16_t idx;     // entry index
  uint16_t offset;  // offset from entriesStart, divided by 4
};

// The header of every entry. A simple entry is followed by one Res_value; a
// bag (FLAG_COMPLEX) is a ResTable_map_entry followed by its items.
struct ResTable_entry {
  uint16_t size;  // of this header: 8 simple, 16 bag

  enum : uint16_t {
    FLAG_COMPLEX = 0x0001,
    FLAG_PUBLIC = 0x0002,
    FLAG_WEAK = 0x0004,
  };
  uint16_t flags;

  ResStringPool_ref key;  // into the package's key-name pool
};

// A bag: `count` ResTable_map items follow at entry + `size`.
struct ResTable_map_entry : public ResTable_entry {
  ResTable_ref parent;  // the bag this one inherits from, 0 for none
  uint32_t count;
};

// One bag item: 4 bytes of name plus a Res_value of `value.size` bytes, so the
// next item starts at this one + 4 + value.size.
struct ResTable_map {
  ResTable_ref name;

  // Internal item names of attribute definitions and plurals.
  enum : uint32_t {
    ATTR_TYPE = 0x01000000u,
    ATTR_MIN = 0x01000001u,
    ATTR_MAX = 0x01000002u,
    ATTR_L10N = 0x01000003u,
    ATTR_OTHER = 0x01000004u,
    ATTR_ZERO = 0x01000005u,
    ATTR_ONE = 0x01000006u,
    ATTR_TWO = 0x01000007u,
    ATTR_FEW = 0x01000008u,
    ATTR_MANY = 0x01000009u,
  };

  // Array items are named ARRAY_ITEM_BASE + index.
  enum : uint32_t { ARRAY_ITEM_BASE = 0x02000000u };

  // Allowed value types of an ATTR_TYPE item.
  enum : uint32_t {
    TYPE_ANY = 0x0000FFFFu,
    TYPE_REFERENCE = 1u << 0,
    TYPE_STRING = 1u << 1,
    TYPE_INTEGER = 1u << 2,
    TYPE_BOOLEAN = 1u << 3,
    TYPE_COLOR = 1u << 4,
    TYPE_FLOAT = 1u << 5,
    TYPE_DIMENSION = 1u << 6,
    TYPE_FRACTION = 1u << 7,
    TYPE_ENUM = 1u << 16,
    TYPE_FLAGS = 1u << 17,
  };

  // Values of an ATTR_L10N item.
  enum : uint32_t {
    L10N_NOT_REQUIRED = 0,
    L10N_SUGGESTED = 1,
  };

  Res_value value;
};

// A library chunk (RES_TABLE_LIBRARY_TYPE): the shared libraries this package
// references, `count` ResTable_lib_entry records.
struct ResTable_lib_header {
  ResChunk_header header;
  uint32_t count;
};

struct ResTable_lib_entry {
  uint32_t packageId;  // the id the library had when this table was built
  uint16_t packageName[128];
};

static_assert(sizeof(ResTable_header) == 12);
static_assert(sizeof(ResTable_package) == 288);
static_assert(sizeof(ResTable_typeSpec) == 16);
static_assert(sizeof(ResTable_type) == 84);
static_assert(sizeof(ResTable_sparseTypeEntry) == 4);
static_assert(sizeof(ResTable_entry) == 8);
static_assert(sizeof(ResTable_map_entry) == 16);
static_assert(sizeof(ResTable_map) == 12);
static_assert(sizeof(ResTable_lib_header) == 12);
static_assert(sizeof(ResTable_lib_entry) == 260);

// A view over one type chunk that visits every index that can hold an entry.
// The chunk's header must already have been validated against the data it
// lies in (its `header.size` bytes are readable); every offset inside it is
// checked here.
struct TypeVariant {
  explicit TypeVariant(const ResTable_type* data);

  class iterator {
   public:
    bool operator==(const iterator& rhs) const {
      return mTypeVariant == rhs.mTypeVariant && mIndex == rhs.mIndex;
    }
    bool operator!=(const iterator& rhs) const { return !(*this == rhs); }
    iterator operator++(int) {
      iterator prev = *this;
      operator++();
      return prev;
    }
    iterator& operator++() {
      mIndex++;
      return *this;
    }
    uint32_t index() const { return mIndex; }
    // The entry at the current index, or null when the index has none or
    // its entry does not lie inside the chunk (logged).
    const ResTable_entry* operator*() const;

   private:
    friend struct TypeVariant;
    iterator(const TypeVariant* tv, uint32_t index) : mTypeVariant(tv), mIndex(index) {}
    const TypeVariant* mTypeVariant;
    uint32_t mIndex;
  };

  iterator beginEntries() const { return iterator(this, 0); }
  iterator endEntries() const { return iterator(this, mLength); }

  const ResTable_type* data;

 private:
  size_t mLength;
};

}  // namespace quorvex
