// The text view of a loaded table on standard output: package groups, their
// shared-library maps, packages, types, typeSpec flags, configurations
// and entries, and with values their decoded values and bag items. It is a
// diagnostic view, so bad offsets are reported in the text and the walk goes
// on. It reads only what the loader validated; offsets inside a type chunk
// are checked here before use.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "ResTableInternal.h"
#include "base/ByteReader.h"
#include "quorvexfw/ResTable.h"

namespace quorvex {

using base::rangeFits;

namespace {

// Type and entry name in UTF-8, whichever form the pools hold.
String8 nameText(const char* text8, const char16_t* text16, size_t len) {
  // The 8-bit text wins when both are given, and with neither the result is an empty string.
  if (text8) return String8(text8, len);
  if (text16) return String8(text16, len);
  return String8();
}

// A package header's name: up to 127 units, up to the first zero.
String8 packageHeaderName(const ResTable_package* pkg) {
  // The scan stops at 127 units even when no zero was found, so a name that fills its field needs
  // no terminator.
  size_t len = 0;
  while (len < 127 && pkg->name[len] != 0) ++len;
  return String8(reinterpret_cast<const char16_t*>(pkg->name), len);
}

// The UTF-8 names of the identifiers a listing prints. Every name of a group
// carries the group's package name and the entries of one type share their
// type name, both pointing at the same text each time, so those two are
// converted once per text rather than once per line.
class ResourceNames {
 public:
  // Keeps a reference, so the table must outlive this object.
  explicit ResourceNames(const ResTable& table) : mTable(table) {}

  // Looks the identifier up; on success package(), type() and name() hold
  // its names until the next lookup.
  bool lookup(uint32_t resID) {
    ResTable::resource_name rname;
    // A failed lookup returns before anything is updated, so the names of the previous identifier
    // are still in place. Callers may use them only after a true result.
    if (!mTable.getResourceName(resID, true, &rname)) return false;
    mPackage.update(nullptr, rname.package, rname.packageLen);
    mType.update(rname.type8, rname.type, rname.typeLen);
    mName = nameText(rname.name8, rname.name, rname.nameLen);
    return true;
  }
  const char* package() const { return mPackage.text.c_str(); }
  const char* type() const { return mType.text.c_str(); }
  const char* name() const { return mName.c_str(); }

 private:
  // Remembers a conversion by the address and length of its source, not by its contents. That
  // holds only while the table's text stays where it is, so an instance should not be kept across
  // changes to the table.
  struct Converted {
    const void* source = nullptr;
    size_t len = 0;
    String8 text;
    void update(const char* text8, const char16_t* text16, size_t newLen) {
      const void* newSource = text8 ? static_cast<const void*>(text8) : text16;
      // Both address and length have to match, because a different length at the same address is a
      // different text. A null source is converted again, which clears the text instead of leaving
      // the last name there.
      if (newSource != nullptr && newSource == source && newLen == len) return;
      source = newSource;
      len = newLen;
      text = nameText(text8, text16, newLen);
    }
  };

  const ResTable& mTable;
  Converted mPackage;
  Converted mType;
  String8 mName;
};

}  // namespace

// Escapes the backslash, the newline and the double quote, so a quoted string stays on one line
// and its closing quote can be told from one inside it. Other bytes, tabs and UTF-8 sequences
// among them, pass through unchanged. The input must not be null, and reading stops at its first
// zero.
String8 ResTable::normalizeForOutput(const char* input) {
  String8 ret;
  // A one-character C string: the second byte stays zero, so each plain byte can be appended as
  // text.
  char buff[2];
  buff[1] = '\0';
  for (const char* p = input; *p != '\0'; ++p) {
    switch (*p) {
      case '\\':
        ret += "\\\\";
        break;
      case '\n':
        ret += "\\n";
        break;
      case '"':
        ret += "\\\"";
        break;
      default:
        buff[0] = *p;
        ret += buff;
        break;
    }
  }
  return ret;
}

// Prints a complex value as a decimal number followed by its unit, without a line end. The low
// byte holds unit and radix and the upper 24 bits hold the mantissa; isFraction chooses which set
// of unit names applies, since both sets count from 0.
void ResTable::print_complex(uint32_t complex, bool isFraction) {
  // The mantissa is used in place, 2^8 too large, so each factor takes off those 8 bits as well as
  // the fraction bits of its radix. For 0x00001001 the radix is 0, and 0x1000 / 2^8 prints as
  // 16.000000 with unit 1, dp. The order follows the radix codes: 23p0, 16p7, 8p15, 0p23. The last
  // shift is unsigned because 1 << 31 does not fit an int.
  static const float kRadixMults[] = {1.0f / (1 << 8), 1.0f / (1 << 15), 1.0f / (1 << 23),
                                      1.0f / (1u << 31)};
  // The mantissa is signed: −1 px is stored as 0xFFFFFF00.
  const int32_t mantissa = static_cast<int32_t>(complex & 0xFFFFFF00u);
  const float value =
      static_cast<float>(mantissa) *
      kRadixMults[(complex >> Res_value::COMPLEX_RADIX_SHIFT) & Res_value::COMPLEX_RADIX_MASK];
  printf("%f", value);
  const uint32_t unit = (complex >> Res_value::COMPLEX_UNIT_SHIFT) & Res_value::COMPLEX_UNIT_MASK;
  if (!isFraction) {
    // Indexed by the unit code, so the order matters. The unit field can hold codes past the end
    // of this table, which is why the index is checked: 0x0000010F has unit 15 and prints as
    // 1.000000 (unknown unit).
    static const char* const kUnits[] = {"px", "dp", "sp", "pt", "in", "mm"};
    if (unit < sizeof(kUnits) / sizeof(kUnits[0])) {
      printf("%s", kUnits[unit]);
    } else {
      printf(" (unknown unit)");
    }
  } else {
    switch (unit) {
      case Res_value::COMPLEX_UNIT_FRACTION:
        printf("%%");
        break;
      case Res_value::COMPLEX_UNIT_FRACTION_PARENT:
        printf("%%p");
        break;
      default:
        printf(" (unknown unit)");
        break;
    }
  }
}

// Prints one decoded value and ends the line; the caller has already printed the indent or the
// item key. References and attributes are shown as stored and are not followed. The package is
// needed only for strings, to reach the pool their index points into.
void ResTable::print_value(const Package* pkg, const Res_value& value) const {
  switch (value.dataType) {
    case Res_value::TYPE_NULL:
      if (value.data == Res_value::DATA_NULL_UNDEFINED) {
        printf("(null)\n");
      } else if (value.data == Res_value::DATA_NULL_EMPTY) {
        printf("(null empty)\n");
      } else {
        printf("(null) 0x%08x\n", value.data);
      }
      break;
    case Res_value::TYPE_REFERENCE:
      printf("(reference) 0x%08x\n", value.data);
      break;
    case Res_value::TYPE_DYNAMIC_REFERENCE:
      printf("(dynamic reference) 0x%08x\n", value.data);
      break;
    case Res_value::TYPE_ATTRIBUTE:
      printf("(attribute) 0x%08x\n", value.data);
      break;
    case Res_value::TYPE_DYNAMIC_ATTRIBUTE:
      printf("(dynamic attribute) 0x%08x\n", value.data);
      break;
    case Res_value::TYPE_STRING: {
      // A string value is an index into the value pool of the table the package came from, not
      // into the pools that hold type and entry names.
      const ResStringPool& pool = pkg->header->values;
      size_t len = 0;
      // Which call gives text depends on the form of the pool, so the 16-bit form is tried when
      // the 8-bit one gives nothing. An index that neither finds, such as 99 in a small pool,
      // prints as null.
      if (const char* str8 = pool.string8At(value.data, &len)) {
        printf("(string8) \"%s\"\n", normalizeForOutput(String8(str8, len).c_str()).c_str());
      } else if (const char16_t* str16 = pool.stringAt(value.data, &len)) {
        printf("(string16) \"%s\"\n", normalizeForOutput(String8(str16, len).c_str()).c_str());
      } else {
        printf("(string) null\n");
      }
      break;
    }
    case Res_value::TYPE_FLOAT: {
      float f;
      // The data word holds the float's bits, so they are copied and not converted: 0x3fc00000
      // prints as 1.5.
      memcpy(&f, &value.data, sizeof(f));
      printf("(float) %g\n", f);
      break;
    }
    case Res_value::TYPE_DIMENSION:
      printf("(dimension) ");
      print_complex(value.data, false);
      printf("\n");
      break;
    case Res_value::TYPE_FRACTION:
      printf("(fraction) ");
      print_complex(value.data, true);
      printf("\n");
      break;
    case Res_value::TYPE_INT_DEC:
      // The word is read as signed, so 0xFFFFFFFD prints as -3.
      printf("(int) %" PRId32 "\n", static_cast<int32_t>(value.data));
      break;
    case Res_value::TYPE_INT_HEX:
      printf("(int) 0x%08x\n", value.data);
      break;
    case Res_value::TYPE_INT_BOOLEAN:
      // Any non-zero word counts as true; tables commonly store 0xFFFFFFFF.
      printf("(boolean) %s\n", value.data != 0 ? "true" : "false");
      break;
    default:
      // The color types form one unbroken range and share one form, eight digits with alpha first.
      // A type outside it that no case above names is printed raw, so an unfamiliar type still
      // shows its data.
      if (value.dataType >= Res_value::TYPE_FIRST_COLOR_INT &&
          value.dataType <= Res_value::TYPE_LAST_COLOR_INT) {
        printf("(color) #%08x\n", value.data);
      } else {
        printf("(unknown type 0x%02x) 0x%08x\n", value.dataType, value.data);
      }
      break;
  }
}

// Prints the whole table, group by group. Each group gives its header line, its library map if it
// has one, and then its types, whose entries are left to printEntries. With inclValues false the
// decoded value lines are left out and the other lines stay the same.
void ResTable::print(bool inclValues) const {
  // An error status does not stop the listing; whatever was loaded before the error is still
  // printed below it.
  if (mError != 0) printf("mError=0x%x (%s)\n", static_cast<unsigned>(mError), strerror(mError));
  printf("Package Groups (%d)\n", static_cast<int>(mPackageGroups.size()));
  for (size_t pgIndex = 0; pgIndex < mPackageGroups.size(); ++pgIndex) {
    const PackageGroup* pg = mPackageGroups[pgIndex].get();
    printf("Package Group %d id=0x%02x packageCount=%d name=%s\n", static_cast<int>(pgIndex),
           pg->id, static_cast<int>(pg->packages.size()), String8(pg->name).c_str());

    const auto& refEntries = pg->dynamicRefTable.entries();
    if (!refEntries.empty()) {
      printf("  DynamicRefTable entryCount=%d:\n", static_cast<int>(refEntries.size()));
      for (const auto& [name, id] : refEntries) {
        printf("    0x%02x -> %s\n", id, String8(name).c_str());
      }
      printf("\n");
    }

    size_t splits = 0;
    // Each type number has a list of Type records, and the lists can differ in length. The longest
    // one sets the number of passes, and pass s prints the s-th record of each type that has one.
    // A group without types makes no pass, so its package lines are not printed either.
    for (const auto& typeList : pg->types) splits = std::max(splits, typeList.size());

    uint32_t pkgId = pg->id;
    for (size_t s = 0; s < splits; ++s) {
      for (size_t k = 0; k < pg->packages.size(); ++k) {
        const ResTable_package* pkgHeader = pg->packages[k]->package;
        // After this loop pkgId holds the header id of the group's last package, and that goes to
        // printEntries. For a shared library it is 0 although the group has an assigned id, which
        // makeId puts in its place.
        pkgId = pkgHeader->id;
        printf("  Package %d id=0x%02x name=%s\n", static_cast<int>(k), pkgId,
               packageHeaderName(pkgHeader).c_str());
      }
      for (size_t t = 0; t < pg->types.size(); ++t) {
        // This type has no record for this pass.
        if (pg->types[t].size() <= s) continue;
        const Type* typeConfigs = pg->types[t][s].get();
        printf("    type %d configCount=%d entryCount=%d\n", static_cast<int>(t),
               static_cast<int>(typeConfigs->configs.size()),
               static_cast<int>(typeConfigs->entryCount));
        printEntries(pg, typeConfigs, t, pkgId, inclValues);
      }
    }
  }
}

// Prints one Type record: first the spec flags of each entry, then each configuration chunk with
// the entries it holds. A bad chunk or entry is reported and skipped with continue, so the damage
// costs one item and not the rest of the listing. The checks on an entry build on each other: its
// offset is checked before its header is read, and its size before the value behind it.
void ResTable::printEntries(const PackageGroup* pg, const Type* typeConfigs, size_t typeIndex,
                            uint32_t packageId, bool inclValues) const {
  const uint8_t assigned = pg->dynamicRefTable.getAssignedPackageId();
  // Builds the full identifier as package, type and entry. Type indexes count from 0 and type ids
  // from 1, so package 0x7f, index 0 and entry 2 give 0x7f010002. A package id of 0 is replaced by
  // the assigned one, for example 0x02, to give an identifier that can be looked up.
  auto makeId = [&](uint32_t entryId) {
    const uint32_t pkgByte = packageId == 0 ? assigned : packageId;
    return ((pkgByte & 0xFF) << 24) | (((typeIndex + 1) & 0xFF) << 16) | (entryId & 0xFFFF);
  };

  ResourceNames names(*this);
  if (typeConfigs->typeSpecFlags != nullptr && typeConfigs->entryCount != 0) {
    for (size_t e = 0; e < typeConfigs->entryCount; ++e) {
      const uint32_t resID = makeId(static_cast<uint32_t>(e));
      // The loop covers each entry number up to entryCount, including those with no value in any
      // configuration. Such a number has no name to find and gets the INVALID line.
      if (names.lookup(resID)) {
        printf("      spec resource 0x%08x %s:%s/%s: flags=0x%08x\n", resID, names.package(),
               names.type(), names.name(), typeConfigs->typeSpecFlags[e]);
      } else {
        printf("      INVALID TYPE CONFIG FOR RESOURCE 0x%08x\n", resID);
      }
    }
  }

  for (const ResTable_type* type : typeConfigs->configs) {
    // The chunk's fields and its index are read in place through typed pointers, so the address
    // has to be a multiple of 4.
    if ((reinterpret_cast<uintptr_t>(type) & 0x3) != 0) {
      printf("      NON-INTEGER ResTable_type ADDRESS: %p\n", static_cast<const void*>(type));
      continue;
    }
    ResTable_config thisConfig;
    // Works on a host-order copy and leaves the table's bytes alone. The default configuration has
    // an empty text, hence the substitute below.
    thisConfig.copyFromDtoH(type->config);
    String8 configStr = thisConfig.toString();
    printf("      config %s", configStr.size() > 0 ? configStr.c_str() : "(default)");
    if (type->flags != 0) {
      printf(" flags=0x%02x", type->flags);
      if (type->flags & ResTable_type::FLAG_SPARSE) printf(" [sparse]");
    }
    printf(":\n");

    const size_t typeSize = type->header.size;
    const size_t entriesStart = type->entriesStart;
    // Entry positions are entriesStart plus an offset, so both have to be multiples of 4 for an
    // entry to be aligned. This one is checked once for the chunk, the offsets one by one below.
    if ((entriesStart & 0x3) != 0) {
      printf("      NON-INTEGER ResTable_type entriesStart OFFSET: 0x%zx\n", entriesStart);
      continue;
    }
    if ((typeSize & 0x3) != 0) {
      printf("      NON-INTEGER ResTable_type header.size: 0x%zx\n", typeSize);
      continue;
    }

    const uint8_t* base = reinterpret_cast<const uint8_t*>(type);
    // The index starts after the header size the chunk states, not after sizeof, because the
    // configuration at the end of the header varies in length.
    const uint8_t* index = base + type->header.headerSize;
    const bool sparse = (type->flags & ResTable_type::FLAG_SPARSE) != 0;
    for (size_t i = 0; i < type->entryCount; ++i) {
      uint32_t entryId;
      size_t thisOffset;
      if (sparse) {
        const ResTable_sparseTypeEntry* sparseEntry =
            reinterpret_cast<const ResTable_sparseTypeEntry*>(index) + i;
        entryId = sparseEntry->idx;
        // A sparse index lists just the entries that exist, each with its own number, and stores
        // offsets in units of 4 bytes: a stored 5 means byte 20.
        thisOffset = static_cast<size_t>(sparseEntry->offset) * 4;
      } else {
        entryId = static_cast<uint32_t>(i);
        const uint32_t stored = reinterpret_cast<const uint32_t*>(index)[i];
        // This entry has no value in this configuration, which is normal and prints nothing. The
        // test comes before the offset checks, which would otherwise report the marker as a bad
        // offset.
        if (stored == ResTable_type::NO_ENTRY) continue;
        thisOffset = stored;
      }

      const uint32_t resID = makeId(entryId);
      // A name that cannot be found does not end the entry. Either way the line is left open here,
      // and each path below finishes it with a message or the value.
      if (names.lookup(resID)) {
        printf("        resource 0x%08x %s:%s/%s: ", resID, names.package(), names.type(),
               names.name());
      } else {
        printf("        INVALID RESOURCE 0x%08x: ", resID);
      }

      if ((thisOffset & 0x3) != 0) {
        printf("NON-INTEGER OFFSET: 0x%zx\n", thisOffset);
        continue;
      }
      // The fixed part of the entry has to lie inside the chunk before its size and flags may be
      // read.
      if (!rangeFits(typeSize, entriesStart + thisOffset, sizeof(ResTable_entry))) {
        printf("OFFSET OUT OF BOUNDS: 0x%zx+0x%zx (size is 0x%zx)\n", entriesStart, thisOffset,
               typeSize);
        continue;
      }
      const size_t entryPos = entriesStart + thisOffset;
      const ResTable_entry* ent = reinterpret_cast<const ResTable_entry*>(base + entryPos);
      if ((entryPos & 0x3) != 0) {
        printf("NON-INTEGER ResTable_entry OFFSET: 0x%zx\n", entryPos);
        continue;
      }
      // The entry states its own size, larger for a bag that carries a parent and count. The value
      // or the bag items start right behind it, so this size has to be aligned and inside the
      // chunk too.
      const size_t esize = ent->size;
      if ((esize & 0x3) != 0) {
        printf("NON-INTEGER ResTable_entry SIZE: %p\n",
               reinterpret_cast<void*>(static_cast<uintptr_t>(esize)));
        continue;
      }
      if (!rangeFits(typeSize, entryPos, esize)) {
        printf("ResTable_entry OUT OF BOUNDS: 0x%zx+0x%zx+%p (size is 0x%zx)\n", entriesStart,
               thisOffset, reinterpret_cast<void*>(static_cast<uintptr_t>(esize)), typeSize);
        continue;
      }

      const bool isBag = (ent->flags & ResTable_entry::FLAG_COMPLEX) != 0;
      Res_value value;
      if (isBag) {
        printf("<bag>");
      } else {
        // The value lies outside the entry's stated size, so the check above does not cover it.
        if (!rangeFits(typeSize, entryPos + esize, sizeof(Res_value))) {
          printf("VALUE OUT OF BOUNDS: 0x%zx+0x%zx+%p (size is 0x%zx)\n", entriesStart, thisOffset,
                 reinterpret_cast<void*>(static_cast<uintptr_t>(esize)), typeSize);
          continue;
        }
        // Filled in only for an entry that is not a bag; the use below is under the same
        // condition.
        value.copyFrom_dtoh(*reinterpret_cast<const Res_value*>(base + entryPos + esize));
        printf("t=0x%02x d=0x%08x (s=0x%04x r=0x%02x)", value.dataType, value.data, value.size,
               value.res0);
      }
      if (ent->flags & ResTable_entry::FLAG_PUBLIC) printf(" (PUBLIC)");
      printf("\n");

      if (!inclValues) continue;
      if (!isBag) {
        printf("          ");
        print_value(typeConfigs->package.get(), value);
        continue;
      }

      // The map header's parent and count are part of the entry only when
      // its size says so, as the reader treats them.
      uint32_t parent = 0;
      uint32_t count = 0;
      // An entry flagged as a bag but with a smaller size keeps both at 0, so it prints Count=0
      // and no items.
      if (esize >= sizeof(ResTable_map_entry)) {
        const ResTable_map_entry* bagEntry = reinterpret_cast<const ResTable_map_entry*>(ent);
        parent = bagEntry->parent.ident;
        count = bagEntry->count;
      }
      // A parent without a package byte is shown in the assigned package. A bag with no parent is
      // treated the same way: 0 prints as Resolved=0x7f000000 in an application table, so the
      // resolved value alone does not show that a parent exists.
      const uint32_t resolvedParent =
          (parent & 0xFF000000u) == 0
              ? ((static_cast<uint32_t>(assigned) << 24) | (parent & 0x00FFFFFFu))
              : parent;
      printf("          Parent=0x%08x(Resolved=0x%08x), Count=%d\n", parent, resolvedParent,
             static_cast<int>(count));
      size_t mapOffset = entryPos + esize;
      // The count comes from the table and is not relied on alone. The walk also ends when the
      // next item would cross the end of the chunk, so a count of 1000 costs no more than the
      // chunk's own length.
      for (uint32_t j = 0; j < count && rangeFits(typeSize, mapOffset, sizeof(ResTable_map)); ++j) {
        // Items follow each other by their value's size, so they need not be
        // aligned: copy each one out.
        ResTable_map item;
        memcpy(&item, base + mapOffset, sizeof(item));
        const ResTable_map* map = &item;
        printf("          #%i (Key=0x%08x): ", static_cast<int>(j), map->name.ident);
        // An item is its name plus a value of value.size bytes; a size below
        // the value record's would not move the walk past the record.
        if (map->value.size < sizeof(Res_value)) {
          printf("INVALID VALUE SIZE: 0x%04x\n", map->value.size);
          break;
        }
        Res_value itemValue;
        itemValue.copyFrom_dtoh(map->value);
        print_value(typeConfigs->package.get(), itemValue);
        // Moves past the 4-byte key and the size the value states. With the usual value size of 8
        // the next item is 12 bytes on.
        mapOffset += sizeof(ResTable_ref) + map->value.size;
      }
    }
  }
}

}  // namespace quorvex
