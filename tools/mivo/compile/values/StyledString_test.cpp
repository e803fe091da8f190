/*
 * Checks parseStyledString by building small compiled XML documents in memory and comparing the
 * status, text, spans and error messages that come back. Each test hands parse() a lambda that
 * fills a <string> element; parse() loads the document, moves the parser to that element, makes
 * the call and flattens the outcome into a Parsed of plain strings. Reported errors gather in a
 * collector that outlives a single call, so parse() empties it before the call and reads it after.
 * The line numbers given to the builder matter, because the expected messages quote them.
 */
#include "compile/values/StyledString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "input/CollectedErrors_test.h"
#include "utils/String8.h"

using namespace quorvex;
using mivo_test::stringAttr;
using mivo_test::XmlBuilder;

namespace {

const char kFile[] = "res/values/strings.xml";
// Used both for the namespace declaration and on the elements. An element with an empty namespace,
// such as <b>, is taken as style markup instead.
const char kXliff[] = "urn:oasis:names:tc:xliff:document:1.2";

struct Parsed {
  status_t status;
  std::string text;
  std::string spans;   // "name first-last" per span, in list order
  std::string errors;  // reported by this call
  // Counted from where the call left the parser to the end of the document, so it shows how far
  // the call read.
  size_t remainingEvents;
};

// A values document whose <string> (line 2, end tag on line 9) holds what
// `content` adds; parseStyledString starts at that start tag, as the values
// compiler hands it over.
Parsed parse(const std::function<void(XmlBuilder&)>& content, bool withSpans = true,
             bool isFormatted = false, PseudolocalizationMethod method = NO_PSEUDOLOCALIZATION) {
  XmlBuilder xml;
  xml.startNamespace("xliff", kXliff, 1).startElement("", "resources", {}, 1);
  xml.startElement("", "string", {stringAttr("", "name", "s")}, 2);
  content(xml);
  xml.endElement("", "string", 9).endElement("", "resources", 10).endNamespace("xliff", kXliff, 10);
  const std::string bytes = xml.build();
  ResXMLTree tree;
  EXPECT_EQ(NO_ERROR, tree.setTo(bytes.data(), bytes.size(), true));
  ResXMLParser::event_code_t code;
  // Leaves the parser on the start tag itself, which is the position parseStyledString requires.
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT) {
    size_t len = 0;
    if (code == ResXMLParser::START_TAG && String16(tree.getElementName(&len)) == u"string") break;
  }

  // Discards what was reported before this point, so that p.errors holds messages of this call
  // alone.
  newCollectedErrors();
  // The braces zero remainingEvents, which the loop below only increments.
  Parsed p{};
  String16 out;
  Vector<StringPool::entry_style_span> spans;
  p.status = parseStyledString(nullptr, kFile, &tree, String16(u"string"), &out,
                               withSpans ? &spans : nullptr, isFormatted, method);
  p.text = String8(out).c_str();
  for (const StringPool::entry_style_span& s : spans) {
    // lastChar is inclusive: a five-letter word that starts at 6 prints as 6-10.
    p.spans += std::string(String8(s.name).c_str()) + " " + std::to_string(s.span.firstChar) + "-" +
               std::to_string(s.span.lastChar) + "\n";
  }
  p.errors = newCollectedErrors();
  while ((code = tree.next()) != ResXMLParser::END_DOCUMENT && code != ResXMLParser::BAD_DOCUMENT) {
    p.remainingEvents++;
  }
  return p;
}

TEST(StyledStringTest, SpansCloseInOrderOverProcessedText) {
  Parsed p = parse([](XmlBuilder& x) {
    x.text("Hello ", 2).startElement("", "b", {}, 2).text("World", 2).endElement("", "b", 2);
  });
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("Hello World", p.text);
  // "Hello " takes positions 0 to 5, so World covers 6 to 10.
  EXPECT_EQ("b 6-10\n", p.spans);
  EXPECT_EQ("", p.errors);
  // Reading stopped at </string>.
  EXPECT_EQ(2u, p.remainingEvents);

  // Inner spans come before the spans that enclose them; attributes join
  // the name; positions count the text after quotes and spaces are done.
  p = parse([](XmlBuilder& x) {
    x.text("\"a  b\"   ", 3)
        .startElement("", "b", {}, 3)
        .text("bold ", 3)
        .startElement("", "i", {}, 3)
        .text("both", 3)
        .endElement("", "i", 3)
        .endElement("", "b", 3)
        .text(" ", 4)
        .startElement("", "a", {stringAttr("", "href", "http://x/?a=1"), stringAttr("", "t", "")},
                      4)
        .text("\\u0041", 4)
        .endElement("", "a", 4)
        .text(" tail\\n", 4);
  });
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("a  b bold both A tail\n", p.text);
  EXPECT_EQ("i 10-13\nb 5-13\na;href=http://x/?a=1;t= 15-15\n", p.spans);

  // A span around nothing is dropped; with no span left the text is raw.
  p = parse([](XmlBuilder& x) {
    x.text("a  \"b\"", 2).startElement("", "b", {}, 2).endElement("", "b", 2).text("\\tc", 2);
  });
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("a  \"b\"\\tc", p.text);
  EXPECT_EQ("", p.spans);

  // Without markup the text stays raw: value parsing processes it.
  p = parse([](XmlBuilder& x) { x.text("  \"it's\"  \\n ", 2); });
  EXPECT_EQ("  \"it's\"  \\n ", p.text);
  p = parse([](XmlBuilder&) {});
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("", p.text);
}

TEST(StyledStringTest, XliffMarkupPassesThrough) {
  // With a span list, XLIFF elements must not show up in it; without one, they must not be refused
  // as style tags. Both runs expect the same text.
  for (bool withSpans : {true, false}) {
    Parsed p = parse(
        [](XmlBuilder& x) {
          x.text("Hello ", 2)
              .startElement(kXliff, "g", {stringAttr("", "id", "name")}, 2)
              .text("%1$s", 2)
              .endElement(kXliff, "g", 2)
              .startElement(kXliff, "x", {}, 3)
              .endElement(kXliff, "x", 3)
              .text("!", 3);
        },
        withSpans);
    EXPECT_EQ(NO_ERROR, p.status);
    EXPECT_EQ("Hello %1$s!", p.text);
    EXPECT_EQ("", p.spans);
    EXPECT_EQ("", p.errors);
  }
}

TEST(StyledStringTest, Errors) {
  struct Case {
    const char* name;
    std::function<void(XmlBuilder&)> content;
    bool withSpans;
    const char* error;
  } cases[] = {
      {"markup where no styles are allowed",
       [](XmlBuilder& x) { x.text("a", 2).startElement("", "b", {}, 5).endElement("", "b", 5); },
       false,
       "res/values/strings.xml:5: error: Found style tag <b> where styles are not allowed\n"},
      {"unsupported XLIFF element",
       [](XmlBuilder& x) { x.startElement(kXliff, "mrk", {}, 4).endElement(kXliff, "mrk", 4); },
       true, "res/values/strings.xml:4: error: Found unsupported XLIFF tag <mrk>\n"},
      {"close tag of another span",
       [](XmlBuilder& x) {
         // The span has an attribute, yet the message must name plain b and not the b;k=v form
         // that the span list uses.
         x.startElement("", "b", {stringAttr("", "k", "v")}, 3).endElement("", "i", 6);
       },
       true, "res/values/strings.xml:6: error: Found close tag i where close tag b is expected\n"},
      {"close tag of another element",
       [](XmlBuilder& x) { x.text("x", 2).endElement("", "item", 7); }, true,
       "res/values/strings.xml:7: error: Found tag item where <string> close is expected\n"},
      {"apostrophe in styled text",
       [](XmlBuilder& x) { x.text("it's ", 2).startElement("", "b", {}, 3); }, true,
       "res/values/strings.xml:3: error: Apostrophe not preceded by \\ (in it's )\n"},
      {"bad escape in the text after the last span",
       [](XmlBuilder& x) {
         x.startElement("", "b", {}, 3).text("x", 3).endElement("", "b", 3).text("\\uqq", 8);
       },
       true,
       "res/values/strings.xml:9: error: Bad character in \\u unicode escape sequence (in "
       "\\uqq)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.content, c.withSpans);
    EXPECT_EQ(UNKNOWN_ERROR, p.status);
    // The collector's output has one newline more than the message. Comparing the whole output
    // also proves that no second error was reported.
    EXPECT_EQ(std::string(c.error) + "\n", p.errors);
  }
}

TEST(StyledStringTest, BadDocumentIsReportedButNotAFailure) {
  // A node chunk smaller than a node header ends the document.
  const std::string broken("\x04\x01\x10\x00\x08\x00\x00\x00", 8);
  Parsed p = parse([&](XmlBuilder& x) { x.text("ok", 2).rawNode(broken); });
  // Text gathered before the damage is kept and the status stays good; the collected message,
  // which carries no line number, is the one sign of the bad document.
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("ok", p.text);
  EXPECT_EQ("res/values/strings.xml: error: Error parsing XML\n\n", p.errors);
}

TEST(StyledStringTest, FormatStringSubstitutions) {
  // Apart from date/time patterns, a text passes with at most one substitution or when each one
  // has a position. %% and a % at the very end are not counted. In %2s the 2 is a width, not a
  // position, while %1$-5d has its position ahead of the flag and width.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"%s %d", false},
      {"%1$s %2$d", true},
      {"%d", true},
      {"%d%%", true},
      {"%% %s %%", true},
      {"100%", true},
      {"%s %k", true},  // a date/time pattern
      {"%1$s %<s", false},
      {"%1$s %2s", false},
      {"%-5d and %1$s", false},
      {"%1$-5d and %2$s", true},
      {"%1$tY-%2$tm", true},
      {"%s %", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Parsed p = parse([&](XmlBuilder& x) { x.text(c.text, 3); }, true, true);
    // hasSubstitutionErrors has a status of its own for this refusal, but callers of
    // parseStyledString see UNKNOWN_ERROR.
    EXPECT_EQ(c.ok ? NO_ERROR : UNKNOWN_ERROR, p.status);
    EXPECT_EQ(c.ok ? ""
                   : "res/values/strings.xml:3: error: Multiple substitutions specified in "
                     "non-positional format; did you mean to add the formatted=\"false\" "
                     "attribute?\n\n",
              p.errors);
    // Unless the string is formatted, anything goes.
    EXPECT_EQ(NO_ERROR, parse([&](XmlBuilder& x) { x.text(c.text, 3); }).status);
  }
}

TEST(StyledStringTest, Pseudolocalization) {
  auto styled = [](XmlBuilder& x) {
    x.text("Hello ", 2).startElement("", "b", {}, 2).text("World", 2).endElement("", "b", 2);
  };
  Parsed p = parse(styled, true, false, PSEUDO_ACCENTED);
  EXPECT_EQ(NO_ERROR, p.status);
  EXPECT_EQ("[Ĥéļļö Ŵöŕļð one two]", p.text);
  // The opening bracket shifts everything by one, so the 6-10 of the plain text becomes 7-11.
  EXPECT_EQ("b 7-11\n", p.spans);

  p = parse(styled, true, false, PSEUDO_BIDI);
  EXPECT_EQ("\u200f\u202eHello\u202c\u200f \u200f\u202eWorld\u202c\u200f", p.text);
  // Each word gains two direction marks in front and two behind, and the span includes them. Hello
  // with its marks fills 0 to 8 and the space is 9, so World with its marks fills 10 to 18.
  EXPECT_EQ("b 10-18\n", p.spans);

  // XLIFF content is left alone, and still checked as a format string.
  p = parse(
      [](XmlBuilder& x) {
        x.text("Hi ", 2).startElement(kXliff, "g", {}, 2).text("%s", 2).endElement(kXliff, "g", 2);
      },
      true, true, PSEUDO_ACCENTED);
  // An accented s would no longer be a valid conversion, which is why the content of <g> has to
  // come out unchanged.
  EXPECT_EQ("[Ĥî %s one]", p.text);

  // A reference is never pseudolocalized nor bracketed, with or without
  // white space around it.
  for (PseudolocalizationMethod method : {PSEUDO_ACCENTED, PSEUDO_BIDI}) {
    for (const char* ref : {"@string/other", "\n    @string/other\n"}) {
      p = parse([&](XmlBuilder& x) { x.text(ref, 2); }, true, false, method);
      EXPECT_EQ(NO_ERROR, p.status);
      // The white space around the reference must survive as well, since text without spans is
      // returned raw.
      EXPECT_EQ(ref, p.text);
    }
  }
  // Only the first text decides.
  p = parse(
      [](XmlBuilder& x) {
        x.text("a", 2).startElement("", "b", {}, 2).text("@x", 2).endElement("", "b", 2);
      },
      true, false, PSEUDO_ACCENTED);
  // The first text, "a", is no reference, so the whole string is bracketed and the later "@x" does
  // not exempt it.
  EXPECT_EQ("[å@х one]", p.text);
}

}  // namespace
