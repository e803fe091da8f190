#include "compile/values/ValuesCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "compile/values/ProductSelection.h"
#include "compile/values/ValuesTests.h"
#include "quorvexfw/ResStringPool.h"
#include "quorvexfw/ResTable.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Each string of the flattened table's value pool with its spans, as
// "text [name first-last]...".
std::vector<std::string> styledStrings(const std::string& table) {
  // The table is loaded back through the reader, so the spans checked are those a client of the
  // finished bytes would see, not the compiler's own data.
  ResTable res;
  EXPECT_EQ(NO_ERROR, res.add(table.data(), table.size(), 1, true));
  const ResStringPool* pool = res.getTableStringBlock(0);
  std::vector<std::string> out;
  for (size_t i = 0; i < pool->size(); i++) {
    std::string line = pool->string8ObjectAt(i).string();
    // The span list has no length: it ends at an entry whose name index is END. The null check
    // covers strings that have no span list.
    for (const ResStringPool_span* s = pool->styleAt(i);
         s && s->name.index != ResStringPool_span::END; s++) {
      // A span's name is itself a string of the same pool, so it is looked up by index. Both ends
      // are inclusive: in "Hello World" a bold "World" is 6-10, five characters.
      line += " [" + std::string(pool->string8ObjectAt(s->name.index).string()) + " " +
              std::to_string(s->firstChar) + "-" + std::to_string(s->lastChar) + "]";
    }
    out.push_back(line);
  }
  return out;
}

// One file holds the simple tags, the typed <item> forms and the bags, and the whole printout is
// compared, so a change in types, identifiers, flags or values shows up here first.
TEST(ValuesCompilerTest, EveryResourceTagCompilesWithItsFormat) {
  AppBuild b;
  // The message after << is evaluated only when the assertion fails, so the collected errors are
  // not consumed on success. The order of the elements matters: types and entries get their
  // identifiers in the order they first appear, and a new element put in the middle renumbers
  // those after it.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(
  <string name="s">Hello</string>
  <drawable name="d">#f00</drawable>
  <color name="c">#80ff0000</color>
  <bool name="b">true</bool>
  <integer name="i">0x10</integer>
  <dimen name="dm">12dp</dimen>
  <fraction name="fr">50%p</fraction>
  <item type="string" name="is">12</item>
  <item type="dimen" name="idm" format="float">1.5</item>
  <item type="id" name="an_id"/>
  <bag type="style" name="BagStyle"><item name="quorvex:text">t</item></bag>
  <style name="St" parent="@quorvex:style/Theme">
    <item name="quorvex:gravity">top|left</item>
    <item name="quorvex:layout_width">wrap_content</item>
  </style>
  <plurals name="p"><item quantity="one">one</item><item quantity="other">many</item></plurals>
  <array name="a" format="integer"><item>1</item><item>2</item></array>
  <string-array name="sa"><item>x</item><item>@string/s</item></string-array>
  <integer-array name="ia"><item>3</item><item>@integer/i</item></integer-array>
)"))) << newCollectedErrors();
  // The values show how the kind is chosen. <item type="string"> with 12 becomes the integer 12,
  // since that form does not hold the value to text, while <string> keeps "Hello". 0x10 stays
  // marked as hexadecimal, and 12dp is stored as 0x0c01, the number 12 shifted left by 8 with the
  // unit in the low byte. Flag values are joined: top|left gives 0x33. Bag entries are sorted by
  // key and not by source order, so layout_width precedes gravity in St, and "other" precedes
  // "one" in the plurals.
  EXPECT_EQ(R"(Package Groups (1)
Package Group 0 id=0x7f packageCount=1 name=com.example.app
  Package 0 id=0x7f name=com.example.app
    type 1 configCount=1 entryCount=2
      spec resource 0x7f020000 com.example.app:string/s: flags=0x00000000
      spec resource 0x7f020001 com.example.app:string/is: flags=0x00000000
      config (default):
        resource 0x7f020000 com.example.app:string/s: t=0x03 d=0x00000000 (s=0x0008 r=0x00)
          (string16) "Hello"
        resource 0x7f020001 com.example.app:string/is: t=0x10 d=0x0000000c (s=0x0008 r=0x00)
          (int) 12
    type 2 configCount=1 entryCount=1
      spec resource 0x7f030000 com.example.app:drawable/d: flags=0x00000000
      config (default):
        resource 0x7f030000 com.example.app:drawable/d: t=0x1f d=0xffff0000 (s=0x0008 r=0x00)
          (color) #ffff0000
    type 3 configCount=1 entryCount=1
      spec resource 0x7f040000 com.example.app:color/c: flags=0x00000000
      config (default):
        resource 0x7f040000 com.example.app:color/c: t=0x1c d=0x80ff0000 (s=0x0008 r=0x00)
          (color) #80ff0000
    type 4 configCount=1 entryCount=1
      spec resource 0x7f050000 com.example.app:bool/b: flags=0x00000000
      config (default):
        resource 0x7f050000 com.example.app:bool/b: t=0x12 d=0xffffffff (s=0x0008 r=0x00)
          (boolean) true
    type 5 configCount=1 entryCount=1
      spec resource 0x7f060000 com.example.app:integer/i: flags=0x00000000
      config (default):
        resource 0x7f060000 com.example.app:integer/i: t=0x11 d=0x00000010 (s=0x0008 r=0x00)
          (int) 0x00000010
    type 6 configCount=1 entryCount=2
      spec resource 0x7f070000 com.example.app:dimen/dm: flags=0x00000000
      spec resource 0x7f070001 com.example.app:dimen/idm: flags=0x00000000
      config (default):
        resource 0x7f070000 com.example.app:dimen/dm: t=0x05 d=0x00000c01 (s=0x0008 r=0x00)
          (dimension) 12.000000dp
        resource 0x7f070001 com.example.app:dimen/idm: t=0x04 d=0x3fc00000 (s=0x0008 r=0x00)
          (float) 1.5
    type 7 configCount=1 entryCount=1
      spec resource 0x7f080000 com.example.app:fraction/fr: flags=0x00000000
      config (default):
        resource 0x7f080000 com.example.app:fraction/fr: t=0x06 d=0x40000031 (s=0x0008 r=0x00)
          (fraction) 0.500000%p
    type 8 configCount=1 entryCount=1
      spec resource 0x7f090000 com.example.app:id/an_id: flags=0x00000000
      config (default):
        resource 0x7f090000 com.example.app:id/an_id: t=0x03 d=0x00000001 (s=0x0008 r=0x00)
          (string16) ""
    type 9 configCount=1 entryCount=2
      spec resource 0x7f0a0000 com.example.app:style/BagStyle: flags=0x00000000
      spec resource 0x7f0a0001 com.example.app:style/St: flags=0x00000000
      config (default):
        resource 0x7f0a0000 com.example.app:style/BagStyle: <bag>
          Parent=0x00000000(Resolved=0x7f000000), Count=1
          #0 (Key=0x01010001): (string16) "t"
        resource 0x7f0a0001 com.example.app:style/St: <bag>
          Parent=0x01030000(Resolved=0x01030000), Count=2
          #0 (Key=0x01010002): (int) -2
          #1 (Key=0x01010003): (int) 0x00000033
    type 10 configCount=1 entryCount=1
      spec resource 0x7f0b0000 com.example.app:plurals/p: flags=0x00000000
      config (default):
        resource 0x7f0b0000 com.example.app:plurals/p: <bag>
          Parent=0x00000000(Resolved=0x7f000000), Count=2
          #0 (Key=0x01000004): (string16) "many"
          #1 (Key=0x01000006): (string16) "one"
    type 11 configCount=1 entryCount=3
      spec resource 0x7f0c0000 com.example.app:array/a: flags=0x00000000
      spec resource 0x7f0c0001 com.example.app:array/sa: flags=0x00000000
      spec resource 0x7f0c0002 com.example.app:array/ia: flags=0x00000000
      config (default):
        resource 0x7f0c0000 com.example.app:array/a: <bag>
          Parent=0x00000000(Resolved=0x7f000000), Count=2
          #0 (Key=0x02000000): (int) 1
          #1 (Key=0x02000001): (int) 2
        resource 0x7f0c0001 com.example.app:array/sa: <bag>
          Parent=0x00000000(Resolved=0x7f000000), Count=2
          #0 (Key=0x02000000): (string16) "x"
          #1 (Key=0x02000001): (reference) 0x7f020000
        resource 0x7f0c0002 com.example.app:array/ia: <bag>
          Parent=0x00000000(Resolved=0x7f000000), Count=2
          #0 (Key=0x02000000): (int) 3
          #1 (Key=0x02000001): (reference) 0x7f060000
)",
            b.assignAndPrint())
      << newCollectedErrors();
}

// Each tag accepts only the formats it stands for: a value of another kind
// fails when the table is flattened, reported at the element.
TEST(ValuesCompilerTest, TagFormatsRefuseOtherKindsOfValue) {
  // The message names the kind the value turned out to be, not the kind that was wanted: 12 in a
  // <bool> reads "Integer types not allowed". Items of an array have no name of their own and are
  // reported as ^index_ and their position, so the first is '^index_0'.
  const struct {
    const char* element;
    const char* error;  // after "Error: "
  } cases[] = {
      {"<bool name=\"x\">12</bool>", "Integer types not allowed (at 'x' with value '12')"},
      {"<integer name=\"x\">true</integer>",
       "Boolean types not allowed (at 'x' with value 'true')"},
      {"<integer name=\"x\">big</integer>", "String types not allowed (at 'x' with value 'big')"},
      {"<color name=\"x\">12dp</color>", "Dimension types not allowed (at 'x' with value '12dp')"},
      {"<drawable name=\"x\">12</drawable>", "Integer types not allowed (at 'x' with value '12')"},
      {"<dimen name=\"x\">#fff</dimen>", "Color types not allowed (at 'x' with value '#fff')"},
      {"<fraction name=\"x\">12dp</fraction>",
       "Dimension types not allowed (at 'x' with value '12dp')"},
      {"<item type=\"dimen\" name=\"x\" format=\"float\">12dp</item>",
       "Dimension types not allowed (at 'x' with value '12dp')"},
      {"<array name=\"x\" format=\"integer\"><item>one</item></array>",
       "String types not allowed (at '^index_0' with value 'one')"},
      {"<integer-array name=\"x\"><item>one</item></integer-array>",
       "String types not allowed (at '^index_0' with value 'one')"},
  };
  // A new AppBuild for each case is needed: the refused value stays in its table, and flattening
  // that table for the next case would fail again on the old entry.
  for (const auto& c : cases) {
    // The cases fail at the same source lines, so the trace is what tells which element was being
    // compiled.
    SCOPED_TRACE(c.element);
    AppBuild b;
    // Compiling has to succeed even though the value is wrong, because the text is only stored
    // here together with the allowed formats.
    ASSERT_EQ(NO_ERROR, b.compileText("values", resources(std::string("  ") + c.element + "\n")))
        << newCollectedErrors();
    ASSERT_EQ(NO_ERROR, b.table->assignResourceIds());
    // An empty result stands for failure. Flattening must come before newCollectedErrors() below,
    // since it is the step that reports the mismatch.
    EXPECT_EQ("", b.flatten());
    EXPECT_EQ(b.path("values") + ":2: error: Error: " + c.error + ".\n\n", newCollectedErrors());
  }
}

TEST(ValuesCompilerTest, StringsKeepTheirSpansAndText) {
  AppBuild b;
  // The inputs cover spans that nest, touch the start or enclose nothing, then quoting and
  // escapes. Quotes keep the blanks inside them (f and the end of i), whereas unquoted runs of
  // blanks shrink to one and those at the ends go away (h). Escapes are resolved before positions
  // are counted: It\'s in i is four characters, giving 0-3.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(
  <string name="a">Hello <b>World</b></string>
  <string name="b"><b>bold <i>both</i></b> end</string>
  <string name="c">see <a href="http://x.example/">link</a></string>
  <string name="d"><b></b>nothing bold</string>
  <string name="e"><xliff:g xmlns:xliff="urn:oasis:names:tc:xliff:document:1.2" id="n">%1$d</xliff:g> items</string>
  <string name="f">"  quoted  "</string>
  <string name="g">It\'s a\ttab\u0041 \@ \?</string>
  <string name="h">   many    blanks   </string>
  <string name="i"><i>It\'s</i> "x  y"</string>
)"))) << newCollectedErrors();
  ASSERT_EQ(NO_ERROR, b.table->assignResourceIds());
  const std::string table = b.flatten();
  ASSERT_FALSE(table.empty()) << newCollectedErrors();
  // The order is that of the pool: the texts in document order, then the span names in order of
  // first use. The name b is used by two strings but stored once. An attribute is folded into the
  // span's name after a semicolon, so the link's name carries its href.
  const std::vector<std::string> expected = {
      "Hello World [b 6-10]",
      "bold both end [i 5-8] [b 0-8]",  // an inner span closes first
      "see link [a;href=http://x.example/ 4-7]",
      "nothing bold",  // a span around nothing is dropped
      "%1$d items",    // XLIFF markup passes through
      "  quoted  ",
      "It's a\ttabA @ ?",
      "many blanks",
      "It's x  y [i 0-3]",
      // The span names share the pool.
      "b",
      "i",
      "a;href=http://x.example/",
  };
  // Comparing the complete list also proves that nothing else entered the pool, for example a
  // leftover of the dropped empty span or of the XLIFF element.
  EXPECT_EQ(expected, styledStrings(table));
}

// Format strings with several substitutions must number them, unless the
// string says it is not a format or its file is not translated.
TEST(ValuesCompilerTest, AmbiguousSubstitutionsAreRefusedWhereFormatsApply) {
  // Two substitutions without numbers are what is refused: "%s of %d" fails, "%1$s of %2$d"
  // passes, and "%d%%" passes because %% is a literal percent sign and leaves one substitution.
  // For arrays, formatted="false" stands on the outer element and holds for its items.
  const struct {
    const char* file;
    const char* element;
    bool accepted;
  } cases[] = {
      {"values.xml", "<string name=\"x\">%s of %d</string>", false},
      {"values.xml", "<string name=\"x\">%1$s of %2$d</string>", true},
      {"values.xml", "<string name=\"x\">%d%%</string>", true},
      {"values.xml", "<string name=\"x\" formatted=\"false\">%s of %d</string>", true},
      {"values.xml", "<string name=\"x\" translatable=\"false\">%s of %d</string>", true},
      {"donottranslate.xml", "<string name=\"x\">%s of %d</string>", true},
      {"values.xml", "<string-array name=\"x\"><item>%s of %d</item></string-array>", false},
      {"values.xml",
       "<string-array name=\"x\" formatted=\"false\"><item>%s of %d</item></string-array>", true},
      {"values.xml", "<plurals name=\"x\"><item quantity=\"one\">%s of %d</item></plurals>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    AppBuild b;
    // The third argument says whether the file belongs to an overlay; the last is the file name,
    // which matters here because donottranslate.xml turns the check off.
    const status_t err =
        b.compileText("values", resources(std::string("  ") + c.element + "\n"), false, c.file);
    // Unlike a value of the wrong kind, this error comes while compiling, so no identifiers or
    // flattening are needed to see it. Accepted cases must also leave no collected error, not
    // merely return NO_ERROR.
    if (c.accepted) {
      EXPECT_EQ(NO_ERROR, err);
      EXPECT_EQ("", newCollectedErrors());
    } else {
      EXPECT_EQ(UNKNOWN_ERROR, err);
      EXPECT_EQ(b.path("values", c.file) +
                    ":2: error: Multiple substitutions specified in non-positional format; did "
                    "you mean to add the formatted=\"false\" attribute?\n\n",
                newCollectedErrors());
    }
  }
}

// A failed string does not end the file: the next one is still read and
// reported.
TEST(ValuesCompilerTest, AfterAFailedTextTheWalkGoesOn) {
  AppBuild b;
  EXPECT_EQ(UNKNOWN_ERROR, b.compileText("values", resources(R"(  <string name="a">%s %d</string>
  <string name="b">It's</string>
  <string name="c">fine</string>
)")));
  // Both messages are expected, in document order, and the file as a whole still returns
  // UNKNOWN_ERROR although c was added.
  EXPECT_EQ(b.path("values") +
                ":2: error: Multiple substitutions specified in non-positional format; did you "
                "mean to add the formatted=\"false\" attribute?\n\n" +
                b.path("values") + ":3: error: Apostrophe not preceded by \\ (in It's)\n\n",
            newCollectedErrors());
  // A string whose text failed must leave no entry behind, while the one after it is kept.
  EXPECT_TRUE(b.has("string", "c"));
  EXPECT_FALSE(b.has("string", "a"));
}

TEST(ValuesCompilerTest, UntranslatableStringsStayOutOfTheLocalizations) {
  // The default file is compiled first and outside the capture. Both files mark "fixed" as
  // untranslatable, which is allowed in the default configuration and draws a warning in a locale.
  AppBuild b;
  ASSERT_EQ(
      NO_ERROR,
      b.compileText("values", resources(R"(  <string name="fixed" translatable="false">F</string>
  <string name="hello">Hello</string>
)")));
  // Warnings go straight to stderr and are not among the collected errors, so they have to be
  // captured. The capture starts just before the step under test and is closed before the next one
  // begins, because only one stderr capture may be open at a time.
  testing::internal::CaptureStderr();
  ASSERT_EQ(
      NO_ERROR,
      b.compileText("values-fr", resources(R"(  <string name="fixed" translatable="false">F</string>
  <string name="hello">Bonjour</string>
  <string name="only_fr">Seulement</string>
)")));
  EXPECT_EQ(b.path("values-fr") +
                ":2: warning: string 'fixed' marked untranslatable but exists in locale 'fr'\n\n",
            testing::internal::GetCapturedStderr());

  // The default untranslatable string has a default but no localization,
  // so nothing is said of it; a string only in French lacks its default.
  testing::internal::CaptureStderr();
  // A missing default is likewise only a warning and does not change the result. This message
  // carries no file position, as the check looks at the table as a whole.
  EXPECT_EQ(NO_ERROR, b.table->validateLocalizations());
  EXPECT_EQ("warning: string 'only_fr' has no default translation.\n",
            testing::internal::GetCapturedStderr());
}

TEST(ValuesCompilerTest, BagsTakeTheirParentFromTheNameOrTheParentAttribute) {
  AppBuild b;
  // Without a parent attribute, the part of the name before the last dot is the parent:
  // Theme.Light.Dialog hangs on Theme.Light, not on Theme. An attribute wins over the name, so
  // Other.Dialog needs no style called Other, and an empty one means no parent, so Plain.Name
  // needs no Plain.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <style name="Theme" />
  <style name="Theme.Light"><item name="quorvex:textColor">#fff</item></style>
  <style name="Theme.Light.Dialog" />
  <style name="Other.Dialog" parent="Theme" />
  <style name="Plain.Name" parent="" />
  <style name="Framework" parent="@quorvex:style/Theme" />
)")));
  // valueLines() reduces the printout to the configurations and values, without the spec lines and
  // the indentation. The Parent numbers can be checked against the entries above them: Theme.Light
  // is 0x7f020001, and that is the parent shown for Theme.Light.Dialog.
  EXPECT_EQ(R"(config (default):
resource 0x7f020000 com.example.app:style/Theme: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=0
resource 0x7f020001 com.example.app:style/Theme.Light: <bag>
Parent=0x7f020000(Resolved=0x7f020000), Count=1
#0 (Key=0x01010000): (color) #ffffffff
resource 0x7f020002 com.example.app:style/Theme.Light.Dialog: <bag>
Parent=0x7f020001(Resolved=0x7f020001), Count=0
resource 0x7f020003 com.example.app:style/Other.Dialog: <bag>
Parent=0x7f020000(Resolved=0x7f020000), Count=0
resource 0x7f020004 com.example.app:style/Plain.Name: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=0
resource 0x7f020005 com.example.app:style/Framework: <bag>
Parent=0x01030000(Resolved=0x01030000), Count=0
)",
            valueLines(b.assignAndPrint()))
      << newCollectedErrors();
}

TEST(ValuesCompilerTest, PluralAndArrayItemsGetTheirKeys) {
  AppBuild b;
  // The quantities are deliberately out of key order, so that sorting is visible: "m" is written
  // first but ends up as #5.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <plurals name="p">
    <item quantity="many">m</item><item quantity="few">f</item><item quantity="two">t</item>
    <item quantity="one">o</item><item quantity="zero">z</item><item quantity="other">x</item>
  </plurals>
  <string-array name="a"><item>first</item><item>second</item><item>third</item></string-array>
)")));
  // Bags list their keys in identifier order: ^other, ^zero, ^one, ^two,
  // ^few, ^many; array items are numbered in document order.
  EXPECT_EQ(R"(config (default):
resource 0x7f020000 com.example.app:plurals/p: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=6
#0 (Key=0x01000004): (string16) "x"
#1 (Key=0x01000005): (string16) "z"
#2 (Key=0x01000006): (string16) "o"
#3 (Key=0x01000007): (string16) "t"
#4 (Key=0x01000008): (string16) "f"
#5 (Key=0x01000009): (string16) "m"
config (default):
resource 0x7f030000 com.example.app:array/a: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=3
#0 (Key=0x02000000): (string16) "first"
#1 (Key=0x02000001): (string16) "second"
#2 (Key=0x02000002): (string16) "third"
)",
            valueLines(b.assignAndPrint()))
      << newCollectedErrors();
}

TEST(ValuesCompilerTest, ProductListsMatchWholeItems) {
  // The list is compared item by item, so neither a prefix nor a longer word matches: "tab" is not
  // in "tablet", nor the other way round. Empty items between commas and an empty list match
  // nothing here.
  const struct {
    const char* product;
    const char* list;
    bool in;
  } cases[] = {
      {"tablet", "tablet", true},
      {"tablet", "phone,tablet", true},
      {"tablet", "tablet,phone", true},
      {"tab", "tablet", false},
      {"tablet", "tab", false},
      {"tablet", "phone,,tv", false},
      {"tablet", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.in, isInProductList(u(c.product), u(c.list))) << c.product << " in " << c.list;
  }
}

// Which variant of a string with products survives, by the -product option.
TEST(ValuesCompilerTest, ProductVariantsAreChosenByTheProductOption) {
  // Order within the file matters when a listed product and the default both apply. With tablet
  // first, T is in the table when the default comes, and the default is left out. With the default
  // first, D is already there, so tablet collides with it; the file fails and D stays. An element
  // without a product is taken whatever the option says.
  const struct {
    const char* what;
    const char* option;  // null: not given
    const char* body;
    status_t result;
    const char* value;  // the string's value, or null when it is absent
  } cases[] = {
      {"without the option only the default", nullptr,
       R"(<string name="s" product="tablet">T</string><string name="s" product="default">D</string>)",
       NO_ERROR, "D"},
      {"a listed product that comes first", "phone,tablet",
       R"(<string name="s" product="tablet">T</string><string name="s" product="default">D</string>)",
       NO_ERROR, "T"},
      {"a default that comes first", "phone,tablet",
       R"(<string name="s" product="default">D</string><string name="s" product="tablet">T</string>)",
       UNKNOWN_ERROR, "D"},
      {"an unlisted product only", "phone", R"(<string name="s" product="tablet">T</string>)",
       NO_ERROR, nullptr},
      {"elements without a product", "phone", R"(<string name="s">plain</string>)", NO_ERROR,
       "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppBuild b;
    // Not calling setProduct is a case of its own: then only the default variant is compiled.
    if (c.option) b.bundle.setProduct(c.option);
    EXPECT_EQ(c.result, b.compileText("values", resources(std::string("  ") + c.body + "\n")));
    const std::string errors = newCollectedErrors();
    if (c.result == NO_ERROR) {
      EXPECT_EQ("", errors);
    } else {
      EXPECT_EQ(b.path("values") + ":2: error: Resource entry s is already defined.\n" +
                    b.path("values") + ":2: Originally defined here.\n\n",
                errors);
    }
    // The table is examined right after compiling, without identifiers. A null list means the
    // resource was never created, which is what an unlisted product must lead to: nothing is added
    // and no error is raised.
    const sp<ResourceTable::ConfigList> c16 = b.table->getConfigList(u(kApp), u("string"), u("s"));
    if (c.value == nullptr) {
      EXPECT_TRUE(c16 == nullptr);
    } else {
      ASSERT_TRUE(c16 != nullptr);
      // One file of the default directory was compiled, so entry 0 is the only configuration. The
      // value compared is the source text, as it has not been parsed yet.
      EXPECT_EQ(String8(c.value), String8(c16->getEntries().valueAt(0)->getItem()->value));
    }
  }
}

TEST(ValuesCompilerTest, AVariantWithoutDefaultFailsTheFileWhenNoProductIsGiven) {
  AppBuild b;
  // Without a product option the tablet variants are skipped and remembered. "t" is fine because
  // its plain string was added, but "s" and "z" have nothing in their place. The remembered names
  // are ordered by type and then name, so "s" is reported although "z" is written first.
  testing::internal::CaptureStderr();
  // The first one missing, by type and name, is reported.
  EXPECT_EQ(UNKNOWN_ERROR,
            b.compileText("values-fr", resources(R"(  <string name="z" product="tablet">T</string>
  <string name="s" product="tablet">T</string>
  <string name="t" product="tablet">T</string><string name="t">plain</string>
)")));
  EXPECT_EQ("In resource file " + b.path("values-fr") +
                ": fr\n\tstring 's' does not match product default.\n"
                "\tYou may have forgotten to include a 'default' product variant of the "
                "resource.\n",
            testing::internal::GetCapturedStderr());
  // This failure is printed directly to stderr, so a caller that looks only at the collected
  // errors would see UNKNOWN_ERROR without a reason.
  EXPECT_EQ("", newCollectedErrors());
}

TEST(ValuesCompilerTest, PseudoLocalesGetCopiesOfTranslatableDefaultStrings) {
  AppBuild b;
  // The two methods are bits of one value, so both kinds of copy are made in the same run: en-rXA
  // for accented text and ar-rXB for bidirectional text.
  b.bundle.setPseudolocalize(PSEUDO_ACCENTED | PSEUDO_BIDI);
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <string name="hi">Hi</string>
  <string name="ref">@string/hi</string>
  <string name="fixed" translatable="false">Fixed</string>
  <plurals name="p"><item quantity="other">cats</item></plurals>
  <string-array name="a"><item>item</item></string-array>
)")));
  // A file that already has a locale: its "Salut" must not be copied. The file after it is a
  // default one, but its name marks its strings as untranslatable, so "dnt" must not be copied
  // either.
  ASSERT_EQ(NO_ERROR,
            b.compileText("values-fr", resources("  <string name=\"hi\">Salut</string>\n")));
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources("  <string name=\"dnt\">No</string>\n"),
                                    false, "donottranslate.xml"));
  // Bidirectional text is marked right-to-left.
  const std::string rtl = "\u200f\u202e", end = "\u202c\u200f";
  EXPECT_EQ(R"(config (default):
resource 0x7f020000 com.example.app:string/hi: t=0x03 d=0x00000000 (s=0x0008 r=0x00)
(string16) "Hi"
resource 0x7f020001 com.example.app:string/ref: t=0x01 d=0x7f020000 (s=0x0008 r=0x00)
(reference) 0x7f020000
resource 0x7f020002 com.example.app:string/fixed: t=0x03 d=0x00000004 (s=0x0008 r=0x00)
(string16) "Fixed"
resource 0x7f020003 com.example.app:string/dnt: t=0x03 d=0x00000005 (s=0x0008 r=0x00)
(string16) "No"
config fr:
resource 0x7f020000 com.example.app:string/hi: t=0x03 d=0x00000001 (s=0x0008 r=0x00)
(string16) "Salut"
config en-rXA:
resource 0x7f020000 com.example.app:string/hi: t=0x03 d=0x00000002 (s=0x0008 r=0x00)
(string16) ")"
            "[\u0124\u00ee one]"
            R"("
resource 0x7f020001 com.example.app:string/ref: t=0x01 d=0x7f020000 (s=0x0008 r=0x00)
(reference) 0x7f020000
config ar-rXB:
resource 0x7f020000 com.example.app:string/hi: t=0x03 d=0x00000003 (s=0x0008 r=0x00)
(string16) ")" + rtl +
                "Hi" + end +
                R"("
resource 0x7f020001 com.example.app:string/ref: t=0x01 d=0x7f020000 (s=0x0008 r=0x00)
(reference) 0x7f020000
config (default):
resource 0x7f030000 com.example.app:plurals/p: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x01000004): (string16) "cats"
config en-rXA:
resource 0x7f030000 com.example.app:plurals/p: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x01000004): (string16) ")"
                "[\u00e7\u00e5\u0163\u0161 one]"
                R"("
config ar-rXB:
resource 0x7f030000 com.example.app:plurals/p: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x01000004): (string16) ")" +
                rtl + "cats" + end + R"("
config (default):
resource 0x7f040000 com.example.app:array/a: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x02000000): (string16) "item"
)",
            valueLines(b.assignAndPrint()))
      << newCollectedErrors();
}

TEST(ValuesCompilerTest, FilesOfAGeneratedPseudoLocaleAreSkipped) {
  // A file is skipped only if the method that would generate its own locale is switched on: with
  // bidirectional copies alone, values-en-rXA is compiled like any other directory.
  const struct {
    int methods;
    const char* dir;
    bool skipped;
  } cases[] = {
      {PSEUDO_ACCENTED, "values-en-rXA", true},
      {PSEUDO_BIDI, "values-ar-rXB", true},
      {PSEUDO_BIDI, "values-en-rXA", false},
      {0, "values-ar-rXB", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    AppBuild b;
    b.bundle.setPseudolocalize(static_cast<int16_t>(c.methods));
    testing::internal::CaptureStderr();
    // Skipping is no failure. The result is NO_ERROR in every case, and the missing string and the
    // warning are the only signs of it.
    EXPECT_EQ(NO_ERROR, b.compileText(c.dir, resources("  <string name=\"s\">x</string>\n")));
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(!c.skipped, b.has("string", "s"));
    EXPECT_EQ(c.skipped ? b.path(c.dir) + ":0: warning: Resource file " + b.path(c.dir) +
                              " is skipped as pseudolocalization was done automatically.\n"
                        : "",
              warnings);
  }
}

TEST(ValuesCompilerTest, OverlaysReplaceArraysAndAddOnlyWhatTheyMay) {
  AppBuild b;
  // The base has to be compiled first into the same build, since what an overlay may change
  // depends on what the table already holds.
  ASSERT_EQ(NO_ERROR,
            b.compileText(
                "values",
                resources(R"(  <string-array name="a"><item>1</item><item>2</item></string-array>
  <style name="S"><item name="quorvex:text">base</item></style>
  <string name="s">base</string>
)")));
  // An array of an overlay replaces the base's; a style gains items; a
  // string is replaced; new resources need <add-resource>.
  ASSERT_EQ(
      NO_ERROR,
      b.compileText("values", resources(R"(  <string-array name="a"><item>3</item></string-array>
  <style name="S"><item name="quorvex:textColor">#000</item></style>
  <string name="s">overlay</string>
  <add-resource type="string" name="added" />
  <string name="added">new</string>
)"),
                    true, "overlay.xml"));
  // The array had two items and now has one, so its old items are gone and not merged by index.
  // Style S keeps "base" from the first file beside the new colour, which makes Count=2. "added"
  // is accepted because its <add-resource> comes before the string.
  EXPECT_EQ(R"(config (default):
resource 0x7f020000 com.example.app:array/a: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x02000000): (string16) "3"
config (default):
resource 0x7f030000 com.example.app:style/S: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=2
#0 (Key=0x01010000): (color) #ff000000
#1 (Key=0x01010001): (string16) "base"
config (default):
resource 0x7f040000 com.example.app:string/s: t=0x03 d=0x00000002 (s=0x0008 r=0x00)
(string16) "overlay"
resource 0x7f040001 com.example.app:string/added: t=0x03 d=0x00000003 (s=0x0008 r=0x00)
(string16) "new"
)",
            valueLines(b.assignAndPrint()))
      << newCollectedErrors();

  // The same build is used again, now with an overlay that names resources found nowhere. The
  // string and the style are refused by different messages, and the second is still reached after
  // the first has failed.
  EXPECT_EQ(UNKNOWN_ERROR, b.compileText("values", resources(R"(  <string name="missing">x</string>
  <style name="Missing" />
)"),
                                         true, "overlay2.xml"));
  const std::string at = b.path("values", "overlay2.xml");
  EXPECT_EQ(at +
                ":2: error: Resource at missing appears in overlay but not in the base package; "
                "use <add-resource> to add.\n\n" +
                at +
                ":3: error: Resource does not already exist in overlay at 'Missing'; use "
                "<add-resource> to add.\n\n",
            newCollectedErrors());
}

TEST(ValuesCompilerTest, CommentsGoToTheResourcesSymbols) {
  AppBuild b;
  // A comment belongs to the element that follows it. "plain" has none directly before it, so it
  // shows that the comment of the style above is not carried over.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <!-- The title. -->
  <string name="title">T</string>
  <!-- A style. -->
  <style name="S" />
  <string name="plain">P</string>
)")));
  ASSERT_EQ(NO_ERROR, b.compileText("values-fr", resources(R"(  <!-- In French. -->
  <string name="title">T</string>
)")));
  // Comments are not read from the table itself but from the R symbols, which addSymbols() fills
  // from the table once identifiers have been assigned.
  ASSERT_EQ(NO_ERROR, b.table->assignResourceIds());
  const sp<MivoSymbols> symbols = b.assets->getSymbolsFor(String8("R"));
  ASSERT_EQ(NO_ERROR, b.table->addSymbols(symbols));
  // A type without symbols gives "<no type>" and not an empty text, so the check that "plain" has
  // no comment cannot pass merely because the type is missing.
  auto comment = [&](const char* type, const char* name) {
    const sp<MivoSymbols> typeSymbols = symbols->getNestedSymbols().valueFor(String8(type));
    return typeSymbols == nullptr ? std::string("<no type>")
                                  : std::string(String8(typeSymbols->getComment(String8(name))));
  };
  // Comments on the same resource from several files are joined by a line break in the order the
  // files were compiled, with their blanks kept.
  EXPECT_EQ(" The title. \n In French. ", comment("string", "title"));
  EXPECT_EQ("", comment("string", "plain"));
  EXPECT_EQ(" A style. ", comment("style", "S"));
}

// The fuzz target starts from these: each must compile, take identifiers
// and flatten, or mutation starts from a file that fails early.
TEST(ValuesCompilerTest, FuzzSeedsCompileAndFlatten) {
  // The checks in the loop are EXPECTs, so one bad seed does not hide the others, and the trace
  // gives its name.
  for (const auto& [name, text] : fuzzSeeds("values")) {
    SCOPED_TRACE(name);
    AppBuild b;
    // Seeds may cause warnings, which are thrown away here to keep the test output readable. The
    // capture has to be closed in the same round, before the next seed opens one. Real errors are
    // collected separately and still have to be empty at the end.
    testing::internal::CaptureStderr();
    EXPECT_EQ(NO_ERROR, b.compileText("values", text));
    testing::internal::GetCapturedStderr();
    EXPECT_NE("", b.assignAndPrint());
    EXPECT_EQ("", newCollectedErrors());
  }
}

}  // namespace
