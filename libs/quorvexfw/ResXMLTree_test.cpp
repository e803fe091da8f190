/*
 * Checks the compiled XML reader against documents built in memory, both well-formed and
 * deliberately damaged. XmlBuilder produces the bytes, setTo() loads them, next() moves from event
 * to event, and the accessors answer for the event the tree currently stands on, so the order of
 * these calls matters in every test. Damage tests overwrite fields in a finished document at
 * offsets taken from the builder. They then compare status codes and captured stderr text, or walk
 * the whole tree with every accessor to bring out stray reads.
 */
#include "quorvexfw/ResXMLTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResFixtureBuilder.h"
#include "quorvexfw/DynamicRefTable.h"
#include "utils/String8.h"

using namespace quorvex;
using mivo_test::get32;
using mivo_test::put16;
using mivo_test::put32;
using mivo_test::stringAttr;
using mivo_test::typedAttr;
using mivo_test::XmlBuilder;

namespace {

// Used both to build the sample and to look attributes up, so the two sides match by content.
// Tests also take c_str() from it, which stays valid because the string is never changed.
const std::string kNs = "http://schemas.quorvex.com/vix/res/quorvex";

// Takes the length by pointer: it is read only after the accessor has set it.
std::string str(const char16_t* s, const size_t* len) {
  // A null result becomes "<null>", so a missing string shows up as a plain mismatch in an
  // expectation instead of being dereferenced.
  return s != nullptr ? String8(s, *len).string() : "<null>";
}

// A small layout: namespace, root element with attributes of several kinds,
// a child with text, and the matching ends.
XmlBuilder sampleDocument(bool utf8) {
  XmlBuilder b(utf8);
  // Order matters here: tests address attributes by index (orientation 0, background 1, id 2,
  // style 3, width 4) and nodes by offset (namespace 0, LinearLayout 1, TextView 2, text 3).
  // Inserting anything earlier shifts those numbers and breaks the expectations and the patch
  // positions.
  b.startNamespace("quorvex", kNs, 1)
      .startElement("", "LinearLayout",
                    {stringAttr(kNs, "orientation", "vertical", 0x010100c4),
                     typedAttr(kNs, "background", mivo_test::kTypeReference, 0x7f020001, 0x010100d4,
                               "@drawable/bg"),
                     typedAttr("", "id", mivo_test::kTypeReference, 0x7f030000, 0, "@+id/root"),
                     typedAttr("", "style", mivo_test::kTypeDynamicReference, 0x00010002),
                     typedAttr("", "width", mivo_test::kTypeIntDec, 42)},
                    2, "the root")
      .startElement("", "TextView", {}, 7)
      .text("Hi \"there\"", 7)
      .endElement("", "TextView", 8)
      .endElement("", "LinearLayout", 9)
      .endNamespace("quorvex", kNs, 9);
  return b;
}

// Calls every accessor at every event; under the sanitizers this shows any
// read outside the document.
void walkEverything(ResXMLTree& tree) {
  // Callers may pass a tree that has already been walked to its end or that failed to load, so the
  // walk begins by going back to the start.
  tree.restart();
  size_t len = 0;
  // The bound turns a parser that never finishes into a test failure instead of a hang. The intact
  // sample needs only eight calls: seven nodes and the end event.
  for (int steps = 0; steps < 1000; ++steps) {
    const ResXMLParser::event_code_t code = tree.next();
    tree.getComment(&len);
    tree.getLineNumber();
    tree.getText(&len);
    Res_value v;
    tree.getTextValue(&v);
    tree.getNamespacePrefix(&len);
    tree.getNamespaceUri(&len);
    tree.getElementNamespace(&len);
    tree.getElementName(&len);
    // Goes one past the last valid index on purpose. With five attributes i runs from 0 to 5, and
    // at an event without attributes index 0 is still tried.
    for (size_t i = 0; i < tree.getAttributeCount() + 1; ++i) {
      tree.getAttributeNamespace(i, &len);
      tree.getAttributeNamespace8(i, &len);
      tree.getAttributeName(i, &len);
      tree.getAttributeName8(i, &len);
      tree.getAttributeNameResID(i);
      tree.getAttributeStringValue(i, &len);
      tree.getAttributeDataType(i);
      tree.getAttributeData(i);
      tree.getAttributeValue(i, &v);
    }
    tree.indexOfAttribute(kNs.c_str(), "orientation");
    tree.indexOfAttribute(nullptr, "id");
    tree.indexOfID();
    // Tested after the accessors, so they are also called once in the end state or the bad state,
    // where there is no current node to read.
    if (code == ResXMLParser::END_DOCUMENT || code == ResXMLParser::BAD_DOCUMENT) return;
  }
  FAIL() << "parser did not reach the end of the document";
}

}  // namespace

TEST(ResXMLTreeTest, WalksEventsAndReadsNodes) {
  // The same expectations hold for both pool encodings; the trace names the one that failed.
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
    const std::string doc = sampleDocument(utf8).build();
    ResXMLTree tree;
    ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
    EXPECT_EQ(ResXMLParser::START_DOCUMENT, tree.getEventType());
    // Before the first next() there is no current node, and the line number is reported as -1.
    EXPECT_EQ(-1, tree.getLineNumber());
    size_t len = 0;

    ASSERT_EQ(ResXMLParser::START_NAMESPACE, tree.next());
    EXPECT_EQ("quorvex", str(tree.getNamespacePrefix(&len), &len));
    EXPECT_EQ(kNs, str(tree.getNamespaceUri(&len), &len));
    EXPECT_EQ(1, tree.getLineNumber());

    ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
    EXPECT_EQ("LinearLayout", str(tree.getElementName(&len), &len));
    // The element was built with an empty namespace, which is reported as ID -1.
    EXPECT_EQ(-1, tree.getElementNamespaceID());
    EXPECT_EQ("the root", str(tree.getComment(&len), &len));
    EXPECT_EQ(2, tree.getLineNumber());
    ASSERT_EQ(5u, tree.getAttributeCount());
    EXPECT_EQ("orientation", str(tree.getAttributeName(0, &len), &len));
    EXPECT_EQ(kNs, str(tree.getAttributeNamespace(0, &len), &len));
    EXPECT_EQ(0x010100c4u, tree.getAttributeNameResID(0));
    EXPECT_EQ(0x010100d4u, tree.getAttributeNameResID(1));
    EXPECT_EQ(0u, tree.getAttributeNameResID(2));  // name beyond the resource map
    EXPECT_EQ(Res_value::TYPE_STRING, tree.getAttributeDataType(0));
    EXPECT_EQ("vertical", str(tree.getAttributeStringValue(0, &len), &len));
    EXPECT_EQ(Res_value::TYPE_REFERENCE, tree.getAttributeDataType(1));
    EXPECT_EQ(0x7f020001, tree.getAttributeData(1));
    EXPECT_EQ("@drawable/bg", str(tree.getAttributeStringValue(1, &len), &len));
    // Even without a reference table, the stored dynamic type is presented to callers as a plain
    // reference.
    EXPECT_EQ(Res_value::TYPE_REFERENCE, tree.getAttributeDataType(3));  // stored as dynamic
    EXPECT_EQ(-1, tree.getAttributeValueStringID(3));
    Res_value value;
    ASSERT_EQ(static_cast<ssize_t>(sizeof(Res_value)), tree.getAttributeValue(4, &value));
    EXPECT_EQ(Res_value::TYPE_INT_DEC, value.dataType);
    EXPECT_EQ(42u, value.data);
    EXPECT_EQ(8u, value.size);
    // Index 5 is one past the five attributes. Each accessor has its own answer for that:
    // BAD_TYPE, -1 for the name, -2 for the namespace and TYPE_NULL, so callers cannot test for
    // one common value.
    EXPECT_EQ(BAD_TYPE, tree.getAttributeValue(5, &value));
    EXPECT_EQ(-1, tree.getAttributeNameID(5));
    EXPECT_EQ(-2, tree.getAttributeNamespaceID(5));
    EXPECT_EQ(Res_value::TYPE_NULL, tree.getAttributeDataType(5));
    // Results are zero-based attribute indexes: id is the third attribute and style the fourth.
    // The root has no class attribute.
    EXPECT_EQ(2, tree.indexOfID());
    EXPECT_EQ(3, tree.indexOfStyle());
    EXPECT_EQ(NAME_NOT_FOUND, tree.indexOfClass());

    ResXMLParser::ResXMLPosition rootPos;
    // Saved while standing on the LinearLayout start tag and restored further down, after the
    // document has been read to its end.
    tree.getPosition(&rootPos);

    ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
    EXPECT_EQ("TextView", str(tree.getElementName(&len), &len));
    EXPECT_EQ(0u, tree.getAttributeCount());
    EXPECT_EQ(NAME_NOT_FOUND, tree.indexOfID());
    ASSERT_EQ(ResXMLParser::TEXT, tree.next());
    EXPECT_EQ("Hi \"there\"", str(tree.getText(&len), &len));
    EXPECT_EQ(static_cast<ssize_t>(sizeof(Res_value)), tree.getTextValue(&value));
    // Attributes belong to start tags, so a text event reports none.
    EXPECT_EQ(0u, tree.getAttributeCount());
    ASSERT_EQ(ResXMLParser::END_TAG, tree.next());
    EXPECT_EQ("TextView", str(tree.getElementName(&len), &len));
    EXPECT_EQ(8, tree.getLineNumber());
    ASSERT_EQ(ResXMLParser::END_TAG, tree.next());
    ASSERT_EQ(ResXMLParser::END_NAMESPACE, tree.next());
    EXPECT_EQ(kNs, str(tree.getNamespaceUri(&len), &len));
    EXPECT_EQ(ResXMLParser::END_DOCUMENT, tree.next());
    // The end state is sticky: another next() repeats it instead of running on past the last node.
    EXPECT_EQ(ResXMLParser::END_DOCUMENT, tree.next());
    EXPECT_EQ(-1, tree.getLineNumber());
    EXPECT_EQ(-1, tree.getCommentID());

    // Restoring a position makes the node readable at once, without a next(), even from the end
    // state.
    tree.setPosition(rootPos);
    EXPECT_EQ("LinearLayout", str(tree.getElementName(&len), &len));
    // Goes back to before the first node, so the following next() delivers the namespace start
    // again.
    tree.restart();
    EXPECT_EQ(ResXMLParser::START_NAMESPACE, tree.next());

    // A second parser over the same tree keeps its own position.
    ResXMLParser other(tree);
    other.restart();
    EXPECT_EQ(ResXMLParser::START_NAMESPACE, other.next());
    EXPECT_EQ(ResXMLParser::START_TAG, other.next());
    EXPECT_EQ(ResXMLParser::START_NAMESPACE, tree.getEventType());
  }
}

TEST(ResXMLTreeTest, FindsAttributesByNamespaceAndName) {
  // A null ns asks for an attribute without a namespace; expected is the attribute index or
  // NAME_NOT_FOUND. The "widt" row makes sure that a mere prefix of "width" does not match.
  struct Case {
    const char* ns;
    const char* name;
    ssize_t expected;
  };
  const Case cases[] = {
      {kNs.c_str(), "orientation", 0},
      {kNs.c_str(), "background", 1},
      {nullptr, "id", 2},
      {nullptr, "width", 4},
      // A namespace does not match an attribute without one, and vice versa.
      {kNs.c_str(), "id", NAME_NOT_FOUND},
      {nullptr, "orientation", NAME_NOT_FOUND},
      {"http://other", "orientation", NAME_NOT_FOUND},
      {nullptr, "widt", NAME_NOT_FOUND},
      {nullptr, nullptr, NAME_NOT_FOUND},
  };
  for (bool utf8 : {false, true}) {
    const std::string doc = sampleDocument(utf8).build();
    ResXMLTree tree;
    ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
    EXPECT_EQ(NAME_NOT_FOUND, tree.indexOfAttribute(nullptr, "id"));  // not at a start tag
    // Two steps, over the namespace start and onto the root start tag, which carries the
    // attributes being looked up.
    tree.next();
    tree.next();
    for (const Case& c : cases) {
      // The null name needs a substitute here, because appending a null pointer to a std::string
      // is undefined.
      SCOPED_TRACE(std::string(utf8 ? "UTF-8 " : "UTF-16 ") + (c.name ? c.name : "null"));
      EXPECT_EQ(c.expected, tree.indexOfAttribute(c.ns, c.name));
    }
  }
}

TEST(ResXMLTreeTest, IdIndexIsOneBased) {
  XmlBuilder b;
  // None of these attributes is called "id", so a hit can come only from the patched index field
  // and not from a name search.
  b.startElement("", "view",
                 {stringAttr("", "a", "1"), stringAttr("", "b", "2"), stringAttr("", "c", "3")})
      .endElement("", "view");
  std::string doc = b.build();
  // idIndex is at node + 16 (header) + 14.
  put16(doc, b.nodeOffset(0) + 16 + 14, 3);
  ResXMLTree tree;
  ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
  ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
  // The stored 3 means the third attribute, "c", and is returned as zero-based index 2.
  EXPECT_EQ(2, tree.indexOfID());
  EXPECT_EQ(NAME_NOT_FOUND, tree.indexOfClass());
}

TEST(ResXMLTreeTest, TranslatesDynamicReferencesThroughItsTable) {
  XmlBuilder b;
  b.startElement("", "view",
                 {typedAttr("", "lib", mivo_test::kTypeDynamicReference, 0x00010002, 0x00010005),
                  typedAttr("", "app", mivo_test::kTypeReference, 0x7f010003)})
      .endElement("", "view");
  const std::string doc = b.build();
  // Declared before the tree, which is given its address, so the table is destroyed after it. With
  // package 0x05, a reference whose package byte is zero gets that byte filled in: 0x00010002
  // becomes 0x05010002.
  DynamicRefTable table(0x05, false);
  ResXMLTree tree(&table);
  ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
  ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
  // The resource ID of the attribute name is translated as well as the value: 0x00010005 becomes
  // 0x05010005.
  EXPECT_EQ(0x05010005u, tree.getAttributeNameResID(0));
  EXPECT_EQ(Res_value::TYPE_REFERENCE, tree.getAttributeDataType(0));
  EXPECT_EQ(0x05010002, tree.getAttributeData(0));
  Res_value value;
  // getAttributeValue() must agree with the single accessors above: the type turned into a plain
  // reference and the data translated.
  ASSERT_EQ(static_cast<ssize_t>(sizeof(Res_value)), tree.getAttributeValue(0, &value));
  EXPECT_EQ(Res_value::TYPE_REFERENCE, value.dataType);
  EXPECT_EQ(0x05010002u, value.data);
  // Application references stay as they are outside app-as-library mode.
  ASSERT_EQ(static_cast<ssize_t>(sizeof(Res_value)), tree.getAttributeValue(1, &value));
  EXPECT_EQ(0x7f010003u, value.data);
}

TEST(ResXMLTreeTest, SkipsUnknownNodes) {
  mivo_test::ByteWriter unknown;
  // A well-formed node of a type the reader has no event for. The fields up to the fourth make up
  // the 16-byte header, and two more words bring the node to its declared 24 bytes, which the
  // reader needs to find the next node.
  unknown.u16(0x0105);
  unknown.u16(16);
  unknown.u32(24);
  unknown.u32(3);
  unknown.u32(0xFFFFFFFF);
  unknown.u32(0);
  unknown.u32(0);
  XmlBuilder b;
  b.startElement("", "a")
      .rawNode(unknown.data())
      .startElement("", "b")
      .endElement("", "b")
      .endElement("", "a");
  const std::string doc = b.build();
  ResXMLTree tree;
  ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
  size_t len = 0;
  ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
  // Captures just the step that meets the unknown node. That one next() logs it, passes over it
  // and stops at "b". The log shows the type in decimal, so 0x0105 appears as 261.
  testing::internal::CaptureStderr();
  ASSERT_EQ(ResXMLParser::START_TAG, tree.next());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ("b", str(tree.getElementName(&len), &len));
  EXPECT_NE(std::string::npos, log.find("Unknown XML block: header type 261 in node at")) << log;
  EXPECT_EQ(ResXMLParser::END_TAG, tree.next());
  EXPECT_EQ(ResXMLParser::END_TAG, tree.next());
  EXPECT_EQ(ResXMLParser::END_DOCUMENT, tree.next());
}

TEST(ResXMLTreeTest, DocumentWithoutStringPoolIsNotInitialised) {
  mivo_test::ByteWriter node;
  node.u16(0x0103);
  node.u16(16);
  node.u32(24);
  node.u32(1);
  node.u32(0xFFFFFFFF);
  node.u32(0xFFFFFFFF);
  node.u32(0);
  // The body is the same 24-byte node twice, with no string pool before it. The load is expected
  // to report NO_INIT, not the BAD_TYPE used for malformed chunks.
  const std::string doc = mivo_test::makeChunk(0x0003, "", node.data() + node.data());
  ResXMLTree tree;
  EXPECT_EQ(NO_INIT, tree.setTo(doc.data(), doc.size()));
  // A failed load leaves the tree in the bad state at once, and next() does not leave it.
  EXPECT_EQ(ResXMLParser::BAD_DOCUMENT, tree.getEventType());
  EXPECT_EQ(ResXMLParser::BAD_DOCUMENT, tree.next());
}

TEST(ResXMLTreeTest, RejectsCorruptedDocuments) {
  XmlBuilder b = sampleDocument(false);
  const std::string good = b.build();
  const size_t root = b.nodeOffset(1);  // the LinearLayout start tag
  // The extension follows the 16-byte node header. Its field at offset 10 is the attribute record
  // size and the one at 12 the attribute count, so writing 6 there claims one record more than the
  // five present.
  const size_t attrExt = root + 16;
  // The message is searched for as a substring of the log, so a case passes only when the document
  // is refused for the intended reason, not merely refused.
  struct Case {
    const char* what;
    std::string bytes;
    status_t loadError;  // NO_ERROR: loads, but walking ends in BAD_DOCUMENT
    const char* message;
  };
  // Patches a copy and leaves the good document untouched, so each case carries a single defect.
  auto patched16 = [&](size_t offset, uint16_t v) {
    std::string d = good;
    put16(d, offset, v);
    return d;
  };
  auto patched32 = [&](size_t offset, uint32_t v) {
    std::string d = good;
    put32(d, offset, v);
    return d;
  };
  const size_t textNode = b.nodeOffset(3);
  // Offsets 2 and 4 are the file's own header size and total size; the string pool chunk starts at
  // 8, so its size is at 12. Damage to these or to the first node fails in setTo(). Damage to the
  // LinearLayout tag or the text node is met only by next(), so those cases load with NO_ERROR. A
  // start tag cut to 32 bytes, for example, has just 16 left after its header.
  const std::vector<Case> cases = {
      {"shorter than a header", good.substr(0, 6), BAD_TYPE, "Bad XML block: header size"},
      {"size past data", patched32(4, static_cast<uint32_t>(good.size() + 4)), BAD_TYPE,
       "is larger than data size"},
      {"header size past size", patched16(2, 0xFFF0), BAD_TYPE, "is larger than data size"},
      {"header size not aligned", patched16(2, 10), BAD_TYPE, "Bad XML block: header size 10"},
      // A chunk that claims to reach past the end is never examined.
      {"pool chunk lies", patched32(12, 0x10000), BAD_TYPE,
       "Bad XML block: no root element node found"},
      {"pool chunk not aligned", patched32(12, get32(good, 12) - 2), BAD_TYPE, "XML size 0x"},
      {"root node header too small", patched16(b.nodeOffset(0) + 2, 8), BAD_TYPE,
       "ResXMLTree_node header size 0x0008 is too small"},
      {"no nodes", mivo_test::makeChunk(0x0003, "", good.substr(8, b.nodeOffset(0) - 8)), BAD_TYPE,
       "Bad XML block: no root element node found"},
      // A broken start tag after the root is found while walking.
      {"attributes run past node", patched16(attrExt + 12, 6), NO_ERROR,
       "Bad XML block: node attributes use 0x"},
      {"attribute records too small", patched16(attrExt + 10, 8), NO_ERROR,
       "node attribute size 0x8 is too small"},
      {"start tag without room for extension", patched32(root + 4, 32), NO_ERROR,
       "Bad XML start block: node header size 0x10, size 0x20"},
      {"text node too small", patched32(textNode + 4, 20), NO_ERROR,
       "Bad XML block: header type 0x104 in node at"},
      {"text node size past end", patched32(textNode + 4, 0x1000), NO_ERROR,
       "ResXMLTree_node data size 0x1000 extends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResXMLTree tree;
    testing::internal::CaptureStderr();
    const status_t err = tree.setTo(c.bytes.data(), c.bytes.size());
    std::string log;
    if (err == NO_ERROR) {
      ResXMLParser::event_code_t code;
      // Walks to either final event; the check below then insists that it was the bad one.
      while ((code = tree.next()) != ResXMLParser::END_DOCUMENT &&
             code != ResXMLParser::BAD_DOCUMENT) {
      }
      EXPECT_EQ(ResXMLParser::BAD_DOCUMENT, code);
      // The bad state is sticky too: the parser does not resume after a broken node.
      EXPECT_EQ(ResXMLParser::BAD_DOCUMENT, tree.next());
    }
    // Capture spans loading and walking, so the message is found whichever of the two stages
    // reported it.
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.loadError, err);
    if (c.loadError != NO_ERROR) {
      EXPECT_EQ(ResXMLParser::BAD_DOCUMENT, tree.next());
    }
    EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    // Walks again from the start, now with all accessors, because even a rejected document must be
    // harmless to query.
    walkEverything(tree);
  }
}

// Every truncation and every damaged word of a document must load or fail
// cleanly and then be walkable without reading outside it.
TEST(ResXMLTreeTest, SurvivesEveryTruncationAndDamagedWord) {
  for (bool utf8 : {false, true}) {
    const std::string good = sampleDocument(utf8).build();
    // Both ends are included: n = 0 is the empty input and n = good.size() the complete document.
    for (size_t n = 0; n <= good.size(); ++n) {
      // A copy of exactly n bytes, so under the sanitizers a read beyond the cut is caught instead
      // of landing in the rest of the document.
      std::vector<uint8_t> bytes(good.begin(), good.begin() + n);
      ResXMLTree tree;
      testing::internal::CaptureStderr();
      // The status is ignored, since a cut may or may not still load. What counts is that the walk
      // afterwards ends within its step limit.
      tree.setTo(bytes.empty() ? nullptr : bytes.data(), n);
      walkEverything(tree);
      testing::internal::GetCapturedStderr();
    }
    // A spread from zero over small sizes to the 16-bit and 32-bit limits, where size checks and
    // offset sums are most likely to go wrong.
    const uint32_t values[] = {0, 1, 4, 8, 0x14, 0x7F, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
    // Steps by two bytes while writing four, so the 16-bit fields are hit in different pairings.
    // Offset 2, for example, overwrites the second half of one word and the first half of the
    // next. The bound keeps the last write inside the string.
    for (size_t offset = 0; offset + 4 <= good.size(); offset += 2) {
      for (uint32_t v : values) {
        std::string d = good;
        put32(d, offset, v);
        // A std::string keeps a terminator after its contents, which could hide a read one byte
        // too far; the vector's contents end with the document.
        std::vector<uint8_t> heap(d.begin(), d.end());
        ResXMLTree tree;
        testing::internal::CaptureStderr();
        tree.setTo(heap.data(), heap.size());
        walkEverything(tree);
        // Discards the expected log noise and ends the capture. Only one stderr capture can be
        // active at a time, so it has to finish before the next round starts another.
        testing::internal::GetCapturedStderr();
      }
    }
  }
}
