/*
 * Turns the pointer and length pairs of the XML parser into String16 values, and moves over whole
 * elements. Every reader works on the parser's current node and leaves it there; only skipElement
 * advances it.
 */
#include "compile/values/ValuesXml.h"

#include <string>

using quorvex::ResXMLParser;
using quorvex::String16;

namespace {

// A null pointer from the parser means there is no text and becomes an empty string.
String16 textOf(const char16_t* s, size_t len) { return s ? String16(s, len) : String16(); }

}  // namespace

String16 elementName(const ResXMLParser& parser) {
  size_t len = 0;
  const char16_t* name = parser.getElementName(&len);
  return textOf(name, len);
}

bool elementIs(const ResXMLParser& parser, const char16_t* name) {
  size_t len = 0;
  const char16_t* actual = parser.getElementName(&len);
  return actual != nullptr && std::u16string_view(actual, len) == std::u16string_view(name);
}

bool attributeText(const ResXMLParser& parser, const char16_t* name, String16* out) {
  const ssize_t idx =
      parser.indexOfAttribute(nullptr, 0, name, std::char_traits<char16_t>::length(name));
  // A negative index means the attribute is absent. One that is present without string text still
  // returns true, with an empty result.
  if (idx < 0) return false;
  size_t len = 0;
  const char16_t* value = parser.getAttributeStringValue(static_cast<size_t>(idx), &len);
  *out = textOf(value, len);
  return true;
}

String16 nodeComment(const ResXMLParser& parser) {
  size_t len = 0;
  const char16_t* comment = parser.getComment(&len);
  return textOf(comment, len);
}

String16 nodeText(const ResXMLParser& parser) {
  size_t len = 0;
  const char16_t* text = parser.getText(&len);
  return textOf(text, len);
}

void skipElement(ResXMLParser& parser) {
  // The start tag the parser is on counts as the first level. For <skip><attr/></skip> the depth
  // goes 1, 2, 1, 0, and the parser stops on </skip>.
  int depth = 1;
  ResXMLParser::event_code_t code;
  while ((code = parser.next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::START_TAG) {
      depth++;
    } else if (code == ResXMLParser::END_TAG && --depth == 0) {
      return;
    }
  }
}
