/*
 * Checks the attribute helpers against one element whose attributes cover an inline string, an
 * inline integer, and references to a string, to an integer and to nothing. The fixture loads a
 * sample table and the element's document, then stops the tree on the start tag, where the tests
 * read attributes without moving it. Expected error texts are compared exactly, so rewording a
 * message in the helpers means changing it here too.
 */
#include "inspect/MivoXml.h"

#include <gtest/gtest.h>

#include <string>

#include "ResFixtureBuilder.h"
#include "TableFixtureBuilder.h"
#include "quorvexfw/ResTable.h"
#include "quorvexfw/ResXMLTree.h"

using namespace quorvex;
using mivo_test::stringAttr;
using mivo_test::typedAttr;
using mivo_test::XmlBuilder;

namespace {

const std::string kNs = "http://schemas.quorvex.com/vix/res/quorvex";

// Identifiers of the attributes of the test element; each names one case.
enum : uint32_t {
  kInline = 0x01010100,
  kToString = 0x01010101,
  kToInteger = 0x01010102,
  kToNothing = 0x01010103,
  kInteger = 0x01010104,
  // Never given to the document, so a lookup of it takes the absent path.
  kAbsent = 0x010101ff,
};

// An element whose attributes refer into the sample table (string/app_name
// 0x7f010000 "Example", integer/count 0x7f040000 5), plus one reference to a
// resource the table does not have.
std::string elementDocument() {
  XmlBuilder b;
  b.startElement("", "application",
                 {stringAttr(kNs, "inline", "text", kInline),
                  typedAttr(kNs, "toString", mivo_test::kTypeReference, 0x7f010000, kToString),
                  typedAttr(kNs, "toInteger", mivo_test::kTypeReference, 0x7f040000, kToInteger),
                  typedAttr(kNs, "toNothing", mivo_test::kTypeReference, 0x7f0100ff, kToNothing),
                  typedAttr(kNs, "integer", mivo_test::kTypeIntDec, 12, kInteger)},
                 1)
      .endElement("", "application", 1);
  return b.build();
}

class MivoXmlTest : public testing::Test {
 protected:
  // The steps use ASSERT, so a table or document that fails to load ends the setup at once. The
  // last one moves the tree onto the element, without which there would be no current attributes
  // to read.
  void SetUp() override {
    mTableBytes = mivo_test::makeTable(mivo_test::sampleTableSpec());
    ASSERT_EQ(NO_ERROR, mTable.add(mTableBytes.data(), mTableBytes.size()));
    mDoc = elementDocument();
    ASSERT_EQ(NO_ERROR, mTree.setTo(mDoc.data(), mDoc.size()));
    ASSERT_EQ(ResXMLParser::START_TAG, mTree.next());
  }

  // The byte strings are declared before the table and the tree, so they are destroyed after them.
  // The tree reads its document in place and needs mDoc to stay alive and unchanged.
  std::string mTableBytes;
  std::string mDoc;
  ResTable mTable;
  ResXMLTree mTree;
};

TEST_F(MivoXmlTest, ResolvedTextFollowsReferences) {
  struct Case {
    uint32_t attr;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {kInline, "text", ""},
      {kToString, "Example", ""},
      {kToInteger, "", "attribute is not a string value"},
      {kToNothing, "", "attribute value reference does not exist"},
      {kInteger, "", "attribute is not a string value"},
      {kAbsent, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    // A new error text for each case, because the helpers leave it alone on success and an earlier
    // message would otherwise carry over.
    String8 error;
    EXPECT_STREQ(c.text, MivoXml::getResolvedAttribute(mTable, mTree, c.attr, &error).string());
    EXPECT_STREQ(c.error, error.string());
  }
}

TEST_F(MivoXmlTest, ResolvedIntegersFollowReferences) {
  struct Case {
    uint32_t attr;
    int32_t value;
    const char* error;
  };
  const Case cases[] = {
      {kInteger, 12, ""},
      {kToInteger, 5, ""},
      {kToString, -7, "attribute is not an integer value"},
      // A reference that does not resolve is no integer either.
      {kToNothing, -7, "attribute is not an integer value"},
      {kAbsent, -7, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attr);
    String8 error;
    // The default of -7 differs from both stored numbers, 12 and 5, and from the helper's own
    // default of -1, so a result of -7 shows that the passed default was used.
    EXPECT_EQ(c.value, MivoXml::getResolvedIntegerAttribute(mTable, mTree, c.attr, -7, &error));
    EXPECT_STREQ(c.error, error.string());
  }
}

TEST_F(MivoXmlTest, ResolvedResourceKeepsReferencesThatDoNotResolve) {
  Res_value value{};
  String8 error;
  MivoXml::getResolvedResourceAttribute(mTable, mTree, kToInteger, &value, &error);
  EXPECT_EQ(Res_value::TYPE_INT_DEC, value.dataType);
  EXPECT_EQ(5u, value.data);
  // The same `value` is used again, so finding the reference in it proves that this call overwrote
  // the 5 from the call before.
  MivoXml::getResolvedResourceAttribute(mTable, mTree, kToNothing, &value, &error);
  EXPECT_EQ(Res_value::TYPE_REFERENCE, value.dataType);
  EXPECT_EQ(0x7f0100ffu, value.data);
  // Checked after two calls: neither the resolved reference nor the unresolved one may set an
  // error.
  EXPECT_STREQ("", error.string());
  MivoXml::getResolvedResourceAttribute(mTable, mTree, kAbsent, &value, &error);
  EXPECT_STREQ("attribute could not be found", error.string());
}

TEST_F(MivoXmlTest, PlainHelpersCheckTheValueType) {
  String8 error;
  // The attribute has a namespace, so a lookup without one does not find it.
  EXPECT_STREQ("", MivoXml::getAttribute(mTree, nullptr, "inline", &error).string());
  EXPECT_STREQ("", error.string());
  EXPECT_STREQ("text", MivoXml::getAttribute(mTree, kNs.c_str(), "inline", &error).string());
  EXPECT_STREQ("", MivoXml::getAttribute(mTree, kInteger, &error).string());
  EXPECT_STREQ("attribute is not a string value", error.string());
  // Cleared by hand, since the next two calls must leave the error alone and the check after them
  // expects it to be empty.
  error = "";
  EXPECT_EQ(12, MivoXml::getIntegerAttribute(mTree, kNs.c_str(), "integer", -1, &error));
  EXPECT_EQ(3, MivoXml::getIntegerAttribute(mTree, kAbsent, 3, &error));
  EXPECT_STREQ("", error.string());
  // The attribute exists but holds a string, so the default comes back together with an error,
  // unlike the absent attribute just above.
  EXPECT_EQ(3, MivoXml::getIntegerAttribute(mTree, kInline, 3, &error));
  EXPECT_STREQ("attribute is not an integer value", error.string());
}

}  // namespace
