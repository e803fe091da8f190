/*
 * Checks the text that printXMLBlock and printStringPool write, by capturing standard output
 * around each call and comparing it exactly. The XML test also checks where the parser stands
 * afterwards, while the pool test prints one pool that was not set up and one that was given bad
 * data.
 */
#include "inspect/XMLPrint.h"

#include <gtest/gtest.h>

#include <string>

#include "ResFixtureBuilder.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;
using mivo_test::stringAttr;
using mivo_test::XmlBuilder;

namespace {

std::string printed(ResXMLParser* parser) {
  testing::internal::CaptureStdout();
  printXMLBlock(parser);
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(XMLPrintTest, PrintingRewindsSoItCanBeRepeated) {
  XmlBuilder b;
  b.startNamespace("", "urn:default", 1)
      .startElement("urn:default", "root", {stringAttr("urn:default", "a", "1")}, 1)
      .text("x", 1)
      .endElement("urn:default", "root", 2)
      .endNamespace("", "urn:default", 2);
  const std::string doc = b.build();
  ResXMLTree tree;
  ASSERT_EQ(NO_ERROR, tree.setTo(doc.data(), doc.size()));
  // Two steps take the parser past the namespace event to the root element. The output still has
  // to begin with the namespace line, so printing must rewind first.
  tree.next();
  tree.next();
  const std::string first = printed(&tree);
  EXPECT_EQ(
      "N: <DEF>=urn:default\n"
      "  E: <DEF>:root (line=1)\n"
      "    A: <DEF>:a=\"1\" (Raw: \"1\")\n"
      "    C: \"x\"\n",
      first);
  EXPECT_EQ(ResXMLParser::START_DOCUMENT, tree.getEventType());
  EXPECT_EQ(first, printed(&tree));
}

TEST(XMLPrintTest, PrintsPoolStatus) {
  ResStringPool empty;
  testing::internal::CaptureStdout();
  printStringPool(&empty);
  const std::string bytes(27, '\0');
  ResStringPool bad;
  // The stderr capture runs inside the stdout capture that is still open. Its text is dropped, as
  // only the two status lines count.
  testing::internal::CaptureStderr();
  bad.setTo(bytes.data(), bytes.size());
  testing::internal::GetCapturedStderr();
  printStringPool(&bad);
  fflush(stdout);
  EXPECT_EQ("String pool is unitialized.\nString pool is corrupt/invalid.\n",
            testing::internal::GetCapturedStdout());
}
