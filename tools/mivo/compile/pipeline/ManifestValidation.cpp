/*
 * Checks the compiled application manifest in one forward pass and turns its permissions into
 * symbols. validateManifest takes each start tag without a namespace and has its attributes
 * checked by validateAttr against the tables here. It then hands permission and group declarations
 * to addPermissionSymbol and a <feature-group> to checkFeatureGroup. They share one parser, and
 * checkFeatureGroup moves it on, so an element's own attributes must be checked first. Problems
 * are printed where they are found and only a false result is carried up, so one run can report
 * several.
 */
#include "compile/pipeline/ManifestValidation.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "compile/xml/XMLNamespaces.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"
#include "utils/String16.h"

using namespace quorvex;

namespace {

// A macro rather than a constant, so that the sets below can extend it by joining adjacent string
// literals.
#define IDENT_CHARS "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ._0123456789"
const char* const kPackageIdentChars = IDENT_CHARS;
const char* const kPackageIdentCharsWithDash = IDENT_CHARS "-";
const char* const kClassIdentChars = IDENT_CHARS "$";
const char* const kProcessIdentChars = IDENT_CHARS ":";
const char* const kAuthoritiesIdentChars = IDENT_CHARS "-:;";
const char* const kTypeIdentChars = IDENT_CHARS ":-/*+";
#undef IDENT_CHARS

String8 elementName(const ResXMLParser& parser) {
  size_t len = 0;
  const char16_t* name = parser.getElementName(&len);
  return name != nullptr ? String8(name, len) : String8();
}

// Compares whole 16-bit units. Narrowing `c` to a char instead would let U+0141 pass as 'A'
// (0x41).
bool isAllowed(char16_t c, const char* validChars) {
  for (const char* p = validChars; *p != '\0'; ++p) {
    if (c == static_cast<unsigned char>(*p)) return true;
  }
  return false;
}

bool isSymbolChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The attributes of one element kind that must pass validateAttr.
struct AttrRule {
  const char* element;
  const char* attr;
  // The complete set of characters allowed anywhere in the value; no rule depends on the position.
  const char* validChars;
  // With false the attribute may be absent, but one that is present must still pass.
  bool required;
};

// An element may have several rows, and each matching row is checked. Service, receiver and
// activity are not here because they share the four checks at the end of validateElementAttrs.
const AttrRule kAttrRules[] = {
    {"manifest", "package", kPackageIdentChars, true},
    {"manifest", "sharedUserId", kPackageIdentChars, false},
    {"permission", "name", kPackageIdentChars, true},
    {"permission-group", "name", kPackageIdentCharsWithDash, true},
    {"uses-permission", "name", kPackageIdentChars, true},
    {"instrumentation", "name", kClassIdentChars, true},
    {"instrumentation", "targetPackage", kPackageIdentChars, true},
    {"application", "name", kClassIdentChars, false},
    {"application", "permission", kPackageIdentChars, false},
    {"application", "process", kProcessIdentChars, false},
    {"application", "taskAffinity", kProcessIdentChars, false},
    {"provider", "name", kClassIdentChars, true},
    {"provider", "authorities", kAuthoritiesIdentChars, true},
    {"provider", "permission", kPackageIdentChars, false},
    {"provider", "process", kProcessIdentChars, false},
    {"action", "name", kPackageIdentChars, true},
    {"category", "name", kPackageIdentChars, true},
    {"scheme", "mimeType", kTypeIdentChars, true},
    {"scheme", "scheme", kPackageIdentCharsWithDash, true},
};

const char* const kComponents[] = {"service", "receiver", "activity"};

// The manifest's own package attribute has no namespace; all others are
// platform attributes.
const char* namespaceFor(const char* element, const char* attr) {
  // Both names must match: sharedUserId on <manifest> is still looked up in the platform
  // namespace.
  return strcmp(element, "manifest") == 0 && strcmp(attr, "package") == 0
             ? nullptr
             : RESOURCES_QUORVEX_NAMESPACE;
}

bool validateElementAttrs(const String8& path, const ResTable& table, const ResXMLParser& parser,
                          const String8& tag) {
  // Cleared by a failing check but never set again, so the remaining attributes are still checked
  // and reported. A tag found in neither table passes.
  bool ok = true;
  auto check = [&](const char* attr, const char* chars, bool required) {
    const char* ns = namespaceFor(tag.string(), attr);
    if (validateAttr(path, table, parser, ns, attr, chars, required) != ATTR_OKAY) ok = false;
  };
  for (const AttrRule& rule : kAttrRules) {
    if (tag == rule.element) check(rule.attr, rule.validChars, rule.required);
  }
  for (const char* component : kComponents) {
    if (tag != component) continue;
    check("name", kClassIdentChars, true);
    check("permission", kPackageIdentChars, false);
    check("process", kProcessIdentChars, false);
    check("taskAffinity", kProcessIdentChars, false);
  }
  return ok;
}

// The constant of a <permission> or <permission-group>: the last part of
// its name, whose value is the whole name.
bool addPermissionSymbol(const String8& path, const ResXMLParser& parser, const String8& tag,
                         const sp<MivoAssets>& assets, bool* stop) {
  const bool isGroup = tag == "permission-group";
  const SourcePos pos(path, parser.getLineNumber());
  // The nested class is requested before the name is looked at, but a null result is only acted on
  // once the name has passed, so that naming errors are still printed.
  const sp<MivoSymbols> symbols = assets->getSymbolsFor(String8("Manifest"));
  const sp<MivoSymbols> nested =
      symbols->addNestedSymbol(String8(isGroup ? "permission_group" : "permission"), pos);

  const ssize_t idx = parser.indexOfAttribute(RESOURCES_QUORVEX_NAMESPACE, "name");
  size_t len = 0;
  const char16_t* text = idx >= 0 ? parser.getAttributeStringValue(idx, &len) : nullptr;
  if (text == nullptr) {
    fprintf(stderr, "%s:%d: missing name attribute in element <%s>.\n", path.string(),
            parser.getLineNumber(), tag.string());
    *stop = true;
    return false;
  }
  // Scan back over the last part of the name. A group's last part may hold
  // '-', which becomes '_' there (and only there) to make a symbol of it.
  std::u16string name(text, len);
  size_t start = len;
  // Overwritten at each step back, so in the end it describes the first character of the last
  // part. For "com.a.9X" the scan sees 'X', then '9', and ends with true; for "com.a." it never
  // takes a step and the initial true remains.
  bool startsWithDigit = true;  // an empty part is no symbol
  while (start > 0) {
    // A reference, so that the '_' is written into `name` itself. The group "com.my-app.my-group"
    // gives the symbol my_group and the value "com.my-app.my_group".
    char16_t& c = name[start - 1];
    if (isGroup && c == '-') {
      c = '_';
    } else if (!isSymbolChar(c)) {
      break;
    }
    --start;
    startsWithDigit = c >= '0' && c <= '9';
  }
  const String8 fullName(name.data(), name.size());
  // The scan must have stopped at a '.' or at the start of the name. "com.a$READ" stops at '$' and
  // is refused, while a plain "READ" reaches 0 and is accepted.
  if (startsWithDigit || (start > 0 && name[start - 1] != '.')) {
    fprintf(stderr, "%s:%d: Permission name <%s> is not a valid Java symbol\n", path.string(),
            parser.getLineNumber(), fullName.string());
    return false;
  }
  if (nested == nullptr) return false;
  // For "com.foo.READ_SMS" `start` is 8, which gives the symbol READ_SMS with the whole name as
  // its value.
  const String8 symbol(name.data() + start, len - start);
  if (nested->addStringSymbol(symbol, fullName, pos) != NO_ERROR) return false;
  size_t commentLen = 0;
  const char16_t* comment = parser.getComment(&commentLen);
  if (comment != nullptr && commentLen > 0) {
    // The comment is attached by symbol name, so this follows addStringSymbol.
    nested->appendComment(symbol, String16(comment, commentLen), pos);
  }
  nested->makeSymbolPublic(symbol, pos);
  return true;
}

// Inside a <feature-group>, every <uses-feature> must be required.
bool checkFeatureGroup(const String8& path, ResXMLParser& parser) {
  bool ok = true;
  // Starts at 1 for the <feature-group> whose start tag the caller has just read. The loop
  // therefore ends on the matching end tag, and the caller's next() goes on behind the group.
  int depth = 1;
  ResXMLParser::event_code_t code;
  while (depth > 0 && (code = parser.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::END_TAG) {
      --depth;
      continue;
    }
    if (code != ResXMLParser::START_TAG) continue;
    ++depth;
    if (elementName(parser) != "uses-feature") continue;
    const ssize_t idx = parser.indexOfAttribute(RESOURCES_QUORVEX_NAMESPACE, "required");
    // Only an explicit zero is an error; a <uses-feature> without the attribute passes.
    if (idx >= 0 && parser.getAttributeData(static_cast<size_t>(idx)) == 0) {
      fprintf(stderr,
              "%s:%d: Tag <uses-feature> can not have quorvex:required=\"false\" when inside a "
              "<feature-group> tag.\n",
              path.string(), parser.getLineNumber());
      ok = false;
    }
  }
  return ok;
}

}  // namespace

// Zero or more is the index of a bad character, so a caller must compare with ATTR_OKAY and not
// with 0. With the package characters, "com.my app" returns 6, the index of the space.
ssize_t validateAttr(const String8& path, const ResTable& table, const ResXMLParser& parser,
                     const char* ns, const char* attr, const char* validChars, bool required) {
  const int line = parser.getLineNumber();
  const String8 tag = elementName(parser);
  const ssize_t index = parser.indexOfAttribute(ns, attr);
  Res_value value;
  // A value that cannot be read counts as absent, so it is an error only for a required attribute.
  if (index < 0 || parser.getAttributeValue(static_cast<size_t>(index), &value) < 0) {
    if (!required) return ATTR_OKAY;
    fprintf(stderr, "%s:%d: Tag <%s> missing required attribute %s.\n", path.string(), line,
            tag.string(), attr);
    return ATTR_NOT_FOUND;
  }

  const ResStringPool* pool = &parser.getStrings();
  if (value.dataType == Res_value::TYPE_REFERENCE) {
    // resolveReference may overwrite `value`, so the identifier is kept for the message.
    const uint32_t ref = value.data;
    const ssize_t block = table.resolveReference(&value, 0);
    if (block < 0) {
      fprintf(stderr, "%s:%d: Tag <%s> attribute %s references unknown resid 0x%08x.\n",
              path.string(), line, tag.string(), attr, ref);
      return ATTR_NOT_FOUND;
    }
    // The string index in `value` now belongs to the table block that resolved the reference.
    // Looked up in the manifest's own pool it would name an unrelated string.
    pool = table.getTableStringBlock(static_cast<size_t>(block));
  }
  if (value.dataType != Res_value::TYPE_STRING) {
    fprintf(stderr, "%s:%d: Tag <%s> attribute %s has invalid type %d.\n", path.string(), line,
            tag.string(), attr, value.dataType);
    return ATTR_NOT_FOUND;
  }
  if (pool == nullptr) {
    fprintf(stderr, "%s:%d: Tag <%s> attribute %s has no string block.\n", path.string(), line,
            tag.string(), attr);
    return ATTR_NOT_FOUND;
  }
  size_t len = 0;
  const char16_t* str = pool->stringAt(value.data, &len);
  if (str == nullptr) {
    fprintf(stderr, "%s:%d: Tag <%s> attribute %s has corrupt string value.\n", path.string(), line,
            tag.string(), attr);
    return ATTR_NOT_FOUND;
  }

  if (validChars != nullptr) {
    for (size_t i = 0; i < len; ++i) {
      if (!isAllowed(str[i], validChars)) {
        fprintf(stderr, "%s:%d: Tag <%s> attribute %s has invalid character '%c'.\n", path.string(),
                line, tag.string(), attr, static_cast<char>(str[i]));
        return static_cast<ssize_t>(i);
      }
    }
  }
  // The character sets in this file hold no space, so with them the loop above has already
  // returned. These two tests decide only when `validChars` is null or itself allows a space.
  // Checking `len` first keeps an empty value from being indexed.
  if (len > 0 && str[0] == ' ') {
    fprintf(stderr, "%s:%d: Tag <%s> attribute %s can not start with a space.\n", path.string(),
            line, tag.string(), attr);
    return ATTR_LEADING_SPACES;
  }
  if (len > 0 && str[len - 1] == ' ') {
    fprintf(stderr, "%s:%d: Tag <%s> attribute %s can not end with a space.\n", path.string(), line,
            tag.string(), attr);
    return ATTR_TRAILING_SPACES;
  }
  return ATTR_OKAY;
}

status_t validateManifest(const String8& path, const ResTable& table, ResXMLParser& tree,
                          const sp<MivoAssets>& assets) {
  bool ok = true;
  ResXMLParser::event_code_t code;
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT) {
    if (code != ResXMLParser::START_TAG) continue;
    size_t nsLen = 0;
    // Skips just this element; its children are still visited as the walk goes on.
    if (tree.getElementNamespace(&nsLen) != nullptr && nsLen > 0) continue;
    const String8 tag = elementName(tree);
    if (!validateElementAttrs(path, table, tree, tag)) ok = false;
    if (tag == "permission" || tag == "permission-group") {
      bool stop = false;
      if (!addPermissionSymbol(path, tree, tag, assets, &stop)) ok = false;
      // Ends the walk early; `ok` is already false here, so the result is still an error.
      if (stop) break;
    } else if (tag == "feature-group") {
      if (!checkFeatureGroup(path, tree)) ok = false;
    }
  }
  return ok ? NO_ERROR : UNKNOWN_ERROR;
}
