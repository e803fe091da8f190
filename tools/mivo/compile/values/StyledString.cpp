/*
 * Reads the content of one XML element into a string plus style spans, optionally pseudolocalizing
 * it on the way. A reader object pulls parser events until the closing tag: text gathers in a
 * segment, and each style tag or closing tag moves that segment through ResTable's string
 * processing into the out string, so that span offsets count processed characters. An unprocessed
 * copy is kept alongside and replaces the out string when no span results. XLIFF tags leave no
 * span and do not split the text.
 */
#include "compile/values/StyledString.h"

#include <string>

#include "base/Strings.h"
#include "common/SourcePos.h"
#include "compile/values/Pseudolocalizer.h"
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
  // The parser may return null for an absent name or value, and a string must not be built from a
  // null pointer.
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
  // For example, <a href="x"> gives "a;href=x", and a tag without attributes gives just its name.
  std::u16string name = tag;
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
  // Without attributes find returns npos and the whole name is the tag. An XML name cannot contain
  // ";", so the cut is unambiguous.
  return name.substr(0, name.find(u';'));
}

// A text that value parsing will read as a resource reference.
bool isReference(const std::u16string& text) {
  // Only the first character that is not white space decides: "  @string/x" is a reference, while
  // blank text is not.
  for (char16_t c : text) {
    if (!quorvex::base::IsAsciiSpace(c)) return c == u'@';
  }
  return false;
}

// One of these letters ends the whole check without an error: "%H:%M" has two non-positional
// conversions but passes because of the M.
bool isDateTimeLetter(char16_t c) {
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

// Rejects text with two or more substitutions unless each names its position, since a translation
// may need to reorder them. "%1$s %2$s" passes and a single "%d" passes, but "%d %s" is reported
// at the parser's current line and gives NOT_ENOUGH_DATA.
status_t hasSubstitutionErrors(const char* fileName, const ResXMLParser* inXml,
                               const String16& str) {
  const char16_t* s = str.string();
  const size_t n = str.size();
  bool nonPositional = false;
  int argCount = 0;
  for (size_t i = 0; i < n; i++) {
    // A percent sign as the very last character starts no substitution.
    if (s[i] != u'%' || i + 1 >= n) continue;
    i++;
    if (s[i] == u'%') continue;  // a literal percent sign
    // Whatever else follows the percent sign counts, even a space, so "10% to 20% off" has two
    // substitutions and is rejected.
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

namespace {

// One call of parseStyledString: the text since the last tag, all the text
// unprocessed, and the spans still open.
class StyledStringReader {
 public:
  StyledStringReader(const char* fileName, ResXMLParser* inXml, const String16& endTag,
                     String16* outString, Vector<StringPool::entry_style_span>* outSpans,
                     bool isFormatted, PseudolocalizationMethod method)
      : mFileName(fileName),
        mXml(inXml),
        mEndTag(endTag.string(), endTag.size()),
        mOut(outString),
        mSpans(outSpans),
        mIsFormatted(isFormatted),
        mPseudo(method),
        mPseudoText(method != NO_PSEUDOLOCALIZATION) {}

  // Returns UNKNOWN_ERROR once a handler or the final processing fails; the out string and spans
  // may then be partly filled.
  status_t read() {
    // Processed text is added to the out string piece by piece, so it has to start empty.
    mOut->setTo(String16());
    if (mSpans) mSpans->clear();
    // The start marker is ordinary segment text, put in before anything is read, so that a leading
    // reference can still take it back.
    append(mPseudo.start());

    ResXMLParser::event_code_t code = ResXMLParser::START_DOCUMENT;
    Step step = Step::kContinue;
    // The step is tested before next() is called, so after the closing tag the parser stays on
    // that tag for the caller.
    while (step == Step::kContinue && (code = mXml->next()) != ResXMLParser::END_DOCUMENT &&
           code != ResXMLParser::BAD_DOCUMENT) {
      if (code == ResXMLParser::TEXT) {
        step = onText();
      } else if (code == ResXMLParser::START_TAG) {
        step = onStartTag();
      } else if (code == ResXMLParser::END_TAG) {
        step = onEndTag();
      }
    }
    if (step == Step::kFail) return UNKNOWN_ERROR;

    // The closing tag has already moved the last text out, so after a normal stop the segment
    // holds only this end marker.
    if (mBracketed) append(mPseudo.end());
    if (code == ResXMLParser::BAD_DOCUMENT) position().error("Error parsing XML\n");

    // Spans can be missing even where styles are allowed, because those around no text are
    // dropped. The out string then holds processed text and is replaced by the raw text below.
    if (mSpans != nullptr && mSpans->size() > 0) {
      if (!mSegment.empty() && !collect()) return UNKNOWN_ERROR;
    } else {
      // Without styles the text is processed later, with the rest of the
      // value.
      mRaw += mSegment;
      mOut->setTo(String16(mRaw.data(), mRaw.size()));
    }
    return NO_ERROR;
  }

 private:
  // kStop means the closing tag was reached. kFail means the error has already been reported, so
  // read() adds no message.
  enum class Step { kContinue, kStop, kFail };

  SourcePos position() const { return positionOf(mFileName, *mXml); }
  void append(const String16& s) { mSegment.append(s.string(), s.size()); }

  // Processes the text since the last tag into the out string.
  bool collect() {
    const char* errorMsg = nullptr;
    if (!ResTable::collectString(mOut, mSegment.data(), mSegment.size(), false, &errorMsg, true)) {
      position().error("%s (in %s)\n", errorMsg, utf8(mSegment).c_str());
      return false;
    }
    return true;
  }

  // Must run before a span offset is taken from the out string's size. The raw copy is extended
  // too, in case no span survives, and from here on the start marker can no longer be withdrawn.
  bool moveSegment() {
    if (!collect()) return false;
    mRaw += mSegment;
    mSegment.clear();
    mStartMarkerPending = false;
    return true;
  }

  Step onText() {
    size_t len = 0;
    const char16_t* t = mXml->getText(&len);
    const std::u16string text = textOf(t, len);
    if (mFirstText && !text.empty()) {
      // Only the first text that is not empty decides whether the string is a reference; later
      // ones starting with "@" are plain text.
      mFirstText = false;
      // A reference stays a reference in every pseudo-locale: neither its
      // text nor brackets are changed.
      if (isReference(text)) {
        mPseudoText = false;
        if (mStartMarkerPending) {
          // No text has been added yet, so the segment holds nothing but the start marker. After a
          // style tag, as in "<b>@string/x", the marker has already moved out and both markers
          // stay.
          mSegment.clear();
          mBracketed = false;
        }
      }
    }
    const String16 text16(text.data(), text.size());
    // Text inside XLIFF elements is kept literally, even with a pseudolocalization method. Only
    // text that is not pseudolocalized goes on to the substitution check, which counts each run of
    // text by itself.
    if (mXliffDepth == 0 && mPseudoText) {
      append(mPseudo.text(text16));
      return Step::kContinue;
    }
    if (mIsFormatted && hasSubstitutionErrors(mFileName, mXml, text16) != NO_ERROR) {
      return Step::kFail;
    }
    mSegment += text;
    return Step::kContinue;
  }

  Step onStartTag() {
    const std::u16string name = elementName(*mXml);
    if (elementNamespace(*mXml) == kXliffNamespace) {
      if (!isPassThrough(name)) {
        position().error("Found unsupported XLIFF tag <%s>\n", utf8(name).c_str());
        return Step::kFail;
      }
      // The segment is not moved here, so text before, inside and after an XLIFF element joins
      // into one piece.
      mXliffDepth++;
      return Step::kContinue;
    }
    if (mSpans == nullptr) {
      position().error("Found style tag <%s> where styles are not allowed\n", utf8(name).c_str());
      return Step::kFail;
    }
    // The text before the tag must be in the out string first, as its size becomes the span's
    // first character. For "ab<b>cd</b>" that is 2.
    if (!moveSegment()) return Step::kFail;
    StringPool::entry_style_span span;
    span.name = spanName(*mXml, name);
    span.span.name.index = 0;
    span.span.firstChar = span.span.lastChar = static_cast<uint32_t>(mOut->size());
    mStack.push(span);
    return Step::kContinue;
  }

  Step onEndTag() {
    if (elementNamespace(*mXml) == kXliffNamespace) {
      if (mXliffDepth > 0) mXliffDepth--;
      return Step::kContinue;
    }
    if (!moveSegment()) return Step::kFail;
    const std::u16string name = elementName(*mXml);
    // Each style tag inside the element is on the stack, so with an empty stack this can only be
    // the close of the element itself.
    if (mStack.isEmpty()) {
      if (name != mEndTag) {
        position().error("Found tag %s where <%s> close is expected\n", utf8(name).c_str(),
                         utf8(mEndTag).c_str());
        return Step::kFail;
      }
      return Step::kStop;
    }
    StringPool::entry_style_span span = mStack.top();
    const std::u16string spanTag = tagOf(span.name);
    if (name != spanTag) {
      position().error("Found close tag %s where close tag %s is expected\n", utf8(name).c_str(),
                       utf8(spanTag).c_str());
      return Step::kFail;
    }
    // A span around no text is dropped.
    if (mOut->size() > 0) {
      // lastChar is inclusive: "ab<b>cd</b>" gives 2 to 3. With nothing between the tags it would
      // be 1, below firstChar, and the span is left out. Spans are added as they close, so inner
      // ones come before outer ones.
      span.span.lastChar = static_cast<uint32_t>(mOut->size() - 1);
      if (span.span.lastChar >= span.span.firstChar) mSpans->add(span);
    }
    mStack.pop();
    return Step::kContinue;
  }

  const char* mFileName;
  ResXMLParser* mXml;
  const std::u16string mEndTag;
  String16* mOut;
  // Null when styles are not allowed; a style tag is then an error.
  Vector<StringPool::entry_style_span>* mSpans;
  const bool mIsFormatted;
  Pseudolocalizer mPseudo;
  // Turned off for the rest of the string once its first text proves to be a reference.
  bool mPseudoText;

  // Spans whose closing tag has not come yet, innermost on top.
  Vector<StringPool::entry_style_span> mStack;
  std::u16string mSegment;  // text since the last tag
  std::u16string mRaw;      // all text before it, unprocessed
  // The end marker goes only where the start marker stayed.
  bool mBracketed = true;
  // True while the start marker is still in the segment and can be removed.
  bool mStartMarkerPending = true;
  bool mFirstText = true;
  // Above zero inside XLIFF elements, which may nest.
  int mXliffDepth = 0;
};

}  // namespace

// Each call builds a fresh reader, so no text, nesting or marker state carries over between
// strings.
status_t parseStyledString(const Bundle* /*bundle*/, const char* fileName, ResXMLParser* inXml,
                           const String16& endTag, String16* outString,
                           Vector<StringPool::entry_style_span>* outSpans, bool isFormatted,
                           PseudolocalizationMethod pseudolocalize) {
  return StyledStringReader(fileName, inXml, endTag, outString, outSpans, isFormatted,
                            pseudolocalize)
      .read();
}
