// Writes the table as resources.arsc: the value string pool, then per
// package its type and key pools, the library table, and per type one
// typeSpec chunk plus one type chunk per configuration the filter takes.
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/Bundle.h"
#include "compile/xml/ChunkWriter.h"
#include "compile/table/ResourceTable.h"
#include "input/ResourceFilter.h"

using namespace quorvex;

namespace {

const String16 kMipmap16("mipmap");
// Stands in the type pool wherever a type id has no type. The name at position i belongs to type
// id i + 1, so a gap has to be filled or the later names would move to wrong ids.
const String16 kEmptyType16("<empty>");

// Package names are stored in fields of 128 UTF-16 units with a terminator.
constexpr size_t kPackageNameUnits = 128;

// 8 bytes of chunk header, 4 of package id, 256 of name and five words of 4 bytes: 8 + 4 + 256 +
// 20 = 288. The first of the five words is therefore at 268.
constexpr uint16_t kPackageHeaderSize = 288;
constexpr size_t kPackageTypeStringsAt = 268;
constexpr size_t kPackageLastPublicTypeAt = 272;
constexpr size_t kPackageKeyStringsAt = 276;
constexpr size_t kPackageLastPublicKeyAt = 280;
constexpr uint16_t kTypeSpecHeaderSize = 16;
// 8 bytes of chunk header, 4 for the id and its padding, 4 for the entry count, 4 for the start of
// the entries and 64 for the configuration: 84.
constexpr uint16_t kTypeHeaderSize = 84;
constexpr uint16_t kLibraryHeaderSize = 12;
// A package id of 4 bytes and a name field of 128 units of 2 bytes.
constexpr size_t kLibraryEntrySize = 260;
constexpr uint16_t kTableHeaderSize = 12;
constexpr uint16_t kEntryHeaderSize = 8;
constexpr uint16_t kMapEntryHeaderSize = 16;
// A key of 4 bytes and a value of 8.
constexpr size_t kMapSize = 12;

// Value strings are sorted by this class first, so that values which are
// usually not language-specific (file paths and the like) come together.
String8 sortClassFor(const String16& typeName) {
  static const char* const kComplexTypes[] = {"drawable",     "layout",   "color", "anim",
                                              "interpolator", "animator", "xml",   "menu",
                                              "mipmap",       "raw"};
  const String8 name(typeName);
  for (const char* complex : kComplexTypes) {
    // The leading digit makes the order: a layout path in class "1complex" sorts before a string
    // in class "2value".
    if (name == complex) return String8("1complex");
  }
  return String8("2value");
}

// No filter takes every configuration.
bool takes(const sp<const ResourceFilter>& filter, const ResTable_config& config) {
  return filter == nullptr || filter->match(config);
}

struct LibraryPackage {
  String16 name;
  uint32_t id;
};

// The shared libraries among the included packages.
Vector<LibraryPackage> libraryPackages(const ResTable& included) {
  Vector<LibraryPackage> libraries;
  for (size_t i = 0; i < included.getBasePackageCount(); ++i) {
    const uint32_t id = included.getBasePackageId(i);
    const String16 name = included.getBasePackageName(i);
    // Leaves out id 0x01 and below, the application id 0x7f and the platform package by name. An
    // included package with id 0x02 is listed.
    if (id > 0x01 && id != 0x7f && name != String16("quorvex")) libraries.add({name, id});
  }
  return libraries;
}

// A configuration record of 64 bytes, one field at a time.
void writeConfig(ChunkWriter& out, const ResTable_config& c) {
  out.u32(sizeof(ResTable_config));
  out.u16(c.mcc);
  out.u16(c.mnc);
  out.bytes(c.language, sizeof(c.language));
  out.bytes(c.country, sizeof(c.country));
  out.u8(c.orientation);
  out.u8(c.touchscreen);
  out.u16(c.density);
  out.u8(c.keyboard);
  out.u8(c.navigation);
  out.u8(c.inputFlags);
  out.u8(c.inputPad0);
  out.u16(c.screenWidth);
  out.u16(c.screenHeight);
  out.u16(c.sdkVersion);
  out.u16(c.minorVersion);
  out.u8(c.screenLayout);
  out.u8(c.uiMode);
  out.u16(c.smallestScreenWidthDp);
  out.u16(c.screenWidthDp);
  out.u16(c.screenHeightDp);
  out.bytes(c.localeScript, sizeof(c.localeScript));
  out.bytes(c.localeVariant, sizeof(c.localeVariant));
  out.u8(c.screenLayout2);
  out.u8(c.colorMode);
  out.u16(c.screenConfigPad2);
  out.u8(c.localeScriptWasComputed);
  out.bytes(c.localeNumberingSystem, sizeof(c.localeNumberingSystem));
  // Brings the record to its full 64 bytes. kTypeHeaderSize counts on that length, and the entry
  // index follows directly after it.
  out.zeros(3);
}

// A package name field: the name (checked to fit beforehand), zero-filled.
void writePackageName(ChunkWriter& out, const String16& name) {
  // On a null result nothing is copied, and the failure is left for the caller's check of
  // out.status().
  if (uint8_t* p = out.grow(kPackageNameUnits * sizeof(char16_t))) {
    strcpy16_htod(p, kPackageNameUnits, name.string());
  }
}

bool checkPackageName(const String16& name, const char* what) {
  // The terminator needs the last of the 128 units, so 127 units pass and 128 do not.
  if (name.size() < kPackageNameUnits) return true;
  fprintf(stderr, "ERROR: %s package name '%s' is too long: %zu UTF-16 units, at most %zu fit.\n",
          what, String8(name).c_str(), name.size(), kPackageNameUnits - 1);
  return false;
}

// The pool as a chunk of its own; null after saying why not.
sp<MivoFile> writePool(StringPool& pool) {
  sp<MivoFile> file = new MivoFile(String8(), MivoGroupEntry(), String8());
  const status_t err = pool.writeStringBlock(file);
  if (err == NO_ERROR) return file;
  if (err == BAD_VALUE && pool.tooLongPosition() >= 0) {
    fprintf(stderr, "ERROR: %s\n", pool.tooLongMessage().string());
  }
  // setStrings() turns the null into UNKNOWN_ERROR, and its callers then print nothing about
  // corrupt data.
  return nullptr;
}

// Reports a value string too long for the pool where it was defined.
void reportTooLongValue(const StringPool& pool, const Vector<sp<ResourceTable::Entry>>& entries) {
  const uint32_t pos = static_cast<uint32_t>(pool.tooLongPosition());
  auto isIt = [pos](const ResourceTable::Item& item) {
    // The type has to be tested too, because data is a pool position for strings alone: an integer
    // 5 would otherwise match the string at position 5.
    return item.parsedValue.dataType == Res_value::TYPE_STRING && item.parsedValue.data == pos;
  };
  for (const sp<ResourceTable::Entry>& e : entries) {
    const ResourceTable::Item* item = e->getItem();
    if (item != nullptr && isIt(*item)) {
      item->sourcePos.error("%s", pool.tooLongMessage().string());
      return;
    }
    for (size_t i = 0; i < e->getBag().size(); ++i) {
      if (isIt(e->getBag().valueAt(i))) {
        e->getBag().valueAt(i).sourcePos.error("%s", pool.tooLongMessage().string());
        return;
      }
    }
  }
  // Reached when no item or bag value points at the string, so there is no source position to
  // name.
  fprintf(stderr, "ERROR: %s\n", pool.tooLongMessage().string());
}

status_t flattenLibraryTable(ChunkWriter& out, const Vector<LibraryPackage>& libraries) {
  // The size is known beforehand and needs no patching: two libraries take 12 + 2 * 260 = 532
  // bytes.
  out.chunkHeader(RES_TABLE_LIBRARY_TYPE, kLibraryHeaderSize,
                  kLibraryHeaderSize + kLibraryEntrySize * libraries.size());
  out.u32(libraries.size());
  for (const LibraryPackage& library : libraries) {
    out.u32(library.id);
    writePackageName(out, library.name);
  }
  return out.status();
}

}  // namespace

// ---- Entries -------------------------------------------------------------------

status_t ResourceTable::Entry::prepareFlatten(StringPool* strings, ResourceTable* table,
                                              const String8* configTypeName,
                                              const ConfigDescription* config) {
  // Parses the raw text into parsedValue, which remapStringValue() and flatten() work on later;
  // strings go into the pool on the way. A single item is parsed against mItemFormat and attribute
  // id 0.
  if (mType == TYPE_ITEM) {
    Item& item = mItem;
    // Where an id made by "@+id/" in the value is said to be defined.
    table->setCurrentXmlPos(item.sourcePos);
    AccessorCookie ac(item.sourcePos, mName, item.value);
    if (!table->stringToValue(&item.parsedValue, strings, item.value, false, true, 0, &item.style,
                              nullptr, &ac, mItemFormat, configTypeName, config)) {
      return UNKNOWN_ERROR;
    }
    return NO_ERROR;
  }
  if (mType == TYPE_BAG) {
    for (size_t i = 0; i < mBag.size(); ++i) {
      Item& item = mBag.editValueAt(i);
      table->setCurrentXmlPos(item.sourcePos);
      AccessorCookie ac(item.sourcePos, mBag.keyAt(i), item.value);
      // Unlike a single item, a bag item is parsed against the attribute it sets and its own
      // format, so bagKeyId must be assigned before this call. The first item that fails ends the
      // bag.
      if (!table->stringToValue(&item.parsedValue, strings, item.value, false, true, item.bagKeyId,
                                &item.style, nullptr, &ac, item.format, configTypeName, config)) {
        return UNKNOWN_ERROR;
      }
    }
    return NO_ERROR;
  }
  // An entry that was created but never given a value or made a bag ends here and fails the
  // flattening.
  mPos.error("Error: entry %s is not a single item or a bag.\n", String8(mName).c_str());
  return UNKNOWN_ERROR;
}

status_t ResourceTable::Entry::remapStringValue(StringPool* strings) {
  auto remap = [strings](Item& item) {
    if (item.parsedValue.dataType == Res_value::TYPE_STRING) {
      // Takes a position from before the sort and yields the one after it. It may run once per
      // entry and sort, as a second run would look up a new position as if it were an old one.
      item.parsedValue.data = strings->mapOriginalPosToNewPos(item.parsedValue.data);
    }
  };
  if (mType == TYPE_ITEM) {
    remap(mItem);
    return NO_ERROR;
  }
  if (mType == TYPE_BAG) {
    for (size_t i = 0; i < mBag.size(); ++i) remap(mBag.editValueAt(i));
    return NO_ERROR;
  }
  mPos.error("Error: entry %s is not a single item or a bag.\n", String8(mName).c_str());
  return UNKNOWN_ERROR;
}

// Appends the entry header and its value or map. The result is the size of the part after the
// header, 8 for an item or 12 for each map item, or a negative error; isPublic comes from the
// resource, not the entry.
ssize_t ResourceTable::Entry::flatten(ChunkWriter& out, bool isPublic) const {
  uint16_t flags = 0;
  if (mType == TYPE_BAG) flags |= ResTable_entry::FLAG_COMPLEX;
  if (isPublic) flags |= ResTable_entry::FLAG_PUBLIC;

  if (mType != TYPE_BAG) {
    out.u16(kEntryHeaderSize);
    out.u16(flags);
    out.u32(mNameIndex);
    if (out.status() != NO_ERROR) {
      fprintf(stderr, "ERROR: out of memory creating ResTable_entry\n");
      return NO_MEMORY;
    }
    out.value(mItem.parsedValue.dataType, mItem.parsedValue.data);
    if (out.status() != NO_ERROR) {
      fprintf(stderr, "ERROR: out of memory creating Res_value\n");
      return NO_MEMORY;
    }
    return sizeof(Res_value);
  }

  // Items in identifier order; two keys naming one attribute keep one item.
  KeyedVector<uint32_t, const Item*> items;
  // The map sorts by id and holds pointers into mBag, which stays unchanged throughout this const
  // method.
  for (size_t i = 0; i < mBag.size(); ++i) items.add(mBag.valueAt(i).bagKeyId, &mBag.valueAt(i));

  out.u16(kMapEntryHeaderSize);
  out.u16(flags);
  out.u32(mNameIndex);
  out.u32(mParentId);
  // Counts the items that are left after merging by id. mBag.size() could be larger than the
  // number of maps written below.
  out.u32(items.size());
  if (out.status() != NO_ERROR) {
    fprintf(stderr, "ERROR: out of memory creating ResTable_entry\n");
    return NO_MEMORY;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    out.u32(items.keyAt(i));
    out.value(items[i]->parsedValue.dataType, items[i]->parsedValue.data);
  }
  if (out.status() != NO_ERROR) {
    fprintf(stderr, "ERROR: out of memory creating Res_value\n");
    return NO_MEMORY;
  }
  return kMapSize * items.size();
}

// ---- Type and key pools --------------------------------------------------------

status_t ResourceTable::Package::setStrings(const sp<MivoFile>& data, ResStringPool* strings) {
  if (data == nullptr || !data->hasData()) return UNKNOWN_ERROR;
  return strings->setTo(data->getData(), data->getSize());
}

status_t ResourceTable::Package::setTypeStrings(const sp<MivoFile>& data) {
  status_t err = setStrings(data, &mTypeStrings);
  if (err == NO_ERROR) {
    mTypeStringsData = data;  // the pool reads these bytes in place
  } else if (data != nullptr && data->hasData()) {
    fprintf(stderr, "ERROR: Type string data is corrupt!\n");
  }
  return err;
}

status_t ResourceTable::Package::setKeyStrings(const sp<MivoFile>& data) {
  status_t err = setStrings(data, &mKeyStrings);
  if (err == NO_ERROR) {
    mKeyStringsData = data;
  } else if (data != nullptr && data->hasData()) {
    fprintf(stderr, "ERROR: Key string data is corrupt!\n");
  }
  return err;
}

// ---- The table -----------------------------------------------------------------

struct ResourceTable::StringsPass {
  std::unique_ptr<StringPool> values;
  // Every entry prepared, in order.
  Vector<sp<Entry>> entries;
  // Per package with types: the type of each type-pool position (null for
  // the "<empty>" placeholders).
  Vector<Vector<sp<Type>>> typesByPoolIndex;
};

// Fills the strings of one pass. Type and key names go into pools of the package, parsed values
// into the one pool in out that all packages share. The first value that does not parse ends the
// pass with its error.
status_t ResourceTable::collectStrings(const sp<const ResourceFilter>& filter, bool isBase,
                                       StringsPass* out) {
  const bool useUTF8 = out->values->isUTF8();
  for (const sp<Package>& p : mOrderedPackages) {
    // Such a package adds nothing to typesByPoolIndex. flatten() skips the same packages, which
    // keeps its packageIndex in step.
    if (p->getTypes().isEmpty()) continue;
    StringPool typeStrings(useUTF8);
    StringPool keyStrings(useUTF8);
    Vector<sp<Type>> poolTypes;

    // Values may add resources while they are parsed: the lists are indexed
    // afresh each time.
    for (size_t ti = 0; ti < p->getOrderedTypes().size(); ++ti) {
      // A strong reference of its own, not one into the vector: parsing below may add types and
      // move the vector's elements. The same holds for c and e.
      const sp<Type> t = p->getOrderedTypes()[ti];
      if (t == nullptr) {
        typeStrings.add(kEmptyType16, false);
        poolTypes.add(nullptr);
        continue;
      }
      // Positions below a feature's first type id stay empty.
      while (static_cast<int32_t>(poolTypes.size()) < t->getIndex() - 1) {
        // If the first type of a feature has index 4, three placeholders take positions 0 to 2 and
        // the type lands on position 3, which is id 4.
        typeStrings.add(kEmptyType16, false);
        poolTypes.add(nullptr);
      }
      typeStrings.add(t->getName(), false);
      poolTypes.add(t);

      // Mipmaps always go to the base package, whatever the filter says.
      const bool isMipmap = t->getName() == kMipmap16;
      // The name has been added by now, so the types after it keep their ids, and flattenType()
      // can still write the public flags.
      if (isMipmap && !isBase) continue;
      const String8 sortClass = sortClassFor(t->getName());
      for (size_t ci = 0; ci < t->getOrderedConfigs().size(); ++ci) {
        const sp<ConfigList> c = t->getOrderedConfigs()[ci];
        if (c == nullptr) continue;
        for (size_t ei = 0; ei < c->getEntries().size(); ++ei) {
          // A copy, since its address is handed to prepareFlatten(), during which the table may
          // grow.
          const ConfigDescription config = c->getEntries().keyAt(ei);
          if (!isMipmap && !takes(filter, config)) continue;
          const sp<Entry> e = c->getEntries().valueAt(ei);
          e->setNameIndex(keyStrings.add(e->getName(), true));
          // The sort class and the configuration travel with each value, ready for sortByConfig()
          // in pass 2.
          status_t err = e->prepareFlatten(out->values.get(), this, &sortClass, &config);
          if (err != NO_ERROR) return err;
          out->entries.add(e);
        }
      }
    }

    // The pools can be written only after the last type, because the loops above keep adding to
    // both.
    status_t err = p->setTypeStrings(writePool(typeStrings));
    if (err != NO_ERROR) return err;
    err = p->setKeyStrings(writePool(keyStrings));
    if (err != NO_ERROR) return err;
    out->typesByPoolIndex.add(poolTypes);
  }
  return NO_ERROR;
}

status_t ResourceTable::flatten(Bundle* bundle, const sp<const ResourceFilter>& filter,
                                const sp<MivoFile>& dest, bool isBase) {
  const bool useUTF8 = useUTF8StringPools(bundle);
  const Vector<LibraryPackage> libraries = libraryPackages(includedResources());
  for (const sp<Package>& p : mOrderedPackages) {
    // All names are checked before the first byte is written, so a name that is too long leaves
    // dest untouched.
    if (!checkPackageName(p->getName(), "The")) return UNKNOWN_ERROR;
  }
  for (const LibraryPackage& library : libraries) {
    if (!checkPackageName(library.name, "Library")) return UNKNOWN_ERROR;
  }

  // Pass 1: the strings. Parsing a value may create an id resource ("@+id/"
  // in a value); the pass then starts again so that every resource of the
  // table is in it.
  StringsPass strings;
  // A pass during which mNumLocal grew is thrown away. If it goes from 2 to 3, the next pass
  // starts at 3 and is the last one unless it adds something as well.
  for (size_t before = mNumLocal;; before = mNumLocal) {
    // Drops the old pool with the lists. What the entries keep from it, name index and parsed
    // value, is overwritten when they are prepared again.
    strings = StringsPass();
    strings.values = std::make_unique<StringPool>(useUTF8);
    status_t err = collectStrings(filter, isBase, &strings);
    if (err != NO_ERROR) return err;
    if (mNumLocal == before) break;
  }
  StringPool& valueStrings = *strings.values;
  const Vector<sp<Entry>>& allEntries = strings.entries;
  const Vector<Vector<sp<Type>>>& typesByPoolIndex = strings.typesByPoolIndex;

  // Pass 2: for a package file, values of one configuration are put
  // together in the value pool, and the entries follow their strings.
  if (bundle->getOutputVIXFile() != nullptr) {
    // Sorting moves strings, so each entry is remapped right after it and before pass 3 writes any
    // value. Without an output package the pool keeps the order in which values were added, and no
    // remapping is needed.
    valueStrings.sortByConfig();
    for (const sp<Entry>& e : allEntries) {
      status_t err = e->remapStringValue(&valueStrings);
      if (err != NO_ERROR) return err;
    }
  }

  // Pass 3: one package chunk per package with types.
  Vector<sp<MivoFile>> flatPackages;
  // Counts the packages with types, not all packages, as typesByPoolIndex does.
  size_t packageIndex = 0;
  for (const sp<Package>& p : mOrderedPackages) {
    if (p->getTypes().isEmpty()) continue;
    const Vector<sp<Type>>& poolTypes = typesByPoolIndex[packageIndex++];
    sp<MivoFile> data = new MivoFile(String8(), MivoGroupEntry(), String8());
    ChunkWriter out(data.get());
    // The chunk size is not known yet. It is written as 0 and patched at offset 4 once the types
    // are in.
    out.chunkHeader(RES_TABLE_PACKAGE_TYPE, kPackageHeaderSize, 0);
    out.u32(p->getAssignedId());
    writePackageName(out, p->getName());
    // Four of the five words are patched at the end of this loop; the fifth stays zero.
    out.zeros(5 * sizeof(uint32_t));  // pool offsets and bounds, patched below
    if (out.status() != NO_ERROR) {
      fprintf(stderr, "ERROR: out of memory creating ResTable_package\n");
      return NO_MEMORY;
    }

    // Each package is built in a file of its own, so offset() already counts from the start of the
    // package chunk, as the header fields require. Here it is 288.
    const size_t typeStringsStart = out.offset();
    const sp<MivoFile>& typeData = p->getTypeStringsData();
    const sp<MivoFile>& keyData = p->getKeyStringsData();
    out.bytes(typeData->getData(), typeData->getSize());
    const size_t keyStringsStart = out.offset();
    out.bytes(keyData->getData(), keyData->getSize());
    if (out.status() != NO_ERROR) {
      fprintf(stderr, "ERROR: out of memory creating ResTable_package\n");
      return NO_MEMORY;
    }

    // Only the base carries the library table, and it goes ahead of the first typeSpec.
    if (isBase && !libraries.isEmpty()) {
      status_t err = flattenLibraryTable(out, libraries);
      if (err != NO_ERROR) {
        fprintf(stderr, "ERROR: out of memory creating ResTable_lib_header\n");
        return err;
      }
    }

    for (size_t ti = 0; ti < poolTypes.size(); ++ti) {
      const sp<Type>& t = poolTypes[ti];
      if (t == nullptr) continue;
      // Type ids start at 1 and pool positions at 0. Placeholders get no chunk but still use up
      // their id.
      status_t err = flattenType(bundle, filter, isBase, *p, *t, ti + 1, out);
      if (err != NO_ERROR) return err;
    }

    out.patchU32(4, out.offset());
    out.patchU32(kPackageTypeStringsAt, typeStringsStart);
    // The bound is the number of names in the pool, placeholders included, not the number of types
    // that have public resources.
    out.patchU32(kPackageLastPublicTypeAt, p->getTypeStrings().size());
    out.patchU32(kPackageKeyStringsAt, keyStringsStart);
    out.patchU32(kPackageLastPublicKeyAt, p->getKeyStrings().size());
    flatPackages.add(data);
  }

  // Pass 4: the table chunk around the value pool and the packages.
  ChunkWriter out(dest.get());
  // Sizes are taken relative to this point, which stays right if dest already holds data.
  const size_t dataStart = out.offset();
  out.chunkHeader(RES_TABLE_TYPE, kTableHeaderSize, 0);
  out.u32(flatPackages.size());
  if (out.status() != NO_ERROR) {
    fprintf(stderr, "ERROR: out of memory creating ResTable_header\n");
    return NO_MEMORY;
  }
  // The pool appends itself to dest directly and not through out. The packages have to follow it,
  // and the final size has to cover both.
  status_t err = valueStrings.writeStringBlock(dest);
  if (err == BAD_VALUE && valueStrings.tooLongPosition() >= 0) {
    reportTooLongValue(valueStrings, allEntries);
    return UNKNOWN_ERROR;
  }
  if (err != NO_ERROR) return err;
  for (const sp<MivoFile>& data : flatPackages) out.bytes(data->getData(), data->getSize());
  if (out.status() != NO_ERROR) {
    fprintf(stderr, "ERROR: out of memory creating the resource table\n");
    return NO_MEMORY;
  }
  out.patchU32(dataStart + 4, out.offset() - dataStart);
  return NO_ERROR;
}

// Writes one typeSpec chunk and then a type chunk for each configuration taken. Both have N slots,
// one per resource index, so a resource without a value still keeps its id. Mipmaps pass by the
// filter in the base and have no type chunks elsewhere.
status_t ResourceTable::flattenType(Bundle* bundle, const sp<const ResourceFilter>& filter,
                                    bool isBase, const Package& p, const Type& t, uint32_t typeId,
                                    ChunkWriter& out) {
  const bool isMipmap = t.getName() == kMipmap16;
  const bool filterable = !isMipmap;
  const bool skipEntireType = isMipmap && !isBase;
  const Vector<sp<ConfigList>>& configs = t.getOrderedConfigs();
  const size_t N = configs.size();

  // The typeSpec: per resource, whether it is public and in which
  // dimensions its values vary.
  out.chunkHeader(RES_TABLE_TYPE_SPEC_TYPE, kTypeSpecHeaderSize, kTypeSpecHeaderSize + 4 * N);
  out.u8(typeId);
  out.u8(0);
  out.u16(0);
  out.u32(N);
  for (const sp<ConfigList>& cl : configs) {
    uint32_t flags = 0;
    // Set even when the whole type is skipped, so a split still says which mipmaps are public.
    if (cl != nullptr && cl->getPublic()) flags |= ResTable_typeSpec::SPEC_PUBLIC;
    if (cl != nullptr && !skipEntireType) {
      const auto& entries = cl->getEntries();
      for (size_t ci = 0; ci < entries.size(); ++ci) {
        // Only pairs that are both taken count. A string with default and French values has no
        // locale flag if the filter drops the French one.
        if (filterable && !takes(filter, entries.keyAt(ci))) continue;
        for (size_t cj = ci + 1; cj < entries.size(); ++cj) {
          if (filterable && !takes(filter, entries.keyAt(cj))) continue;
          flags |= entries.keyAt(ci).diff(entries.keyAt(cj));
        }
      }
    }
    out.u32(flags);
  }
  if (out.status() != NO_ERROR) {
    fprintf(stderr, "ERROR: out of memory creating ResTable_typeSpec\n");
    return NO_MEMORY;
  }
  if (skipEntireType) return NO_ERROR;

  // One type chunk per configuration.
  std::vector<bool> written(N, false);
  const SortedVector<ConfigDescription> uniqueConfigs = t.getUniqueConfigs();
  // The index of N words comes between header and entries: for three resources the entries start
  // at 84 + 12 = 96.
  const uint32_t entriesStart = kTypeHeaderSize + 4 * N;
  for (const ConfigDescription& config : uniqueConfigs) {
    if (filterable && !takes(filter, config)) continue;
    const size_t typeStart = out.offset();
    out.chunkHeader(RES_TABLE_TYPE_TYPE, kTypeHeaderSize, 0);
    out.u8(typeId);
    out.u8(0);
    out.u16(0);
    out.u32(N);
    out.u32(entriesStart);
    writeConfig(out, config);
    const size_t indexStart = out.offset();
    // Each slot starts as absent and is patched below when its entry is written, so resources
    // without a value in this configuration need no further step.
    for (size_t ei = 0; ei < N; ++ei) out.u32(ResTable_type::NO_ENTRY);
    if (out.status() != NO_ERROR) {
      fprintf(stderr, "ERROR: out of memory creating ResTable_type\n");
      return NO_MEMORY;
    }
    for (size_t ei = 0; ei < N; ++ei) {
      const sp<ConfigList>& cl = configs[ei];
      if (cl == nullptr) continue;
      const sp<Entry> e = cl->getEntries().valueFor(config);
      if (e == nullptr) continue;
      // Offsets count from the start of the entries, not of the chunk. The first entry is at 0,
      // and a single item takes 8 + 8 bytes, so the one after it is at 16.
      out.patchU32(indexStart + 4 * ei, out.offset() - typeStart - entriesStart);
      const ssize_t amt = e->flatten(out, cl->getPublic());
      if (amt < 0) return static_cast<status_t>(amt);
      // Marks the resource as present in at least one configuration, which is what the check after
      // this loop asks for.
      written[ei] = true;
    }
    out.patchU32(typeStart + 4, out.offset() - typeStart);
  }

  // Splits leave out entries on purpose; a single package should not.
  if (!bundle->getSplitConfigurations().isEmpty()) return NO_ERROR;
  const bool asError = bundle->getErrorOnMissingConfigEntry();
  bool missing = false;
  for (size_t ei = 0; ei < N; ++ei) {
    if (written[ei]) continue;
    missing = true;
    const sp<ConfigList>& cl = configs[ei];
    if (cl == nullptr) continue;
    // The id is put together from package, type and index: 0x7f, 2 and 1 give 0x7f020001.
    fprintf(stderr, "%s: no entries written for %s/%s (0x%08zx)\n", asError ? "error" : "warning",
            String8(t.getName()).c_str(), String8(cl->getName()).c_str(),
            static_cast<size_t>(makeResId(p.getAssignedId(), typeId, ei)));
  }
  // Tested after the loop, so the resources without entries are listed before the build stops.
  if (asError && missing) {
    fprintf(stderr, "Error: Missing entries, quit!\n");
    return NOT_ENOUGH_DATA;
  }
  return NO_ERROR;
}
