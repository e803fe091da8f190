/*
 * Checks the symbol tables on their own and through MivoAssets. The tests cover which names are
 * accepted, how repeated calls build up one entry, how java-symbol declarations are matched with
 * definitions, and which symbols count as visible once a private package is set. Error texts are
 * compared through newCollectedErrors, which hands over the messages gathered since its last call;
 * tests that compare them call it once at the start to drop leftovers.
 */
#include "input/MivoSymbols.h"

#include <gtest/gtest.h>

#include <string>

#include "input/CollectedErrors_test.h"
#include "input/MivoAssets.h"

namespace {

using quorvex::BAD_VALUE;
using quorvex::NO_ERROR;
using quorvex::sp;
using quorvex::String16;
using quorvex::String8;

// Converts to a std::string so that a failed comparison prints readable text.
std::string utf8(const String16& s) { return String8(s).c_str(); }

TEST(MivoSymbolsTest, NamesMustBeIdentifiersOfTheGeneratedClasses) {
  newCollectedErrors();
  // One name for each rule: a reserved word in other case, '.' and ':' inside a name, a leading
  // '_', and digits after the first character.
  const char* valid[] = {"app_name", "Class", "Theme.Light", "android:textColor",
                         "_x",       "a1",    "layout_1"};
  for (const char* name : valid) {
    EXPECT_TRUE(valid_symbol_name(String8(name))) << name;
  }
  // Reserved words and literals, the empty name, a leading digit, and characters outside the
  // identifier set. The entry with "static{" would close a declaration and open another if it were
  // written into the class; the escaped bytes are accented UTF-8 letters.
  const char* invalid[] = {"class",
                           "int",
                           "null",
                           "true",
                           "",
                           "1abc",
                           "my-icon",
                           "a b",
                           "x=1;}static{x()",
                           "\xc3\xa9t\xc3\xa9",
                           "a$b",
                           "a\nb"};
  for (const char* name : invalid) {
    EXPECT_FALSE(valid_symbol_name(String8(name))) << name;
  }

  sp<MivoSymbols> symbols = new MivoSymbols();
  EXPECT_EQ(BAD_VALUE, symbols->addSymbol(String8("class"), 1, SourcePos(String8("v.xml"), 3)));
  EXPECT_EQ(BAD_VALUE, symbols->makeSymbolPublic(String8("x;y"), SourcePos(String8("p.xml"), 4)));
  EXPECT_EQ(nullptr, symbols->addNestedSymbol(String8("int"), SourcePos(String8("s.xml"), 5)));
  // Each message names its position and tells a symbol from a nested symbol. The first line break
  // belongs to the message, the second is added by the reporting.
  EXPECT_EQ(
      "v.xml:3: error: invalid symbol: 'class'\n\n"
      "p.xml:4: error: invalid symbol: 'x;y'\n\n"
      "s.xml:5: error: invalid nested symbol: 'int'\n\n",
      newCollectedErrors());
  // None of the refused names may have left an entry.
  EXPECT_EQ(0u, symbols->getSymbols().size());
  EXPECT_EQ(NO_ERROR, symbols->addSymbol(String8("Class"), 1, SourcePos()));
}

TEST(MivoSymbolsTest, EntriesCollectValuesCommentsAndTheirFirstPosition) {
  sp<MivoSymbols> symbols = new MivoSymbols();
  const String8 name("title");
  // Comes first, so public.xml:12 has to stay the entry's position although addSymbol names
  // strings.xml:30 next.
  EXPECT_EQ(NO_ERROR, symbols->makeSymbolPublic(name, SourcePos(String8("public.xml"), 12)));
  EXPECT_EQ(NO_ERROR, symbols->addSymbol(name, 0x7f010002, SourcePos(String8("strings.xml"), 30)));
  symbols->appendComment(name, String16("a"), SourcePos(String8("strings.xml"), 31));
  // The empty comment must add no line break; otherwise the result would be "a\n\nb" instead of
  // "a\nb".
  symbols->appendComment(name, String16(""), SourcePos());
  symbols->appendComment(name, String16("b"), SourcePos());
  symbols->appendTypeComment(name, String16("string"));
  EXPECT_EQ(NO_ERROR, symbols->addStringSymbol(String8("perm"), String8("a.b.PERM"), SourcePos()));

  const MivoSymbolEntry& entry = symbols->getSymbols().valueFor(name);
  EXPECT_STREQ("title", entry.name.c_str());
  EXPECT_STREQ("public.xml", entry.sourcePos.file.c_str());
  EXPECT_EQ(12, entry.sourcePos.line);
  EXPECT_TRUE(entry.isPublic);
  EXPECT_FALSE(entry.isJavaSymbol);
  EXPECT_EQ(MivoSymbolEntry::TYPE_INT32, entry.typeCode);
  EXPECT_EQ(0x7f010002, entry.int32Val);
  EXPECT_EQ("a\nb", utf8(symbols->getComment(name)));
  EXPECT_EQ("string", utf8(symbols->getTypeComment(name)));
  // Asking for an unknown name gives an empty text, not an error.
  EXPECT_EQ("", utf8(symbols->getComment(String8("unknown"))));

  const MivoSymbolEntry& perm = symbols->getSymbols().valueFor(String8("perm"));
  EXPECT_EQ(MivoSymbolEntry::TYPE_STRING, perm.typeCode);
  EXPECT_STREQ("a.b.PERM", perm.stringVal.c_str());
  // An unpositioned first operation leaves the position open.
  EXPECT_EQ(-1, perm.sourcePos.line);

  sp<MivoSymbols> nested = symbols->addNestedSymbol(String8("string"), SourcePos());
  ASSERT_NE(nullptr, nested);
  // Asking again returns the same table, so the count below stays at 1.
  EXPECT_EQ(nested, symbols->addNestedSymbol(String8("string"), SourcePos()));
  EXPECT_EQ(1u, symbols->getNestedSymbols().size());
}

TEST(MivoSymbolsTest, JavaSymbolsApplyWhereDefinedAndReportTheRest) {
  newCollectedErrors();
  sp<MivoAssets> assets = new MivoAssets();
  // The definitions live in the "string" table inside R; the declarations go into a separate tree
  // of the same shape.
  sp<MivoSymbols> strings =
      assets->getSymbolsFor(String8("R"))->addNestedSymbol(String8("string"), SourcePos());
  strings->addSymbol(String8("a"), 1, SourcePos());
  strings->addSymbol(String8("c"), 3, SourcePos());

  sp<MivoSymbols> java = assets->getJavaSymbolsFor(String8("R"));
  sp<MivoSymbols> javaStrings = java->addNestedSymbol(String8("string"), SourcePos());
  javaStrings->makeSymbolJavaSymbol(String8("a"), SourcePos(String8("symbols.xml"), 2));
  // "b" has no definition and sits between two names that do, which shows whether the loop goes on
  // after the error.
  javaStrings->makeSymbolJavaSymbol(String8("b"), SourcePos(String8("symbols.xml"), 3));
  javaStrings->makeSymbolJavaSymbol(String8("c"), SourcePos(String8("symbols.xml"), 4));
  // A nested table without a counterpart among the definitions, to provoke the second kind of
  // message.
  java->addNestedSymbol(String8("drawable"), SourcePos());

  EXPECT_NE(NO_ERROR, assets->applyJavaSymbols());
  // Nested tables in name order: drawable before string.
  EXPECT_EQ(
      "error: Java symbol dir drawable not defined\n\n"
      "symbols.xml:3: error: Symbol 'b' declared with <java-symbol> not defined\n\n",
      newCollectedErrors());
  // "a" and "c" are flagged even though the call as a whole failed.
  EXPECT_TRUE(strings->getSymbols().valueFor(String8("a")).isJavaSymbol);
  EXPECT_TRUE(strings->getSymbols().valueFor(String8("c")).isJavaSymbol);

  assets->getJavaSymbolsFor(String8("Manifest"));
  sp<MivoAssets> other = new MivoAssets();
  // Here a whole class is missing, not a nested table. The message carries no file or line,
  // because a table has no position of its own.
  other->getJavaSymbolsFor(String8("Manifest"));
  EXPECT_NE(NO_ERROR, other->applyJavaSymbols());
  EXPECT_EQ("error: Java symbol dir Manifest not defined\n\n", newCollectedErrors());
}

TEST(MivoSymbolsTest, PrivateSymbolsHideWhatIsNeitherPublicNorDeclared) {
  sp<MivoAssets> assets = new MivoAssets();
  assets->setPackage(String8("com.example"));
  MivoSymbolEntry plain;
  MivoSymbolEntry pub;
  pub.isPublic = true;
  MivoSymbolEntry declared;
  declared.isJavaSymbol = true;

  // Without a private package even a plain symbol is visible.
  EXPECT_TRUE(assets->isJavaSymbol(plain, false));
  // A private package equal to the main one separates nothing, so it counts as having none.
  assets->setSymbolsPrivatePackage(String8("com.example"));
  EXPECT_FALSE(assets->havePrivateSymbols());
  EXPECT_TRUE(assets->isJavaSymbol(plain, false));

  assets->setSymbolsPrivatePackage(String8("com.example.internal"));
  EXPECT_TRUE(assets->havePrivateSymbols());
  // With a distinct private package a plain symbol is hidden even when the second argument is
  // true.
  EXPECT_FALSE(assets->isJavaSymbol(plain, true));
  EXPECT_TRUE(assets->isJavaSymbol(pub, false));
  // A declared java symbol depends on the second argument: hidden with false, visible with true. A
  // public one needs no such help.
  EXPECT_FALSE(assets->isJavaSymbol(declared, false));
  EXPECT_TRUE(assets->isJavaSymbol(declared, true));
}

}  // namespace
