// Builders for binary test fixtures: chunks, string pools, compiled XML
// documents and small ZIP archives, assembled byte by byte from a compact
// description. They use only the standard library and zlib, never the
// project's readers, so a fixture cannot share a fault with the code it tests.
// Corrupted inputs are made by building a good fixture and patching its bytes
// (put16/put32).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo_test {

// Little-endian writer into a growing byte string.
class ByteWriter {
 public:
  void u8(uint8_t v);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void bytes(const std::string& b) { mData += b; }
  // Pads with zero bytes to a multiple of 4.
  void align4();
  size_t size() const { return mData.size(); }
  const std::string& data() const { return mData; }

 private:
  std::string mData;
};

// Patching helpers for corrupting fixtures.
void put16(std::string& bytes, size_t offset, uint16_t v);
void put32(std::string& bytes, size_t offset, uint32_t v);
uint16_t get16(const std::string& bytes, size_t offset);
uint32_t get32(const std::string& bytes, size_t offset);

// A chunk: 8-byte header (type, headerSize = 8 + header.size(), size), the
// type-specific header fields, then the body, padded to a multiple of 4.
std::string makeChunk(uint16_t type, const std::string& header, const std::string& body);

// UTF-8 to UTF-16 (code units), for building UTF-16 fixtures.
std::u16string toUtf16(const std::string& utf8);

// One styled range of a pool string; the tag name is a string of the same pool.
struct SpanSpec {
  uint32_t nameIndex;
  uint32_t firstChar;
  uint32_t lastChar;
};

struct StringPoolSpec {
  std::vector<std::string> strings;  // UTF-8 text
  // styles[i] are the spans of string i; styleCount = styles.size().
  std::vector<std::vector<SpanSpec>> styles;
  bool utf8 = false;
  bool sorted = false;  // only sets the flag; the caller orders the strings
};

// A string pool chunk in the stored layout, with the style area ending in
// three 0xFFFFFFFF words.
std::string makeStringPool(const StringPoolSpec& spec);

// Res_value data types used by fixtures (same codes as stored).
enum : uint8_t {
  kTypeNull = 0x00,
  kTypeReference = 0x01,
  kTypeAttribute = 0x02,
  kTypeString = 0x03,
  kTypeFloat = 0x04,
  kTypeDimension = 0x05,
  kTypeFraction = 0x06,
  kTypeDynamicReference = 0x07,
  kTypeIntDec = 0x10,
  kTypeIntHex = 0x11,
  kTypeIntBoolean = 0x12,
  kTypeColorArgb8 = 0x1c,
};

// An attribute of an element. A string value (kTypeString) takes the index of
// `raw` as its data. An empty namespace means none.
struct XmlAttr {
  std::string ns;
  std::string name;
  uint32_t resId = 0;  // resource identifier of the name, 0 for none
  std::optional<std::string> raw;
  uint8_t type = kTypeString;
  uint32_t data = 0;
};
XmlAttr stringAttr(const std::string& ns, const std::string& name, const std::string& value,
                   uint32_t resId = 0);
XmlAttr typedAttr(const std::string& ns, const std::string& name, uint8_t type, uint32_t data,
                  uint32_t resId = 0, std::optional<std::string> raw = std::nullopt);

// Builds a compiled XML document node by node. Attribute names that carry a
// resource identifier go first in the string pool, in the order the
// resource map lists them; the other strings follow in order of first use.
class XmlBuilder {
 public:
  explicit XmlBuilder(bool utf8 = false) : mUtf8(utf8) {}

  XmlBuilder& startNamespace(const std::string& prefix, const std::string& uri, uint32_t line = 1);
  XmlBuilder& endNamespace(const std::string& prefix, const std::string& uri, uint32_t line = 1);
  XmlBuilder& startElement(const std::string& ns, const std::string& name,
                           const std::vector<XmlAttr>& attrs = {}, uint32_t line = 1,
                           const std::string& comment = "");
  XmlBuilder& endElement(const std::string& ns, const std::string& name, uint32_t line = 1);
  XmlBuilder& text(const std::string& text, uint32_t line = 1);
  // A node chunk given as finished bytes (for unknown or broken nodes).
  XmlBuilder& rawNode(const std::string& bytes);

  // The document chunk: header, string pool, resource map (when any attribute
  // name has an identifier), nodes.
  std::string build() const;
  // Byte offset of node `i` (in the order added) inside build()'s result.
  size_t nodeOffset(size_t i) const;

 private:
  struct Node {
    uint16_t type;
    uint32_t line;
    std::string comment;
    std::string a, b;  // prefix/uri, ns/name, or the text
    std::vector<XmlAttr> attrs;
    std::string raw;  // rawNode bytes
  };
  struct Layout;
  Layout layout() const;

  bool mUtf8;
  std::vector<Node> mNodes;
};

// Level-9 deflate of `data`: raw (no header or trailer), as ZIP entries hold
// it, or wrapped as a gzip file.
std::string rawDeflate(const std::string& data);
std::string gzipFile(const std::string& data);

// A ZIP archive with the given entries in order, each stored or deflated (raw
// deflate), with correct CRC-32 and sizes and a central directory.
struct ZipEntrySpec {
  std::string name;
  std::string data;
  bool deflate = false;
};
std::string makeZip(const std::vector<ZipEntrySpec>& entries);

}  // namespace mivo_test
