/*
 * Turns a TableSpec into the bytes of a resource table and, on request, a map of where its parts
 * landed. makeTable builds each package on its own, with offsets counted from that package's
 * start, while string values from every package gather in one shared pool. That pool is stored
 * ahead of the packages but is complete only after the last entry is made, so joining the pieces
 * and shifting the offsets comes last.
 */
#include "TableFixtureBuilder.h"

#include <algorithm>
#include <map>

namespace mivo_test {

namespace {

constexpr uint16_t kTableType = 0x0002;
constexpr uint16_t kPackageType = 0x0200;
constexpr uint16_t kTypeType = 0x0201;
constexpr uint16_t kTypeSpecType = 0x0202;
constexpr uint16_t kLibraryType = 0x0203;

// Strings in order of first use, each once.
class PoolCollector {
 public:
  // Returns the index a string already has, or appends it: adding "a", "b", "a" gives 0, 1, 0. An
  // index never changes, so it can be written into entries before the pool is built.
  uint32_t add(const std::string& s) {
    auto it = mIndex.find(s);
    if (it != mIndex.end()) return it->second;
    uint32_t index = static_cast<uint32_t>(mStrings.size());
    mStrings.push_back(s);
    mIndex.emplace(s, index);
    return index;
  }
  std::string build(bool utf8) const {
    StringPoolSpec spec;
    spec.strings = mStrings;
    spec.utf8 = utf8;
    return makeStringPool(spec);
  }

 private:
  std::vector<std::string> mStrings;
  std::map<std::string, uint32_t> mIndex;
};

// Fills a fixed 256-byte field: at most 127 UTF-16 units, then zeros, so even a longer name ends
// with a terminator.
void writeName128(ByteWriter& w, const std::string& name) {
  std::u16string u = toUtf16(name);
  for (size_t i = 0; i < 128; ++i) w.u16(i < u.size() && i < 127 ? u[i] : 0);
}

// Eight bytes are written even when v.size is smaller; size 12 adds four zero bytes. A pooled
// value ignores v.data and may add a string to the pool.
void writeValue(ByteWriter& w, const TableValue& v, PoolCollector& values) {
  uint32_t data = v.pooled ? values.add(v.str) : v.data;
  w.u16(v.size);
  w.u8(0);
  w.u8(v.type);
  w.u32(data);
  for (size_t i = 8; i < v.size; ++i) w.u8(0);
}

// With default value sizes a simple entry takes 8 + 8 = 16 bytes, and a bag of two items 16 + 2 *
// (4 + 8) = 40.
std::string makeEntry(const TableEntry& e, uint32_t key, PoolCollector& values) {
  ByteWriter w;
  uint16_t flags = (e.isBag ? 0x0001 : 0) | (e.isPublic ? 0x0002 : 0);
  if (!e.isBag) {
    w.u16(8);
    w.u16(flags);
    w.u32(key);
    writeValue(w, e.value, values);
  } else {
    w.u16(16);
    w.u16(flags);
    w.u32(key);
    w.u32(e.parent);
    // A set count changes only the stored number; the loop still writes every item.
    w.u32(e.count ? *e.count : static_cast<uint32_t>(e.items.size()));
    for (const BagItem& item : e.items) {
      w.u32(item.name);
      writeValue(w, item.value, values);
    }
  }
  // Sparse indexes store offsets divided by 4, so an entry has to end on a multiple of 4.
  w.align4();
  return w.data();
}

}  // namespace

// Fills all 64 bytes at fixed offsets, then cuts the record. Size 28 loses the fields from
// screenLayout on; size 100 leaves 64 bytes, but the first field still says 100.
std::string makeConfig(const ConfigSpec& spec) {
  std::string c(64, '\0');
  auto set16 = [&](size_t off, uint16_t v) { put16(c, off, v); };
  put32(c, 0, spec.size);
  for (size_t i = 0; i < 2 && i < spec.language.size(); ++i) c[8 + i] = spec.language[i];
  for (size_t i = 0; i < 2 && i < spec.region.size(); ++i) c[10 + i] = spec.region[i];
  c[12] = static_cast<char>(spec.orientation);
  set16(14, spec.density);
  set16(24, spec.sdkVersion);
  c[28] = static_cast<char>(spec.screenLayout);
  c[29] = static_cast<char>(spec.uiMode);
  set16(30, spec.smallestScreenWidthDp);
  set16(32, spec.screenWidthDp);
  set16(34, spec.screenHeightDp);
  c.resize(std::min<size_t>(spec.size < 4 ? 4 : spec.size, 64));
  return c;
}

// The pool index is not known yet; writeValue stores it when the entry is made.
TableValue strValue(const std::string& s) {
  TableValue v;
  v.type = kTypeString;
  v.str = s;
  v.pooled = true;
  return v;
}

TableValue refValue(uint32_t id) { return intValue(kTypeReference, id); }

TableValue intValue(uint8_t type, uint32_t data) {
  TableValue v;
  v.type = type;
  v.data = data;
  return v;
}

TableEntry simple(const std::string& key, TableValue value, bool isPublic) {
  TableEntry e;
  e.key = key;
  e.value = std::move(value);
  e.isPublic = isPublic;
  return e;
}

TableEntry bag(const std::string& key, uint32_t parent, std::vector<BagItem> items) {
  TableEntry e;
  e.key = key;
  e.isBag = true;
  e.parent = parent;
  e.items = std::move(items);
  return e;
}

std::string makeTable(const TableSpec& spec, TableLayout* layout) {
  PoolCollector values;
  struct BuiltPackage {
    std::string bytes;
    TableLayout::Package layout;  // offsets relative to the package chunk
  };
  std::vector<BuiltPackage> built;

  for (const PackageSpec& pkg : spec.packages) {
    PoolCollector typeNames, keys;
    for (const TypeSpec& type : pkg.types) typeNames.add(type.name);
    // The key pool is stored ahead of the type chunks, so all keys must be known before the first
    // entry is made.
    for (const TypeSpec& type : pkg.types) {
      for (const TypeChunkSpec& chunk : type.configs) {
        for (const auto& e : chunk.entries) {
          if (e) keys.add(e->key);
        }
      }
    }

    BuiltPackage bp;
    std::string body;
    // An 8-byte chunk header, 4 bytes of id, 256 of name and five 4-byte fields. The offsets below
    // add it because body starts right after the header.
    const size_t headerSize = 288;
    std::string typePool = typeNames.build(spec.utf8);
    std::string keyPool = keys.build(spec.utf8);
    bp.layout.typeStrings = headerSize;
    body += typePool;
    bp.layout.keyStrings = headerSize + body.size();
    body += keyPool;

    for (size_t t = 0; t < pkg.types.size(); ++t) {
      const TypeSpec& type = pkg.types[t];
      const uint8_t typeId = static_cast<uint8_t>(t + 1);
      // The longest list decides: no flags and one chunk of two entries give a count of 2 and two
      // zero flags.
      size_t entryCount = type.specFlags.size();
      for (const TypeChunkSpec& chunk : type.configs) {
        entryCount = std::max(entryCount, chunk.entries.size());
      }
      if (type.writeSpec) {
        ByteWriter h;
        h.u8(typeId);
        h.u8(0);
        h.u16(0);
        h.u32(static_cast<uint32_t>(entryCount));
        ByteWriter flags;
        for (size_t i = 0; i < entryCount; ++i) {
          flags.u32(i < type.specFlags.size() ? type.specFlags[i] : 0);
        }
        bp.layout.typeSpecs.push_back(headerSize + body.size());
        body += makeChunk(kTypeSpecType, h.data(), flags.data());
      }
      for (const TypeChunkSpec& chunk : type.configs) {
        std::string config = makeConfig(chunk.config);
        std::vector<std::string> entries;
        std::vector<uint16_t> indices;
        for (size_t i = 0; i < chunk.entries.size(); ++i) {
          if (!chunk.entries[i]) continue;
          entries.push_back(makeEntry(*chunk.entries[i], keys.add(chunk.entries[i]->key), values));
          indices.push_back(static_cast<uint16_t>(i));
        }
        ByteWriter index;
        uint32_t slots = 0;
        uint32_t offset = 0;
        std::vector<uint32_t> entryOffsets;
        for (const std::string& e : entries) {
          entryOffsets.push_back(offset);
          offset += static_cast<uint32_t>(e.size());
        }
        // Sparse slots carry their entry index and skip absent entries: two 16-byte entries at
        // indices 0 and 2 become (0, 0) and (2, 4).
        if (chunk.sparse) {
          for (size_t k = 0; k < entries.size(); ++k) {
            index.u16(indices[k]);
            index.u16(static_cast<uint16_t>(entryOffsets[k] / 4));
          }
          slots = static_cast<uint32_t>(entries.size());
        } else {
          // In a dense index the position is the entry index, so an absent entry needs a marker:
          // the same two entries give 0, 0xFFFFFFFF, 16. k counts written entries only.
          size_t k = 0;
          for (size_t i = 0; i < chunk.entries.size(); ++i) {
            if (chunk.entries[i]) {
              index.u32(entryOffsets[k++]);
            } else {
              index.u32(0xFFFFFFFFu);
            }
          }
          slots = static_cast<uint32_t>(chunk.entries.size());
        }
        // The 20 bytes are the chunk header and the 12 written before the configuration. With a
        // 64-byte configuration and three dense slots, entries start at 84 + 12 = 96.
        const uint32_t typeHeaderSize = static_cast<uint32_t>(20 + config.size());
        ByteWriter h;
        h.u8(typeId);
        h.u8(chunk.sparse ? 0x01 : 0);
        h.u16(0);
        h.u32(slots);
        h.u32(typeHeaderSize + static_cast<uint32_t>(index.size()));
        h.bytes(config);
        std::string entryBytes;
        for (const std::string& e : entries) entryBytes += e;
        TableLayout::TypeChunk tc;
        // Taken before the chunk is appended, while the end of body is still where the chunk will
        // begin.
        tc.offset = headerSize + body.size();
        for (uint32_t off : entryOffsets) {
          tc.entries.push_back(tc.offset + typeHeaderSize + index.size() + off);
        }
        bp.layout.types.push_back(tc);
        body += makeChunk(kTypeType, h.data(), index.data() + entryBytes);
      }
    }

    if (!pkg.libraries.empty()) {
      ByteWriter h;
      h.u32(static_cast<uint32_t>(pkg.libraries.size()));
      ByteWriter libs;
      for (const LibrarySpec& lib : pkg.libraries) {
        libs.u32(lib.packageId);
        writeName128(libs, lib.packageName);
      }
      bp.layout.library = headerSize + body.size();
      body += makeChunk(kLibraryType, h.data(), libs.data());
    }

    ByteWriter h;
    h.u32(pkg.id);
    writeName128(h, pkg.name);
    h.u32(static_cast<uint32_t>(bp.layout.typeStrings));
    h.u32(static_cast<uint32_t>(pkg.types.size()));
    h.u32(static_cast<uint32_t>(bp.layout.keyStrings));
    h.u32(0);
    h.u32(0);
    bp.bytes = makeChunk(kPackageType, h.data(), body);
    built.push_back(std::move(bp));
  }

  // Must follow the loop over the packages, because makeEntry adds to this pool until the last one
  // is built.
  std::string pool = values.build(spec.utf8);
  ByteWriter h;
  h.u32(spec.declaredPackageCount ? *spec.declaredPackageCount
                                  : static_cast<uint32_t>(spec.packages.size()));
  std::string body = pool;
  // The first package follows the 12-byte table header and the pool: a 100-byte pool puts it at
  // 112 and its type strings at 112 + 288 = 400.
  size_t offset = 12 + pool.size();
  if (layout) {
    *layout = TableLayout();
    layout->valuePool = 12;
  }
  for (BuiltPackage& bp : built) {
    if (layout) {
      TableLayout::Package p = bp.layout;
      auto shift = [&](size_t& v) { v += offset; };
      p.offset = 0;
      shift(p.offset);
      shift(p.typeStrings);
      shift(p.keyStrings);
      for (size_t& v : p.typeSpecs) shift(v);
      for (TableLayout::TypeChunk& tc : p.types) {
        shift(tc.offset);
        for (size_t& v : tc.entries) shift(v);
      }
      if (p.library) shift(*p.library);
      layout->packages.push_back(p);
    }
    offset += bp.bytes.size();
    body += bp.bytes;
  }
  return makeChunk(kTableType, h.data(), body);
}

}  // namespace mivo_test

namespace mivo_test {

// Positions in these lists make the ids: the first entry of the second type is 0x7f020000, which
// style Base refers to. Reordering types or entries breaks such references.
TableSpec sampleTableSpec(bool utf8) {
  ConfigSpec frCA;
  frCA.language = "fr";
  frCA.region = "CA";
  ConfigSpec hdpi;
  hdpi.density = 240;
  ConfigSpec portV13;
  portV13.orientation = 1;
  portV13.sdkVersion = 13;

  PackageSpec pkg;
  // The empty slot in the fr-CA chunk keeps title at index 2, the same as in the default chunk.
  pkg.types.push_back(TypeSpec{
      "string",
      {0x4, 0, 0},
      {TypeChunkSpec{
           {},
           {simple("app_name", strValue("Example")), simple("greeting", strValue("Hi\n\"you\"")),
            simple("title", strValue("Title"))}},
       TypeChunkSpec{frCA,
                     {simple("app_name", strValue("Exemple")), std::nullopt,
                      simple("title", strValue("Titre"))}}}});
  pkg.types.push_back(TypeSpec{
      "color",
      {0x40000000},
      {TypeChunkSpec{{}, {simple("accent", intValue(kTypeColorArgb8, 0xff336699), true)}}}});
  // The low digit is the unit and the bits from 8 up the number: 0x1001 is 16 with unit 1 (dp),
  // 0xFFFFFF00 is -1 with unit 0 (px).
  pkg.types.push_back(
      TypeSpec{"dimen",
               {0x100, 0},
               {TypeChunkSpec{{},
                              {simple("pad", intValue(kTypeDimension, 0x1001)),
                               simple("neg", intValue(kTypeDimension, 0xFFFFFF00))}},
                TypeChunkSpec{hdpi, {simple("pad", intValue(kTypeDimension, 0x2001))}}}});
  pkg.types.push_back(
      TypeSpec{"integer",
               {},
               {TypeChunkSpec{{},
                              {simple("count", intValue(kTypeIntDec, 5)),
                               simple("flag", intValue(kTypeIntBoolean, 0xFFFFFFFF))}}}});
  // Child's parent 0x7f050000 is Base, the first entry of this fifth type. Both set 0x01010002, so
  // a test can tell the child's 7 from the inherited 1.
  pkg.types.push_back(TypeSpec{
      "style",
      {},
      {TypeChunkSpec{
          {},
          {bag("Base", 0,
               {{0x01010001, refValue(0x7f020000)}, {0x01010002, intValue(kTypeIntDec, 1)}}),
           bag("Child", 0x7f050000,
               {{0x01010002, intValue(kTypeIntDec, 7)},
                {0x01010003, intValue(kTypeColorArgb8, 0xff000000)}})}}}});
  pkg.types.push_back(TypeSpec{"layout",
                               {0x480},
                               {TypeChunkSpec{{}, {simple("main", refValue(0x7f010000))}},
                                TypeChunkSpec{portV13, {simple("main", refValue(0x7f010001))}}}});
  TableSpec spec;
  spec.utf8 = utf8;
  spec.packages.push_back(pkg);
  return spec;
}

}  // namespace mivo_test
