// ResTable::stringToValue: the text of a value in XML to a typed value. The
// forms are tried in a fixed order (reference, color, theme attribute,
// integer, float or dimension, boolean, enum, flags, string), each one only
// where the attribute allows its type, so that for example "12" is an
// integer for an integer attribute and a string for a text attribute.
#include <optional>

#include "ResTableInternal.h"
#include "base/Strings.h"
#include "quorvexfw/ResTable.h"
#include "utils/Unicode.h"

namespace quorvex {

using base::IsAsciiSpace;

namespace {

// Turns one piece of XML text into a Res_value, checked against what the target attribute accepts.
// stringToValue trims the text, sets up a ValueParser that reads the attribute's formats and
// bounds, and then passes the text from one form to the next until one accepts or refuses it. The
// attribute's facts and its enum and flag names come from its bag in the table or, when its
// package is not loaded, from the accessor. The forms share outValue, and some write to it before
// they give way to a later one, so its content counts only after a true result.
constexpr uint8_t kSystemPackageId = 0x01;
constexpr uint8_t kAppPackageId = 0x7f;

// Length counts as well as content, so "@nullx" is not taken for "@null".
bool equalsText(const char16_t* s, size_t len, const char16_t* word) {
  return strzcmp16(s, len, word, strlen16(word)) == 0;
}

// Case-insensitive match of an ASCII word.
bool equalsWordIgnoringCase(const char16_t* s, size_t len, const char* word) {
  for (size_t i = 0; i < len; i++) {
    // The text is longer than the word; leaving here also keeps the index from passing the word's
    // terminator.
    if (word[i] == 0) return false;
    char16_t c = s[i];
    // Only the text is folded, so the word passed in must already be lower case.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(word[i])) return false;
  }
  // Refuses a text that is only the start of the word, such as "tru" for "true".
  return word[len] == 0;
}

// Parses "#rgb", "#argb", "#rrggbb" or "#aarrggbb" into 0xAARRGGBB.
bool parseColor(const char16_t* s, size_t len, uint8_t* outType, uint32_t* outColor) {
  // The leading '#' is not checked here, and len must be at least 1. A lone "#" gives 0 digits,
  // which the switch refuses.
  const size_t digits = len - 1;
  uint32_t value = 0;
  for (size_t i = 1; i < len; i++) {
    const int d = hexDigitValue(s[i]);
    if (d < 0) return false;
    // More than 8 digits push the first ones out of value, but the switch accepts no such length.
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  // Short forms double each digit.
  auto expand = [](uint32_t v, int count) {
    // For "#f80" value is 0xf80 and out grows from 0xff to 0xff88 to 0xff8800; the caller then
    // adds full alpha, giving 0xffff8800.
    uint32_t out = 0;
    for (int i = count - 1; i >= 0; i--) {
      const uint32_t d = (v >> (4 * i)) & 0xf;
      out = (out << 8) | (d << 4) | d;
    }
    return out;
  };
  switch (digits) {
    case 3:
      *outType = Res_value::TYPE_INT_COLOR_RGB4;
      *outColor = 0xff000000u | expand(value, 3);
      return true;
    case 4:
      *outType = Res_value::TYPE_INT_COLOR_ARGB4;
      *outColor = expand(value, 4);
      return true;
    case 6:
      *outType = Res_value::TYPE_INT_COLOR_RGB8;
      *outColor = 0xff000000u | value;
      return true;
    case 8:
      *outType = Res_value::TYPE_INT_COLOR_ARGB8;
      *outColor = value;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Lives for a single stringToValue call and only points at the caller's objects. It is filled by
// position, so the first eight fields must keep their order.
struct ResTable::ValueParser {
  const ResTable& table;
  Res_value* outValue;
  const String16* defType;
  const String16* defPackage;
  Accessor* accessor;
  void* cookie;
  bool enforcePrivate;
  uint32_t attrID;

  // What the attribute allows.
  uint32_t attrType = ResTable_map::TYPE_ANY;
  // Without bounds from the attribute the whole int32_t range applies, and no integer is refused.
  int32_t attrMin = static_cast<int32_t>(0x80000000u);
  int32_t attrMax = 0x7fffffff;
  uint32_t l10nReq = ResTable_map::L10N_NOT_REQUIRED;
  // Set only after a successful call on the accessor, so parseEnum and parseFlags may use accessor
  // without a null check when it is true.
  bool factsFromAccessor = false;

  // Holds the table's lock while a bag is in use.
  class BagLock {
   public:
    BagLock(const ResTable& table, uint32_t id) : mTable(table) {
      // When one of these tests fails, mCount stays -1 and nothing is locked.
      if (id != 0 && !isInternalName(id) && table.getResourcePackageIndex(id) >= 0) {
        mCount = table.lockBag(id, &mBag);
      }
    }
    ~BagLock() {
      // Only a lock that was obtained is released; an empty bag, with a count of 0, was locked
      // too.
      if (mCount >= 0) mTable.unlockBag(mBag);
    }
    // A copy would unlock the same bag a second time.
    BagLock(const BagLock&) = delete;
    BagLock& operator=(const BagLock&) = delete;
    // False when the attribute's package is not loaded or has no such bag.
    bool ok() const { return mCount >= 0; }
    const bag_entry* begin() const { return mBag; }
    // For a failed or empty bag this equals begin(), so callers can loop without asking ok()
    // first.
    const bag_entry* end() const { return mBag + (mCount > 0 ? mCount : 0); }

   private:
    const ResTable& mTable;
    const bag_entry* mBag = nullptr;
    ssize_t mCount = -1;
  };

  // The message goes through "%s" so that a percent sign in it is not read as a format.
  void report(const char* message) const {
    if (accessor && message) accessor->reportError(cookie, "%s", message);
  }

  bool packageLoaded(uint32_t id) const { return table.getResourcePackageIndex(id) >= 0; }

  void readAttributeFacts(bool localizationCheck) {
    // With no usable attribute, the formats passed to stringToValue and the default bounds stand.
    if (attrID == 0 || isInternalName(attrID)) return;
    if (packageLoaded(attrID)) {
      BagLock bag(table, attrID);
      for (const bag_entry& item : bag) {
        const uint32_t data = item.map.value.data;
        // Entries that match no case, such as named enum or flag constants, are passed over;
        // itemIsNamed looks at those later.
        switch (item.map.name.ident) {
          case ResTable_map::ATTR_TYPE:
            attrType = data;
            break;
          case ResTable_map::ATTR_MIN:
            attrMin = static_cast<int32_t>(data);
            break;
          case ResTable_map::ATTR_MAX:
            attrMax = static_cast<int32_t>(data);
            break;
          case ResTable_map::ATTR_L10N:
            l10nReq = data;
            break;
        }
      }
      return;
    }
    // Reached only when the table lacks the attribute's package. If the accessor does not know the
    // attribute either, factsFromAccessor stays false.
    if (accessor && accessor->getAttributeType(attrID, &attrType)) {
      factsFromAccessor = true;
      // Bounds only apply to the number-like formats.
      if (attrType &
          (ResTable_map::TYPE_INTEGER | ResTable_map::TYPE_ENUM | ResTable_map::TYPE_FLAGS)) {
        uint32_t bound = 0;
        // A bound the accessor does not give keeps its default, so an attribute may be limited on
        // one side only.
        if (accessor->getAttributeMin(attrID, &bound)) attrMin = static_cast<int32_t>(bound);
        if (accessor->getAttributeMax(attrID, &bound)) attrMax = static_cast<int32_t>(bound);
      }
      if (localizationCheck) l10nReq = accessor->getAttributeL10N(attrID);
    }
  }

  bool allows(uint32_t type) const { return (attrType & type) != 0; }

  // The identifier as the output must name it: the package the accessor
  // maps it to.
  uint32_t remapped(uint32_t rid) const {
    if (!accessor) return rid;
    // Only the top byte changes: if the accessor maps package 0x02 to 0x05, 0x02010003 becomes
    // 0x05010003.
    return ((accessor->getRemappedPackage(packageOf(rid)) & 0xffu) << 24) | (rid & 0x00ffffffu);
  }

  // Identifiers in these two packages keep the plain value types; a table hit in another package
  // is marked dynamic.
  static bool isStaticPackage(uint32_t rid) {
    return packageOf(rid) == kSystemPackageId || packageOf(rid) == kAppPackageId;
  }

  // "@null", "@empty", "@[+|*][package:][type/]name".
  bool parseReference(const char16_t* s, size_t len) {
    // The plain type is the starting point, replaced below for "@empty" and dynamic packages. The
    // attribute's formats are not consulted, so a reference passes whatever they are.
    outValue->dataType = Res_value::TYPE_REFERENCE;
    if (equalsText(s, len, u"@null")) {
      outValue->data = 0;
      return true;
    }
    if (equalsText(s, len, u"@empty")) {
      outValue->dataType = Res_value::TYPE_NULL;
      outValue->data = Res_value::DATA_NULL_EMPTY;
      return true;
    }

    bool createIfNotFound = false;
    bool checkPublic = enforcePrivate;
    const char16_t* ref = s + 1;
    size_t refLen = len - 1;
    // The sign counts as a prefix only when something follows it. For "@+id/a" this leaves ref at
    // "id/a" with a refLen of 4.
    if (len > 2 && s[1] == u'+') {
      createIfNotFound = true;
      ref++;
      refLen--;
    } else if (len > 2 && s[1] == u'*') {
      checkPublic = false;
      ref++;
      refLen--;
    }

    String16 package, type, name;
    const char* errorMsg = nullptr;
    if (!expandResourceRef(ref, refLen, &package, &type, &name, defType, defPackage, &errorMsg)) {
      report(errorMsg);
      return false;
    }

    uint32_t specFlags = 0;
    uint32_t rid = table.identifierForName(name.string(), name.size(), type.string(), type.size(),
                                           package.string(), package.size(), &specFlags);
    if (rid != 0) {
      // An own resource may be named even when it is private.
      const bool ownPackage = accessor && accessor->getAssetsPackage() == package;
      // The check applies to the resource as found, and enforcePrivate, a "*" prefix or the own
      // package can each lift it.
      if (checkPublic && !ownPackage && (specFlags & ResTable_typeSpec::SPEC_PUBLIC) == 0) {
        report("Resource is not public.");
        return false;
      }
      // Remapping must come before the package test, since the type depends on the package the
      // output will name.
      rid = remapped(rid);
      if (!isStaticPackage(rid)) outValue->dataType = Res_value::TYPE_DYNAMIC_REFERENCE;
      outValue->data = rid;
      return true;
    }

    if (accessor) {
      // The table is asked first, so "@+id/a" creates nothing when the table already has that id.
      rid = accessor->getCustomResourceWithCreation(package, type, name, createIfNotFound);
      // Package 0 marks a shared-library resource, such as 0x00050001, whose identifier is stored
      // unchanged as a dynamic reference.
      if (rid != 0 && packageOf(rid) == 0) {
        outValue->dataType = Res_value::TYPE_DYNAMIC_REFERENCE;
        outValue->data = rid;
        return true;
      }
      // An identifier in a package other than 0, 0x01 or 0x7f is not accepted from the accessor
      // and ends as not found.
      if (rid != 0 && isStaticPackage(rid)) {
        outValue->data = rid;
        return true;
      }
    }
    report("No resource found that matches the given name");
    return false;
  }

  // "?[package:][attr/]name": the value of an attribute in the current theme.
  bool parseThemeAttribute(const char16_t* s, size_t len) {
    outValue->dataType = Res_value::TYPE_ATTRIBUTE;
    // As the default type this lets the "attr/" part be left out.
    const String16 attrType16(u"attr");
    String16 package, type, name;
    const char* errorMsg = nullptr;
    if (!expandResourceRef(s + 1, len - 1, &package, &type, &name, &attrType16, defPackage,
                           &errorMsg)) {
      report(errorMsg);
      return false;
    }

    uint32_t specFlags = 0;
    uint32_t rid = table.identifierForName(name.string(), name.size(), type.string(), type.size(),
                                           package.string(), package.size(), &specFlags);
    if (rid != 0) {
      if (enforcePrivate && (specFlags & ResTable_typeSpec::SPEC_PUBLIC) == 0) {
        report("Attribute is not public.");
        return false;
      }
      rid = remapped(rid);
      if (!isStaticPackage(rid)) outValue->dataType = Res_value::TYPE_DYNAMIC_ATTRIBUTE;
      outValue->data = rid;
      return true;
    }

    if (accessor) {
      // This lookup never creates, as a theme attribute has no "+" form.
      rid = accessor->getCustomResource(package, type, name);
      if (rid != 0 && packageOf(rid) == 0) {
        outValue->dataType = Res_value::TYPE_DYNAMIC_ATTRIBUTE;
        outValue->data = rid;
        return true;
      }
      if (rid != 0 && isStaticPackage(rid)) {
        outValue->data = rid;
        return true;
      }
    }
    report("No resource found that matches the given name");
    return false;
  }

  // The rules below answer nothing when the text is not of their form, or
  // is but may still be taken by a later form.

  std::optional<bool> parseColorValue(const char16_t* s, size_t len, bool canStringCoerce) {
    uint8_t type = 0;
    uint32_t color = 0;
    if (parseColor(s, len, &type, &color)) {
      if (allows(ResTable_map::TYPE_COLOR)) {
        outValue->dataType = type;
        outValue->data = color;
        return true;
      }
      // With coercion, "#fff" for a text attribute is no error: it gives way and can end as a
      // string.
      if (!canStringCoerce) {
        report("Color types not allowed");
        return false;
      }
    } else if (allows(ResTable_map::TYPE_COLOR)) {
      // An attribute that takes colors refuses "#12" here, even if it also takes strings.
      report("Color value not valid -- must be #rgb, #argb, #rrggbb, or #aarrggbb");
      return false;
    }
    return std::nullopt;
  }

  // An empty answer sends the text on to parseFloat, while false ends the parse with the error
  // already reported.
  std::optional<bool> parseInteger(const char16_t* s, size_t len, bool canStringCoerce) {
    if (!stringToInt(s, len, outValue)) return std::nullopt;
    if (allows(ResTable_map::TYPE_INTEGER)) {
      const int32_t value = static_cast<int32_t>(outValue->data);
      // Both bounds are inclusive and compared as signed numbers. With a minimum of 0 and a
      // maximum of 100, "100" passes and "101" is refused.
      if (value < attrMin || value > attrMax) {
        report("Integer value out of range");
        return false;
      }
      return true;
    }
    // A float attribute takes any integer text as a float.
    if (!canStringCoerce && !allows(ResTable_map::TYPE_FLOAT)) {
      report("Integer types not allowed");
      return false;
    }
    return std::nullopt;
  }

  std::optional<bool> parseFloat(const char16_t* s, size_t len, bool canStringCoerce) {
    // The type it sets shows whether the number had a unit, which decides the format needed: a
    // plain number, a dimension or a fraction.
    if (!stringToFloat(s, len, outValue)) return std::nullopt;
    uint32_t needed = ResTable_map::TYPE_FLOAT;
    const char* refusal = "Float types not allowed";
    if (outValue->dataType == Res_value::TYPE_DIMENSION) {
      needed = ResTable_map::TYPE_DIMENSION;
      refusal = "Dimension types not allowed";
    } else if (outValue->dataType == Res_value::TYPE_FRACTION) {
      needed = ResTable_map::TYPE_FRACTION;
      refusal = "Fraction types not allowed";
    }
    if (allows(needed)) return true;
    if (!canStringCoerce) {
      report(refusal);
      return false;
    }
    return std::nullopt;
  }

  std::optional<bool> parseBoolean(const char16_t* s, size_t len, bool canStringCoerce) {
    const bool isTrue = equalsWordIgnoringCase(s, len, "true");
    if (!isTrue && !equalsWordIgnoringCase(s, len, "false")) return std::nullopt;
    if (allows(ResTable_map::TYPE_BOOLEAN)) {
      outValue->dataType = Res_value::TYPE_INT_BOOLEAN;
      // True is stored as all ones, not as 1.
      outValue->data = isTrue ? 0xffffffffu : 0;
      return true;
    }
    if (!canStringCoerce) {
      report("Boolean types not allowed");
      return false;
    }
    return std::nullopt;
  }

  // True when the bag item is a named constant called `text`.
  bool itemIsNamed(const bag_entry& item, const char16_t* text, size_t len) const {
    // The bag also holds entries for formats and bounds, which have internal names and are no
    // constants.
    if (isInternalName(item.map.name.ident)) return false;
    resource_name rname;
    return table.getResourceName(item.map.name.ident, false, &rname) &&
           strzcmp16(text, len, rname.name, rname.nameLen) == 0;
  }

  // The constant's own data type is copied along with its data. The inner block releases the bag
  // before the accessor is called.
  std::optional<bool> parseEnum(const char16_t* s, size_t len) {
    {
      BagLock bag(table, attrID);
      for (const bag_entry& item : bag) {
        if (itemIsNamed(item, s, len)) {
          outValue->dataType = item.map.value.dataType;
          outValue->data = item.map.value.data;
          return true;
        }
      }
    }
    if (factsFromAccessor && accessor->getAttributeEnum(attrID, s, len, outValue)) return true;
    return std::nullopt;
  }

  // "name|name|...": the OR of the named flag values.
  std::optional<bool> parseFlags(const char16_t* s, size_t len) {
    {
      BagLock bag(table, attrID);
      if (bag.ok()) {
        // Set before the loop, so empty text gives a value of 0 with no flags when the bag is
        // there.
        outValue->dataType = Res_value::TYPE_INT_HEX;
        outValue->data = 0;
        bool failed = false;
        const char16_t* const end = s + len;
        const char16_t* pos = s;
        while (pos < end && !failed) {
          // The first character of a name is taken without looking for a bar, so in "|a" the name
          // is "|a", which matches no flag called "a".
          const char16_t* start = pos++;
          while (pos < end && *pos != u'|') pos++;
          const size_t tokenLen = static_cast<size_t>(pos - start);
          const bag_entry* found = nullptr;
          for (const bag_entry& item : bag) {
            if (itemIsNamed(item, start, tokenLen)) {
              found = &item;
              break;
            }
          }
          if (found) {
            outValue->data |= found->map.value.data;
          } else {
            failed = true;
          }
          // Steps over the bar. After "a|" this reaches the end, so a closing bar adds no empty
          // name.
          if (pos < end) pos++;
        }
        if (!failed) return true;
      }
    }
    // Reached after an unknown name as well as after a missing bag; the accessor answers only if
    // it also supplied the facts.
    if (factsFromAccessor && accessor->getAttributeFlags(attrID, s, len, outValue)) return true;
    return std::nullopt;
  }
};

bool ResTable::stringToValue(Res_value* outValue, String16* outString, const char16_t* s,
                             size_t len, bool preserveSpaces, bool coerceType, uint32_t attrID,
                             const String16* defType, const String16* defPackage,
                             Accessor* accessor, void* accessorCookie, uint32_t attrType,
                             bool enforcePrivate) const {
  // Set before any parsing, so these two fields are filled even when the call fails.
  outValue->size = sizeof(Res_value);
  outValue->res0 = 0;
  const bool localizationCheck = accessor != nullptr && accessor->getLocalizationSetting();

  if (!preserveSpaces) {
    const char16_t* const originalEnd = s + len;
    while (len > 0 && IsAsciiSpace(*s)) {
      s++;
      len--;
    }
    while (len > 0 && IsAsciiSpace(s[len - 1])) len--;
    // An escaped space at the end survives the trimming.
    if (len > 0 && s[len - 1] == u'\\' && s + len < originalEnd) len++;
  }

  ValueParser parser{*this,    outValue,       defType,        defPackage,
                     accessor, accessorCookie, enforcePrivate, attrID};
  // Must come before readAttributeFacts, which replaces the caller's formats when the attribute
  // states its own.
  parser.attrType = attrType;
  parser.readAttributeFacts(localizationCheck);
  // Decides whether a recognized form of a type not allowed is an error. For a text-only attribute
  // "12" becomes a string with coercion, and is refused as an integer without it.
  const bool canStringCoerce = coerceType && parser.allows(ResTable_map::TYPE_STRING);

  // Returns before the localization report, so "@string/own" does not cause one where literal text
  // would.
  if (len > 0 && s[0] == u'@') return parser.parseReference(s, len);

  // Only reports; parsing goes on and the call can still succeed.
  if (localizationCheck && parser.l10nReq == ResTable_map::L10N_SUGGESTED) {
    parser.report("This attribute must be localized.");
  }

  std::optional<bool> result;
  // Text the color rule leaves undecided goes on through the forms below.
  if (len > 0 && s[0] == u'#') {
    result = parser.parseColorValue(s, len, canStringCoerce);
    if (result) return *result;
  }
  if (len > 0 && s[0] == u'?') return parser.parseThemeAttribute(s, len);

  // Integers go before floats, so "12" becomes an integer when both formats are allowed.
  result = parser.parseInteger(s, len, canStringCoerce);
  if (!result) result = parser.parseFloat(s, len, canStringCoerce);
  if (!result) result = parser.parseBoolean(s, len, canStringCoerce);
  // A word such as "true" that parseBoolean refuses never gets here, even if the attribute has a
  // constant of that name.
  if (!result && parser.allows(ResTable_map::TYPE_ENUM)) result = parser.parseEnum(s, len);
  if (!result && parser.allows(ResTable_map::TYPE_FLAGS)) result = parser.parseFlags(s, len);
  if (result) return *result;

  // Catches text that fits none of the allowed forms, such as "abc" for an integer attribute.
  if (!parser.allows(ResTable_map::TYPE_STRING)) {
    parser.report("String types not allowed");
    return false;
  }

  // The pool index of the string is the caller's to set.
  outValue->dataType = Res_value::TYPE_STRING;
  // A caller that passes no outString learns only that the value is a string; its content is not
  // checked.
  if (outString == nullptr) return true;
  const char* errorMsg = nullptr;
  // Takes the trimmed s and len, including a space kept by its backslash.
  const bool ok = collectString(outString, s, len, preserveSpaces, &errorMsg);
  if (!ok) parser.report(errorMsg);
  return ok;
}

}  // namespace quorvex
