// What value parsing asks the table about the package being built: values
// of resources by identifier, and the definitions of its own attributes
// (type, range, enum and flag values), read from the attribute bags.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cli/Bundle.h"
#include "compile/table/ResourceTable.h"

using namespace quorvex;

// Maps a type ID from a resource identifier to a position in the package's ordered types. Type IDs
// start at 1 and are shifted by the package's offset: with offset 2, ID 3 gives index 0 and ID 2
// gives -1. The comparison has to come before the subtraction, which is unsigned and would
// otherwise wrap to a huge index.
ssize_t ResourceTable::typeIndexForId(const Package& p, uint32_t typeId) const {
  const uint32_t offset = typeIdOffsetFor(p);
  if (typeId <= offset) return -1;
  const size_t index = typeId - 1 - offset;
  return index < p.getOrderedTypes().size() ? static_cast<ssize_t>(index) : -1;
}

// Splits the identifier into package (top 8 bits), type (next 8) and entry (low 16), then walks
// down one level for each. With a type offset of 0, 0x7f020003 means package 0x7f, ordered type 1,
// config list 3. Each failed step prints its own warning and returns null, so callers need only a
// null check.
sp<const ResourceTable::Entry> ResourceTable::getEntry(uint32_t resID,
                                                       const ResTable_config* config) const {
  const uint32_t packageId = resID >> 24;
  sp<Package> p;
  for (const sp<Package>& candidate : mOrderedPackages) {
    if (candidate->getAssignedId() == packageId) {
      p = candidate;
      break;
    }
  }
  if (p == nullptr) {
    fprintf(stderr, "warning: Package not found for resource #%08x\n", resID);
    return nullptr;
  }

  // The lists can hold null slots as well as be too short, so both cases end in the same null
  // check.
  const ssize_t ti = typeIndexForId(*p, (resID >> 16) & 0xff);
  const sp<Type> t = ti >= 0 ? p->getOrderedTypes()[ti] : nullptr;
  if (t == nullptr) {
    fprintf(stderr, "warning: Type not found for resource #%08x\n", resID);
    return nullptr;
  }

  const size_t ei = resID & 0xffff;
  const sp<ConfigList> c =
      ei < t->getOrderedConfigs().size() ? t->getOrderedConfigs()[ei] : nullptr;
  if (c == nullptr) {
    fprintf(stderr, "warning: Entry not found for resource #%08x\n", resID);
    return nullptr;
  }

  // A null config selects the default configuration. The lookup is by that exact key, so an entry
  // defined only for other configurations is reported as not found.
  ConfigDescription cdesc;
  if (config != nullptr) cdesc = *config;
  sp<Entry> e = c->getEntries().valueFor(cdesc);
  if (e == nullptr) {
    fprintf(stderr, "warning: Entry configuration not found for resource #%08x\n", resID);
    return nullptr;
  }
  return e;
}

// The bag is keyed by name, so finding an item by its ID takes a linear scan. Returns the position
// in the bag, or -1.
ssize_t ResourceTable::findBagItem(const Entry& e, uint32_t attrID) const {
  const KeyedVector<String16, Item>& bag = e.getBag();
  for (size_t i = 0; i < bag.size(); ++i) {
    const Item& item = bag.valueAt(i);
    if (item.bagKeyId == 0) {
      fprintf(stderr, "warning: ID not yet assigned to '%s' in bag '%s'\n",
              String8(e.getName()).c_str(), String8(bag.keyAt(i)).c_str());
    }
    if (item.bagKeyId == attrID) return static_cast<ssize_t>(i);
  }
  return -1;
}

// The result points into the entry's bag, and the local strong reference ends on return. Use it
// only while the table still holds the entry and its bag is unchanged.
const ResourceTable::Item* ResourceTable::getItem(uint32_t resID, uint32_t attrID) const {
  sp<const Entry> e = getEntry(resID);
  if (e == nullptr) return nullptr;
  const ssize_t i = findBagItem(*e, attrID);
  return i >= 0 ? &e->getBag().valueAt(i) : nullptr;
}

// Parses the text of one bag item into a typed value. No string pool is passed, so an item that
// parses as a string comes back with data 0.
bool ResourceTable::getItemValue(uint32_t resID, uint32_t attrID, Res_value* outValue) {
  sp<const Entry> e = getEntry(resID);
  if (e == nullptr) return false;
  const ssize_t i = findBagItem(*e, attrID);
  if (i < 0) return false;

  const Item& item = e->getBag().valueAt(i);
  if (item.evaluating) {
    fprintf(stderr, "warning: Circular reference detected in key '%s' of bag '%s'\n",
            String8(e->getBag().keyAt(i)).c_str(), String8(e->getName()).c_str());
    return false;
  }
  // stringToValue hands this table to the parser, which can call back into the getAttribute
  // methods and reach this same item again. The mark turns such a loop into a warning and a false
  // result instead of endless recursion. It must be cleared on success and failure alike, so don't
  // return between these lines.
  item.evaluating = true;
  const bool res = stringToValue(outValue, nullptr, item.value, false, false, item.bagKeyId);
  item.evaluating = false;
  return res;
}

// Returns the raw data of the attribute's type item. On failure outType is left untouched, and the
// min and max getters follow the same pattern.
bool ResourceTable::getAttributeType(uint32_t attrID, uint32_t* outType) {
  Res_value value;
  if (!getItemValue(attrID, ResTable_map::ATTR_TYPE, &value)) return false;
  *outType = value.data;
  return true;
}

bool ResourceTable::getAttributeMin(uint32_t attrID, uint32_t* outMin) {
  Res_value value;
  if (!getItemValue(attrID, ResTable_map::ATTR_MIN, &value)) return false;
  *outMin = value.data;
  return true;
}

bool ResourceTable::getAttributeMax(uint32_t attrID, uint32_t* outMax) {
  Res_value value;
  if (!getItemValue(attrID, ResTable_map::ATTR_MAX, &value)) return false;
  *outMax = value.data;
  return true;
}

// A missing or unparsable item counts as "not required", so the caller can't tell that case from
// an explicit setting.
uint32_t ResourceTable::getAttributeL10N(uint32_t attrID) {
  Res_value value;
  if (!getItemValue(attrID, ResTable_map::ATTR_L10N, &value)) {
    return ResTable_map::L10N_NOT_REQUIRED;
  }
  return value.data;
}

bool ResourceTable::getLocalizationSetting() { return mBundle->getRequireLocalization(); }

namespace {

// Keys starting with "^" describe the attribute; they are not value names.
bool isValueName(const String16& key) { return !key.isEmpty() && key.string()[0] != u'^'; }

}  // namespace

// Appends to outKeys without clearing it. True means only that the attribute was found; it may
// have added no names.
bool ResourceTable::getAttributeKeys(uint32_t attrID, Vector<String16>* outKeys) {
  sp<const Entry> e = getEntry(attrID);
  if (e == nullptr) return false;
  for (size_t i = 0; i < e->getBag().size(); ++i) {
    const String16& key = e->getBag().keyAt(i);
    if (isValueName(key)) outKeys->add(key);
  }
  return true;
}

bool ResourceTable::getAttributeEnum(uint32_t attrID, const char16_t* name, size_t nameLen,
                                     Res_value* outValue) {
  const String16 nameStr(name, nameLen);
  sp<const Entry> e = getEntry(attrID);
  if (e == nullptr) return false;
  const ssize_t i = e->getBag().indexOfKey(nameStr);
  // Without the name check, text such as "^type" could match an item that describes the attribute
  // and be accepted as an enum value.
  if (i < 0 || !isValueName(nameStr)) return false;
  return getItemValue(attrID, e->getBag().valueAt(i).bagKeyId, outValue);
}

// Combines the named flags with OR: if a is 0x1 and b is 0x4, "a|b" gives 0x5. On failure outValue
// may already hold bits from earlier parts, so use it only when the result is true.
bool ResourceTable::getAttributeFlags(uint32_t attrID, const char16_t* name, size_t nameLen,
                                      Res_value* outValue) {
  outValue->dataType = Res_value::TYPE_INT_HEX;
  outValue->data = 0;
  sp<const Entry> e = getEntry(attrID);
  if (e == nullptr) return false;

  // Every part between "|" (an empty one included) must name a flag.
  const char16_t* const end = name + nameLen;
  const char16_t* pos = name;
  while (true) {
    const char16_t* start = pos;
    while (pos < end && *pos != u'|') pos++;
    const String16 part(start, pos - start);
    const ssize_t i = e->getBag().indexOfKey(part);
    if (i < 0 || !isValueName(part)) return false;
    Res_value flag;
    if (!getItemValue(attrID, e->getBag().valueAt(i).bagKeyId, &flag)) return false;
    outValue->data |= flag.data;
    // Tested before stepping over the separator, so "a|" goes round once more with an empty part
    // and is rejected.
    if (pos == end) return true;
    pos++;  // past the "|"
  }
}

// The cookie is cast unchecked and must point to an AccessorCookie, which supplies the source
// position, attribute and value for the message. Formatted text beyond 1023 characters is cut off.
void ResourceTable::reportError(void* accessorCookie, const char* fmt, ...) {
  if (accessorCookie == nullptr || fmt == nullptr) return;
  const AccessorCookie* ac = static_cast<const AccessorCookie*>(accessorCookie);
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  ac->sourcePos.error("Error: %s (at '%s' with value '%s').\n", buf, String8(ac->attr).c_str(),
                      String8(ac->value).c_str());
}

// Styled text skips the parser and is always a string; other text is parsed by the included
// resources, with this table answering questions about its own attributes.
bool ResourceTable::stringToValue(Res_value* outValue, StringPool* pool, const String16& str,
                                  bool preserveSpaces, bool coerceType, uint32_t attrID,
                                  const Vector<StringPool::entry_style_span>* style,
                                  String16* outStr, void* accessorCookie, uint32_t attrType,
                                  const String8* configTypeName, const ConfigDescription* config) {
  const bool styled = style != nullptr && !style->isEmpty();
  String16 finalStr;
  if (styled) {
    outValue->size = sizeof(Res_value);
    outValue->res0 = 0;
    outValue->dataType = Res_value::TYPE_STRING;
    outValue->data = 0;
    finalStr = str;
  } else if (!includedResources().stringToValue(outValue, &finalStr, str.string(), str.size(),
                                                preserveSpaces, coerceType, attrID, nullptr,
                                                &mAssetsPackage, this, accessorCookie, attrType)) {
    return false;
  }

  if (outValue->dataType == Res_value::TYPE_STRING) {
    // Clears whatever the parser left here, so data is 0 unless a pool supplies an index below.
    outValue->data = 0;
    // Most text needs no unescaping: the pool then shares the value's units
    // instead of keeping a second copy of them.
    if (!styled && finalStr.size() == str.size() && finalStr.string() != str.string() &&
        memcmp(finalStr.string(), str.string(), str.size() * sizeof(char16_t)) == 0) {
      finalStr = str;
    }
    if (pool != nullptr) {
      const ssize_t pos = styled ? pool->add(finalStr, *style, configTypeName, config)
                                 : pool->add(finalStr, true, configTypeName, config);
      // A negative position means the pool could not take the string; outStr is then left
      // unwritten.
      if (pos < 0) return false;
      outValue->data = static_cast<uint32_t>(pos);
    }
  }
  if (outStr != nullptr) *outStr = finalStr;
  return true;
}
