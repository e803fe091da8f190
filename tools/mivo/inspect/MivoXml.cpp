/*
 * Looks up attributes of the element the tree currently stands on and moves the tree from tag to
 * tag. A lookup turns a name or resource identifier into an index, where a negative index means
 * the attribute is absent, and then fetches the typed value at that index. Text and integer
 * readers check the value's type before using its data, and the resolving variants can first
 * follow a reference through the table. The position lives in the tree, so a caller has to bring
 * it to a start tag first.
 */
#include "inspect/MivoXml.h"

#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;

namespace {

void setError(String8* outError, const char* message) {
  if (outError != nullptr) *outError = message;
}

// Both ends are included: 0x10 and 0x1f pass, 0x0f and 0x20 do not.
bool isIntegerType(uint8_t type) {
  return type >= Res_value::TYPE_FIRST_INT && type <= Res_value::TYPE_LAST_INT;
}

// The text of a string value of the document, or empty.
String8 documentString(const ResXMLTree& tree, const Res_value& value) {
  size_t len = 0;
  // The data of a string value is an index into the document's own pool, so this works only for
  // values read from the document. A string resolved through a table has to go through that table
  // instead.
  const char16_t* str = tree.getStrings().stringAt(value.data, &len);
  return str != nullptr ? String8(str, len) : String8();
}

String8 stringAttributeAt(const ResXMLTree& tree, ssize_t idx, String8* outError) {
  // Absence is settled before the cast to size_t, which would turn -1 into a huge index. The error
  // text stays untouched here, so callers can tell an absent attribute from a bad one.
  if (idx < 0) return String8();
  Res_value value;
  if (tree.getAttributeValue(static_cast<size_t>(idx), &value) < 0) {
    setError(outError, "could not find attribute at index");
    return String8();
  }
  if (value.dataType != Res_value::TYPE_STRING) {
    setError(outError, "attribute is not a string value");
    return String8();
  }
  return documentString(tree, value);
}

int32_t integerAttributeAt(const ResXMLTree& tree, ssize_t idx, int32_t defValue,
                           String8* outError) {
  if (idx < 0) return defValue;
  Res_value value;
  if (tree.getAttributeValue(static_cast<size_t>(idx), &value) < 0) {
    setError(outError, "could not find attribute at index");
    return defValue;
  }
  if (!isIntegerType(value.dataType)) {
    setError(outError, "attribute is not an integer value");
    return defValue;
  }
  // The 32 bits are reinterpreted as signed, so stored data of 0xffffffff comes back as -1.
  return static_cast<int32_t>(value.data);
}

}  // namespace

// For a root with one child, starting from a depth of 0, the calls leave depth at 1, 2, 1 and 0.
// At a start tag it is therefore the element's own level, at an end tag the level of its parent.
// The caller keeps the counter between calls and must not reset it in mid-walk.
ResXMLParser::event_code_t MivoXml::nextTag(ResXMLTree& tree, int* depth) {
  for (;;) {
    const ResXMLParser::event_code_t code = tree.next();
    if (code == ResXMLParser::START_TAG) {
      ++*depth;
      return code;
    }
    if (code == ResXMLParser::END_TAG) {
      --*depth;
      return code;
    }
    if (code == ResXMLParser::END_DOCUMENT || code == ResXMLParser::BAD_DOCUMENT) return code;
  }
}

bool MivoXml::getElementName(const ResXMLTree& tree, String8* name) {
  size_t len = 0;
  const char16_t* text = tree.getElementName(&len);
  // On failure `name` keeps whatever it held before.
  if (text == nullptr) return false;
  name->setTo(text, len);
  return true;
}

ssize_t MivoXml::indexOfAttribute(const ResXMLTree& tree, uint32_t attrRes) {
  const size_t count = tree.getAttributeCount();
  for (size_t i = 0; i < count; ++i) {
    if (tree.getAttributeNameResID(i) == attrRes) return static_cast<ssize_t>(i);
  }
  return -1;
}

String8 MivoXml::getAttribute(const ResXMLTree& tree, const char* ns, const char* attr,
                              String8* outError) {
  const ssize_t idx = tree.indexOfAttribute(ns, attr);
  // Any negative result of the lookup by name is reduced to -1, so every failed lookup is treated
  // as an absent attribute.
  return stringAttributeAt(tree, idx < 0 ? -1 : idx, outError);
}

String8 MivoXml::getAttribute(const ResXMLTree& tree, uint32_t attrRes, String8* outError) {
  return stringAttributeAt(tree, indexOfAttribute(tree, attrRes), outError);
}

int32_t MivoXml::getIntegerAttribute(const ResXMLTree& tree, const char* ns, const char* attr,
                                     int32_t defValue, String8* outError) {
  const ssize_t idx = tree.indexOfAttribute(ns, attr);
  return integerAttributeAt(tree, idx < 0 ? -1 : idx, defValue, outError);
}

int32_t MivoXml::getIntegerAttribute(const ResXMLTree& tree, uint32_t attrRes, int32_t defValue,
                                     String8* outError) {
  return integerAttributeAt(tree, indexOfAttribute(tree, attrRes), defValue, outError);
}

String8 MivoXml::getResolvedAttribute(const ResTable& table, const ResXMLTree& tree,
                                      uint32_t attrRes, String8* outError) {
  const ssize_t idx = indexOfAttribute(tree, attrRes);
  if (idx < 0) return String8();
  Res_value value;
  if (tree.getAttributeValue(static_cast<size_t>(idx), &value) < 0) {
    setError(outError, "attribute value is corrupt");
    return String8();
  }
  // This has to come before resolving: the index refers to the document's pool here, while a
  // string reached through the table belongs to one of the table's blocks.
  if (value.dataType == Res_value::TYPE_STRING) return documentString(tree, value);

  // The returned block tells which pool the resolved string index belongs to, so it must be passed
  // on to valueToString. A plain integer comes through without a negative result and is then
  // rejected by the type check below.
  const ssize_t block = table.resolveReference(&value, 0);
  if (block < 0) {
    setError(outError, "attribute value reference does not exist");
    return String8();
  }
  if (value.dataType != Res_value::TYPE_STRING) {
    setError(outError, "attribute is not a string value");
    return String8();
  }
  size_t len = 0;
  const char16_t* str = table.valueToString(&value, static_cast<size_t>(block), &len);
  return str != nullptr ? String8(str, len) : String8();
}

int32_t MivoXml::getResolvedIntegerAttribute(const ResTable& table, const ResXMLTree& tree,
                                             uint32_t attrRes, int32_t defValue,
                                             String8* outError) {
  const ssize_t idx = indexOfAttribute(tree, attrRes);
  if (idx < 0) return defValue;
  Res_value value;
  if (tree.getAttributeValue(static_cast<size_t>(idx), &value) < 0) {
    setError(outError, "could not find attribute at index");
    return defValue;
  }
  // A reference that does not resolve stays a reference, which is no integer.
  if (value.dataType == Res_value::TYPE_REFERENCE) table.resolveReference(&value, 0);
  // One check covers an integer written inline, a reference that led to an integer, a reference
  // that led elsewhere and one that did not resolve.
  if (!isIntegerType(value.dataType)) {
    setError(outError, "attribute is not an integer value");
    return defValue;
  }
  return static_cast<int32_t>(value.data);
}

void MivoXml::getResolvedResourceAttribute(const ResTable& table, const ResXMLTree& tree,
                                           uint32_t attrRes, Res_value* outValue,
                                           String8* outError) {
  const ssize_t idx = indexOfAttribute(tree, attrRes);
  // Unlike the text and integer helpers, this one reports an absent attribute as an error. There
  // is no default to return, and `outValue` is left unwritten on both error paths.
  if (idx < 0) {
    setError(outError, "attribute could not be found");
    return;
  }
  Res_value value;
  if (tree.getAttributeValue(static_cast<size_t>(idx), &value) < 0) {
    setError(outError, "error getting resolved resource attribute");
    return;
  }
  // A reference that does not resolve is handed back as it is.
  if (value.dataType == Res_value::TYPE_REFERENCE) table.resolveReference(&value, 0);
  *outValue = value;
}
