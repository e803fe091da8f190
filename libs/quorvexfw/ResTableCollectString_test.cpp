/*
 * Tests collectString, which turns the text of a string value in XML into the string it stands
 * for. One test runs a table of inputs with their expected text or error message; the other covers
 * appending to an existing string, the length limit and a zero unit as content. Both call the
 * static method directly, so no table has to be loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "quorvexfw/ResTable.h"

using namespace quorvex;

namespace {

// Passes the length on, so a zero unit inside the string survives the conversion; the last check
// of the file needs that.
std::u16string u16(const String16& s) { return std::u16string(s.string(), s.size()); }

TEST(CollectStringTest, QuotesWhiteSpaceAndEscapes) {
  struct Case {
    const char16_t* text;
    bool preserveSpaces;
    const char16_t* expected;  // null: fails with `error`
    const char* error;
  } cases[] = {
      {u"plain text", false, u"plain text", nullptr},
      {u"", false, u"", nullptr},
      {u"a  b", false, u"a b", nullptr},
      {u"a\tb", false, u"a b", nullptr},
      {u"a \n\r\v\f b", false, u"a b", nullptr},
      {u"trailing ", false, u"trailing ", nullptr},
      {u"\"a  b\"", false, u"a  b", nullptr},
      {u"\"a\tb\nc\"", false, u"a\tb\nc", nullptr},
      {u"\"a\" \"b\"  c", false, u"a b c", nullptr},
      {u"\"\"", false, u"", nullptr},
      {u"\"unclosed  quote", false, u"unclosed  quote", nullptr},
      {u"\"it's\"", false, u"it's", nullptr},
      {u"it\\'s", false, u"it's", nullptr},
      {u"it's", false, nullptr, "Apostrophe not preceded by \\"},
      {u"'quoted'", false, nullptr, "Apostrophe not preceded by \\"},
      {u"\\t\\n\\#\\@\\?\\\"\\'\\\\", false, u"\t\n#@?\"'\\", nullptr},
      {u"\\u0041\\u00e9\\u20AC", false, u"A\u00e9\u20ac", nullptr},
      {u"\\u00411", false, u"A1", nullptr},
      {u"x\\u41", false, u"xA", nullptr},  // fewer digits at the end
      {u"\\u004x", false, nullptr, "Bad character in \\u unicode escape sequence"},
      {u"\\u 041", false, nullptr, "Bad character in \\u unicode escape sequence"},
      {u"a\\xb", false, u"ab", nullptr},  // unknown escapes are dropped
      {u"a\\ b", false, u"ab", nullptr},
      {u"end\\", false, u"end", nullptr},
      {u"\\\"a  b\\\"", false, u"\"a b\"", nullptr},
      // Only ASCII white space is collapsed.
      {u"a\u00a0\u00a0b\u3000\u3000c", false, u"a\u00a0\u00a0b\u3000\u3000c", nullptr},
      {u"a\u0085 b", false, u"a\u0085 b", nullptr},
      // Preserving spaces keeps quotes, apostrophes and white space.
      {u" \"a  b\"\t'c' ", true, u" \"a  b\"\t'c' ", nullptr},
      {u"x\\ny\\u0041", true, u"x\nyA", nullptr},
      {u"bad \\uzz", true, nullptr, "Bad character in \\u unicode escape sequence"},
  };
  for (const Case& c : cases) {
    const std::u16string text(c.text);
    SCOPED_TRACE(String8(text.data(), text.size()).c_str());
    // Starts with other text to show that a call without append replaces it, also when the
    // expected result is empty.
    String16 out(u"previous");
    const char* error = nullptr;
    const bool ok =
        ResTable::collectString(&out, text.data(), text.size(), c.preserveSpaces, &error);
    if (c.expected) {
      ASSERT_TRUE(ok) << error;
      EXPECT_EQ(std::u16string(c.expected), u16(out));
    } else {
      ASSERT_FALSE(ok);
      EXPECT_STREQ(c.error, error);
    }
  }
}

TEST(CollectStringTest, AppendsAndReadsOnlyTheGivenLength) {
  String16 out(u"Hello");
  const char16_t text[] = u" big  world\"xyz";
  // The count stops before the quote: nothing past it is read.
  ASSERT_TRUE(ResTable::collectString(&out, text, 11, false, nullptr, true));
  // The 11 units are a space, "big", two spaces and "world"; the pair of spaces shrinks to one,
  // and the result goes after "Hello".
  EXPECT_EQ(u"Hello big world", u16(out));

  // A text that is all escape keeps the unit it names, even zero.
  String16 zero;
  // The six units are the backslash, the u and four zero digits, which together form a single unit
  // of value zero.
  ASSERT_TRUE(ResTable::collectString(&zero, u"\\u0000", 6, false));
  EXPECT_EQ(std::u16string(1, u'\0'), u16(zero));
}

}  // namespace
