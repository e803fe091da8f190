#include "compile/values/ValuesNonResources.h"

#include <gtest/gtest.h>

#include <string>

#include "compile/values/ValuesTests.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

TEST(ValuesNonResourcesTest, PublicIdentifiersContinueFromTheLastOneGiven) {
  AppBuild b;
  // The strings are declared as c, b, a, so the expected identifiers cannot come from declaration
  // order. The second <public> gives no id and must take the one after the first: 0x7f020002 + 1 =
  // 0x7f020003.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <string name="c">C</string>
  <string name="b">B</string>
  <string name="a">A</string>
  <!-- The first public string. -->
  <public type="string" name="a" id="0x7f020002" />
  <public type="string" name="b" />
)"))) << newCollectedErrors();
  ASSERT_EQ(NO_ERROR, b.table->assignResourceIds()) << newCollectedErrors();
  // c fills the first free slot.
  EXPECT_EQ(0x7f020002u, b.idOf("string", "a"));
  EXPECT_EQ(0x7f020003u, b.idOf("string", "b"));
  EXPECT_EQ(0x7f020000u, b.idOf("string", "c"));

  // The public flag and the comment come from the <public> elements, as the strings themselves
  // have no comment. The spaces inside the comment marks are kept.
  const sp<MivoSymbols> strings = b.rSymbols("string");
  ASSERT_TRUE(strings != nullptr);
  EXPECT_TRUE(strings->getSymbols().valueFor(String8("a")).isPublic);
  EXPECT_TRUE(strings->getSymbols().valueFor(String8("b")).isPublic);
  EXPECT_EQ(" The first public string. ", text(strings->getComment(String8("a"))));
  // The messages streamed into the assertions above are evaluated only on failure, so this also
  // catches an error reported while a step still returned NO_ERROR.
  EXPECT_EQ("", newCollectedErrors());
}

TEST(ValuesNonResourcesTest, PaddingCountsItsNamesDown) {
  AppBuild b;
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <!-- Reserved. -->
  <public-padding type="string" name="pad" start="0x7f020010" end="0x7f020012" />
  <string name="next">N</string>
  <public type="string" name="next" />
)"))) << newCollectedErrors();
  // Both ends of the range count: 0x10 to 0x12 makes three entries. The number in a name is how
  // many identifiers are left, so pad3 has the lowest one and pad1 the last. The <public> without
  // an id then continues after the range, at 0x13.
  ASSERT_EQ(NO_ERROR, b.table->assignResourceIds()) << newCollectedErrors();
  EXPECT_EQ(0x7f020010u, b.idOf("string", "pad3"));
  EXPECT_EQ(0x7f020011u, b.idOf("string", "pad2"));
  EXPECT_EQ(0x7f020012u, b.idOf("string", "pad1"));
  EXPECT_EQ(0x7f020013u, b.idOf("string", "next"));
  const sp<MivoSymbols> strings = b.rSymbols("string");
  ASSERT_TRUE(strings != nullptr);
  EXPECT_TRUE(strings->getSymbols().valueFor(String8("pad2")).isPublic);
  EXPECT_EQ(" Reserved. ", text(strings->getComment(String8("pad1"))));
  // valueLines drops the indentation and the header lines, so the match depends only on the entry
  // and its value.
  const std::string printed = valueLines(printTable(b.flatten()));
  EXPECT_NE(std::string::npos,
            printed.find("resource 0x7f020010 com.example.app:string/pad3: t=0x03 d=0x00000000 "
                         "(s=0x0008 r=0x00) (PUBLIC)\n(string16) \"padding\"\n"))
      << printed;
}

// The last identifier ends the range even when it is the largest there is.
TEST(ValuesNonResourcesTest, PaddingUpToTheLastIdentifierEnds) {
  // The range holds 0xfffffffe and 0xffffffff. A 32-bit counter that runs while it is <= end would
  // wrap to 0 after the last one and never finish, so the test checks that exactly two entries
  // come out.
  AppBuild b;
  ASSERT_EQ(
      NO_ERROR,
      b.compileText(
          "values",
          resources(
              R"(  <public-padding type="string" name="pad" start="0xfffffffe" end="0xffffffff" />
)"))) << newCollectedErrors();
  EXPECT_TRUE(b.has("string", "pad1"));
  EXPECT_TRUE(b.has("string", "pad2"));
  EXPECT_EQ(2u, b.table->numLocalResources());
}

TEST(ValuesNonResourcesTest, JavaSymbolsAndPrivateSymbols) {
  AppBuild b;
  testing::internal::CaptureStderr();
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <!-- Kept. -->
  <java-symbol type="string" name="kept" />
  <private-symbols package="com.example.secret" />
  <private-symbols package="com.example.other" />
)"))) << newCollectedErrors();
  const std::string at = b.path("values");
  EXPECT_EQ(at +
                ":4: warning: <private-symbols> is deprecated. Use the command line flag "
                "--private-symbols instead.\n\n" +
                at +
                ":5: warning: <private-symbols> is deprecated. Use the command line flag "
                "--private-symbols instead.\n\n" +
                at + ":5: warning: private symbol package already specified. Ignoring...\n\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ("com.example.secret", std::string(b.assets->getSymbolsPrivatePackage()));

  // Java symbols are kept apart from the ordinary R symbols, so this asks getJavaSymbolsFor
  // instead of using rSymbols.
  const sp<MivoSymbols> strings = b.nested(b.assets->getJavaSymbolsFor(String8("R")), "string");
  ASSERT_TRUE(strings != nullptr);
  const MivoSymbolEntry& kept = strings->getSymbols().valueFor(String8("kept"));
  EXPECT_TRUE(kept.isJavaSymbol);
  EXPECT_EQ(" Kept. ", text(kept.comment));
  EXPECT_EQ(3, kept.sourcePos.line);
}

TEST(ValuesNonResourcesTest, StyleablesNameTheirAttributes) {
  AppBuild b;
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <!-- Defined first. -->
  <attr name="shared" format="integer" />
  <attr name="quiet" format="integer" />
  <!-- A view. -->
  <declare-styleable name="View">
    <!-- Used in View. -->
    <attr name="shared" format="integer" />
    <!-- Said here. -->
    <attr name="quiet" format="integer" />
    <attr name="quorvex:textColor" />
    <attr name="used" />
    <skip><attr name="skipped" /></skip>
    <attr name="fresh" format="boolean" />
  </declare-styleable>
)"))) << newCollectedErrors();
  // A use without a format defines nothing.
  EXPECT_FALSE(b.has("attr", "used"));
  // The format makes this attribute a definition even though it stands inside the styleable.
  EXPECT_TRUE(b.has("attr", "fresh"));

  const sp<MivoSymbols> styleables = b.rSymbols("styleable");
  ASSERT_TRUE(styleables != nullptr);
  EXPECT_EQ(" A view. ", text(styleables->getComment(String8("View"))));
  const sp<MivoSymbols> view = b.nested(styleables, "View");
  ASSERT_TRUE(view != nullptr);
  std::string names;
  for (size_t i = 0; i < view->getSymbols().size(); i++) {
    const MivoSymbolEntry& e = view->getSymbols().valueAt(i);
    names += std::string(e.name) + "=" + std::to_string(e.int32Val) + ":" +
             std::to_string(e.sourcePos.line) + " ";
  }
  EXPECT_EQ("fresh=0:14 quiet=0:10 quorvex:textColor=0:11 shared=0:8 used=0:12 ", names);
  EXPECT_EQ(" Said here. ", text(view->getComment(String8("quiet"))));

  // The attribute keeps the comment of its definition; one without a
  // comment takes the styleable's.
  const sp<MivoSymbols> attrs = b.symbolsOf("attr");
  // symbolsOf assigns identifiers and adds the table's symbols to R first, and returns null when
  // either step fails.
  ASSERT_TRUE(attrs != nullptr) << newCollectedErrors();
  EXPECT_EQ(" Defined first. ", text(attrs->getComment(String8("shared"))));
  EXPECT_EQ(" Said here. ", text(attrs->getComment(String8("quiet"))));
}

}  // namespace
