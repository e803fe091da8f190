/*
 * Serialises compact descriptions into little-endian binary: chunks, string pools, compiled XML
 * and ZIP archives. ByteWriter collects the bytes and makeChunk wraps them with a header and
 * padding, and both the pool and the XML document are built on these two. XmlBuilder only records
 * nodes; its layout() does all the work, writing the nodes first because that is what fills the
 * string pool placed ahead of them. The ZIP part is separate and uses zlib for checksums and
 * compression.
 */
#include "ResFixtureBuilder.h"

#include <zlib.h>

#include <map>
#include <stdexcept>

namespace mivo_test {

void ByteWriter::u8(uint8_t v) { mData.push_back(static_cast<char>(v)); }
void ByteWriter::u16(uint16_t v) {
  u8(static_cast<uint8_t>(v));
  u8(static_cast<uint8_t>(v >> 8));
}
void ByteWriter::u32(uint32_t v) {
  u16(static_cast<uint16_t>(v));
  u16(static_cast<uint16_t>(v >> 16));
}
// Alignment counts from the start of this writer, so it holds in the finished file only if these
// bytes are placed at a multiple of 4.
void ByteWriter::align4() {
  while (mData.size() % 4 != 0) mData.push_back('\0');
}

void put16(std::string& bytes, size_t offset, uint16_t v) {
  // Called only for its bounds check: it throws std::out_of_range before anything is changed if
  // the second byte lies outside.
  bytes.at(offset + 1);
  bytes[offset] = static_cast<char>(v);
  bytes[offset + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& bytes, size_t offset, uint32_t v) {
  put16(bytes, offset, static_cast<uint16_t>(v));
  put16(bytes, offset + 2, static_cast<uint16_t>(v >> 16));
}
uint16_t get16(const std::string& bytes, size_t offset) {
  bytes.at(offset + 1);
  // The uint8_t casts prevent sign extension, which would otherwise spoil the high byte when the
  // low one is 0x80 or more.
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}
uint32_t get32(const std::string& bytes, size_t offset) {
  return get16(bytes, offset) | (static_cast<uint32_t>(get16(bytes, offset + 2)) << 16);
}

std::string makeChunk(uint16_t type, const std::string& header, const std::string& body) {
  ByteWriter w;
  size_t headerSize = 8 + header.size();
  // The stored size includes the padding, while headerSize does not round. With an empty header
  // and a 5-byte body, 8 + 5 = 13 is rounded up to 16.
  size_t size = (headerSize + body.size() + 3) & ~size_t{3};
  w.u16(type);
  w.u16(static_cast<uint16_t>(headerSize));
  w.u32(static_cast<uint32_t>(size));
  w.bytes(header);
  w.bytes(body);
  w.align4();
  return w.data();
}

// Decodes by the lead byte alone: continuation bytes are masked but not checked, and a lead byte
// that fits no shorter form is taken as a four-byte one. Only a sequence cut off by the end of the
// text throws.
std::u16string toUtf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t c = static_cast<uint8_t>(utf8[i]);
    uint32_t cp;
    size_t n;
    if (c < 0x80) {
      cp = c, n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F, n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F, n = 3;
    } else {
      cp = c & 0x07, n = 4;
    }
    if (i + n > utf8.size()) throw std::invalid_argument("truncated UTF-8 in fixture");
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
      // splits into 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

namespace {

// Lengths above the two-unit maximum keep their low 15 bits, as older
// writers stored them.
void writeUtf16Length(ByteWriter& w, size_t len) {
  if (len < 0x8000) {
    w.u16(static_cast<uint16_t>(len));
  } else {
    // The top bit marks a two-unit length with the high part first: 0x12345 is written as 0x8001,
    // 0x2345.
    w.u16(static_cast<uint16_t>(0x8000 | ((len >> 16) & 0x7FFF)));
    w.u16(static_cast<uint16_t>(len));
  }
}
void writeUtf8Length(ByteWriter& w, size_t len) {
  len &= 0x7FFF;
  if (len < 0x80) {
    w.u8(static_cast<uint8_t>(len));
  } else {
    // The same scheme in bytes: 300 is 0x12C and becomes 0x81, 0x2C.
    w.u8(static_cast<uint8_t>(0x80 | (len >> 8)));
    w.u8(static_cast<uint8_t>(len));
  }
}

}  // namespace

// Strings are stored in the given order and duplicates are kept, so a caller's index into
// `strings` is also the index in the pool.
std::string makeStringPool(const StringPoolSpec& spec) {
  ByteWriter data;
  std::vector<uint32_t> offsets;
  for (const std::string& s : spec.strings) {
    offsets.push_back(static_cast<uint32_t>(data.size()));
    std::u16string u16 = toUtf16(s);
    if (spec.utf8) {
      // A UTF-8 entry has two lengths, first in UTF-16 units and then in bytes; for "é" they are 1
      // and 2.
      writeUtf8Length(data, u16.size());
      writeUtf8Length(data, s.size());
      data.bytes(s);
      data.u8(0);
    } else {
      writeUtf16Length(data, u16.size());
      for (char16_t c : u16) data.u16(c);
      data.u16(0);
    }
  }
  // The style area follows directly and consists of 32-bit words, so it must start on a multiple
  // of 4.
  data.align4();

  ByteWriter styles;
  std::vector<uint32_t> styleOffsets;
  for (const auto& spans : spec.styles) {
    styleOffsets.push_back(static_cast<uint32_t>(styles.size()));
    for (const SpanSpec& span : spans) {
      styles.u32(span.nameIndex);
      styles.u32(span.firstChar);
      styles.u32(span.lastChar);
    }
    // Ends the spans of this one string. A string without spans still gets this word, so that its
    // offset leads to an empty list.
    styles.u32(0xFFFFFFFF);
  }
  // With the last string's own end word these make the three that close the style area.
  if (!spec.styles.empty()) {
    styles.u32(0xFFFFFFFF);
    styles.u32(0xFFFFFFFF);
  }

  // Offsets count from the start of the chunk: 8 bytes of common header and five words make 28,
  // followed by one word per string and per style. Three strings and one style give 28 + 12 + 4 =
  // 44.
  uint32_t stringsStart = static_cast<uint32_t>(28 + 4 * offsets.size() + 4 * styleOffsets.size());
  uint32_t stylesStart =
      spec.styles.empty() ? 0 : static_cast<uint32_t>(stringsStart + data.size());
  ByteWriter header;
  header.u32(static_cast<uint32_t>(spec.strings.size()));
  header.u32(static_cast<uint32_t>(spec.styles.size()));
  header.u32((spec.sorted ? 0x1 : 0) | (spec.utf8 ? 0x100 : 0));
  header.u32(spec.strings.empty() ? 0 : stringsStart);
  header.u32(stylesStart);
  ByteWriter body;
  for (uint32_t o : offsets) body.u32(o);
  for (uint32_t o : styleOffsets) body.u32(o);
  body.bytes(data.data());
  body.bytes(styles.data());
  return makeChunk(0x0001, header.data(), body.data());
}

// The data stays 0 here, because the pool index is known only when layout() interns the value.
XmlAttr stringAttr(const std::string& ns, const std::string& name, const std::string& value,
                   uint32_t resId) {
  return XmlAttr{ns, name, resId, value, kTypeString, 0};
}
// Without `raw` the attribute gets no source text, and its raw index is written as 0xFFFFFFFF.
XmlAttr typedAttr(const std::string& ns, const std::string& name, uint8_t type, uint32_t data,
                  uint32_t resId, std::optional<std::string> raw) {
  return XmlAttr{ns, name, resId, std::move(raw), type, data};
}

// Like the other node methods, this only appends. Nesting and matching ends are not checked, so
// unbalanced documents can be built on purpose.
XmlBuilder& XmlBuilder::startNamespace(const std::string& prefix, const std::string& uri,
                                       uint32_t line) {
  mNodes.push_back(Node{0x0100, line, "", prefix, uri, {}, ""});
  return *this;
}
XmlBuilder& XmlBuilder::endNamespace(const std::string& prefix, const std::string& uri,
                                     uint32_t line) {
  mNodes.push_back(Node{0x0101, line, "", prefix, uri, {}, ""});
  return *this;
}
XmlBuilder& XmlBuilder::startElement(const std::string& ns, const std::string& name,
                                     const std::vector<XmlAttr>& attrs, uint32_t line,
                                     const std::string& comment) {
  mNodes.push_back(Node{0x0102, line, comment, ns, name, attrs, ""});
  return *this;
}
XmlBuilder& XmlBuilder::endElement(const std::string& ns, const std::string& name, uint32_t line) {
  mNodes.push_back(Node{0x0103, line, "", ns, name, {}, ""});
  return *this;
}
XmlBuilder& XmlBuilder::text(const std::string& text, uint32_t line) {
  mNodes.push_back(Node{0x0104, line, "", text, "", {}, ""});
  return *this;
}
XmlBuilder& XmlBuilder::rawNode(const std::string& bytes) {
  // Type 0 marks a node whose bytes are copied unchanged.
  mNodes.push_back(Node{0, 0, "", "", "", {}, bytes});
  return *this;
}

struct XmlBuilder::Layout {
  std::string document;
  std::vector<size_t> nodeOffsets;
};

// Runs in two passes: the first reserves the pool's leading strings for attribute names with
// identifiers, the second writes the nodes and interns everything else on first use. The order of
// the intern calls therefore decides the string indexes and the bytes of the document.
XmlBuilder::Layout XmlBuilder::layout() const {
  std::vector<std::string> strings;
  std::map<std::string, uint32_t> index;
  std::vector<uint32_t> resIds;
  auto intern = [&](const std::string& s) {
    auto it = index.find(s);
    if (it != index.end()) return it->second;
    uint32_t i = static_cast<uint32_t>(strings.size());
    strings.push_back(s);
    index[s] = i;
    return i;
  };
  // Empty text means "no string" for namespaces, prefixes and comments.
  auto ref = [&](const std::string& s) { return s.empty() ? 0xFFFFFFFFu : intern(s); };

  // This must run before any other string is interned, because entry i of the resource map belongs
  // to string i. Attributes versionCode and versionName, for example, take strings 0 and 1, and
  // their identifiers take map entries 0 and 1. A name that occurs again keeps its first
  // identifier.
  for (const Node& n : mNodes) {
    for (const XmlAttr& a : n.attrs) {
      if (a.resId != 0 && index.find(a.name) == index.end()) {
        intern(a.name);
        resIds.push_back(a.resId);
      }
    }
  }

  ByteWriter nodes;
  std::vector<size_t> rel;
  for (const Node& n : mNodes) {
    // Positions are relative to the first node for now, since the sizes of the pool and the map
    // are not yet known.
    rel.push_back(nodes.size());
    if (n.type == 0) {
      nodes.bytes(n.raw);
      continue;
    }
    uint32_t comment = ref(n.comment);
    ByteWriter ext;
    switch (n.type) {
      // These three share one body of two string indexes. The first may be absent, but the second
      // is interned even when empty.
      case 0x0100:
      case 0x0101:
      case 0x0103:
        ext.u32(ref(n.a));
        ext.u32(intern(n.b));
        break;
      case 0x0104:
        ext.u32(intern(n.a));
        // An empty typed value: its size of 8 bytes, a zero byte, type 0 and data 0.
        ext.u16(8);
        ext.u8(0);
        ext.u8(0);
        ext.u32(0);
        break;
      case 0x0102: {
        ext.u32(ref(n.a));
        ext.u32(intern(n.b));
        // The first 20 is where the attributes start, counted from this body: two words and six
        // 16-bit fields. The second is the size of one attribute record, five words.
        ext.u16(20);
        ext.u16(20);
        ext.u16(static_cast<uint16_t>(n.attrs.size()));
        // Positions of the id, class and style attributes, counted from 1 so that 0 can mean none.
        // Only names without a namespace count, and the first match wins: if id is the second
        // attribute, special[0] is 2.
        uint16_t special[3] = {0, 0, 0};
        const char* names[3] = {"id", "class", "style"};
        for (size_t i = 0; i < n.attrs.size(); ++i) {
          for (int k = 0; k < 3; ++k) {
            if (n.attrs[i].ns.empty() && n.attrs[i].name == names[k] && special[k] == 0) {
              special[k] = static_cast<uint16_t>(i + 1);
            }
          }
        }
        for (uint16_t s : special) ext.u16(s);
        for (const XmlAttr& a : n.attrs) {
          ext.u32(ref(a.ns));
          ext.u32(intern(a.name));
          uint32_t raw = a.raw ? intern(*a.raw) : 0xFFFFFFFFu;
          ext.u32(raw);
          ext.u16(8);
          ext.u8(0);
          ext.u8(a.type);
          // A string value repeats the index of its raw text as data; other types keep the data
          // they were given.
          ext.u32(a.type == kTypeString && a.raw ? raw : a.data);
        }
        break;
      }
    }
    // Line and comment belong to the chunk header, which makes its size 16.
    ByteWriter head;
    head.u32(n.line);
    head.u32(comment);
    std::string chunk = makeChunk(n.type, head.data(), ext.data());
    nodes.bytes(chunk);
  }

  // The pool can be built only now, after the last intern call above.
  std::string pool = makeStringPool(StringPoolSpec{strings, {}, mUtf8, false});
  std::string map;
  if (!resIds.empty()) {
    ByteWriter ids;
    for (uint32_t id : resIds) ids.u32(id);
    map = makeChunk(0x0180, "", ids.data());
  }
  std::string body = pool + map + nodes.data();
  Layout out;
  out.document = makeChunk(0x0003, "", body);
  // The 8 is the document's own chunk header, which is followed by the pool, the optional map and
  // the nodes.
  for (size_t r : rel) out.nodeOffsets.push_back(8 + pool.size() + map.size() + r);
  return out;
}

std::string XmlBuilder::build() const { return layout().document; }
// Lays out the whole document on each call and throws for an index out of range. Ask only after
// the last node is added, as a new string or identifier moves the nodes.
size_t XmlBuilder::nodeOffset(size_t i) const { return layout().nodeOffsets.at(i); }

namespace {

// The sign and size of windowBits select the wrapper: negative gives bare deflate data, and 16
// added gives a gzip header and trailer.
std::string deflateWith(const std::string& data, int windowBits) {
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // Room for the worst case lets a single deflate call with Z_FINISH complete the stream.
  std::string out(deflateBound(&zs, data.size()) + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // Checked after deflateEnd so that the stream is released before the throw.
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace

std::string rawDeflate(const std::string& data) { return deflateWith(data, -15); }
std::string gzipFile(const std::string& data) { return deflateWith(data, 16 + MAX_WBITS); }

// Writes the entries and collects their directory records in a second writer, which is appended at
// the end. Sizes and offsets are 32-bit and the entry count is 16-bit. No entries give just the
// 22-byte end record.
std::string makeZip(const std::vector<ZipEntrySpec>& entries) {
  ByteWriter zip;
  ByteWriter central;
  // Fixed stamps keep the output the same for the same entries.
  const uint16_t kTime = 0x6000;  // 12:00:00
  const uint16_t kDate = 0x5021;  // 2020-01-01
  for (const ZipEntrySpec& e : entries) {
    // The checksum covers the original data, not the compressed form.
    uint32_t crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    std::string stored = e.deflate ? rawDeflate(e.data) : e.data;
    uint16_t method = e.deflate ? 8 : 0;
    // Must be taken before the local header is written, because the directory record points to
    // that header.
    uint32_t localOffset = static_cast<uint32_t>(zip.size());

    zip.u32(0x04034b50);
    zip.u16(20);
    zip.u16(0);
    zip.u16(method);
    zip.u16(kTime);
    zip.u16(kDate);
    zip.u32(crc);
    zip.u32(static_cast<uint32_t>(stored.size()));
    zip.u32(static_cast<uint32_t>(e.data.size()));
    zip.u16(static_cast<uint16_t>(e.name.size()));
    zip.u16(0);
    zip.bytes(e.name);
    zip.bytes(stored);

    central.u32(0x02014b50);
    central.u16(20);
    central.u16(20);
    central.u16(0);
    central.u16(method);
    central.u16(kTime);
    central.u16(kDate);
    central.u32(crc);
    central.u32(static_cast<uint32_t>(stored.size()));
    central.u32(static_cast<uint32_t>(e.data.size()));
    central.u16(static_cast<uint16_t>(e.name.size()));
    central.u16(0);
    central.u16(0);
    central.u16(0);
    central.u16(0);
    central.u32(0);
    central.u32(localOffset);
    central.bytes(e.name);
  }
  // Taken before the directory is appended. One stored entry "a" with 5 bytes gives 30 + 1 + 5 =
  // 36.
  uint32_t cdOffset = static_cast<uint32_t>(zip.size());
  zip.bytes(central.data());
  zip.u32(0x06054b50);
  zip.u16(0);
  zip.u16(0);
  zip.u16(static_cast<uint16_t>(entries.size()));
  zip.u16(static_cast<uint16_t>(entries.size()));
  zip.u32(static_cast<uint32_t>(central.size()));
  zip.u32(cdOffset);
  zip.u16(0);
  return zip.data();
}

}  // namespace mivo_test
