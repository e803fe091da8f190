/*
 * Checks the prefix, suffix and white-space helpers with a table of string pairs and with
 * characters on both sides of each boundary.
 */
#include "base/Strings.h"

#include <gtest/gtest.h>

namespace {

using quorvex::base::EndsWith;
using quorvex::base::IsAsciiSpace;
using quorvex::base::StartsWith;

// Each pair goes through both StartsWith and EndsWith. An empty affix matches any string, even an
// empty one, and the last pair splits a UTF-8 character to show that bytes are compared.
TEST(StringsTest, PrefixAndSuffix) {
  struct Case {
    const char* s;
    const char* affix;
    bool starts, ends;
  } cases[] = {
      {"res/values", "res", true, false},
      {"icon.png", ".png", false, true},
      {"abc", "abc", true, true},
      {"abc", "", true, true},
      {"", "", true, true},
      {"ab", "abc", false, false},
      {"Icon.PNG", ".png", false, false},
      {"\xC3\xA9x", "\xC3", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWith(c.s, c.affix), c.starts) << c.s << " / " << c.affix;
    EXPECT_EQ(EndsWith(c.s, c.affix), c.ends) << c.s << " / " << c.affix;
  }
  EXPECT_TRUE(StartsWith("/abs", '/'));
  // The single-character overloads must reject an empty string before looking at its first or last
  // character.
  EXPECT_FALSE(StartsWith("", '/'));
  EXPECT_TRUE(EndsWith("dir/", '/'));
  EXPECT_FALSE(EndsWith("dir", '/'));
}

TEST(StringsTest, AsciiSpaceOnly) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r'})
    EXPECT_TRUE(IsAsciiSpace(c)) << static_cast<uint32_t>(c);
  // Neither other controls nor the white space of other code points.
  for (char32_t c : {U'\0', U'\b', U'\x0e', U'x', U'\x85', U'\xa0', U'\u2003', U'\u3000'}) {
    // The accepted range runs from tab (9) to carriage return (13), so 8 and 14 test its edges.
    EXPECT_FALSE(IsAsciiSpace(c)) << static_cast<uint32_t>(c);
  }
  // Where char is signed, this converts to 0xFFFFFFA0, far above the accepted range.
  EXPECT_FALSE(IsAsciiSpace(static_cast<char>(0xa0)));  // a negative char
}

}  // namespace
