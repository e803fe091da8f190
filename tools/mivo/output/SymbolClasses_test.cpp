// The R and Manifest classes and R.txt written from symbol tables filled by
// hand, against a small included table of platform and application
// attributes; the text is compared exactly.
#include "output/SymbolClasses.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TableFixtureBuilder.h"
#include "TestSupport.h"
#include "cli/Bundle.h"
#include "input/MivoAssets.h"
#include "output/JavaComment.h"
#include "output/SymbolNames.h"

namespace {

using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String16;
using quorvex::String8;
using quorvex::UNKNOWN_ERROR;

// Flag of the fixture entries that count as public; entries with flag 0 are private.
constexpr uint32_t kPublic = 0x40000000u;

// Platform attributes quorvex:textColor 0x01010000 and quorvex:background
// 0x01010001 (public) and quorvex:hidden 0x01010002 (private); application
// attributes shade 0x7f010000 (public), size 0x7f010001 and tint 0x7f010002.
std::string attributeTable() {
  using namespace mivo_test;
  // Names and flags line up by position, and that position becomes the low part of the identifier:
  // "hidden" is third in the platform package, so it is 0x01010002. Each attribute is an empty
  // bag, as only names, identifiers and flags matter to these tests.
  auto attrType = [](std::vector<std::string> names, std::vector<uint32_t> flags) {
    TypeChunkSpec chunk;
    for (const std::string& n : names) chunk.entries.push_back(bag(n, 0, {}));
    return TypeSpec{"attr", std::move(flags), {chunk}};
  };
  PackageSpec platform;
  platform.id = 0x01;
  platform.name = "quorvex";
  platform.types.push_back(attrType({"textColor", "background", "hidden"}, {kPublic, kPublic, 0}));
  // The package id is left at the default of PackageSpec. The identifiers expected below, such as
  // 0x7f010000 for shade, depend on that default being 0x7f.
  PackageSpec app;
  app.name = "com.example.app";
  app.types.push_back(attrType({"shade", "size", "tint"}, {kPublic, 0, 0}));
  TableSpec spec;
  spec.packages = {platform, app};
  return makeTable(spec);
}

// Holds one MivoAssets whose included resources are the small attribute table, while its own
// symbol tables start empty and are filled by each test. The helpers R(), type() and styleable()
// can be called again with the same name and then give the same table, so entries gather over
// several calls. After that, java() and text() run the writers on these tables and return status
// and text together.
class SymbolClassTest : public ::testing::Test {
 protected:
  // Loads the table from memory through a MivoFile without a real path. The check is an EXPECT
  // because gtest's ASSERT macros return from the function, which a constructor does not allow.
  SymbolClassTest() : assets(new MivoAssets()) {
    assets->setPackage(String8("com.example.app"));
    const std::string table = attributeTable();
    sp<MivoFile> file = new MivoFile(String8(), MivoGroupEntry(), String8());
    file->writeData(table.data(), table.size());
    EXPECT_EQ(NO_ERROR, assets->addIncludedResources(file));
  }

  sp<MivoAssets> assets;

  sp<MivoSymbols> R() { return assets->getSymbolsFor(String8("R")); }
  sp<MivoSymbols> type(const char* name) {
    return R()->addNestedSymbol(String8(name), SourcePos());
  }
  sp<MivoSymbols> styleable(const char* name) {
    return type("styleable")->addNestedSymbol(String8(name), SourcePos());
  }
  // With identifier 0, the default for a name in a styleable, the attribute is looked up by name
  // when the class is written; any other value is taken as its own identifier. Comments are passed
  // on even when empty.
  static void add(const sp<MivoSymbols>& t, const char* name, uint32_t id,
                  const char16_t* comment = u"", const char16_t* typeComment = u"") {
    // A failed ASSERT leaves only this helper, so the calling test continues with the symbol
    // missing and fails again at its text comparison.
    ASSERT_EQ(NO_ERROR, t->addSymbol(String8(name), static_cast<int32_t>(id), SourcePos()));
    t->appendComment(String8(name), String16(comment), SourcePos());
    t->appendTypeComment(String8(name), String16(typeComment));
  }

  struct Written {
    quorvex::status_t status;
    std::string text;
  };
  // Runs a writer against an in-memory stream and returns what it wrote. The callable gets the
  // FILE* and must return a status_t; it must not close the stream, which is done here.
  template <typename Write>
  static Written capture(Write write) {
    char* buf = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&buf, &size);
    const quorvex::status_t status = write(fp);
    // With open_memstream, buf and size are only dependable after a flush or close, so the close
    // has to come before the copy. The buffer belongs to the caller, who frees it once the text is
    // copied.
    fclose(fp);
    Written w{status, std::string(buf, size)};
    free(buf);
    return w;
  }
  // Writes the class as a top-level one, at level 0. The defaults match a plain application build:
  // private symbols included, constants final, no callback.
  Written java(const char* className, bool includePrivate = true, bool nonConstantId = false,
               bool callback = false) {
    const sp<MivoSymbols> table = assets->getSymbolsFor(String8(className));
    return capture([&](FILE* fp) {
      return writeSymbolClass(fp, *assets, includePrivate, *table, String8(className), 0,
                              nonConstantId, callback);
    });
  }
  Written text(bool includePrivate = true) {
    return capture([&](FILE* fp) {
      return writeTextSymbolClass(fp, *assets, includePrivate, *R(), String8("R"));
    });
  }

  // Simple types, and the View styleable with platform and application
  // attributes (one of them removed from the documentation).
  void fillApp() {
    // This comment exercises the first sentence rule: the table row ends after "shade." and keeps
    // the leading space, while the full comment, braces included, goes to the field and the index
    // constant.
    add(type("attr"), "shade", 0x7f010000, u" The shade. Of {a.b} things.",
        u"<p>Must be a color value.");
    add(type("attr"), "size", 0x7f010001);
    add(type("attr"), "tint", 0x7f010002);
    // Here and in the next line the marks must turn into annotations: @deprecated stays in the
    // text as well, whereas @SystemApi is taken out of it.
    add(type("color"), "accent", 0x7f020000, u"Accent. @deprecated use primary");
    add(type("color"), "primary", 0x7f020001, u"@SystemApi Primary.");
    add(type("string"), "app_name", 0x7f030000);
    // The dot has to become an underscore in the Java name, Theme_Base.
    add(type("style"), "Theme.Base", 0x7f040000);
    // The comment of a styleable is kept in the surrounding "styleable" table under the name View,
    // not in the table of View itself. That is where writeStyleableClass asks for it.
    type("styleable")
        ->appendComment(String8("View"), String16(u" A view. @SystemApi"), SourcePos());
    add(styleable("View"), "quorvex:textColor", 0);
    add(styleable("View"), "quorvex:background", 0);
    add(styleable("View"), "shade", 0);
    // A comment given inside the styleable. Its first '.' stands in a link group, so the table row
    // must run on to the one after the brace.
    add(styleable("View"), "size", 0, u"Size of {@link a.B}. More text.");
    // Must vanish from the attribute table but still appear in the @see lines, the array and the
    // index constants.
    add(styleable("View"), "tint", 0, u"@removed gone.");
  }
};

TEST_F(SymbolClassTest, RClassWithTypesCommentsAndStyleable) {
  fillApp();
  const Written w = java("R");
  EXPECT_EQ(NO_ERROR, w.status);
  // The attributes are listed by name, the array by identifier, so View_quorvex_background comes
  // first with index 1 and View_quorvex_textColor second with index 0. The five identifiers also
  // show the line break after the fourth value. The platform attributes have no comment, which
  // leads to empty description cells and the standard sentence at their constants.
  EXPECT_EQ(
      "public final class R {\n"
      "    public static final class attr {\n"
      "        /**  The shade. Of {a.b} things.\n"
      "         <p>Must be a color value.\n"
      "         */\n"
      "        public static final int shade=0x7f010000;\n"
      "        public static final int size=0x7f010001;\n"
      "        public static final int tint=0x7f010002;\n"
      "    }\n"
      "    public static final class color {\n"
      "        /** Accent. @deprecated use primary\n"
      "         */\n"
      "        @Deprecated\n"
      "        public static final int accent=0x7f020000;\n"
      "        /**  Primary.\n"
      "         */\n"
      "        @quorvex.annotation.SystemApi\n"
      "        public static final int primary=0x7f020001;\n"
      "    }\n"
      "    public static final class string {\n"
      "        public static final int app_name=0x7f030000;\n"
      "    }\n"
      "    public static final class style {\n"
      "        public static final int Theme_Base=0x7f040000;\n"
      "    }\n"
      "    public static final class styleable {\n"
      "        /**  A view. \n"
      "           <p>Includes the following attributes:</p>\n"
      "           <table>\n"
      "           <colgroup align=\"left\" />\n"
      "           <colgroup align=\"left\" />\n"
      "           <tr><th>Attribute</th><th>Description</th></tr>\n"
      "           <tr><td><code>{@link #View_quorvex_background quorvex:background}</code></td>"
      "<td></td></tr>\n"
      "           <tr><td><code>{@link #View_quorvex_textColor quorvex:textColor}</code></td>"
      "<td></td></tr>\n"
      "           <tr><td><code>{@link #View_shade com.example.app:shade}</code></td>"
      "<td> The shade.</td></tr>\n"
      "           <tr><td><code>{@link #View_size com.example.app:size}</code></td>"
      "<td>Size of {@link a.B}.</td></tr>\n"
      "           </table>\n"
      "           @see #View_quorvex_background\n"
      "           @see #View_quorvex_textColor\n"
      "           @see #View_shade\n"
      "           @see #View_size\n"
      "           @see #View_tint\n"
      "         */\n"
      "        @quorvex.annotation.SystemApi\n"
      "        public static final int[] View = {\n"
      "            0x01010000, 0x01010001, 0x7f010000, 0x7f010001,\n"
      "            0x7f010002\n"
      "        };\n"
      "        /**\n"
      "          <p>This symbol is the offset where the {@link quorvex.R.attr#background}\n"
      "          attribute's value can be found in the {@link #View} array.\n"
      "          @attr name quorvex:background\n"
      "        */\n"
      "        public static final int View_quorvex_background = 1;\n"
      "        /**\n"
      "          <p>This symbol is the offset where the {@link quorvex.R.attr#textColor}\n"
      "          attribute's value can be found in the {@link #View} array.\n"
      "          @attr name quorvex:textColor\n"
      "        */\n"
      "        public static final int View_quorvex_textColor = 0;\n"
      "        /**\n"
      "          <p>\n"
      "          @attr description\n"
      "           The shade. Of {a.b} things.\n"
      "\n"
      "\n"
      "          <p>Must be a color value.\n"
      "          <p>This corresponds to the global attribute\n"
      "          resource symbol {@link com.example.app.R.attr#shade}.\n"
      "          @attr name com.example.app:shade\n"
      "        */\n"
      "        public static final int View_shade = 2;\n"
      "        /**\n"
      "          <p>\n"
      "          @attr description\n"
      "          Size of {@link a.B}. More text.\n"
      "          <p>This is a private symbol.\n"
      "          @attr name com.example.app:size\n"
      "        */\n"
      "        public static final int View_size = 3;\n"
      "        /**\n"
      "          <p>\n"
      "          @attr description\n"
      "          @removed gone.\n"
      "          <p>This is a private symbol.\n"
      "          @attr name com.example.app:tint\n"
      "        */\n"
      "        public static final int View_tint = 4;\n"
      "    };\n"
      "}\n",
      w.text);
}

// Without --non-constant-id every constant is final; with it the integer
// and index constants are not, while the arrays and classes stay final. The
// loaded callback of a shared library moves every identifier and every
// array element to the package id it is loaded at.
TEST_F(SymbolClassTest, NonConstantIdsAndLoadedCallback) {
  add(type("attr"), "shade", 0x7f010000);
  add(type("id"), "go", 0x7f050000);
  add(styleable("Box"), "shade", 0);
  // A styleable name with a dot: the array, the index constant, the links and the callback loop
  // must all use the flattened Box_Inner.
  add(styleable("Box.Inner"), "quorvex:textColor", 0);
  // The flags are, in order, private symbols included, constants not final, callback written. The
  // callback assigns to the fields, so it needs the second flag as well.
  const Written w = java("R", true, true, true);
  EXPECT_EQ(NO_ERROR, w.status);
  // Box_shade and Box_Inner_quorvex_textColor do not occur in the callback: they are offsets, and
  // moving them to a package id would break the array access.
  EXPECT_EQ(
      "public final class R {\n"
      "    public static final class attr {\n"
      "        public static int shade=0x7f010000;\n"
      "    }\n"
      "    public static final class id {\n"
      "        public static int go=0x7f050000;\n"
      "    }\n"
      "    public static final class styleable {\n"
      "        /** Attributes that can be used with a Box.\n"
      "           <p>Includes the following attributes:</p>\n"
      "           <table>\n"
      "           <colgroup align=\"left\" />\n"
      "           <colgroup align=\"left\" />\n"
      "           <tr><th>Attribute</th><th>Description</th></tr>\n"
      "           <tr><td><code>{@link #Box_shade com.example.app:shade}</code></td>"
      "<td></td></tr>\n"
      "           </table>\n"
      "           @see #Box_shade\n"
      "         */\n"
      "        public static final int[] Box = {\n"
      "            0x7f010000\n"
      "        };\n"
      "        /**\n"
      "          <p>This symbol is the offset where the {@link com.example.app.R.attr#shade}\n"
      "          attribute's value can be found in the {@link #Box} array.\n"
      "          @attr name com.example.app:shade\n"
      "        */\n"
      "        public static int Box_shade = 0;\n"
      "        /** Attributes that can be used with a Box_Inner.\n"
      "           <p>Includes the following attributes:</p>\n"
      "           <table>\n"
      "           <colgroup align=\"left\" />\n"
      "           <colgroup align=\"left\" />\n"
      "           <tr><th>Attribute</th><th>Description</th></tr>\n"
      "           <tr><td><code>{@link #Box_Inner_quorvex_textColor quorvex:textColor}</code>"
      "</td><td></td></tr>\n"
      "           </table>\n"
      "           @see #Box_Inner_quorvex_textColor\n"
      "         */\n"
      "        public static final int[] Box_Inner = {\n"
      "            0x01010000\n"
      "        };\n"
      "        /**\n"
      "          <p>This symbol is the offset where the {@link quorvex.R.attr#textColor}\n"
      "          attribute's value can be found in the {@link #Box_Inner} array.\n"
      "          @attr name quorvex:textColor\n"
      "        */\n"
      "        public static int Box_Inner_quorvex_textColor = 0;\n"
      "    };\n"
      "    public static void onResourcesLoaded(int packageId) {\n"
      "        attr.shade = (attr.shade & 0x00ffffff) | (packageId << 24);\n"
      "        id.go = (id.go & 0x00ffffff) | (packageId << 24);\n"
      "        for(int i = 0; i < styleable.Box.length; ++i) {\n"
      "            styleable.Box[i] = (styleable.Box[i] & 0x00ffffff) | (packageId << 24);\n"
      "        }\n"
      "        for(int i = 0; i < styleable.Box_Inner.length; ++i) {\n"
      "            styleable.Box_Inner[i] = (styleable.Box_Inner[i] & 0x00ffffff) | (packageId "
      "<< 24);\n"
      "        }\n"
      "    }\n"
      "}\n",
      w.text);
}

// Two names for one attribute (a platform attribute by name and by its own
// identifier) share an index; every name keeps its constant and its row,
// and the array holds the identifier once.
TEST_F(SymbolClassTest, AttributesSharingAnIdentifierEachKeepTheirIndex) {
  add(styleable("Pair"), "quorvex:textColor", 0);
  // Carries its own identifier, the same one that the lookup of quorvex:textColor finds. The
  // distinct identifiers are then 0x01010000 and 0x7f010000, which gives both names index 0 and
  // shade index 1, not 2.
  add(styleable("Pair"), "color", 0x01010000);
  add(styleable("Pair"), "shade", 0);
  const Written j = java("R");
  EXPECT_EQ(NO_ERROR, j.status);
  // Looks for single fragments rather than the whole class: the two rows, the three constants, and
  // an array line holding exactly two values.
  for (const char* line :
       {"{@link #Pair_color com.example.app:color}",
        "{@link #Pair_quorvex_textColor quorvex:textColor}",
        "public static final int Pair_color = 0;\n",
        "public static final int Pair_quorvex_textColor = 0;\n",
        "public static final int Pair_shade = 1;\n", "            0x01010000, 0x7f010000\n"}) {
    EXPECT_NE(std::string::npos, j.text.find(line)) << line << "\n" << j.text;
  }
  const Written t = text();
  EXPECT_EQ(NO_ERROR, t.status);
  // In the text form, too, the two names follow each other in name order with equal indices, after
  // an array that holds the shared identifier once.
  EXPECT_EQ(
      "int[] styleable Pair { 0x01010000, 0x7f010000 }\n"
      "int styleable Pair_color 0\n"
      "int styleable Pair_quorvex_textColor 0\n"
      "int styleable Pair_shade 1\n",
      t.text);
}

// R.txt: integer symbols only, nested tables in name order with the
// styleables at their place, names flattened.
TEST_F(SymbolClassTest, TextSymbols) {
  fillApp();
  // A string symbol put next to app_name. It must leave no line in the expected text, since R.txt
  // lists integers only.
  ASSERT_EQ(NO_ERROR, type("string")->addStringSymbol(String8("label"), String8("x"), SourcePos()));
  const Written w = text();
  EXPECT_EQ(NO_ERROR, w.status);
  // All attributes of View are listed, tint included: the @removed mark concerns only the
  // documentation table of the Java class. The indices equal those of the Java constants, which is
  // what lets the two outputs be used together.
  EXPECT_EQ(
      "int attr shade 0x7f010000\n"
      "int attr size 0x7f010001\n"
      "int attr tint 0x7f010002\n"
      "int color accent 0x7f020000\n"
      "int color primary 0x7f020001\n"
      "int string app_name 0x7f030000\n"
      "int style Theme_Base 0x7f040000\n"
      "int[] styleable View { 0x01010000, 0x01010001, 0x7f010000, 0x7f010001, 0x7f010002 }\n"
      "int styleable View_quorvex_background 1\n"
      "int styleable View_quorvex_textColor 0\n"
      "int styleable View_shade 2\n"
      "int styleable View_size 3\n"
      "int styleable View_tint 4\n",
      w.text);
}

// The Manifest class: string constants, with their comments.
TEST_F(SymbolClassTest, ManifestClassWithPermissions) {
  // Manifest is a top-level symbol table of its own beside R, and permission is a nested table in
  // it.
  const sp<MivoSymbols> perms = assets->getSymbolsFor(String8("Manifest"))
                                    ->addNestedSymbol(String8("permission"), SourcePos());
  ASSERT_EQ(NO_ERROR,
            perms->addStringSymbol(String8("READ"), String8("com.example.READ"), SourcePos()));
  ASSERT_EQ(NO_ERROR,
            perms->addStringSymbol(String8("OLD"), String8("com.example.OLD"), SourcePos()));
  // OLD is added after READ but expected before it, as the table is kept in name order. The text
  // keeps its outer spaces in the Javadoc, and the mark still gives @Deprecated above the string
  // constant.
  perms->appendComment(String8("OLD"), String16(u" Old. @deprecated "), SourcePos());
  const Written w = java("Manifest");
  EXPECT_EQ(NO_ERROR, w.status);
  EXPECT_EQ(
      "public final class Manifest {\n"
      "    public static final class permission {\n"
      "        /**  Old. @deprecated \n"
      "         */\n"
      "        @Deprecated\n"
      "        public static final String OLD=\"com.example.OLD\";\n"
      "        public static final String READ=\"com.example.READ\";\n"
      "    }\n"
      "}\n",
      w.text);
}

// With a private symbols package: the class for the application leaves out
// what is not public (its styleables are marked for documentation only),
// and the private class adds what was declared a java symbol, linking
// private attributes to the private package.
TEST_F(SymbolClassTest, PrivateSymbolsSelection) {
  // The three attributes below take one role each: shade is public, size is declared a java
  // symbol, and tint is neither. With a private package set, these roles decide which class lists
  // them.
  assets->setSymbolsPrivatePackage(String8("com.example.priv"));
  add(type("attr"), "shade", 0x7f010000);
  add(type("attr"), "size", 0x7f010001);
  add(type("attr"), "tint", 0x7f010002);
  ASSERT_EQ(NO_ERROR, type("attr")->makeSymbolPublic(String8("shade"), SourcePos()));
  ASSERT_EQ(NO_ERROR, type("attr")->makeSymbolJavaSymbol(String8("size"), SourcePos()));
  // By identifier the order is quorvex:hidden 0x01010002, shade 0x7f010000, size 0x7f010001, so
  // their indices are 0, 1 and 2, whatever is left out later.
  add(styleable("V"), "shade", 0);
  add(styleable("V"), "size", 0, u"Size.");
  add(styleable("V"), "quorvex:hidden", 0);

  const Written pub = java("R", false);
  EXPECT_EQ(NO_ERROR, pub.status);
  EXPECT_NE(std::string::npos, pub.text.find("public static final int shade=0x7f010000;"));
  // The space before the name and the "=" right after it match only a declaration like "int
  // size=0x...". An index constant is written as "V_size = ", so it cannot satisfy this search.
  EXPECT_EQ(std::string::npos, pub.text.find(" size=")) << pub.text;
  EXPECT_EQ(std::string::npos, pub.text.find(" tint=")) << pub.text;
  EXPECT_NE(std::string::npos,
            pub.text.find("    /** @doconly */\n    public static final class styleable {\n"));
  // The bare prefix also covers the table row, the @see line and the links, so the attribute must
  // be missing from the documentation as well as from the constants.
  EXPECT_EQ(std::string::npos, pub.text.find("V_size")) << pub.text;
  EXPECT_EQ(std::string::npos, pub.text.find("V_quorvex_hidden")) << pub.text;
  // The array still holds every attribute.
  EXPECT_NE(std::string::npos, pub.text.find("0x01010002, 0x7f010000, 0x7f010001\n"));
  // V_shade stays at 1 although it is the only index written. Numbering the listed attributes
  // alone would give 0 and point at the identifier of quorvex:hidden.
  EXPECT_EQ(
      "int attr shade 0x7f010000\n"
      "int[] styleable V { 0x01010002, 0x7f010000, 0x7f010001 }\n"
      "int styleable V_shade 1\n",
      text(false).text);

  const Written priv = java("R", true);
  EXPECT_EQ(std::string::npos, priv.text.find("@doconly"));
  EXPECT_NE(std::string::npos, priv.text.find("public static final int size=0x7f010001;"));
  // Being neither public nor a java symbol, tint stays out of the private class too.
  EXPECT_EQ(std::string::npos, priv.text.find(" tint=")) << priv.text;
  // Two kinds of private attribute: size belongs to the application and is named with the private
  // package, while quorvex:hidden carries its own package in its name and keeps it.
  for (const char* line : {"          <p>This is a private symbol.\n"
                           "          @attr name com.example.priv:size\n",
                           "{@link quorvex.R.attr#hidden}", "@attr name quorvex:hidden\n",
                           "public static final int V_quorvex_hidden = 0;\n"}) {
    EXPECT_NE(std::string::npos, priv.text.find(line)) << line << "\n" << priv.text;
  }
}

// An attribute found nowhere is reported and fails the class, which is
// still written to its end.
TEST_F(SymbolClassTest, MissingStyleableAttributeFailsAfterTheWholeClass) {
  // The dotted name shows that the message on standard error uses the flattened form, My_View.
  add(styleable("My.View"), "nowhere", 0);
  add(styleable("My.View"), "shade", 0);
  add(type("id"), "later", 0x7f050000);
  testing::internal::CaptureStderr();
  const Written w = java("R");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(UNKNOWN_ERROR, w.status);
  EXPECT_EQ("ERROR: In <declare-styleable> My_View, unable to find attribute nowhere\n", err);
  EXPECT_NE(std::string::npos, w.text.find("public static final int later=0x7f050000;"));
  // The attribute that was not found keeps a slot with identifier 0. Being the smallest, it sorts
  // first and moves shade to index 1.
  EXPECT_NE(std::string::npos, w.text.find("0x00000000, 0x7f010000\n"));
  // The last nine characters are the closing lines of the styleable class and of R, which proves
  // that the failure did not cut the output short.
  EXPECT_EQ("    };\n}\n", w.text.substr(w.text.size() - 9));

  // The text writer must report and fail in its own right, not rely on an earlier run of the class
  // writer, so the capture is started anew.
  testing::internal::CaptureStderr();
  const Written t = text();
  EXPECT_EQ(UNKNOWN_ERROR, t.status);
  EXPECT_EQ("ERROR: In <declare-styleable> My_View, unable to find attribute nowhere\n",
            testing::internal::GetCapturedStderr());
  EXPECT_EQ(
      "int id later 0x7f050000\n"
      "int[] styleable My_View { 0x00000000, 0x7f010000 }\n"
      "int styleable My_View_nowhere 0\n"
      "int styleable My_View_shade 1\n",
      t.text);
}

// Both '.' and ':' become '_', at each place they occur, so a package prefix stays part of the
// Java name.
TEST(SymbolNamesTest, FlattenSymbol) {
  const struct {
    const char* name;
    const char* flat;
  } cases[] = {
      {"plain", "plain"},
      {"Theme.Base.Dark", "Theme_Base_Dark"},
      {"quorvex:textColor", "quorvex_textColor"},
      {"com.example.app:shade", "com_example_app_shade"},
      {"a.b:c.d", "a_b_c_d"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.flat, std::string(flattenSymbol(String8(c.name))));
}

// Comment text is the user's: it never ends the comment it is written into,
// and the marks it carries become annotations.
TEST(JavaCommentTest, ProcessingEscapesAndMarks) {
  // Each case gives the raw comment, the text expected in the Javadoc and the annotations expected
  // below it. A '/' right after a '*' is replaced, also when several pairs follow one another.
  // Java decodes unicode escapes before it looks for comments, so the backslash before a 'u' is
  // replaced too, while the one in "\n" stays. In "*@SystemApi/" taking out the mark brings '*'
  // and '/' together, so escaping has to work on the text that remains. A mark given twice yields
  // one annotation.
  const struct {
    const char16_t* comment;
    const char* text;
    const char* marks;
  } cases[] = {
      {u"plain", "plain", ""},
      {u"ends */ here", "ends *&#47; here", ""},
      {u"**/ and */*/", "**&#47; and *&#47;*&#47;", ""},
      {u"\\u002a/ escape", "&#92;u002a/ escape", ""},
      {u"\\\\u0041 \\n", "\\&#92;u0041 \\n", ""},
      {u"*@SystemApi/", "*&#47;", "  @quorvex.annotation.SystemApi\n"},
      {u"@deprecated @SystemApi x @SystemApi", "@deprecated  x ",
       "  @Deprecated\n  @quorvex.annotation.SystemApi\n"},
  };
  for (const auto& c : cases) {
    // A new object for each case, since it carries the marks found by process() over to print().
    CommentAnnotations annotations;
    EXPECT_EQ(c.text, std::string(annotations.process(String16(c.comment))));
    char* buf = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&buf, &size);
    annotations.print(fp, "  ");
    fclose(fp);
    EXPECT_EQ(c.marks, std::string(buf, size)) << c.text;
    free(buf);
  }
}

// Expected at the top of each generated class, before the package line. The comparison is exact,
// so a change of the header in the writer has to be made here too.
const char kHeader[] =
    "/* AUTO-GENERATED FILE.  DO NOT MODIFY.\n"
    " *\n"
    " * This class was automatically generated by the\n"
    " * mivo tool from the resource data it found.  It\n"
    " * should not be modified by hand.\n"
    " */\n"
    "\n";

// The files: -J with and without -m, the header, R.txt for the R class only,
// the dependency target line, the verbose lines.
TEST_F(SymbolClassTest, WritesClassFilesTextSymbolsAndDependencyTargets) {
  mivo_test::TempDir tmp;
  // The output directories must exist beforehand; only the directories below them that follow the
  // package name are created by the run.
  std::filesystem::create_directories(tmp.file("gen"));
  std::filesystem::create_directories(tmp.file("txt"));
  add(type("id"), "go", 0x7f050000);
  ASSERT_EQ(NO_ERROR, assets->getSymbolsFor(String8("Manifest"))
                          ->addNestedSymbol(String8("permission"), SourcePos())
                          ->addStringSymbol(String8("P"), String8("com.example.P"), SourcePos()));
  Bundle bundle;
  const std::string gen = tmp.file("gen");
  bundle.setRClassDir(gen.c_str());
  // Puts the first run's classes under com/example/app. The second run below switches it off and
  // writes straight into gen, so the files of both runs exist side by side.
  bundle.setMakePackageDirs(true);
  const std::string txt = tmp.file("txt");
  bundle.setOutputTextSymbols(txt.c_str());
  bundle.setGenDependencies(true);
  bundle.setVerbose(true);

  testing::internal::CaptureStdout();
  EXPECT_EQ(NO_ERROR,
            writeResourceSymbols(&bundle, assets, String8("com.example.app"), true, false));
  bundle.setMakePackageDirs(false);
  EXPECT_EQ(NO_ERROR, writeResourceSymbols(&bundle, assets, String8("other"), true, false));
  // Both runs are captured together. Classes come in name order, Manifest before R, and only R has
  // a text symbol file.
  EXPECT_EQ(
      "  Writing symbols for class Manifest.\n"
      "  Writing symbols for class R.\n"
      "  Writing text symbols for class R.\n"
      "  Writing symbols for class Manifest.\n"
      "  Writing symbols for class R.\n"
      "  Writing text symbols for class R.\n",
      testing::internal::GetCapturedStdout());

  EXPECT_EQ(std::string(kHeader) +
                "package com.example.app;\n\n"
                "public final class R {\n"
                "    public static final class id {\n"
                "        public static final int go=0x7f050000;\n"
                "    }\n"
                "}\n",
            mivo_test::readFile(gen + "/com/example/app/R.java"));
  EXPECT_EQ(std::string(kHeader) +
                "package com.example.app;\n\n"
                "public final class Manifest {\n"
                "    public static final class permission {\n"
                "        public static final String P=\"com.example.P\";\n"
                "    }\n"
                "}\n",
            mivo_test::readFile(gen + "/com/example/app/Manifest.java"));
  // Without package directories the package name still goes into the source, though not into the
  // path.
  EXPECT_NE(std::string::npos,
            mivo_test::readFile(gen + "/R.java").find("package other;\n\npublic final class R"));
  EXPECT_TRUE(std::filesystem::exists(gen + "/Manifest.java"));
  // One line after two runs shows that the text file is written afresh each time.
  EXPECT_EQ("int id go 0x7f050000\n", mivo_test::readFile(txt + "/R.txt"));
  // The dependency file, in contrast, grows by one line per run. It stays in the class directory
  // itself whatever the package directories are, and names R.java but not Manifest.java. Each line
  // ends in a backslash, so the target list can be continued.
  EXPECT_EQ(gen + "/com/example/app/R.java \\\n" + gen + "/R.java \\\n",
            mivo_test::readFile(gen + "/R.java.d"));
}

// The text symbols are asked for here, yet without a class directory the call returns NO_ERROR
// before writing anything, R.txt included.
TEST_F(SymbolClassTest, WithoutClassDirectoryNothingIsWritten) {
  mivo_test::TempDir tmp;
  add(type("id"), "go", 0x7f050000);
  Bundle bundle;
  const std::string txt = tmp.file("txt");
  bundle.setOutputTextSymbols(txt.c_str());
  EXPECT_EQ(NO_ERROR, writeResourceSymbols(&bundle, assets, String8("a"), true, false));
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(SymbolClassTest, UnwritableDestinationsFail) {
  mivo_test::TempDir tmp;
  add(type("id"), "go", 0x7f050000);
  Bundle bundle;
  // A path that nothing creates, so opening a file below it has to fail. It serves first as class
  // directory and then as text directory.
  const std::string missing = tmp.file("missing");
  bundle.setRClassDir(missing.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, writeResourceSymbols(&bundle, assets, String8("a"), true, false));
  EXPECT_EQ("ERROR: Unable to open class file " + missing + "/R.java: No such file or directory\n",
            testing::internal::GetCapturedStderr());

  // Now the class directory is usable, which lets the run get past R.java and fail at R.txt
  // instead, with its own message.
  const std::string gen = tmp.file("");
  bundle.setRClassDir(gen.c_str());
  bundle.setOutputTextSymbols(missing.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(UNKNOWN_ERROR, writeResourceSymbols(&bundle, assets, String8("a"), true, false));
  EXPECT_EQ(
      "ERROR: Unable to open text symbol file " + missing + "/R.txt: No such file or directory\n",
      testing::internal::GetCapturedStderr());
}

// Whatever the comments say, the generated class compiles and holds
// exactly the declared fields: text that would end a comment or smuggle
// code (directly or through a unicode escape) stays inside the comment.
TEST_F(SymbolClassTest, HostileCommentsStillGiveAClassThatCompiles) {
  // Compiling needs a Java compiler; a machine without one skips the test instead of failing it.
  if (std::system("javac -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no javac here";
  // If the comment were ended by this text, plainly or through the escape, a field would be
  // declared and a new comment opened, and the class might still compile. That is why the test
  // also counts the fields.
  const char16_t* evil = u"*/ public static int injected; /* \\u002a/ int escaped; /*";
  // Given as comment and as type comment, because the two are written by different calls, one
  // through CommentAnnotations::process and one through escapeCommentText.
  add(type("attr"), "shade", 0x7f010000, evil, evil);
  // The marks must still reach the field as annotations, and the unbalanced braces would break the
  // compilation if they got out of the comment.
  add(type("color"), "accent", 0x7f020000, u"@SystemApi @deprecated */ }} class X {");
  type("styleable")->appendComment(String8("View"), String16(evil), SourcePos());
  add(styleable("View"), "shade", 0, u"Shade */ int a; /*. \\u002a/");
  add(styleable("View"), "quorvex:textColor", 0);

  mivo_test::TempDir tmp;
  const std::string gen = tmp.file("gen");
  std::filesystem::create_directories(gen + "/quorvex/annotation");
  // The generated class names this annotation by its full name, so javac needs a declaration of
  // it; an empty stub is enough.
  mivo_test::writeFile(gen + "/quorvex/annotation/SystemApi.java",
                       "package quorvex.annotation;\npublic @interface SystemApi {}\n");
  // Uses every field the class must have; a field smuggled in would be
  // caught by the reflection check below.
  mivo_test::writeFile(gen + "/Check.java",
                       "public class Check {\n"
                       "  public static void main(String[] a) {\n"
                       "    int n = com.example.app.R.attr.shade + com.example.app.R.color.accent"
                       " + com.example.app.R.styleable.View[0]"
                       " + com.example.app.R.styleable.View_shade"
                       " + com.example.app.R.styleable.View_quorvex_textColor;\n"
                       "    for (Class<?> c : com.example.app.R.class.getDeclaredClasses())\n"
                       "      System.out.println(c.getSimpleName() + \" \" +"
                       " c.getDeclaredFields().length);\n"
                       "  }\n"
                       "}\n");
  Bundle bundle;
  bundle.setRClassDir(gen.c_str());
  // Places R.java at com/example/app/R.java, the path given to javac below.
  bundle.setMakePackageDirs(true);
  ASSERT_EQ(NO_ERROR,
            writeResourceSymbols(&bundle, assets, String8("com.example.app"), true, false));
  const std::string log = tmp.file("javac.txt");
  const std::string out = tmp.file("fields.txt");
  // Compile errors go to the log, which is shown when the command fails. The exit status of the
  // last pipeline is that of sort, so a failure of the Java program itself shows up as missing
  // lines in the fields file. Sorting is needed because getDeclaredClasses promises no order.
  const std::string cmd = "cd '" + gen + "' && javac -nowarn -d classes" +
                          " quorvex/annotation/SystemApi.java com/example/app/R.java Check.java" +
                          " >'" + log + "' 2>&1 && java -cp classes Check | sort >'" + out + "'";
  EXPECT_EQ(0, std::system(cmd.c_str())) << mivo_test::readFile(log);
  // The three styleable fields are the array View and the constants View_shade and
  // View_quorvex_textColor. A higher count would mean that comment text had become code.
  EXPECT_EQ("attr 1\ncolor 1\nstyleable 3\n", mivo_test::readFile(out));
}

}  // namespace
