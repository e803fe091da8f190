/*
 * Reads the content of one string element from a stream of XML events into text plus the style
 * spans over it. parseStyledString gathers text in a buffer and, at each tag that is not XLIFF,
 * passes the buffer through ResTable::collectString into the output, so that span offsets count
 * processed characters. Open tags wait on a stack and become spans when they close; if no span
 * survives, the raw text replaces the processed text. The parser must already be past the opening
 * tag, because an end tag that finds the stack empty finishes the string.
 */
#include "compile/StyledString.h"

#include <string>

#include "base/Strings.h"
#include "common/SourcePos.h"
#include "compile/Pseudolocalizer.h"
#include "quorvexfw/ResTable.h"
#include "utils/String8.h"

using quorvex::NO_ERROR;
using quorvex::NOT_ENOUGH_DATA;
using quorvex::ResTable;
using quorvex::ResXMLParser;
using quorvex::status_t;
using quorvex::String16;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;
using quorvex::Vector;

namespace {

const char16_t kXliffNamespace[] = u"urn:oasis:names:tc:xliff:document:1.2";

// XLIFF elements whose text is kept as if they were not there.
const char16_t* const kXliffPassThrough[] = {u"bpt", u"ept", u"it", u"ph",
                                             u"g",   u"bx",  u"ex", u"x"};

std::u16string textOf(const char16_t* s, size_t len) {
  return s ? std::u16string(s, len) : std::u16string();
}

std::u16string elementNamespace(const ResXMLParser& p) {
  size_t len = 0;
  const char16_t* s = p.getElementNamespace(&len);
  return textOf(s, len);
}

std::u16string elementName(const ResXMLParser& p) {
  size_t len = 0;
  const char16_t* s = p.getElementName(&len);
  return textOf(s, len);
}

String8 utf8(const std::u16string& s) { return String8(s.data(), s.size()); }

SourcePos positionOf(const char* fileName, const ResXMLParser& p) {
  return SourcePos(String8(fileName), p.getLineNumber());
}

bool isPassThrough(const std::u16string& name) {
  for (const char16_t* allowed : kXliffPassThrough) {
    if (name == allowed) return true;
  }
  return false;
}

// The span's name: the tag, then ";name=value" for each attribute.
String16 spanName(const ResXMLParser& p, const std::u16string& tag) {
  std::u16string name = tag;
  // A tag a with the attribute href set to x gives "a;href=x". A null value leaves nothing after
  // the equals sign.
  for (size_t i = 0; i < p.getAttributeCount(); i++) {
    size_t len = 0;
    const char16_t* attr = p.getAttributeName(i, &len);
    name += u';';
    name += textOf(attr, len);
    name += u'=';
    const char16_t* value = p.getAttributeStringValue(i, &len);
    name += textOf(value, len);
  }
  return String16(name.data(), name.size());
}

// The tag of a span: its name up to the first attribute.
std::u16string tagOf(const String16& spanName) {
  const std::u16string name = textOf(spanName.string(), spanName.size());
  return name.substr(0, name.find(u';'));
}

// A text that value parsing will read as a resource reference.
bool isReference(const std::u16string& text) {
  for (char16_t c : text) {
    // The first character that is not a space decides: "  @string/ok" is a reference, "a@b" is
    // not, and neither is empty or blank text.
    if (!quorvex::base::IsAsciiSpace(c)) return c == u'@';
  }
  return false;
}

bool isDateTimeLetter(char16_t c) {
  // Letters of ordinary conversions, such as d, s or x, must stay out of this list: one match
  // makes hasSubstitutionErrors accept the whole text.
  switch (c) {
    case u'D':
    case u'F':
    case u'K':
    case u'M':
    case u'W':
    case u'Z':
    case u'k':
    case u'm':
    case u'w':
    case u'y':
    case u'z':
      return true;
    default:
      return false;
  }
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool isFlagOrWidth(char16_t c) {
  return c == u'-' || c == u'#' || c == u'+' || c == u' ' || c == u',' || c == u'(' || isDigit(c);
}

}  // namespace

// Scans once, counting substitutions and noting whether one lacks an explicit position; only the
// two together, more than one argument and a missing position, are an error. "%d of %d" fails,
// while "%1$d of %2$d" and a lone "%d" pass. inXml only supplies the line number for the message.
status_t hasSubstitutionErrors(const char* fileName, const ResXMLParser* inXml,
                               const String16& str) {
  const char16_t* s = str.string();
  const size_t n = str.size();
  bool nonPositional = false;
  int argCount = 0;
  for (size_t i = 0; i < n; i++) {
    if (s[i] != u'%' || i + 1 >= n) continue;
    i++;
    if (s[i] == u'%') continue;  // a literal percent sign
    // A percent sign in prose counts too: in "100% sure, %s" the first one is followed by a space,
    // which makes two arguments and an error, while "100%% sure, %s" has one argument.
    argCount++;
    if (isDigit(s[i])) {
      while (i < n && isDigit(s[i])) i++;
      // Digits without "$" are a width, not a position.
      if (i >= n || s[i] != u'$') nonPositional = true;
    } else if (s[i] == u'<') {
      // Reuses the previous argument, whose place translations may move.
      nonPositional = true;
      i++;
      if (i < n && s[i] == u'$') i++;
    } else {
      nonPositional = true;
    }
    while (i < n && isFlagOrWidth(s[i])) i++;
    // Date/time patterns use letters no format conversion uses.
    if (i < n && isDateTimeLetter(s[i])) return NO_ERROR;
  }

  if (argCount > 1 && nonPositional) {
    positionOf(fileName, *inXml)
        .error(
            "Multiple substitutions specified in non-positional format; did you mean to add "
            "the formatted=\"false\" attribute?\n");
    return NOT_ENOUGH_DATA;
  }
  return NO_ERROR;
}

status_t parseStyledString(const Bundle* /*bundle*/, const char* fileName, ResXMLParser* inXml,
                           const String16& endTag, String16* outString,
                           Vector<StringPool::entry_style_span>* outSpans, bool isFormatted,
                           PseudolocalizationMethod pseudolocalize) {
  Vector<StringPool::entry_style_span> spanStack;
  std::u16string curString;  // text since the last tag
  std::u16string rawString;  // all text, unprocessed
  Pseudolocalizer pseudo(pseudolocalize);
  bool pseudoText = pseudolocalize != NO_PSEUDOLOCALIZATION;
  // The end marker goes only where the start marker stayed.
  bool bracketed = true;
  // True while the start marker is still in curString and can be taken back; moveSegment sends it
  // on to outString.
  bool startMarkerPending = true;
  bool firstText = true;
  int xliffDepth = 0;

  outString->setTo(String16());
  if (outSpans) outSpans->clear();
  const String16 startMarker = pseudo.start();
  curString.append(startMarker.string(), startMarker.size());

  // Processes the text since the last tag into outString.
  auto collect = [&]() {
    const char* errorMsg = nullptr;
    if (!ResTable::collectString(outString, curString.data(), curString.size(), false, &errorMsg,
                                 true)) {
      positionOf(fileName, *inXml).error("%s (in %s)\n", errorMsg, utf8(curString).c_str());
      return false;
    }
    return true;
  };
  // The raw text is kept beside the processed text because only the end of the string shows
  // whether a span survives.
  auto moveSegment = [&]() {
    if (!collect()) return false;
    rawString += curString;
    curString.clear();
    startMarkerPending = false;
    return true;
  };

  ResXMLParser::event_code_t code;
  while ((code = inXml->next()) != ResXMLParser::END_DOCUMENT &&
         code != ResXMLParser::BAD_DOCUMENT) {
    if (code == ResXMLParser::TEXT) {
      size_t len = 0;
      const char16_t* t = inXml->getText(&len);
      const std::u16string text = textOf(t, len);
      if (firstText && !text.empty()) {
        firstText = false;
        // A reference stays a reference in every pseudo-locale: neither the
        // text nor brackets are added.
        if (isReference(text)) {
          pseudoText = false;
          if (startMarkerPending) {
            curString.clear();
            bracketed = false;
          }
        }
      }
      const String16 text16(text.data(), text.size());
      if (xliffDepth == 0 && pseudoText) {
        const String16 pseudoText16 = pseudo.text(text16);
        curString.append(pseudoText16.string(), pseudoText16.size());
      } else {
        // Pseudolocalized text is not checked. The check sees one text event at a time, before it
        // is joined to curString.
        if (isFormatted && hasSubstitutionErrors(fileName, inXml, text16) != NO_ERROR) {
          return UNKNOWN_ERROR;
        }
        curString += text;
      }
    } else if (code == ResXMLParser::START_TAG) {
      const std::u16string name = elementName(*inXml);
      if (elementNamespace(*inXml) == kXliffNamespace) {
        if (!isPassThrough(name)) {
          positionOf(fileName, *inXml)
              .error("Found unsupported XLIFF tag <%s>\n", utf8(name).c_str());
          return UNKNOWN_ERROR;
        }
        // XLIFF tags do not flush the buffer, so the text inside and around them forms one
        // segment; the depth only keeps the inner text from being pseudolocalized.
        xliffDepth++;
        continue;
      }
      if (outSpans == nullptr) {
        positionOf(fileName, *inXml)
            .error("Found style tag <%s> where styles are not allowed\n", utf8(name).c_str());
        return UNKNOWN_ERROR;
      }
      // Flushing first makes the size of outString the position of the span's first character:
      // after "ab" it is 2.
      if (!moveSegment()) return UNKNOWN_ERROR;
      StringPool::entry_style_span span;
      span.name = spanName(*inXml, name);
      span.span.name.index = 0;
      span.span.firstChar = span.span.lastChar = static_cast<uint32_t>(outString->size());
      spanStack.push(span);
    } else if (code == ResXMLParser::END_TAG) {
      if (elementNamespace(*inXml) == kXliffNamespace) {
        if (xliffDepth > 0) xliffDepth--;
        continue;
      }
      if (!moveSegment()) return UNKNOWN_ERROR;
      const std::u16string name = elementName(*inXml);
      // With no span open, only the close of endTag is accepted, and the loop ends with the parser
      // standing on it. moveSegment has run by then, so curString is empty and ready for the end
      // marker.
      if (spanStack.isEmpty()) {
        if (name != std::u16string(endTag.string(), endTag.size())) {
          positionOf(fileName, *inXml)
              .error("Found tag %s where <%s> close is expected\n", utf8(name).c_str(),
                     String8(endTag).c_str());
          return UNKNOWN_ERROR;
        }
        break;
      }
      StringPool::entry_style_span span = spanStack.top();
      const std::u16string spanTag = tagOf(span.name);
      if (name != spanTag) {
        positionOf(fileName, *inXml)
            .error("Found close tag %s where close tag %s is expected\n", utf8(name).c_str(),
                   utf8(spanTag).c_str());
        return UNKNOWN_ERROR;
      }
      // A span around no text is dropped.
      if (outString->size() > 0) {
        // lastChar is inclusive. After "ab", a span around "cd" runs from 2 to 3; a span around
        // nothing would run from 2 to 1 and is dropped. The size test above keeps the subtraction
        // from wrapping at zero.
        span.span.lastChar = static_cast<uint32_t>(outString->size() - 1);
        // outSpans cannot be null here, as a style tag without it has already failed. Spans are
        // stored in closing order, inner before outer.
        if (span.span.lastChar >= span.span.firstChar) outSpans->add(span);
      }
      spanStack.pop();
    }
  }

  if (bracketed) {
    const String16 end = pseudo.end();
    curString.append(end.string(), end.size());
  }
  if (code == ResXMLParser::BAD_DOCUMENT) positionOf(fileName, *inXml).error("Error parsing XML\n");

  if (outSpans != nullptr && outSpans->size() > 0) {
    if (!curString.empty() && !collect()) return UNKNOWN_ERROR;
  } else {
    // Without styles the text is processed later, with the rest of the
    // value.
    rawString += curString;
    // Replaces what collect() put into outString. moveSegment has still run collect() on the text
    // before each tag, so a text it cannot process fails even without styles.
    outString->setTo(String16(rawString.data(), rawString.size()));
  }
  return NO_ERROR;
}
