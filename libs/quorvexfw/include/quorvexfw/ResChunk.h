// The records every binary resource file shares: the 8-byte chunk header that
// frames each piece of a resource table or compiled XML document, the 8-byte
// typed value, resource and string references, and the string pool header and
// style spans. All fields are little-endian with fixed widths; the structs
// mirror the stored layout byte for byte (checked below), so a reader that has
// checked a range may look at the bytes through them on a little-endian host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "utils/Errors.h"

namespace quorvex {

// Header that starts every chunk.
struct ResChunk_header {
  // Type code of the chunk (RES_*_TYPE below).
  uint16_t type;
  // Bytes from the start of the chunk to its body: this header plus the
  // type-specific header fields.
  uint16_t headerSize;
  // Total bytes of the chunk, header and body, including nested chunks.
  uint32_t size;
};

enum {
  RES_NULL_TYPE = 0x0000,
  RES_STRING_POOL_TYPE = 0x0001,
  RES_TABLE_TYPE = 0x0002,
  RES_XML_TYPE = 0x0003,

  // Node chunks of a compiled XML document.
  RES_XML_FIRST_CHUNK_TYPE = 0x0100,
  RES_XML_START_NAMESPACE_TYPE = 0x0100,
  RES_XML_END_NAMESPACE_TYPE = 0x0101,
  RES_XML_START_ELEMENT_TYPE = 0x0102,
  RES_XML_END_ELEMENT_TYPE = 0x0103,
  RES_XML_CDATA_TYPE = 0x0104,
  RES_XML_LAST_CHUNK_TYPE = 0x017f,
  // Attribute-name resource identifiers of a compiled XML document.
  RES_XML_RESOURCE_MAP_TYPE = 0x0180,

  // Chunks of a resource table.
  RES_TABLE_PACKAGE_TYPE = 0x0200,
  RES_TABLE_TYPE_TYPE = 0x0201,
  RES_TABLE_TYPE_SPEC_TYPE = 0x0202,
  RES_TABLE_LIBRARY_TYPE = 0x0203,
};

// Checks a chunk found at `chunk` in data that ends at `dataEnd`: its header
// size is at least `minSize`, it is no larger than the chunk, both are
// multiples of 4 and the chunk ends inside the data. `name` names the kind of
// chunk in the warning logged on failure. Reads only the 8 header bytes, and
// only when they lie before `dataEnd`. NO_ERROR or BAD_TYPE.
status_t validate_chunk(const ResChunk_header* chunk, size_t minSize, const uint8_t* dataEnd,
                        const char* name);

// A typed value.
struct Res_value {
  // Size of this record in bytes, always 8.
  uint16_t size;
  // Always 0.
  uint8_t res0;

  enum : uint8_t {
    TYPE_NULL = 0x00,
    TYPE_REFERENCE = 0x01,
    TYPE_ATTRIBUTE = 0x02,
    TYPE_STRING = 0x03,
    TYPE_FLOAT = 0x04,
    TYPE_DIMENSION = 0x05,
    TYPE_FRACTION = 0x06,
    TYPE_DYNAMIC_REFERENCE = 0x07,
    TYPE_DYNAMIC_ATTRIBUTE = 0x08,
    TYPE_FIRST_INT = 0x10,
    TYPE_INT_DEC = 0x10,
    TYPE_INT_HEX = 0x11,
    TYPE_INT_BOOLEAN = 0x12,
    TYPE_FIRST_COLOR_INT = 0x1c,
    TYPE_INT_COLOR_ARGB8 = 0x1c,
    TYPE_INT_COLOR_RGB8 = 0x1d,
    TYPE_INT_COLOR_ARGB4 = 0x1e,
    TYPE_INT_COLOR_RGB4 = 0x1f,
    TYPE_LAST_COLOR_INT = 0x1f,
    TYPE_LAST_INT = 0x1f,
  };
  // One of the TYPE_* codes.
  uint8_t dataType;

  // Layout of the complex numbers held by TYPE_DIMENSION and TYPE_FRACTION.
  enum {
    COMPLEX_UNIT_SHIFT = 0,
    COMPLEX_UNIT_MASK = 0xF,
    COMPLEX_UNIT_PX = 0,
    COMPLEX_UNIT_DIP = 1,
    COMPLEX_UNIT_SP = 2,
    COMPLEX_UNIT_PT = 3,
    COMPLEX_UNIT_IN = 4,
    COMPLEX_UNIT_MM = 5,
    // Fraction of the base size / of the parent size.
    COMPLEX_UNIT_FRACTION = 0,
    COMPLEX_UNIT_FRACTION_PARENT = 1,

    COMPLEX_RADIX_SHIFT = 4,
    COMPLEX_RADIX_MASK = 0x3,
    COMPLEX_RADIX_23p0 = 0,
    COMPLEX_RADIX_16p7 = 1,
    COMPLEX_RADIX_8p15 = 2,
    COMPLEX_RADIX_0p23 = 3,

    COMPLEX_MANTISSA_SHIFT = 8,
    COMPLEX_MANTISSA_MASK = 0xFFFFFF,
  };

  // Data of TYPE_NULL.
  enum {
    DATA_NULL_UNDEFINED = 0,
    DATA_NULL_EMPTY = 1,
  };

  // The value, interpreted by dataType.
  uint32_t data;

  // Copies a stored value (the host is little-endian, so nothing is swapped).
  void copyFrom_dtoh(const Res_value& src) { *this = src; }
};

// The value of a complex number (dimension or fraction): the signed 24-bit
// mantissa scaled by its radix. A fraction of 1.0 is 100%.
float complexToFloat(uint32_t complex);

// Reference to a resource by identifier 0xPPTTEEEE (0 = none).
struct ResTable_ref {
  uint32_t ident;
};

// Reference to a string in a string pool.
struct ResStringPool_ref {
  // Index into the pool; 0xFFFFFFFF means no string.
  uint32_t index;
};

// Header of a string pool chunk. After it (at header.headerSize) come
// stringCount uint32 string offsets (from stringsStart), then styleCount uint32
// style offsets (from stylesStart).
struct ResStringPool_header {
  ResChunk_header header;
  // Number of strings.
  uint32_t stringCount;
  // Number of style records; the first styleCount strings have styles.
  uint32_t styleCount;

  enum {
    // Strings are in ascending order of their UTF-16 text.
    SORTED_FLAG = 1 << 0,
    // Strings are UTF-8 encoded, else UTF-16.
    UTF8_FLAG = 1 << 8,
  };
  uint32_t flags;

  // Offset of the string data from the start of the chunk.
  uint32_t stringsStart;
  // Offset of the style data from the start of the chunk; 0 without styles.
  uint32_t stylesStart;
};

// One styled range of a string. A style record is a run of spans ended by a
// uint32 END.
struct ResStringPool_span {
  enum : uint32_t {
    END = 0xFFFFFFFF,
  };
  // The span's tag text: element name, then ";"-separated attribute settings.
  ResStringPool_ref name;
  // First and last UTF-16 unit of the string covered, inclusive.
  uint32_t firstChar, lastChar;
};

static_assert(sizeof(ResChunk_header) == 8);
static_assert(sizeof(Res_value) == 8);
static_assert(offsetof(Res_value, dataType) == 3 && offsetof(Res_value, data) == 4);
static_assert(sizeof(ResTable_ref) == 4);
static_assert(sizeof(ResStringPool_ref) == 4);
static_assert(sizeof(ResStringPool_header) == 28);
static_assert(offsetof(ResStringPool_header, stylesStart) == 24);
static_assert(sizeof(ResStringPool_span) == 12);

}  // namespace quorvex
