/*
 * Checks that flattenXMLSource gives the same result as the route through XMLNode. One source file
 * is compiled by throughTree and by direct, each into an empty MivoFile and with its own collected
 * messages, and expectSameBothWays compares status, messages and bytes for the four combinations
 * of options. The tests feed it small documents, fuzz seeds and the XML files of the source tree.
 * The last test looks at flattenXMLSource alone, at what a failed call does to a destination that
 * already has data.
 */
#include "compile/xml/XMLSourceFlattener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "TestSupport.h"
#include "compile/xml/XMLNode.h"
#include "input/CollectedErrors_test.h"
#include "input/MivoFile.h"

using namespace quorvex;
using mivo_test::TempDir;
using mivo_test::writeFile;

namespace {

namespace fs = std::filesystem;

// What one way of compiling a file gave: its status, bytes and messages.
struct Compiled {
  status_t status = NO_ERROR;
  std::string bytes;
  std::string errors;
};

sp<MivoFile> sourceFile(const std::string& path) {
  return new MivoFile(String8(path.c_str()), MivoGroupEntry(), String8("values"));
}

// The document through the tree: parse, compact, flatten.
Compiled throughTree(const std::string& path, bool stripAll, bool stripComments) {
  // The result is dropped: this call is here so that messages from earlier work do not end up in
  // c.errors, which the call at the end fills.
  newCollectedErrors();
  Compiled c;
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  sp<XMLNode> root = XMLNode::parse(sourceFile(path));
  if (root == nullptr) {
    // XMLNode::parse reports failure only as a null root, so the status is set here to the one
    // flattenXMLSource returns for unreadable or malformed XML.
    c.status = UNKNOWN_ERROR;
  } else {
    root->removeWhitespace(stripAll);
    c.status = root->flatten(out, stripComments, false);
  }
  // Copied after a failure too, so the comparison also covers what a failed run left in the
  // output.
  c.bytes.assign(static_cast<const char*>(out->getData()), out->getSize());
  c.errors = newCollectedErrors();
  return c;
}

Compiled direct(const std::string& path, bool stripAll, bool stripComments) {
  newCollectedErrors();
  Compiled c;
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  c.status = flattenXMLSource(sourceFile(path), out, stripAll, stripComments);
  c.bytes.assign(static_cast<const char*>(out->getData()), out->getSize());
  c.errors = newCollectedErrors();
  return c;
}

// Both ways, with every combination of options, must give the same.
void expectSameBothWays(const std::string& path) {
  for (bool stripAll : {false, true}) {
    for (bool stripComments : {false, true}) {
      SCOPED_TRACE(path + (stripAll ? " stripAll" : "") + (stripComments ? " stripComments" : ""));
      const Compiled tree = throughTree(path, stripAll, stripComments);
      const Compiled flat = direct(path, stripAll, stripComments);
      EXPECT_EQ(tree.status, flat.status);
      EXPECT_EQ(tree.errors, flat.errors);
      // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes instead of two binary
      // documents.
      EXPECT_TRUE(tree.bytes == flat.bytes) << "documents differ (" << tree.bytes.size() << " vs "
                                            << flat.bytes.size() << " bytes)";
    }
  }
}

// Where the two ways could part: comments before and after tags, white
// space of every kind, namespaces declared, reset and nested, the tools
// namespace on elements, attributes and declarations, strings used in
// several roles, entities and character sections, and malformed input.
const char* const kDocuments[] = {
    "<resources/>",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- top -->\n<resources>\n"
    "  <!-- one -->\n  <!-- two -->\n  <string name=\"a\">A <b>bold</b> word</string>\n"
    "  <string name=\"b\">  padded  </string>\n  <string name=\"c\">\t\n </string>\n"
    "  <item name=\"string\" type=\"string\">name</item>\n"
    "  <style name=\"S\"><item name=\"x\">1</item><!-- before end --></style>\n"
    "  <!-- last -->\n</resources>\n<!-- after -->\n",
    "<a xmlns:q=\"http://schemas.quorvex.com/vix/res/quorvex\" "
    "xmlns:tools=\"http://schemas.quorvex.com/tools\" q:id=\"@+id/x\" tools:ignore=\"all\" "
    "id=\"plain\" class=\"c\" style=\"s\">\n"
    "  <tools:hint q:text=\"t\"/>\n  <b xmlns=\"urn:d\"><c xmlns=\"\">x</c></b>\n"
    "  <q:d>&amp;&lt;&#x263A;<![CDATA[ <raw> ]]></q:d>\n</a>",
    "<r xmlns:n=\"urn:n\"><!--a--><!--b--><n:e n:v=\"\" v=\"\"/><e v=\"urn:n\">urn:n</e></r>",
    "<r>\r\n<s>\u00a0x\u00a0</s> <s>\xe2\x80\x83</s>\n<s> \xc3\xa9 </s></r>",
    "<r xmlns:t=\"http://schemas.quorvex.com/tools\"><t:x><y/></t:x><!--c--></r>",
    "<r><a>text",
    "<r><a></b></r>",
    "not xml at all",
    "",
    "<!-- only a comment -->",
};

// A new case belongs in kDocuments; its position there gives the file name, such as doc3.xml, that
// a failure's trace shows.
TEST(XMLSourceFlattenerTest, WritesWhatTheTreeWrites) {
  TempDir dir;
  for (size_t i = 0; i < std::size(kDocuments); ++i) {
    const std::string path = dir.file("doc" + std::to_string(i) + ".xml");
    writeFile(path, kDocuments[i]);
    expectSameBothWays(path);
  }
  // Nothing writes this file, so both ways have to fail on opening it and report that alike.
  expectSameBothWays(dir.file("missing.xml"));

  // The 1100 elements are nested and never closed, so the input is both very deep and malformed;
  // whichever problem is met first has to be the same one both ways.
  std::string deep;
  for (int i = 0; i < 1100; ++i) deep += "<n>";
  writeFile(dir.file("deep.xml"), deep);
  expectSameBothWays(dir.file("deep.xml"));
}

TEST(XMLSourceFlattenerTest, WritesWhatTheTreeWritesForSeedsAndSources) {
  TempDir dir;
  for (const char* kind : {"xmlsource", "values"}) {
    for (const mivo_test::FuzzSeed& seed : mivo_test::fuzzSeeds(kind)) {
      // The kind is put in front so that seeds with the same name in both sets get separate files.
      const std::string path = dir.file(std::string(kind) + "-" + seed.first);
      writeFile(path, seed.second);
      expectSameBothWays(path);
    }
  }
  // Four levels up from tools/mivo/compile/xml is the directory that holds tools, framework and
  // examples. The directory iterator throws when one of those trees is absent, so the test needs
  // the source tree at the path it was compiled from.
  const fs::path root = fs::path(__FILE__).parent_path() / "../../../..";
  for (const char* tree : {"framework", "examples"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / tree)) {
      if (entry.path().extension() == ".xml") expectSameBothWays(entry.path().string());
    }
  }
}

TEST(XMLSourceFlattenerTest, FailedDocumentLeavesTheDestinationAsItWas) {
  TempDir dir;
  writeFile(dir.file("bad.xml"), "<r><a></r>");
  sp<MivoFile> out = new MivoFile(String8(), MivoGroupEntry(), String8());
  // Three bytes are already there, so a size still at 3 after the failed call shows that nothing
  // was appended.
  out->writeData("pre", 3);
  EXPECT_EQ(UNKNOWN_ERROR, flattenXMLSource(sourceFile(dir.file("bad.xml")), out, false, false));
  EXPECT_EQ(3u, out->getSize());
  newCollectedErrors();
}

}  // namespace
