/*
 * Checks parse_flags directly, and compileAttribute through whole values files built with
 * AppBuild. The first test feeds lists of names to the parser; the other two compile small attr
 * definitions and compare either the printed bags or the type comments collected for the symbols.
 * The expected texts are exact, so a changed word, key order or id shows up here.
 */
#include "compile/values/AttributeCompiler.h"

#include <gtest/gtest.h>

#include <string>

#include "compile/values/ValuesTests.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// A trailing bar is accepted, so "integer|" gives 0x4, but a leading bar leaves an empty name and
// fails. Names must match in full and in case, which rules out "Integer" and "integers".
TEST(AttributeCompilerTest, ParseFlagsReadsBarSeparatedNames) {
  const struct {
    std::u16string text;
    uint32_t value;
    bool error;
  } cases[] = {
      {u"reference", 0x1, false},
      {u"integer|float", 0x24, false},
      {u"  enum|flags\n", 0x30000, false},  // only the whole text is trimmed
      {u"integer | float", 0, true},
      {u"integer|", 0x4, false},
      {u"|integer", 0, true},
      {u"Integer", 0, true},
      {u"integers", 0, true},
      {u"", 0, false},
      // Only ASCII white space is trimmed.
      {u"\u00a0integer", 0, true},
      {u"integer\u3000", 0, true},
      {u"integer\u2028", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(String8(c.text.data(), c.text.size())));
    // Starts as the opposite of the expected flag, so a call that left it unwritten would fail the
    // check below.
    bool error = !c.error;
    EXPECT_EQ(c.value, parse_flags(c.text.data(), c.text.size(), gFormatFlags, &error));
    EXPECT_EQ(c.error, error);
  }
  // Starts as true, since success has to clear it.
  bool error = true;
  EXPECT_EQ(1u, parse_flags(u"suggested", 9, l10nRequiredFlags, &error));
  EXPECT_FALSE(error);
}

// The ^type values are sums of bits: no format gives 65535, integer|float gives 4 + 32 = 36, enum
// constants alone give 65536, and integer with flags gives 4 + 131072 = 131076. Keys 0x01000000 to
// 0x01000003 are ^type, ^min, ^max and ^l10n. An empty localization is stored as 0, unlike a
// missing one, which adds no key.
TEST(AttributeCompilerTest, AttributesStoreTheirFormatBoundsAndConstants) {
  AppBuild b;
  // The order of definitions fixes the ids expected below: attributes count up from 0x7f010000 and
  // constants from 0x7f020000 across both attributes, so inserting one shifts those after it.
  ASSERT_EQ(NO_ERROR, b.compileText("values", resources(R"(  <attr name="any" />
  <attr name="number" format="integer|float" min="-5" max="0x10" />
  <attr name="mode">
    <enum name="off" value="0" />
    <enum name="on" value="1" />
  </attr>
  <attr name="style" format="integer">
    <flag name="bold" value="0x1" />
    <flag name="italic" value="0x2" />
  </attr>
  <attr name="label" format="string" localization="suggested" />
  <attr name="plain" format="string" localization="" />
)"))) << newCollectedErrors();
  // The constants' names become ids.
  EXPECT_EQ(R"(config (default):
resource 0x7f010000 com.example.app:attr/any: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=1
#0 (Key=0x01000000): (int) 65535
resource 0x7f010001 com.example.app:attr/number: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=3
#0 (Key=0x01000000): (int) 36
#1 (Key=0x01000001): (int) -5
#2 (Key=0x01000002): (int) 0x00000010
resource 0x7f010002 com.example.app:attr/mode: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=3
#0 (Key=0x01000000): (int) 65536
#1 (Key=0x7f020000): (int) 0
#2 (Key=0x7f020001): (int) 1
resource 0x7f010003 com.example.app:attr/style: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=3
#0 (Key=0x01000000): (int) 131076
#1 (Key=0x7f020002): (int) 0x00000001
#2 (Key=0x7f020003): (int) 0x00000002
resource 0x7f010004 com.example.app:attr/label: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=2
#0 (Key=0x01000000): (int) 2
#1 (Key=0x01000003): (int) 1
resource 0x7f010005 com.example.app:attr/plain: <bag>
Parent=0x00000000(Resolved=0x7f000000), Count=2
#0 (Key=0x01000000): (int) 2
#1 (Key=0x01000003): (int) 0
config (default):
resource 0x7f020000 com.example.app:id/off: t=0x12 d=0x00000000 (s=0x0008 r=0x00)
(boolean) false
resource 0x7f020001 com.example.app:id/on: t=0x12 d=0x00000000 (s=0x0008 r=0x00)
(boolean) false
resource 0x7f020002 com.example.app:id/bold: t=0x12 d=0x00000000 (s=0x0008 r=0x00)
(boolean) false
resource 0x7f020003 com.example.app:id/italic: t=0x12 d=0x00000000 (s=0x0008 r=0x00)
(boolean) false
)",
            valueLines(b.assignAndPrint()))
      << newCollectedErrors();
}

// The documentation of an attribute: what each accepted format is, a
// reminder that references are allowed where the format does not say so,
// and a table of its constants.
TEST(AttributeCompilerTest, TypeCommentsDescribeFormatsAndConstants) {
  AppBuild b;
  ASSERT_EQ(NO_ERROR,
            b.compileText("values", resources(R"(  <attr name="number" format="integer|float" />
  <attr name="ref" format="reference" />
  <attr name="mode">
    <!-- Nothing at all. -->
    <enum name="off" value="0" />
    <enum name="on" value="1" />
  </attr>
  <attr name="style" format="integer">
    <flag name="bold" value="0x1" />
  </attr>
)"))) << newCollectedErrors();
  const sp<MivoSymbols> attrs = b.symbolsOf("attr");
  // Stops the test here, because the loop at the end dereferences attrs.
  ASSERT_TRUE(attrs != nullptr) << newCollectedErrors();
  const std::string referenceNote = R"(<p>This may also be a reference to a resource (in the form
"<code>@[<i>package</i>:]<i>type</i>:<i>name</i></code>") or
theme attribute (in the form
"<code>?[<i>package</i>:][<i>type</i>:]<i>name</i></code>")
containing a value of this type.)";
  // Begins by closing the paragraph that the "Must" or "May" sentence opened.
  const std::string tableHead = R"(</p>
<table>
<colgroup align="left" />
<colgroup align="left" />
<colgroup align="left" />
<tr><th>Constant</th><th>Value</th><th>Description</th></tr>)";
  // The wording depends on what else is accepted: number takes two formats and says "May" twice,
  // ref takes one and says "Must". The enum constants of mode are all it accepts, so it says
  // "Must" and has no note on references; style keeps integer beside its flags, so it says "May"
  // and has the note before the table.
  const struct {
    const char* name;
    std::string comment;
  } cases[] = {
      {"number",
       "<p>May be an integer value, such as \"<code>100</code>\".\n"
       "<p>May be a floating point value, such as \"<code>1.2</code>\".\n" +
           referenceNote},
      {"ref",
       R"(<p>Must be a reference to another resource, in the form "<code>@[+][<i>package</i>:]<i>type</i>:<i>name</i></code>"
or to a theme attribute in the form "<code>?[<i>package</i>:][<i>type</i>:]<i>name</i></code>".)"},
      {"mode", "<p>Must be one of the following constant values." + tableHead +
                   "\n<tr><td><code>off</code></td><td>0</td><td> Nothing at all. </td></tr>"
                   "\n<tr><td><code>on</code></td><td>1</td><td></td></tr>\n</table>"},
      {"style", "<p>May be an integer value, such as \"<code>100</code>\".\n" + referenceNote +
                    "\n<p>May be one or more (separated by '|') of the following constant values." +
                    tableHead +
                    "\n<tr><td><code>bold</code></td><td>0x1</td><td></td></tr>\n</table>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.comment, std::string(String8(attrs->getTypeComment(String8(c.name))))) << c.name;
  }
}

}  // namespace
