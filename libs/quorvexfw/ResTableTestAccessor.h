// A stand-in for the compiler's resource table in value-parsing tests and the
// fuzz target: the package being built ("com.example.app", 0x7f) with a few
// resources and attributes of its own, and every report kept in order.
//
//   0x7f010000 attr/ownEnum   enum: left = 3
//   0x7f010001 attr/ownFlags  flags: a = 1, b = 2
//   0x7f010002 attr/ownInt    integer, min 0, max 100
//   0x7f010003 attr/ownText   string, localization suggested
//   0x7f030000 string/own
//   0x00050001 lib:string/shared (a shared-library resource)
//   id/<anything>             created on request as 0x7f04xxxx
// Package 0x02 is written as 0x05.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "quorvexfw/ResTable.h"
#include "utils/String8.h"

namespace quorvex {

// Answers what ResTable::stringToValue asks about resources and attributes that its own table does
// not hold, from two maps filled in the constructor. One map leads from package, type and name to
// an identifier, the other from an attribute's identifier to its formats, bounds and constants; a
// lookup that finds nothing gives 0 or false. Created ids go back into the first map and reports
// pile up until clearReports is called, so state carries over between parses that share one
// instance.
class TestAccessor : public ResTable::Accessor {
 public:
  struct Attr {
    uint32_t type;
    // Kept optional so that a missing bound differs from a bound of 0, which ownInt has as its
    // minimum.
    std::optional<uint32_t> min, max;
    uint32_t l10n = 0;
    std::map<std::u16string, uint32_t> constants;  // enum or flag names
  };

  TestAccessor() {
    mResources[{u"com.example.app", u"string", u"own"}] = 0x7f030000;
    // Of the four attributes only ownEnum can be looked up by name; the others are reached through
    // their ids in mAttrs.
    mResources[{u"com.example.app", u"attr", u"ownEnum"}] = 0x7f010000;
    mResources[{u"lib", u"string", u"shared"}] = 0x00050001;
    mAttrs[0x7f010000] = Attr{ResTable_map::TYPE_ENUM, {}, {}, 0, {{u"left", 3}}};
    mAttrs[0x7f010001] = Attr{ResTable_map::TYPE_FLAGS, {}, {}, 0, {{u"a", 1}, {u"b", 2}}};
    mAttrs[0x7f010002] = Attr{ResTable_map::TYPE_INTEGER, 0u, 100u, 0, {}};
    mAttrs[0x7f010003] = Attr{ResTable_map::TYPE_STRING, {}, {}, ResTable_map::L10N_SUGGESTED, {}};
  }

  const String16& getAssetsPackage() const override { return mPackage; }

  uint32_t getCustomResource(const String16& package, const String16& type,
                             const String16& name) const override {
    auto it = mResources.find({text(package), text(type), text(name)});
    return it == mResources.end() ? 0 : it->second;
  }

  // Only names of type id are created, and only on request: the first new one gets 0x7f040000, the
  // next 0x7f040001, and a name asked for again keeps its id. An unknown "@+string/new" yields 0.
  uint32_t getCustomResourceWithCreation(const String16& package, const String16& type,
                                         const String16& name, const bool createIfNeeded) override {
    const uint32_t id = getCustomResource(package, type, name);
    if (id != 0 || !createIfNeeded || text(type) != u"id") return id;
    const uint32_t created = 0x7f040000u | (mNextId++ & 0xffffu);
    mResources[{text(package), text(type), text(name)}] = created;
    return created;
  }

  uint32_t getRemappedPackage(uint32_t origPackage) const override {
    return origPackage == 0x02 ? 0x05 : origPackage;
  }

  bool getAttributeType(uint32_t attrID, uint32_t* outType) override {
    const Attr* a = find(attrID);
    // Written only on success, so the formats the caller put there survive an unknown attribute.
    if (a) *outType = a->type;
    return a != nullptr;
  }
  bool getAttributeMin(uint32_t attrID, uint32_t* outMin) override {
    const Attr* a = find(attrID);
    if (!a || !a->min) return false;
    *outMin = *a->min;
    return true;
  }
  bool getAttributeMax(uint32_t attrID, uint32_t* outMax) override {
    const Attr* a = find(attrID);
    if (!a || !a->max) return false;
    *outMax = *a->max;
    return true;
  }
  bool getAttributeEnum(uint32_t attrID, const char16_t* name, size_t nameLen,
                        Res_value* outValue) override {
    const Attr* a = find(attrID);
    if (!a) return false;
    auto it = a->constants.find(std::u16string(name, nameLen));
    if (it == a->constants.end()) return false;
    outValue->dataType = Res_value::TYPE_INT_DEC;
    outValue->data = it->second;
    return true;
  }
  // ORs the values of the names between the bars: "a|b" gives 1 | 2 = 3. One unknown name fails
  // the whole text and leaves outValue untouched.
  bool getAttributeFlags(uint32_t attrID, const char16_t* name, size_t nameLen,
                         Res_value* outValue) override {
    const Attr* a = find(attrID);
    if (!a) return false;
    uint32_t data = 0;
    const std::u16string all(name, nameLen);
    size_t start = 0;
    // With <= the empty part after a closing bar is looked up too: for "a|" both start and the
    // size are 2, the empty name is not found and the text fails. After a last part that is found,
    // start is size + 1 and the loop ends.
    while (start <= all.size()) {
      size_t bar = all.find(u'|', start);
      if (bar == std::u16string::npos) bar = all.size();
      auto it = a->constants.find(all.substr(start, bar - start));
      if (it == a->constants.end()) return false;
      data |= it->second;
      start = bar + 1;
    }
    outValue->dataType = Res_value::TYPE_INT_HEX;
    outValue->data = data;
    return true;
  }
  uint32_t getAttributeL10N(uint32_t attrID) override {
    const Attr* a = find(attrID);
    return a ? a->l10n : 0;
  }
  bool getLocalizationSetting() override { return mLocalization; }

  void reportError(void* /*accessorCookie*/, const char* fmt, ...) override {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    // Cuts a message at 1023 characters and still terminates it.
    vsnprintf(buf, sizeof(buf), fmt, ap);
    va_end(ap);
    mReports.push_back(buf);
  }

  void setPackage(const char16_t* package) { mPackage = String16(package); }
  void setLocalization(bool on) { mLocalization = on; }
  // This is the live list, so a reference kept across a parse also shows the reports added by it.
  const std::vector<std::string>& reports() const { return mReports; }
  void clearReports() { mReports.clear(); }

 private:
  using Key = std::tuple<std::u16string, std::u16string, std::u16string>;

  static std::u16string text(const String16& s) { return std::u16string(s.string(), s.size()); }
  // The pointer leads into mAttrs, which nothing changes after the constructor.
  const Attr* find(uint32_t id) const {
    auto it = mAttrs.find(id);
    return it == mAttrs.end() ? nullptr : &it->second;
  }

  String16 mPackage{u"com.example.app"};
  bool mLocalization = false;
  uint32_t mNextId = 0;
  std::map<Key, uint32_t> mResources;
  std::map<uint32_t, Attr> mAttrs;
  std::vector<std::string> mReports;
};

}  // namespace quorvex
