// What the values compiler reports for each kind of mistake in a values
// file, and where.
#include <gtest/gtest.h>

#include <string>

#include "compile/values/ValuesCompiler.h"
#include "compile/values/ValuesTests.h"

using namespace quorvex;
using namespace mivo_test;

namespace {

// Two table-driven tests give small faulty values files to the compiler and compare the collected
// messages with the expected text character for character. checkErrors runs the rows whose mistake
// stops the walk, while the second test wraps one row's markup in a file of its own and also
// checks that the string after it was compiled. Both use a new AppBuild for each row, compile
// first and read the messages afterwards, with expand putting the real path in place of {f}. A
// message that is missing, extra or placed at another line fails its row, and the remaining rows
// still run.
struct ErrorCase {
  // Names the row in the trace of a failed check, since the rows share the same assertion lines.
  const char* what;
  const char* file;    // the file's text; "{body}" is a <resources> element around `body`
  // The whole output, not a part to search for: a row that causes two messages lists both, in the
  // order they are reported.
  const char* errors;  // as printed, with {f} for the file's path
};

// Replaces each occurrence of `from`, working on its own copy of the text. `from` must not be
// empty, because an empty string is found at every position and the loop would not end.
std::string expand(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that itself contains `from` is
  // not expanded again. With "{f}" at 0 and a path of 12 characters, the next search starts at 12.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Expects each file to fail with UNKNOWN_ERROR and to report exactly the row's messages. `count`
// must be the number of rows in `cases`, which has decayed to a pointer here.
void checkErrors(const ErrorCase* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    const ErrorCase& c = cases[i];
    SCOPED_TRACE(c.what);
    // Rows reuse names such as "a", so each one gets its own build and no declaration of an
    // earlier row can add a message to a later one.
    AppBuild b;
    EXPECT_EQ(UNKNOWN_ERROR, b.compileText("values", c.file));
    // Has to follow the compile, which is what produces the messages. {f} can occur more than
    // once: the styleable named "class" yields one message from the symbols and a second from the
    // compiler, each with its own path and line.
    EXPECT_EQ(expand(c.errors, "{f}", b.path("values")), newCollectedErrors());
  }
}

// A problem with the structure of the file ends it at once: nothing after
// it is read.
TEST(ValuesErrorsTest, StructuralProblemsEndTheFile) {
  const ErrorCase cases[] = {
      {"another root", "<strings/>", "{f}:1: error: Invalid start tag strings\n\n"},
      {"text among the resources", "<resources>\n  stray text\n  <string/>\n</resources>",
       "{f}:1: error: Found text \" stray text\n\" where item tag is expected\n\n"},
      {"an unknown element",
       "<resources>\n  <strng name=\"a\">x</strng>\n  <string/>\n</resources>",
       "{f}:2: error: Found tag strng where item is expected\n\n"},
      {"a foreign child of a bag",
       "<resources>\n  <style name=\"S\">\n    <string name=\"a\">x</string>\n  </style>\n"
       "  <string/>\n</resources>",
       "{f}:3: error: Tag <string> can not appear inside <style>, only <item>\n\n"},
      {"a foreign child of a styleable",
       "<resources>\n  <declare-styleable name=\"V\">\n    <item name=\"a\"/>\n"
       "  </declare-styleable>\n  <string/>\n</resources>",
       "{f}:3: error: Tag <item> can not appear inside <declare-styleable>, only <attr>\n\n"},
      {"a foreign child of an attribute",
       "<resources>\n  <attr name=\"a\">\n    <value name=\"x\"/>\n  </attr>\n"
       "  <string/>\n</resources>",
       "{f}:3: error: Tag <value> can not appear inside <attr>, only <enum> or <flag>\n\n"},
      {"a styleable no symbol can name",
       "<resources>\n  <declare-styleable name=\"class\"/>\n  <string/>\n</resources>",
       "{f}:2: error: invalid nested symbol: 'class'\n\n{f}:2: error: Unable to create "
       "symbols!\n\n"},
      // A constant of the other kind is reported, and its end tag is then
      // not the one the attribute's kind expects.
      {"an enum in flags",
       "<resources>\n  <attr name=\"a\" format=\"flags\">\n    <enum name=\"x\" value=\"1\"/>\n"
       "  </attr>\n  <string/>\n</resources>",
       "{f}:3: error: <enum> attribute can not be used inside a flags format\n\n"
       "{f}:3: error: Found tag </enum> where </flag> is expected\n\n"},
      {"a flag after an enum",
       "<resources>\n  <attr name=\"a\">\n    <enum name=\"x\" value=\"1\"/>\n"
       "    <flag name=\"y\" value=\"2\"/>\n  </attr>\n</resources>",
       "{f}:4: error: <flag> attribute can not be used inside a enum format\n\n"
       "{f}:4: error: Found tag </flag> where </enum> is expected\n\n"},
  };
  checkErrors(cases, std::size(cases));
}

// Problems with attributes and values are reported and the walk goes on:
// every case ends with a good string that still has to be read.
TEST(ValuesErrorsTest, AttributeProblemsAreReportedAtTheirElement) {
  // Each row is otherwise complete, because the checks of an element do not all stop at the first
  // problem. compilePublic still looks for an identifier after a missing type, so "public without
  // type" carries an id to keep its output to one message. In "padding start not a number" the
  // start stays 0 and the end is 2, so no complaint about the range follows. In "padding
  // backwards" 0x7f020005 is 2130837509 and 0x7f020003 is 2130837507.
  const struct {
    const char* what;
    const char* element;
    // Leaves out the first "{f}:2: error: " and the last newline, which the comparison adds. A row
    // with a second message spells out that one's prefix itself.
    const char* errors;  // with {f}:N for the element's line
  } cases[] = {
      {"public without type", "<public name=\"a\" id=\"0x7f020000\"/>",
       "A 'type' attribute is required for <public>\n"},
      {"public without name", "<public type=\"string\" id=\"0x7f020000\"/>",
       "A 'name' attribute is required for <public>\n"},
      {"public id not a number", "<public type=\"string\" name=\"a\" id=\"ten\"/>",
       "Given 'id' attribute is not an integer: ten\n"},
      {"public without any id", "<public type=\"string\" name=\"a\"/>",
       "No 'id' attribute supplied <public>, and no previous id defined in this file.\n"},
      {"public of a name no symbol can have",
       "<public type=\"string\" name=\"class\" id=\"0x7f020000\"/>", "invalid symbol: 'class'\n"},
      {"public of a type no symbol can have",
       "<public type=\"my-type\" name=\"a\" id=\"0x7f020000\"/>",
       "invalid nested symbol: 'my-type'\n\n{f}:2: error: Unable to create symbols!\n"},
      {"padding without type", "<public-padding name=\"p\" start=\"1\" end=\"2\"/>",
       "A 'type' attribute is required for <public-padding>\n"},
      {"padding without name", "<public-padding type=\"string\" start=\"1\" end=\"2\"/>",
       "A 'name' attribute is required for <public-padding>\n"},
      {"padding start not a number",
       "<public-padding type=\"string\" name=\"p\" start=\"x\" end=\"2\"/>",
       "Given 'start' attribute is not an integer: x\n"},
      {"padding without any start", "<public-padding type=\"string\" name=\"p\" end=\"2\"/>",
       "No 'start' attribute supplied <public-padding>, and no previous id defined in this "
       "file.\n"},
      {"padding without end", "<public-padding type=\"string\" name=\"p\" start=\"1\"/>",
       "No 'end' attribute supplied <public-padding>\n"},
      {"padding end not a number",
       "<public-padding type=\"string\" name=\"p\" start=\"1\" end=\"y\"/>",
       "Given 'end' attribute is not an integer: y\n"},
      {"padding backwards",
       "<public-padding type=\"string\" name=\"p\" start=\"0x7f020005\" end=\"0x7f020003\"/>",
       "Padding start '2130837509l' is after end '2130837507l'\n"},
      {"private symbols without package", "<private-symbols/>",
       "A 'package' attribute is required for <private-symbols>\n"},
      {"java symbol without name", "<java-symbol type=\"string\"/>",
       "A 'name' attribute is required for <public>\n"},
      {"add-resource without type", "<add-resource name=\"a\"/>",
       "A 'type' attribute is required for <add-resource>\n"},
      {"add-resource without name", "<add-resource type=\"string\"/>",
       "A 'name' attribute is required for <add-resource>\n"},
      {"styleable without name", "<declare-styleable><attr name=\"x\"/></declare-styleable>",
       "A 'name' attribute is required for <declare-styleable>\n"},
      {"styleable attribute no symbol can have",
       "<declare-styleable name=\"V\"><attr name=\"class\"/></declare-styleable>",
       "invalid symbol: 'class'\n"},
      {"attribute without name", "<attr format=\"integer\"/>",
       "A 'name' attribute is required for <attr>\n"},
      {"attribute format unknown", "<attr name=\"a\" format=\"number\"/>",
       "Tag <attr> 'format' attribute value \"number\" not valid\n"},
      {"attribute format with blanks", "<attr name=\"a\" format=\"integer | float\"/>",
       "Tag <attr> 'format' attribute value \"integer | float\" not valid\n"},
      {"attribute min not a number", "<attr name=\"a\" format=\"integer\" min=\"low\"/>",
       "Tag <attr> 'min' attribute must be a number, not \"low\"\n"},
      {"attribute max not a number", "<attr name=\"a\" format=\"integer\" max=\"high\"/>",
       "Tag <attr> 'max' attribute must be a number, not \"high\"\n"},
      {"bounds without integer format", "<attr name=\"a\" format=\"float\" max=\"3\"/>",
       "Tag <attr> must have format=integer attribute if using max or min\n"},
      {"localization unknown", "<attr name=\"a\" format=\"string\" localization=\"always\"/>",
       "Tag <attr> 'localization' attribute value \"always\" not valid\n"},
      {"constant without name", "<attr name=\"a\"><enum value=\"1\"/></attr>",
       "A 'name' attribute is required for <enum> or <flag>\n"},
      {"constant without value", "<attr name=\"a\"><flag name=\"x\"/></attr>",
       "A 'value' attribute is required for <enum> or <flag>\n"},
      {"constant value not a number", "<attr name=\"a\"><enum name=\"x\" value=\"one\"/></attr>",
       "Tag <enum> or <flag> 'value' attribute must be a number, not \"one\"\n"},
      {"attribute defined twice differently",
       "<attr name=\"a\" format=\"integer\"/><attr name=\"a\" format=\"boolean\"/>",
       "Attribute \"a\" already defined with incompatible format.\n{f}:2: Original attribute "
       "defined here."},
      {"item without type", "<item name=\"a\">1</item>",
       "A 'type' attribute is required for <item>\n"},
      {"item format unknown", "<item type=\"integer\" name=\"a\" format=\"int\">1</item>",
       "Tag <item> 'format' attribute value \"int\" not valid\n"},
      {"array format unknown", "<array name=\"a\" format=\"list\"><item>1</item></array>",
       "Tag <array> 'format' attribute value \"list\" not valid\n"},
      {"bag without type", "<bag name=\"a\"><item name=\"quorvex:text\">t</item></bag>",
       "A 'type' attribute is required for <bag>\n"},
      {"resource without name", "<color>#fff</color>",
       "A 'name' attribute is required for <color>\n"},
      {"plural without quantity", "<plurals name=\"p\"><item>x</item></plurals>",
       "A 'quantity' attribute is required for <item> inside <plurals>\n"},
      {"plural of an unknown quantity",
       "<plurals name=\"p\"><item quantity=\"some\">x</item></plurals>",
       "Illegal 'quantity' attribute is <item> inside <plurals>\n"},
      {"style item without name", "<style name=\"S\"><item>x</item></style>",
       "A 'name' attribute is required for <item>\n"},
      {"markup where styles are not allowed", "<color name=\"c\"><b>#fff</b></color>",
       "Found style tag <b> where styles are not allowed\n"},
      {"an unknown XLIFF element",
       "<string name=\"s\"><mrk xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">x</mrk></string>",
       "Found unsupported XLIFF tag <mrk>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Several rows declare an attribute "a" with different formats. In one shared table these
    // would clash, as the row "attribute defined twice differently" shows.
    AppBuild b;
    // Only one capture of stderr can be active at a time, so each one has to be closed by
    // GetCapturedStderr before the next row starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(UNKNOWN_ERROR,
              b.compileText("values", std::string("<resources>\n  ") + c.element +
                                          "\n  <string name=\"later\">L</string>\n</resources>\n"));
    // Ends the capture and drops the text; the checks rely on the collected messages instead.
    testing::internal::GetCapturedStderr();
    const std::string f = b.path("values");
    // For "public without type" this gives the path, ":2: error: A 'type' attribute is required
    // for <public>", the message's own newline and the one added here.
    EXPECT_EQ(f + ":2: error: " + expand(c.errors, "{f}", f) + "\n", newCollectedErrors());
    // Shows that the walk went on. The status cannot, because a file that is abandoned at its
    // mistake returns UNKNOWN_ERROR as well.
    EXPECT_TRUE(b.has("string", "later"));
  }
}

}  // namespace
