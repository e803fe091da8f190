/*
 * Checks String16 by running its operations on literal inputs and comparing the resulting UTF-16
 * text, size or index with expected values. The broader cases sit in tables that each test loops
 * over, and a table row is sent through several entry points that must agree. Much of the rest
 * probes sharing: copies, self-appends and moves must leave the other strings involved intact or
 * usable.
 */
#include "utils/String16.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "utils/String8.h"

using quorvex::NO_ERROR;
using quorvex::String16;
using quorvex::String8;

namespace {

// Copies by pointer and size instead of stopping at a NUL, so a wrong size() shows up as a text
// mismatch.
std::u16string text(const String16& s) { return std::u16string(s.string(), s.size()); }

// Sends each input through the pointer-and-length constructor and through String8, which must
// agree. A stray continuation byte such as 0x80 is expected to become the code unit of the same
// value, while a truncated sequence empties the whole result, even after good text.
TEST(String16Test, FromUtf8) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"h\xC3\xA9llo", u"h\u00E9llo"},
      {"\x80", u"\u0080"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      // A lead byte whose sequence runs past the end: the empty string.
      {"\xC3", u""},
      {"good\xE2\x82", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(String16(c.in.data(), c.in.size())), c.out) << c.in;
    EXPECT_EQ(text(String16(String8(c.in.data(), c.in.size()))), c.out) << c.in;
  }
  // The casts pick the overload, since a bare nullptr would fit both pointer types.
  EXPECT_TRUE(String16(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_TRUE(String16(static_cast<const char16_t*>(nullptr)).isEmpty());
  EXPECT_EQ(String16("abc").size(), 3u);
}

// The arguments are length first, then start. A length past the end is cut to what is left, so
// {100, 2} on "hello" gives "llo", and a start past the end gives an empty string. SIZE_MAX with
// start 1 catches a begin + len sum that wraps.
TEST(String16Test, RangesAndRemove) {
  const String16 hello(u"hello");
  struct Case {
    size_t len, begin;
    std::u16string out;
  } cases[] = {
      {3, 1, u"ell"},   {100, 2, u"llo"},       {0, 1, u""}, {5, 5, u""}, {1, 9, u""},
      {5, 0, u"hello"}, {SIZE_MAX, 1, u"ello"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(String16(hello, c.len, c.begin)), c.out) << c.len << "," << c.begin;
    String16 s(hello);
    EXPECT_EQ(s.setTo(hello, c.len, c.begin), NO_ERROR);
    EXPECT_EQ(text(s), c.out) << c.len << "," << c.begin;
    // Here remove() keeps the given range and drops the rest: remove(3, 1) turns "hello" into
    // "ell".
    String16 r(u"hello");
    EXPECT_EQ(r.remove(c.len, c.begin), NO_ERROR);
    EXPECT_EQ(text(r), c.out) << c.len << "," << c.begin;
  }
  // The whole range is a plain share.
  EXPECT_EQ(String16(hello, 5, 0).sharedBuffer(), hello.sharedBuffer());
  EXPECT_EQ(text(hello), u"hello");
}

TEST(String16Test, Searching) {
  const String16 s(u"a.b.c");
  EXPECT_EQ(s.findFirst(u'.'), 1);
  EXPECT_EQ(s.findLast(u'.'), 3);
  EXPECT_EQ(s.findFirst(u'x'), -1);
  EXPECT_EQ(String16().findLast(u'x'), -1);
  EXPECT_TRUE(s.startsWith(String16(u"a.b")));
  EXPECT_TRUE(s.startsWith(String16()));
  EXPECT_FALSE(s.startsWith(String16(u"a.b.c.d")));
  EXPECT_FALSE(s.startsWith(String16(u"b")));
  EXPECT_TRUE(s.startsWith(u"a."));
  EXPECT_TRUE(s.contains(u"b.c"));
  EXPECT_FALSE(s.contains(u"c.d"));
}

TEST(String16Test, Modification) {
  String16 s(u"ab");
  const String16 copy(s);
  // The argument is the string being grown, and the next append passes a pointer into its own
  // text: "ba" taken from "abab" gives "ababba".
  EXPECT_EQ(s.append(s), NO_ERROR);
  EXPECT_EQ(text(s), u"abab");
  EXPECT_EQ(s.append(s.string() + 1, 2), NO_ERROR);
  EXPECT_EQ(text(s), u"ababba");
  EXPECT_EQ(s.insert(1, u"XY"), NO_ERROR);
  EXPECT_EQ(text(s), u"aXYbabba");
  // A position beyond the end is expected to append.
  EXPECT_EQ(s.insert(99, u"!"), NO_ERROR);
  EXPECT_EQ(text(s), u"aXYbabba!");
  EXPECT_EQ(s.makeLower(), NO_ERROR);
  EXPECT_EQ(text(s), u"axybabba!");
  EXPECT_EQ(s.replaceAll(u'b', u'B'), NO_ERROR);
  EXPECT_EQ(text(s), u"axyBaBBa!");
  // The copy was taken before the first edit, so it shows that none of the edits reached a shared
  // buffer.
  EXPECT_EQ(text(copy), u"ab");
  EXPECT_EQ(text(copy + String16(u"c")), u"abc");
}

// Order follows the numeric code units, not a dictionary: 'B' (0x42) sorts before 'a' (0x61), and
// a prefix sorts before the longer string.
TEST(String16Test, OrdersByCodeUnit) {
  EXPECT_LT(String16(u"ab"), String16(u"abc"));
  EXPECT_LT(String16(u"B"), String16(u"a"));
  EXPECT_GT(String16(u"\uFFFF"), String16(u"z"));
  EXPECT_EQ(String16(u"x"), String16("x"));
  EXPECT_TRUE(String16(u"x") == u"x");
}

}  // namespace

TEST(String16Test, MoveAssignmentKeepsBothUsable) {
  String16 target(u"old text");
  String16 source(u"new");
  target = std::move(source);
  EXPECT_EQ(String16(u"new"), target);
  // The moved-from string must accept a new value, whatever it held after the move.
  source = String16(u"again");
  EXPECT_EQ(String16(u"again"), source);
  // Shifting a sorted container moves every later element by one.
  std::vector<String16> items = {String16(u"a"), String16(u"c"), String16(u"d")};
  items.insert(items.begin() + 1, String16(u"b"));
  EXPECT_EQ(String16(u"b"), items[1]);
  EXPECT_EQ(String16(u"d"), items[3]);
}
