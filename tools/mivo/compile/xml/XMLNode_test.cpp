/*
 * Checks the XML tree from source text to binary document and back. Most tests write a small file,
 * parse it into a tree, often compact white space and give attributes their identifiers and typed
 * values, then flatten the tree and compare what the reader prints, or the raw chunk sizes, with
 * exact expected text. Others build a tree by hand, or feed input that must be refused, and
 * compare the messages collected in a process-wide list; that list has to be drained before the
 * call under test, which errorsOf does. The last tests cover the helpers for namespaces and white
 * space.
 */
#include "compile/xml/XMLNode.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "base/ByteReader.h"
#include "compile/xml/XMLNamespaces.h"
#include "input/CollectedErrors_test.h"
#include "input/MivoFile.h"
#include "inspect/XMLPrint.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;
using mivo_test::TempDir;
using mivo_test::writeFile;

namespace {

// The errors that `fn` adds to the process-wide list.
template <typename Fn>
std::string errorsOf(Fn fn) {
  // The result of this first call is dropped on purpose: it drains messages left by earlier code,
  // so that the second call returns just what fn added.
  newCollectedErrors();
  fn();
  return newCollectedErrors();
}

// Gives each test its own temporary directory. Source files default to main.xml in it, and path()
// yields the same name, which is how the expected messages can spell out the full path.
class XMLNodeTest : public testing::Test {
 protected:
  // Calling this again with the same name replaces the file's text, and the loops over cases rely
  // on that. A returned file should therefore be parsed before the next call that uses its name.
  sp<MivoFile> source(const std::string& text, const std::string& name = "main.xml") {
    const std::string path = mDir.file(name);
    writeFile(path, text);
    return new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8("layout"));
  }
  std::string path(const std::string& name = "main.xml") const { return mDir.file(name); }

  sp<XMLNode> parse(const std::string& text) {
    sp<XMLNode> root = XMLNode::parse(source(text));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A null root still reaches the caller, so a test that goes on to use it has
    // to check it again.
    EXPECT_NE(root, nullptr) << newCollectedErrors();
    return root;
  }

  TempDir mDir;
};

// Flattens `root` and prints it as `dump xmltree` and `dump xmlstrings` do.
std::string dumped(const sp<XMLNode>& root, bool stripComments = false, bool stripRaw = false) {
  // The result is the printed tree followed directly by the printed pool, so a test that cares
  // about the tree alone cuts the text at "String pool". Standard output is captured meanwhile,
  // and googletest allows one capture at a time, so this must not be called inside another one.
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  EXPECT_EQ(NO_ERROR, root->flatten(out, stripComments, stripRaw));
  ResXMLTree tree;
  EXPECT_EQ(NO_ERROR, tree.setTo(out->getData(), out->getSize(), true));
  testing::internal::CaptureStdout();
  printXMLBlock(&tree);
  printStringPool(&tree.getStrings());
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A layout that uses the platform, app and tools namespaces, comments, text
// and the plain id, class and style attributes.
const char kLayout[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- Main screen -->\n"
    "<LinearLayout xmlns:quorvex=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
    "    xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\"\n"
    "    xmlns:tools=\"http://schemas.quorvex.com/tools\"\n"
    "    quorvex:layout_width=\"match_parent\" tools:context=\".Main\"\n"
    "    quorvex:orientation=\"vertical\" app:tint=\"@color/accent\">\n"
    "  <TextView id=\"@+id/title\" class=\"big\" style=\"@style/Title\"\n"
    "      quorvex:text=\"Hello\" />\n"
    "  <Button quorvex:text=\"Go\">  Press  me\n"
    "  <!-- pressed -->\n"
    "  </Button>\n"
    "</LinearLayout>\n";

// Both the namespace and the name must match for an attribute to get the identifier; an empty
// namespace stands for an attribute without prefix.
struct AttrId {
  const char* ns;
  const char* name;
  uint32_t id;
};

// Gives every attribute that matches an entry its identifier, as identifier
// assignment would.
void assignIds(const sp<XMLNode>& node, const std::vector<AttrId>& ids) {
  // The index stays valid while identifiers are handed out: setting one changes the order in the
  // flattened output, not the positions in getAttributes().
  for (size_t i = 0; i < node->getAttributes().size(); ++i) {
    const XMLNode::attribute_entry& attr = node->getAttributes()[i];
    for (const AttrId& id : ids) {
      if (attr.ns == String16(id.ns) && attr.name == String16(id.name)) {
        // A fatal failure here returns from this one call; the callers up the recursion carry on
        // with their remaining children.
        ASSERT_EQ(NO_ERROR, node->setAttributeResID(i, id.id));
      }
    }
  }
  for (const sp<XMLNode>& child : node->getChildren()) assignIds(child, ids);
}

// The attributes id, class and style are left out, so they stay without identifier and sort behind
// the listed ones. "text" occurs on two elements with one identifier and so takes a single pool
// position and a single entry in the resource map.
const std::vector<AttrId> kLayoutIds = {
    {RESOURCES_QUORVEX_NAMESPACE, "layout_width", 0x010100f4},
    {RESOURCES_QUORVEX_NAMESPACE, "orientation", 0x010100c4},
    {RESOURCES_QUORVEX_NAMESPACE, "text", 0x0101014f},
    {RESOURCES_PREFIX_AUTO_PACKAGE, "tint", 0x7f010000},
};

// Fills in the typed value by hand and leaves the attribute's source string alone, so the dump
// shows both, for example (type 0x10)0x1 together with Raw: "vertical".
void setValue(XMLNode* node, const char* ns, const char* name, uint8_t type, uint32_t data) {
  XMLNode::attribute_entry* attr = node->editAttribute(String16(ns), String16(name));
  ASSERT_NE(nullptr, attr);
  attr->value.size = sizeof(Res_value);
  attr->value.dataType = type;
  attr->value.data = data;
}

// The layout with identifiers and a few typed values, as the compiler would
// have it just before flattening.
sp<XMLNode> compiledLayout(XMLNode* root) {
  // Changes the given tree in place, which is why the tests can ignore the returned pointer and go
  // on with their own.
  root->removeWhitespace(true);
  assignIds(root, kLayoutIds);
  // The element sits inside the namespace declarations of the document, so it is searched for by
  // name at any depth rather than taken to be the root. TextView is its direct child, for which
  // getChildElement is enough.
  sp<XMLNode> layout = root->searchElement(String16(), String16("LinearLayout"));
  EXPECT_NE(nullptr, layout);
  setValue(layout.get(), RESOURCES_QUORVEX_NAMESPACE, "layout_width", Res_value::TYPE_INT_DEC,
           0xffffffff);
  setValue(layout.get(), RESOURCES_QUORVEX_NAMESPACE, "orientation", Res_value::TYPE_INT_DEC, 1);
  sp<XMLNode> text = layout->getChildElement(String16(), String16("TextView"));
  EXPECT_NE(nullptr, text);
  // A typed value on an attribute without identifier. It prints as @0x7f020000, and the stripping
  // test depends on its raw text surviving.
  setValue(text.get(), "", "id", Res_value::TYPE_REFERENCE, 0x7f020000);
  return root;
}

// In the source layout_width comes before orientation, but 0x010100c4 is less than 0x010100f4, so
// orientation is printed first. The comment inside Button has no element after it there and so is
// attached to Button itself. Button's text has its leading two spaces cut to one and the white
// space around the comment cut to one newline, while the two spaces between the words stay.
const char kLayoutTree[] =
    "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
    "  N: app=http://schemas.quorvex.com/vix/res-auto\n"
    "     <!--  Main screen  -->\n"
    "    E: LinearLayout (line=3)\n"
    "      A: quorvex:orientation(0x010100c4)=(type 0x10)0x1 (Raw: \"vertical\")\n"
    "      A: quorvex:layout_width(0x010100f4)=(type 0x10)0xffffffff (Raw: \"match_parent\")\n"
    "      A: app:tint(0x7f010000)=\"@color/accent\" (Raw: \"@color/accent\")\n"
    "      E: TextView (line=8)\n"
    "        A: quorvex:text(0x0101014f)=\"Hello\" (Raw: \"Hello\")\n"
    "        A: id=@0x7f020000 (Raw: \"@+id/title\")\n"
    "        A: class=\"big\" (Raw: \"big\")\n"
    "        A: style=\"@style/Title\" (Raw: \"@style/Title\")\n"
    "       <!--  pressed  -->\n"
    "      E: Button (line=10)\n"
    "        A: quorvex:text(0x0101014f)=\"Go\" (Raw: \"Go\")\n"
    "        C: \" Press  me\\n\"\n";

// Names with identifiers first, in document order, then everything else in
// document order; the tools namespace is nowhere.
const char kLayoutStrings[] =
    "String #0: layout_width\n"
    "String #1: orientation\n"
    "String #2: tint\n"
    "String #3: text\n"
    "String #4: quorvex\n"
    "String #5: http://schemas.quorvex.com/vix/res/quorvex\n"
    "String #6: \n"
    "String #7: app\n"
    "String #8: http://schemas.quorvex.com/vix/res-auto\n"
    "String #9: LinearLayout\n"
    "String #10:  Main screen \n"
    "String #11: match_parent\n"
    "String #12: vertical\n"
    "String #13: @color/accent\n"
    "String #14: id\n"
    "String #15: class\n"
    "String #16: style\n"
    "String #17: TextView\n"
    "String #18: @+id/title\n"
    "String #19: big\n"
    "String #20: @style/Title\n"
    "String #21: Hello\n"
    "String #22: Button\n"
    "String #23:  pressed \n"
    "String #24: Go\n"
    "String #25:  Press  me\n\n";

// Flattens one tree twice, changing nothing but the pool's encoding in between. The tree text and
// the order of the strings must be identical; the pool shrinks from 752 to 468 bytes, as these
// strings are ASCII and need one byte per character instead of two.
TEST_F(XMLNodeTest, LayoutRoundTripsThroughTheReader) {
  sp<XMLNode> root = parse(kLayout);
  ASSERT_NE(nullptr, root);
  compiledLayout(root.get());
  EXPECT_EQ(std::string(kLayoutTree) +
                "String pool of 26 unique UTF-16 non-sorted strings, 26 entries and 0 styles "
                "using 752 bytes:\n" +
                kLayoutStrings,
            dumped(root));

  // The same document with a UTF-8 pool reads the same.
  root->setUTF8(true);
  EXPECT_EQ(std::string(kLayoutTree) +
                "String pool of 26 unique UTF-8 non-sorted strings, 26 entries and 0 styles "
                "using 468 bytes:\n" +
                kLayoutStrings,
            dumped(root));
}

// Walks the node chunks after the pool and resource map: their types and
// sizes, which the printout does not show.
std::vector<std::pair<uint16_t, uint32_t>> nodeChunks(const std::string& doc, size_t from) {
  // The offset must be that of the first node chunk. Each step reads a 16-bit type at byte 0 and a
  // 32-bit size at byte 4, then moves on by that size; the loop condition makes sure that those 8
  // bytes are there.
  std::vector<std::pair<uint16_t, uint32_t>> chunks;
  for (size_t at = from; at + 8 <= doc.size();) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(doc.data()) + at;
    const uint32_t size = base::loadLE32(p + 4);
    chunks.emplace_back(base::loadLE16(p), size);
    // A size of zero would never advance the offset, so the walk stops; the zero entry stays in
    // the list and makes the comparison fail.
    if (size == 0) break;
    at += size;
  }
  return chunks;
}

TEST_F(XMLNodeTest, ChunkLayoutOfTheLayout) {
  sp<XMLNode> root = parse(kLayout);
  ASSERT_NE(nullptr, root);
  compiledLayout(root.get());
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  out->writeData("pre", 3);  // the document is appended to what is there
  ASSERT_EQ(NO_ERROR, root->flatten(out, false, false));
  // Drops the three bytes written beforehand, so that all offsets below count from the start of
  // the document. The size in its header must cover the document alone, without that prefix.
  const std::string doc =
      std::string(static_cast<const char*>(out->getData()), out->getSize()).substr(3);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(doc.data());

  EXPECT_EQ(0x00080003u, base::loadLE32(bytes));  // RES_XML_TYPE, header size 8
  EXPECT_EQ(doc.size(), base::loadLE32(bytes + 4));
  // The pool chunk follows the 8-byte document header and holds its size at its own byte 4, hence
  // offset 12.
  const uint32_t poolSize = base::loadLE32(bytes + 12);
  EXPECT_EQ(752u, poolSize);
  EXPECT_EQ(0u, base::loadLE32(bytes + 8 + 16));  // UTF-16 flags
  // The resource map: one identifier per name that has one, in pool order.
  const uint8_t* map = bytes + 8 + poolSize;
  // One 32-bit read covers two 16-bit fields: type 0x0180 in the low half and header size 8 in the
  // high half.
  EXPECT_EQ(0x00080180u, base::loadLE32(map));
  // 8 bytes of header and four identifiers of 4 bytes each. Their order is that of the names in
  // the pool and not ascending, since a name and its identifier are matched by position.
  EXPECT_EQ(24u, base::loadLE32(map + 4));
  const uint32_t ids[] = {0x010100f4, 0x010100c4, 0x7f010000, 0x0101014f};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(ids[i], base::loadLE32(map + 8 + 4 * i));

  // A start tag takes 36 bytes and 20 more for each attribute: 96 for LinearLayout, 116 for
  // TextView, 56 for Button. LinearLayout counts three attributes although its source has four,
  // because tools:context is dropped. The namespaces are closed at the end by two 0x0101 chunks,
  // one for each 0x0100 at the start.
  const std::vector<std::pair<uint16_t, uint32_t>> expected = {
      {0x0100, 24},                                  // quorvex
      {0x0100, 24},                                  // app (tools has no chunk)
      {0x0102, 36 + 3 * 20},                         // LinearLayout
      {0x0102, 36 + 4 * 20},                         // TextView
      {0x0103, 24},          {0x0102, 36 + 1 * 20},  // Button
      {0x0104, 28},          {0x0103, 24},          {0x0103, 24}, {0x0101, 24}, {0x0101, 24},
  };
  EXPECT_EQ(expected, nodeChunks(doc, 8 + poolSize + 24));

  ResXMLTree tree;
  ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
  // Steps over the two namespace events that come before LinearLayout.
  while (tree.next() != ResXMLParser::START_TAG) {
  }
  EXPECT_EQ(NAME_NOT_FOUND, tree.indexOfID());
  ASSERT_EQ(ResXMLParser::START_TAG, tree.next());  // TextView
  // Attribute indexes follow the flattened order, not the source. TextView's text has an
  // identifier and moves to index 0, so id, written first in the source, is found at 1, with class
  // and style after it.
  EXPECT_EQ(1, tree.indexOfID());
  EXPECT_EQ(2, tree.indexOfClass());
  EXPECT_EQ(3, tree.indexOfStyle());
}

// With no identifier anywhere the map is left out altogether rather than written empty, so the
// nodes begin right after the pool, at 8 + poolSize. The sizes are 36 + 20 for the element with
// one attribute and 36 for the one with none.
TEST_F(XMLNodeTest, DocumentWithoutIdentifiersHasNoResourceMap) {
  sp<XMLNode> root = parse("<a b=\"1\"><c/></a>");
  ASSERT_NE(nullptr, root);
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  ASSERT_EQ(NO_ERROR, root->flatten(out, false, false));
  const std::string doc(static_cast<const char*>(out->getData()), out->getSize());
  const uint32_t poolSize = base::loadLE32(reinterpret_cast<const uint8_t*>(doc.data()) + 12);
  const std::vector<std::pair<uint16_t, uint32_t>> expected = {
      {0x0102, 56}, {0x0102, 36}, {0x0103, 24}, {0x0103, 24}};
  EXPECT_EQ(expected, nodeChunks(doc, 8 + poolSize));
}

TEST_F(XMLNodeTest, StrippingCommentsAndRawValues) {
  // The pool drops from 26 strings to 22: the two comments go, and so do "match_parent" and
  // "vertical", which nothing refers to once their attributes keep just the typed value. A
  // stripped string must not linger in the pool.
  sp<XMLNode> root = parse(kLayout);
  ASSERT_NE(nullptr, root);
  compiledLayout(root.get());
  // Typed values of identified attributes lose their text; strings, and
  // attributes without identifier, keep it.
  EXPECT_EQ(
      "N: quorvex=http://schemas.quorvex.com/vix/res/quorvex\n"
      "  N: app=http://schemas.quorvex.com/vix/res-auto\n"
      "    E: LinearLayout (line=3)\n"
      "      A: quorvex:orientation(0x010100c4)=(type 0x10)0x1\n"
      "      A: quorvex:layout_width(0x010100f4)=(type 0x10)0xffffffff\n"
      "      A: app:tint(0x7f010000)=\"@color/accent\" (Raw: \"@color/accent\")\n"
      "      E: TextView (line=8)\n"
      "        A: quorvex:text(0x0101014f)=\"Hello\" (Raw: \"Hello\")\n"
      "        A: id=@0x7f020000 (Raw: \"@+id/title\")\n"
      "        A: class=\"big\" (Raw: \"big\")\n"
      "        A: style=\"@style/Title\" (Raw: \"@style/Title\")\n"
      "      E: Button (line=10)\n"
      "        A: quorvex:text(0x0101014f)=\"Go\" (Raw: \"Go\")\n"
      "        C: \" Press  me\\n\"\n"
      "String pool of 22 unique UTF-16 non-sorted strings, 22 entries and 0 styles using 636 "
      "bytes:\n"
      "String #0: layout_width\nString #1: orientation\nString #2: tint\nString #3: text\n"
      "String #4: quorvex\nString #5: http://schemas.quorvex.com/vix/res/quorvex\n"
      "String #6: \nString #7: app\nString #8: http://schemas.quorvex.com/vix/res-auto\n"
      "String #9: LinearLayout\nString #10: @color/accent\nString #11: id\nString #12: class\n"
      "String #13: style\nString #14: TextView\nString #15: @+id/title\nString #16: big\n"
      "String #17: @style/Title\nString #18: Hello\nString #19: Button\nString #20: Go\n"
      "String #21:  Press  me\n\n",
      dumped(root, true, true));
}

// Identifier-carrying attributes come first, by identifier, whatever their
// place in the source; an identifier given later moves the attribute.
TEST_F(XMLNodeTest, AttributeOrderFollowsIdentifiers) {
  sp<XMLNode> root = XMLNode::newElement(String8("hand.xml"), String16(), String16("view"));
  const String16 ns(RESOURCES_QUORVEX_NAMESPACE);
  ASSERT_EQ(NO_ERROR, root->addAttribute(String16(), String16("b"), String16("1")));
  ASSERT_EQ(NO_ERROR, root->addAttribute(ns, String16("second"), String16("2")));
  ASSERT_EQ(NO_ERROR, root->addAttribute(ns, String16("first"), String16("3")));
  ASSERT_EQ(NO_ERROR, root->addAttribute(String16(), String16("gone"), String16("4")));
  ASSERT_EQ(NO_ERROR, root->addAttribute(String16(), String16("c"), String16("5")));
  // The indexes are those of insertion: b is 0, second 1, first 2, gone 3, c 4. Giving "second"
  // its identifier does not move it, so index 2 in the next call still means "first".
  ASSERT_EQ(NO_ERROR, root->setAttributeResID(1, 0x01010001));
  ASSERT_EQ(NO_ERROR, root->setAttributeResID(2, 0x01010000));
  // Removal closes the gap: "c" moves from 4 to 3, and so index 4 is out of range for both calls
  // that follow.
  ASSERT_EQ(NO_ERROR, root->removeAttribute(3));
  ASSERT_EQ(BAD_INDEX, root->removeAttribute(4));
  ASSERT_EQ(BAD_INDEX, root->setAttributeResID(4, 0x01010002));
  // The two orders differ. The attributes are sorted by identifier, which puts "first" ahead of
  // "second", while the pool keeps the names in document order, with "second" as string 0.
  EXPECT_EQ(
      "E: view (line=0)\n"
      "  A: http://schemas.quorvex.com/vix/res/quorvex:first(0x01010000)=\"3\" (Raw: \"3\")\n"
      "  A: http://schemas.quorvex.com/vix/res/quorvex:second(0x01010001)=\"2\" (Raw: \"2\")\n"
      "  A: b=\"1\" (Raw: \"1\")\n"
      "  A: c=\"5\" (Raw: \"5\")\n"
      "String pool of 10 unique UTF-16 non-sorted strings, 10 entries and 0 styles using 236 "
      "bytes:\n"
      "String #0: second\nString #1: first\nString #2: b\nString #3: c\nString #4: view\n"
      "String #5: 1\nString #6: http://schemas.quorvex.com/vix/res/quorvex\nString #7: 2\n"
      "String #8: 3\nString #9: 5\n",
      dumped(root));

  // Taking the identifier away puts the attribute back in document order.
  ASSERT_EQ(NO_ERROR, root->setAttributeResID(1, 0));
  const std::string again = dumped(root);
  // "first" still has its identifier and stays in front. "second" is back between b and c, the
  // place it was inserted at, so the original order was not lost by sorting.
  EXPECT_NE(std::string::npos, again.find("  A: b=\"1\" (Raw: \"1\")\n"
                                          "  A: http://schemas.quorvex.com/vix/res/quorvex:"
                                          "second=\"2\" (Raw: \"2\")\n"
                                          "  A: c="))
      << again;
}

TEST_F(XMLNodeTest, OneNameWithTwoIdentifiersTakesTwoPositions) {
  sp<XMLNode> root = parse(
      "<a xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\"\n"
      "   xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\">\n"
      "  <b q:color=\"1\" app:color=\"2\" color=\"3\"/>\n"
      "  <c q:color=\"4\"/>\n"
      "</a>\n");
  ASSERT_NE(nullptr, root);
  root->removeWhitespace(true);
  // The map ties one identifier to one pool position, so equal names with different identifiers
  // cannot share a string. Here q:color takes position 0 and app:color position 1.
  assignIds(root, {{RESOURCES_QUORVEX_NAMESPACE, "color", 0x01010010},
                   {RESOURCES_PREFIX_AUTO_PACKAGE, "color", 0x7f010000}});
  const std::string out = dumped(root);
  // The plain "color" must not share a position the map gives an identifier.
  EXPECT_NE(std::string::npos, out.find("String #0: color\nString #1: color\n"
                                        "String #2: q\n"))
      << out;
  // The map covers positions 0 and 1, so the "color" without identifier gets a third copy further
  // on. The q:color of element c has the same name and identifier as the first one and reuses
  // position 0.
  EXPECT_NE(std::string::npos, out.find("String #8: color\n")) << out;
  EXPECT_NE(std::string::npos, out.find("        A: q:color(0x01010010)=\"1\" (Raw: \"1\")\n"
                                        "        A: app:color(0x7f010000)=\"2\" (Raw: \"2\")\n"
                                        "        A: color=\"3\" (Raw: \"3\")\n"
                                        "      E: c (line=4)\n"
                                        "        A: q:color(0x01010010)=\"4\" (Raw: \"4\")\n"))
      << out;
}

// The automatic-package namespace and the package's own one name the same
// attribute: the second is refused and reported, never filed twice.
TEST_F(XMLNodeTest, TwoAttributesWithOneIdentifierAreADuplicate) {
  sp<XMLNode> root = parse(
      "<a xmlns:own=\"http://schemas.quorvex.com/vix/res/com.example\"\n"
      "   xmlns:app=\"http://schemas.quorvex.com/vix/res-auto\">\n"
      "  <b app:color=\"1\" own:color=\"2\"/>\n"
      "</a>\n");
  ASSERT_NE(nullptr, root);
  root->removeWhitespace(true);
  sp<XMLNode> b = root->searchElement(String16(), String16("b"));
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(NO_ERROR, b->setAttributeResID(0, 0x7f010000));
  // Setting the same identifier on the same attribute must succeed: an attribute does not count as
  // a duplicate of itself.
  ASSERT_EQ(NO_ERROR, b->setAttributeResID(0, 0x7f010000));  // again: no change
  // Starts at a value that is no valid index here, so that the 0 checked below shows the call
  // really filled it in.
  size_t other = 99;
  EXPECT_EQ(ALREADY_EXISTS, b->setAttributeResID(1, 0x7f010000, &other));
  EXPECT_EQ(0u, other);
  // A refused identifier leaves the attribute as it was, without one, which is why the tree can
  // still be flattened afterwards.
  EXPECT_EQ(0u, b->getAttributes()[1].nameResId);
  EXPECT_EQ(path() +
                ":3: error: Duplicate attribute "
                "'http://schemas.quorvex.com/vix/res/com.example:color' (also given as "
                "'http://schemas.quorvex.com/vix/res-auto:color')\n",
            errorsOf([&] { b->reportDuplicateAttribute(1, other); }));
  // The tree is still whole and flattens.
  const std::string out = dumped(root);
  EXPECT_NE(std::string::npos, out.find("        A: app:color(0x7f010000)=\"1\" (Raw: \"1\")\n"
                                        "        A: own:color=\"2\" (Raw: \"2\")\n"))
      << out;
}

TEST_F(XMLNodeTest, WhitespaceIsCompacted) {
  // A run of white space at either end is cut to the one character next to the text: "\n\t x"
  // keeps the space, "a\n\n" keeps the first newline. Runs between words stay as they are. Text
  // that is all white space is removed when stripAll is set and becomes a single space otherwise.
  const struct Case {
    const char* text;
    bool stripAll;
    const char16_t* expected;  // null: the text node is gone
  } cases[] = {
      {"  hello  world \n", true, u" hello  world "},
      {"  hello  world \n", false, u" hello  world "},
      {"\n   ", true, nullptr},
      {"\n   ", false, u" "},
      {"\thi", true, u"\thi"},
      {"a\n\n", false, u"a\n"},
      {"\n\t x \t\n", true, u" x "},
      // Only ASCII white space counts.
      {"\xc2\xa0x\xc2\xa0", true, u"\u00a0x\u00a0"},
      {"\xc2\xa0", true, u"\u00a0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sp<XMLNode> root = parse(std::string("<a>") + c.text + "</a>");
    ASSERT_NE(nullptr, root);
    root->removeWhitespace(c.stripAll);
    if (c.expected == nullptr) {
      EXPECT_TRUE(root->getChildren().isEmpty());
      continue;
    }
    ASSERT_EQ(1u, root->getChildren().size());
    EXPECT_EQ(String16(c.expected), root->getChildren()[0]->getCData());
  }
}

TEST_F(XMLNodeTest, TextPiecesFormOneNodeWithItsFirstLine) {
  // Expat may deliver this text in several pieces, around the entity and the comment, yet it has
  // to end up in one node. The spaces on both sides of the comment are kept, hence two of them in
  // "&  two". The three children are this text, the element b and "three".
  sp<XMLNode> root = parse("<a>\n  one &amp; <!-- c --> two\n<b/>three</a>");
  ASSERT_NE(nullptr, root);
  ASSERT_EQ(3u, root->getChildren().size());
  const sp<XMLNode>& text = root->getChildren()[0];
  EXPECT_EQ(XMLNode::TYPE_CDATA, text->getType());
  EXPECT_EQ(String16("\n  one &  two\n"), text->getCData());
  EXPECT_EQ(1, text->getStartLineNumber());
  // The comment waited for the next element.
  EXPECT_EQ(String16(" c "), root->getChildren()[1]->getComment());
  EXPECT_EQ(3, root->getChildren()[1]->getStartLineNumber());
}

TEST_F(XMLNodeTest, ParseErrorsNameFileAndLine) {
  const struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"<a><b></a>", 1, "mismatched tag"},
      {"<a>\n<p:b/></a>", 2, "unbound prefix"},
      {"<a>\x01</a>", 1, "not well-formed (invalid token)"},
      {"<a>\n\xff</a>", 2, "not well-formed (invalid token)"},
      {"", 1, "no element found"},
      {"<a/>\n<b/>", 2, "junk after document element"},
      {"<a x=\"1\" x=\"2\"/>", 1, "duplicate attribute"},
      {"<a>&undefined;</a>", 1, "undefined entity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sp<XMLNode> root;
    // Every case is written to the same main.xml, so path() is right for all of them. The parse
    // has to fail as a whole: no partial tree comes back, and exactly one message is reported.
    const std::string errors = errorsOf([&] { root = XMLNode::parse(source(c.text)); });
    EXPECT_EQ(nullptr, root);
    EXPECT_EQ(
        path() + ":" + std::to_string(c.line) + ": error: Error parsing XML: " + c.message + "\n\n",
        errors);
  }

  // This file is never written. The failure happens before any line is read, so the message
  // carries the file name without a line number.
  sp<MivoFile> missing =
      new MivoFile(String8(path("none.xml").c_str()), MivoGroupEntry(), String8());
  EXPECT_EQ(path("none.xml") + ": error: Unable to open file for read: No such file or directory\n",
            errorsOf([&] { EXPECT_EQ(nullptr, XMLNode::parse(missing)); }));
}

// Later passes walk the tree recursively; nesting is bounded well inside
// what the stack takes (the deepest accepted tree flattens and is freed here).
TEST_F(XMLNodeTest, NestingIsBounded) {
  const auto nested = [](int depth) {
    std::string text = "<a>\n";
    for (int i = 1; i < depth; ++i) text += "<b>";
    for (int i = 1; i < depth; ++i) text += "</b>";
    return text + "</a>";
  };
  // Exactly at the limit, so compacting, cloning, flattening and destroying all recurse as deep as
  // they ever may. One level more is refused during the parse, before any of them runs.
  sp<XMLNode> root = parse(nested(1024));
  ASSERT_NE(nullptr, root);
  root->removeWhitespace(true);
  sp<XMLNode> copy = root->clone();
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  EXPECT_EQ(NO_ERROR, copy->flatten(out, false, false));

  EXPECT_EQ(path() + ":2: error: XML nested deeper than 1024 levels\n",
            errorsOf([&] { EXPECT_EQ(nullptr, XMLNode::parse(source(nested(1025)))); }));
}

TEST_F(XMLNodeTest, EntitiesCannotAmplifyOrReachOutside) {
  std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY x0 \"lol\">\n";
  for (int i = 1; i <= 9; ++i) {
    laughs += "<!ENTITY x" + std::to_string(i) + " \"";
    // Each entity refers ten times to the one before, so x9 would expand to 10^9 copies of "lol",
    // about 3 GB, from a file of well under a kilobyte. The parse must stop early with an error
    // instead of building that text.
    for (int j = 0; j < 10; ++j) laughs += "&x" + std::to_string(i - 1) + ";";
    laughs += "\">\n";
  }
  laughs += "]>\n<a>&x9;</a>\n";
  const std::string errors = errorsOf([&] { EXPECT_EQ(nullptr, XMLNode::parse(source(laughs))); });
  EXPECT_NE(std::string::npos,
            errors.find("error: Error parsing XML: limit on input amplification factor"))
      << errors;

  // Neither an external entity nor an external DTD is read.
  writeFile(path("secret.txt"), "SECRET");
  // Both files lie next to main.xml, where the relative names in the documents point, so their
  // text could show up if such references were followed.
  writeFile(path("ext.dtd"), "<!ENTITY z \"SECRET\">");
  for (const char* text : {"<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]>\n<a>[&e;]</a>",
                           "<!DOCTYPE a SYSTEM \"ext.dtd\">\n<a>[&z;]</a>"}) {
    SCOPED_TRACE(text);
    sp<XMLNode> root = parse(text);
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->getChildren().size());
    // The reference vanishes without an error, and the text on either side of it joins into one
    // node.
    EXPECT_EQ(String16("[]"), root->getChildren()[0]->getCData());
  }
}

// xmlns="" takes the default namespace back; there is no URI to write, and
// what it encloses is kept.
TEST_F(XMLNodeTest, ResettingTheDefaultNamespaceKeepsTheElements) {
  sp<XMLNode> root;
  const std::string errors =
      errorsOf([&] { root = parse("<a xmlns=\"urn:x\"><b xmlns=\"\"><c/></b><d/></a>"); });
  EXPECT_EQ("", errors);
  ASSERT_NE(nullptr, root);
  // Elements b and c print without a prefix, as the inner declaration applies to both, and d after
  // them is in urn:x again. There is one N line in all: the reset produces no namespace node of
  // its own.
  EXPECT_EQ(
      "N: <DEF>=urn:x\n"
      "  E: <DEF>:a (line=1)\n"
      "    E: b (line=1)\n"
      "      E: c (line=1)\n"
      "    E: <DEF>:d (line=1)\n",
      dumped(root).substr(0, dumped(root).find("String pool")));
}

TEST_F(XMLNodeTest, EditingTheTree) {
  const String8 file("hand.xml");
  const String16 ns("urn:n");
  sp<XMLNode> root = XMLNode::newElement(file, String16(), String16("root"));
  sp<XMLNode> text = XMLNode::newCData(file);
  text->setStartLineNumber(7);
  text->appendChars(String16("hi"));
  ASSERT_EQ(NO_ERROR, root->addChild(text));
  ASSERT_EQ(NO_ERROR, root->addChild(XMLNode::newElement(file, ns, String16("last"))));
  // Inserting at 0 shifts the others, so the children are now first, the text and last, at 0, 1
  // and 2. The element "deep" is added below index 2 and is thus a grandchild of the root.
  ASSERT_EQ(NO_ERROR, root->insertChildAt(XMLNode::newElement(file, ns, String16("first")), 0));
  sp<XMLNode> nested = XMLNode::newElement(file, ns, String16("deep"));
  root->getChildren()[2]->addChild(nested);
  EXPECT_EQ(BAD_INDEX, root->insertChildAt(XMLNode::newCData(file), 9));

  // searchElement tests the node itself and goes down to any depth, whereas getChildElement looks
  // at direct children, so it finds "first" but not "deep". Both compare the namespace too: "deep"
  // with an empty one is not found.
  EXPECT_EQ(nested, root->searchElement(ns, String16("deep")));
  EXPECT_EQ(root, root->searchElement(String16(), String16("root")));
  EXPECT_EQ(nullptr, root->searchElement(String16(), String16("deep")));
  EXPECT_EQ(nullptr, root->getChildElement(ns, String16("deep")));
  EXPECT_EQ(root->getChildren()[0], root->getChildElement(ns, String16("first")));

  // Text nodes take no children and no attributes; elements take no text.
  EXPECT_EQ(
      "hand.xml:7: error: Child to CDATA node.\n"
      "hand.xml:7: error: Child to CDATA node.\n"
      "hand.xml:0: error: Adding characters to element node.\n",
      errorsOf([&] {
        EXPECT_EQ(UNKNOWN_ERROR, text->addChild(XMLNode::newCData(file)));
        EXPECT_EQ(UNKNOWN_ERROR, text->addAttribute(String16(), String16("a"), String16("b")));
        root->appendChars(String16("x"));
      }));
  // The node's kind is checked before the index, so the result is UNKNOWN_ERROR and not the
  // BAD_INDEX an element gives for an index out of range.
  EXPECT_EQ(UNKNOWN_ERROR, text->removeAttribute(0));

  // Tools attributes leave no trace.
  ASSERT_EQ(NO_ERROR, root->addAttribute(String16(RESOURCES_TOOLS_NAMESPACE), String16("ignore"),
                                         String16("all")));
  EXPECT_TRUE(root->getAttributes().isEmpty());
  ASSERT_EQ(NO_ERROR, root->addAttribute(ns, String16("a"), String16("1")));
  ASSERT_NE(nullptr, root->editAttribute(ns, String16("a")));
  EXPECT_EQ(nullptr, root->getAttribute(String16(), String16("a")));

  root->appendComment(String16("one"));
  root->appendComment(String16("two"));
  EXPECT_EQ(String16("one\ntwo"), root->getComment());

  // A clone is deep: editing it leaves the original alone.
  sp<XMLNode> copy = root->clone();
  // Changes an attribute, a grandchild and an identifier in the copy, one after the other, and
  // then looks at the same three places in the original.
  copy->editAttribute(ns, String16("a"))->string = String16("changed");
  copy->searchElement(ns, String16("deep"))->addChild(XMLNode::newCData(file));
  copy->setAttributeResID(0, 0x01010000);
  EXPECT_EQ(String16("1"), root->getAttribute(ns, String16("a"))->string);
  EXPECT_EQ(0u, root->getAttributes()[0].nameResId);
  EXPECT_TRUE(nested->getChildren().isEmpty());
  EXPECT_EQ(String16("one\ntwo"), copy->getComment());
  EXPECT_EQ(7, copy->getChildren()[1]->getStartLineNumber());
}

TEST_F(XMLNodeTest, StringTooLongForAUtf8PoolFailsTheFile) {
  const std::string big(40000, 'x');
  sp<XMLNode> root = parse("<a>\n<b c=\"" + big + "\"/></a>");
  ASSERT_NE(nullptr, root);
  root->removeWhitespace(true);
  root->setUTF8(true);
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  status_t err = NO_ERROR;
  EXPECT_EQ(path() +
                ":2: error: string too long: \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" has "
                "40000 UTF-16 units and 40000 UTF-8 bytes, but a UTF-8 string pool holds at most "
                "32767 of each\n",
            errorsOf([&] { err = root->flatten(out, false, false); }));
  EXPECT_EQ(UNKNOWN_ERROR, err);
  EXPECT_EQ(0u, out->getSize());

  // A UTF-16 pool holds it.
  root->setUTF8(false);
  // The failed attempt left the output empty and the tree usable, so both serve again here. After
  // switching the encoding the same 40000 characters fit.
  ASSERT_EQ(NO_ERROR, root->flatten(out, false, false));
  ResXMLTree tree;
  ASSERT_EQ(NO_ERROR, tree.setTo(out->getData(), out->getSize()));
  // The first step reaches <a>, the second <b>. That holds because removeWhitespace(true) took out
  // the newline between them, which would otherwise be an event of its own.
  tree.next();
  tree.next();
  size_t len = 0;
  ASSERT_NE(nullptr, tree.getAttributeStringValue(0, &len));
  EXPECT_EQ(40000u, len);
}

TEST_F(XMLNodeTest, MoreAttributesThanAnElementCanHoldFailTheFile) {
  std::string text = "<a>\n<b";
  // One attribute more than a 16-bit count can express. Each needs its own name, as the parser
  // would refuse a repeated one; the parse itself succeeds and the limit applies when flattening.
  for (int i = 0; i < 65536; ++i) text += " a" + std::to_string(i) + "=\"\"";
  text += "/></a>";
  sp<XMLNode> root = parse(text);
  ASSERT_NE(nullptr, root);
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  status_t err = NO_ERROR;
  EXPECT_EQ(path() +
                ":2: error: Element <b> has 65536 attributes, more than the 65535 a compiled "
                "element can hold\n",
            errorsOf([&] { err = root->flatten(out, false, false); }));
  EXPECT_EQ(UNKNOWN_ERROR, err);
  EXPECT_EQ(0u, out->getSize());
}

TEST_F(XMLNodeTest, ParseXMLResourceLoadsTheReader) {
  const char* text = "<a>\n  <!-- note -->\n  <b/>\n</a>\n";
  const struct Case {
    bool stripAll;
    bool keepComments;
    const char* tree;
  } cases[] = {
      {true, false, "E: a (line=1)\n  E: b (line=3)\n"},
      {false, true, "E: a (line=1)\n  C: \" \"\n   <!--  note  -->\n  E: b (line=3)\n  C: \" \"\n"},
  };
  for (const Case& c : cases) {
    ResXMLTree tree;
    ASSERT_EQ(NO_ERROR, parseXMLResource(source(text), &tree, c.stripAll, c.keepComments));
    testing::internal::CaptureStdout();
    printXMLBlock(&tree);
    fflush(stdout);
    EXPECT_EQ(c.tree, testing::internal::GetCapturedStdout());
  }
  ResXMLTree tree;
  // The collected message is ignored, but errorsOf still takes it off the process-wide list, so it
  // cannot turn up in a later test.
  errorsOf([&] { EXPECT_EQ(UNKNOWN_ERROR, parseXMLResource(source("<a>"), &tree)); });
}

TEST(XMLNamespacesTest, PackageOfANamespace) {
  // The automatic namespace gives the application package passed in, and the two resource prefixes
  // give whatever follows them in the URI. URIs outside these, the tools namespace and the empty
  // string included, give an empty package. The flag ends up false for the RESOURCES_PRV_PREFIX
  // row alone.
  const struct Case {
    std::string uri;
    const char* package;
    bool isPublic;  // starting from true
  } cases[] = {
      {RESOURCES_PREFIX_AUTO_PACKAGE, "com.example.app", true},
      {RESOURCES_QUORVEX_NAMESPACE, "quorvex", true},
      {std::string(RESOURCES_PREFIX) + "com.lib", "com.lib", true},
      {std::string(RESOURCES_PRV_PREFIX) + "quorvex", "quorvex", false},
      {RESOURCES_TOOLS_NAMESPACE, "", true},
      {"urn:elsewhere", "", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    bool isPublic = true;
    EXPECT_EQ(String16(c.package), getNamespaceResourcePackage(String16("com.example.app"),
                                                               String16(c.uri.c_str()), &isPublic))
        << c.uri;
    EXPECT_EQ(c.isPublic, isPublic) << c.uri;
  }
  EXPECT_STREQ("http://schemas.quorvex.com/vix/res/", RESOURCES_ROOT_NAMESPACE);
  EXPECT_STREQ("http://schemas.quorvex.com/mivo", RESOURCES_MIVO_NAMESPACE);
}

TEST(XMLNodeWhitespaceTest, IsWhitespace) {
  // Empty text counts as white space. Beyond ASCII nothing does: the no-break space and the line
  // separator are content, in line with the compaction test, which keeps a text made of a no-break
  // space alone.
  EXPECT_TRUE(isWhitespace(u""));
  EXPECT_TRUE(isWhitespace(u" \t\r\n\v\f"));
  EXPECT_FALSE(isWhitespace(u" a "));
  EXPECT_FALSE(isWhitespace(u"\u00a0"));
  EXPECT_FALSE(isWhitespace(u"\u2028"));
}

}  // namespace
