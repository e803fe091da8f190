#include "utils/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string toUtf8(const std::u16string& in) {
  ssize_t len = utf16_to_utf8_length(in.data(), in.size());
  if (len < 0) return "<fail>";
  std::string out(static_cast<size_t>(len) + 1, '\xAA');
  utf16_to_utf8(in.data(), in.size(), out.data(), out.size());
  EXPECT_EQ(out.back(), '\0');
  out.pop_back();
  return out;
}

std::u16string toUtf16(const std::string& in, ssize_t* measured) {
  const uint8_t* src = reinterpret_cast<const uint8_t*>(in.data());
  *measured = utf8_to_utf16_length(src, in.size());
  if (*measured < 0) return u"<fail>";
  std::u16string out(static_cast<size_t>(*measured) + 1, u'\xAAAA');
  char16_t* end = utf8_to_utf16(src, in.size(), out.data(), out.size());
  EXPECT_EQ(end - out.data(), *measured);
  EXPECT_EQ(*end, 0);
  out.resize(static_cast<size_t>(*measured));
  return out;
}

TEST(UnicodeTest, Utf16ToUtf8) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\xFFFF", "\xEF\xBF\xBF"},
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      // Unpaired surrogates vanish without a mark.
      {std::u16string{0xD800}, ""},
      {std::u16string{0xDC00, 'x'}, "x"},
      {std::u16string{'a', 0xD83D}, "a"},
      {std::u16string{0xD83D, 'A', 0xDE00}, "A"},
      // An embedded zero is a character like any other.
      {std::u16string{'a', 0, 'b'}, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toUtf8(c.in), c.out) << "input units: " << c.in.size();
  }
}

TEST(UnicodeTest, Utf32ToUtf8DropsInvalidCodePoints) {
  const char32_t in[] = {U'a', 0xD800, 0x1F600, 0x110000, 0x10FFFF};
  ssize_t len = utf32_to_utf8_length(in, 5);
  ASSERT_EQ(len, 1 + 4 + 4);
  std::string out(static_cast<size_t>(len) + 1, '\0');
  utf32_to_utf8(in, 5, out.data(), out.size());
  EXPECT_EQ(out, std::string("a\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", 9) + '\0');
}

TEST(UnicodeTest, EmptyOrNullSourceHasNoUtf8Length) {
  EXPECT_EQ(utf16_to_utf8_length(nullptr, 3), -1);
  EXPECT_EQ(utf16_to_utf8_length(u"abc", 0), -1);
  EXPECT_EQ(utf32_to_utf8_length(nullptr, 1), -1);
  char dst[4] = "xyz";
  utf16_to_utf8(u"abc", 0, dst, sizeof dst);
  utf16_to_utf8(nullptr, 3, dst, sizeof dst);
  EXPECT_STREQ(dst, "xyz");
}

TEST(UnicodeTest, Utf8ToUtf16) {
  struct Case {
    std::string in;
    std::u16string out;  // empty with fail = true: the length function fails
    bool fail = false;
  } cases[] = {
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},
      // A stray continuation byte is a character of its own.
      {"\x80", u"\u0080"},
      {"a\xBF", u"a\u00BF"},
      // Continuation markers are not checked; overlong forms are accepted.
      {"\xC3\x41", u"\u00C1"},
      {"\xC0\xAF", u"/"},
      {"\xE0\x80\x80", std::u16string(1, 0)},
      // Sequences running past the end fail the measure.
      {"\xC3", u"", true},
      {"ab\xE2\x82", u"", true},
      {"\xF0\x9F\x98", u"", true},
      // Values past U+10FFFF become one replacement unit.
      {"\xF4\x90\x80\x80", u"\uFFFD"},
      {"\xF7\xBF\xBF\xBF", u"\uFFFD"},
      {"\xFF\xBF\xBF\xBFz", u"\uFFFDz"},
      {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},
      // Lead bytes F8-FB carry only their low three bits and stay in range.
      {"\xF8\x80\x80\x41", u"\u0001"},
  };
  for (const Case& c : cases) {
    ssize_t measured = 0;
    std::u16string out = toUtf16(c.in, &measured);
    if (c.fail) {
      EXPECT_EQ(measured, -1) << c.in;
    } else {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

TEST(UnicodeTest, Utf8ToUtf16StopsWhenDestinationIsFull) {
  const uint8_t pair[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
  char16_t dst[3] = {0x1111, 0x1111, 0x1111};
  // Room for 'a' and the high half only: the terminator replaces the half.
  char16_t* end = utf8_to_utf16(pair, sizeof pair, dst, 3);
  EXPECT_EQ(end, dst + 1);
  EXPECT_EQ(dst[0], u'a');
  EXPECT_EQ(dst[1], 0);

  char16_t two[2] = {0x1111, 0x1111};
  end = utf8_to_utf16_no_null_terminator(pair, sizeof pair, two, 2);
  EXPECT_EQ(end, two + 1);
  EXPECT_EQ(two[1], 0xD83D);

  const uint8_t text[] = {'x', 'y', 'z'};
  char16_t one[1];
  EXPECT_EQ(utf8_to_utf16_no_null_terminator(text, 3, one, 1), one + 1);
  EXPECT_EQ(one[0], u'x');
}

TEST(UnicodeTest, Utf8ToUtf16NeverReadsPastTheInput) {
  // Exactly sized heap copies, so that a read past the end is caught by the
  // address sanitizer.
  const std::vector<uint8_t> cut = {'o', 'k', 0xE2, 0x82};
  std::vector<uint8_t> src(cut);
  char16_t dst[8];
  char16_t* end = utf8_to_utf16(src.data(), src.size(), dst, 8);
  EXPECT_EQ(std::u16string(dst, end), u"ok");
}

TEST(UnicodeDeathTest, FatalAssertions) {
  const uint8_t cut[] = {0xC3};
  EXPECT_DEATH(utf8_to_utf16_length(cut, 1, true),
               "Attempt to overread computing length of utf8 string");
  char16_t dst[1];
  EXPECT_DEATH(utf8_to_utf16(cut, 1, dst, 0), "u16len is 0");
  char small[2];
  EXPECT_DEATH(utf16_to_utf8(u"\u20AC", 1, small, 2), "2 < 3");
  EXPECT_DEATH(utf16_to_utf8(u"ab", 2, small, 2), "0 < 1");
}

TEST(UnicodeTest, Strzcmp16) {
  struct Case {
    std::u16string a, b;
    int sign;
  } cases[] = {
      {u"ab", u"abc", -1},
      {u"abc", u"ab", 1},
      {u"B", u"a", -1},
      {u"abc", u"abc", 0},
      {u"", u"", 0},
      {u"", u"a", -1},
      // Units compare unsigned.
      {u"\uFFFF", u"A", 1},
      // The longer string's next unit decides: a zero makes them equal.
      {u"a", std::u16string{'a', 0}, 0},
      {std::u16string{'a', 0}, u"a", 0},
      // Long common beginnings, with the difference in and after a block of four.
      {u"string_00012", u"string_00013", -1},
      {u"string_00012", u"string_00012", 0},
      {u"abcdefgh", u"abcdefghi", -1},
      {u"abcd\uFFFFxyz", u"abcdAxyz", 1},
      {u"abXdefgh", u"abcdefgh", -1},
  };
  for (const Case& c : cases) {
    int r = strzcmp16(c.a.data(), c.a.size(), c.b.data(), c.b.size());
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.size() << " vs " << c.b.size();
  }
  EXPECT_EQ(strzcmp16(u"a", 1, u"c", 1), 'a' - 'c');
  EXPECT_EQ(strzcmp16(u"a", 1, u"ab", 2), -'b');
  EXPECT_EQ(strzcmp16(u"abcdefgh1", 9, u"abcdefgh3", 9), '1' - '3');
  EXPECT_EQ(strzcmp16(u"abcdefghij", 10, u"abcdefgh", 8), 'i');
}

TEST(UnicodeTest, CStringFunctions) {
  EXPECT_EQ(strlen16(u""), 0u);
  EXPECT_EQ(strlen16(u"hello"), 5u);
  EXPECT_EQ(strnlen16(u"hello", 3), 3u);
  EXPECT_EQ(strnlen16(u"hi", 10), 2u);
  EXPECT_EQ(strcmp16(u"abc", u"abc"), 0);
  EXPECT_EQ(strcmp16(u"abc", u"abd"), 'c' - 'd');
  EXPECT_EQ(strcmp16(u"ab", u"abc"), -'c');
  EXPECT_GT(strcmp16(u"\uFFFF", u"a"), 0);
  EXPECT_EQ(strncmp16(u"abcX", u"abcY", 3), 0);
  EXPECT_LT(strncmp16(u"abcX", u"abcY", 4), 0);
  const char16_t* hay = u"find the needle here";
  EXPECT_EQ(strstr16(hay, u"needle"), hay + 9);
  EXPECT_EQ(strstr16(hay, u""), hay);
  EXPECT_EQ(strstr16(hay, u"needles"), nullptr);
  const char16_t* aab = u"aab";
  EXPECT_EQ(strstr16(aab, u"ab"), aab + 1);
}

}  // namespace
