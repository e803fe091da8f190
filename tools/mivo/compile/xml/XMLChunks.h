// The node chunks of a binary XML document, field by field: what both
// writers of documents share (the one from an XMLNode tree, and the one
// straight from a source file). Strings are pool positions, kNoString for
// none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compile/xml/ChunkWriter.h"
#include "quorvexfw/ResChunk.h"

namespace xmlchunks {

constexpr uint32_t kNoString = 0xFFFFFFFF;
constexpr uint16_t kNodeHeaderSize = 16;
constexpr uint16_t kAttributeSize = 20;
constexpr size_t kMaxAttributes = 0xFFFF;

// Room for a node chunk of `size` bytes, its header written; an empty record
// when memory ran out.
inline ChunkWriter::Record node(ChunkWriter& out, uint16_t type, uint32_t size, int32_t line,
                                uint32_t comment) {
  ChunkWriter::Record r = out.record(size);
  if (r) {
    r.chunkHeader(type, kNodeHeaderSize, size);
    r.u32(static_cast<uint32_t>(line));
    r.u32(comment);
  }
  return r;
}

// 1-based positions, in the written order, of the attributes without
// namespace named "id", "class" and "style" (0 for none).
struct SpecialAttributes {
  uint16_t id = 0;
  uint16_t klass = 0;
  uint16_t style = 0;
};

// A start-element chunk up to its attributes, which the caller writes into
// the returned record with attribute().
inline ChunkWriter::Record startElement(ChunkWriter& out, int32_t line, uint32_t comment,
                                        uint32_t ns, uint32_t name, size_t count,
                                        const SpecialAttributes& special) {
  ChunkWriter::Record r =
      node(out, quorvex::RES_XML_START_ELEMENT_TYPE,
           static_cast<uint32_t>(kNodeHeaderSize + 20 + kAttributeSize * count), line, comment);
  if (r) {
    r.u32(ns);
    r.u32(name);
    r.u16(20);  // attributeStart
    r.u16(kAttributeSize);
    r.u16(static_cast<uint16_t>(count));
    r.u16(special.id);
    r.u16(special.klass);
    r.u16(special.style);
  }
  return r;
}

inline void attribute(ChunkWriter::Record& r, uint32_t ns, uint32_t name, uint32_t rawValue,
                      uint8_t dataType, uint32_t data) {
  r.u32(ns);
  r.u32(name);
  r.u32(rawValue);
  r.value(dataType, data);
}

inline void endElement(ChunkWriter& out, int32_t line, uint32_t ns, uint32_t name) {
  if (ChunkWriter::Record r =
          node(out, quorvex::RES_XML_END_ELEMENT_TYPE, kNodeHeaderSize + 8, line, kNoString)) {
    r.u32(ns);
    r.u32(name);
  }
}

// A start- or end-namespace chunk, by `type`.
inline void namespaceNode(ChunkWriter& out, uint16_t type, int32_t line, uint32_t comment,
                          uint32_t prefix, uint32_t uri) {
  if (ChunkWriter::Record r = node(out, type, kNodeHeaderSize + 8, line, comment)) {
    r.u32(prefix);
    r.u32(uri);
  }
}

inline void cdata(ChunkWriter& out, int32_t line, uint32_t comment, uint32_t text, uint8_t dataType,
                  uint32_t data) {
  if (ChunkWriter::Record r =
          node(out, quorvex::RES_XML_CDATA_TYPE, kNodeHeaderSize + 12, line, comment)) {
    r.u32(text);
    r.value(dataType, data);
  }
}

}  // namespace xmlchunks
