/*
 * Exercises String8 against expected text, sizes and buffer identities. Path handling, searching
 * and removal run from tables of small cases, while formatting, buffer locking and conversion use
 * hand-picked inputs. A recurring theme is shared storage: tests keep a second string on the same
 * buffer, change the first, and check that the second still reads as before. Comparing
 * sharedBuffer() pointers shows when strings really share, and the last test does the copying from
 * several threads at once.
 */
#include "utils/String8.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "utils/SharedBuffer.h"
#include "utils/String16.h"

using quorvex::NO_ERROR;
using quorvex::String16;
using quorvex::String8;

namespace {

// Each path is split four ways. The rows pin down the corner cases: a trailing separator leaves an
// empty leaf, a dot in a directory name is no extension, and only the last dot of "icon.9.png"
// counts.
TEST(String8Test, PathParts) {
  struct Case {
    const char* path;
    const char* leaf;
    const char* dir;
    const char* ext;
    const char* base;
  } cases[] = {
      {"res", "res", "", "", "res"},
      {"a/b/", "", "a/b", "", "a/b/"},
      {"dir.v2/file", "file", "dir.v2", "", "dir.v2/file"},
      {"icon.9.png", "icon.9.png", "", ".png", "icon.9"},
      {"res/drawable-hdpi/icon.png", "icon.png", "res/drawable-hdpi", ".png",
       "res/drawable-hdpi/icon"},
      {"/abs", "abs", "", "", "/abs"},
      {"a/.hidden", ".hidden", "a", ".hidden", "a/"},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    String8 p(c.path);
    EXPECT_EQ(p.getPathLeaf(), c.leaf) << c.path;
    EXPECT_EQ(p.getPathDir(), c.dir) << c.path;
    EXPECT_EQ(p.getPathExtension(), c.ext) << c.path;
    EXPECT_EQ(p.getBasePath(), c.base) << c.path;
  }
}

TEST(String8Test, WalkPath) {
  struct Case {
    const char* path;
    const char* first;
    const char* remains;
  } cases[] = {
      {"/res/values/x.xml", "res", "values/x.xml"},
      {"res/values/x.xml", "res", "values/x.xml"},
      {"x.xml", "x.xml", ""},
      {"/x.xml", "x.xml", ""},
      {"a/", "a", ""},
      {"//a", "", "a"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // Starts with junk so that a walk which leaves the output untouched fails, including the rows
    // where the remainder must be empty.
    String8 remains("junk");
    EXPECT_EQ(String8(c.path).walkPath(&remains), c.first) << c.path;
    EXPECT_EQ(remains, c.remains) << c.path;
    EXPECT_EQ(String8(c.path).walkPath(), c.first) << c.path;
  }
}

TEST(String8Test, AppendPath) {
  struct Case {
    const char* path;
    const char* name;
    const char* result;
  } cases[] = {
      {"a/", "b", "a/b"},
      {"a", "b", "a/b"},
      {"", "b", "b"},
      {"", "b/", "b"},
      {"a", "b/", "a/b/"},
      {"a/b", "", "a/b"},
      {"anything", "/abs/", "/abs"},
      {"", "/abs", "/abs"},
      {"a", "/", ""},
  };
  for (const Case& c : cases) {
    String8 p(c.path);
    EXPECT_EQ(p.appendPath(c.name), c.result) << c.path << " + " << c.name;
    // The copying form must agree with the one that changes the string in place.
    EXPECT_EQ(String8(c.path).appendPathCopy(c.name), c.result) << c.path << " + " << c.name;
  }
  String8 self("dir");
  // The appended name is the string's own text, so it must be read before the buffer is replaced.
  self.appendPath(self);
  EXPECT_EQ(self, "dir/dir");
  EXPECT_EQ(String8("a/b").convertToResPath(), "a/b");
}

// Mixes argument widths so that a wrongly read list would disturb the later fields. "%5.2f" pads
// 3.14 to five places and "%-4s" pads "z" on the right; 1LL << 40 does not fit in 32 bits.
TEST(String8Test, Format) {
  EXPECT_EQ(String8::format("%s-%d-%zu-%lld-%x-%5.2f|%-4s|", "a", -3, size_t{7}, 1LL << 40, 255u,
                            3.14159, "z"),
            "a--3-7-1099511627776-ff- 3.14|z   |");
  String8 s("n=");
  EXPECT_EQ(s.appendFormat("%d", 42), NO_ERROR);
  // Formatting to nothing succeeds and leaves the text alone.
  EXPECT_EQ(s.appendFormat("%s", ""), NO_ERROR);
  EXPECT_EQ(s, "n=42");
  // Arguments may be the string's own text, which growing it moves.
  String8 own("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(own.appendFormat("-%s-%s", own.string(), own.string()), NO_ERROR);
  EXPECT_EQ(own,
            "abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqrstuvwxyz-abcdefghijklmnopqrstuvwxyz");
  // Longer than any fixed scratch buffer.
  std::string big(5000, 'q');
  String8 b = String8::format("<%s>", big.c_str());
  // 5000 characters plus the two angle brackets.
  EXPECT_EQ(b.length(), 5002u);
  EXPECT_EQ(std::string(b.string()), "<" + big + ">");
}

TEST(String8Test, LockAndUnlockBuffer) {
  String8 s("old text");
  // Holds a second reference to the buffer, so lockBuffer must detach `s` before it is written to.
  String8 shared(s);
  char* buf = s.lockBuffer(20);
  ASSERT_NE(buf, nullptr);
  strcpy(buf, "hi");
  // Without an argument the length comes from the NUL that strcpy wrote, which shrinks the 20
  // locked characters to 2.
  s.unlockBuffer();
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(s.length(), 2u);
  EXPECT_EQ(shared, "old text");

  buf = s.lockBuffer(5);
  memcpy(buf, "hello", 5);
  // Five bytes were written but only the first three are kept; the explicit size decides, not a
  // NUL.
  EXPECT_EQ(s.unlockBuffer(3), NO_ERROR);
  EXPECT_EQ(s, "hel");
  EXPECT_EQ(s.size(), 3u);
}

// The returned index counts from the beginning of the text, not from `start`: "o" searched from 5
// is found at 7. A start at the end is valid and matches only the empty pattern, while one past it
// gives -1.
TEST(String8Test, Find) {
  String8 s("hello world");
  struct Case {
    const char* what;
    size_t start;
    ssize_t index;
  } cases[] = {
      {"o", 0, 4},   {"o", 5, 7},   {"hello", 0, 0},  {"world", 6, 6}, {"d", 10, 10}, {"x", 0, -1},
      {"o", 11, -1}, {"o", 99, -1}, {"hello", 1, -1}, {"", 0, 0},      {"", 11, 11},  {"", 12, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.find(c.what, c.start), c.index) << c.what << " from " << c.start;
  }
  EXPECT_TRUE(s.contains("lo w"));
}

// "aaa" less "aa" leaves "a", because matches do not overlap. An empty pattern reports false
// instead of matching everywhere.
TEST(String8Test, RemoveAll) {
  struct Case {
    const char* text;
    const char* pattern;
    bool found;
    const char* result;
  } cases[] = {
      {"abcabc", "b", true, "acac"}, {"aaa", "aa", true, "a"},   {"xxyxx", "xx", true, "y"},
      {"abc", "abc", true, ""},      {"abc", "d", false, "abc"}, {"abc", "", false, "abc"},
  };
  for (const Case& c : cases) {
    String8 s(c.text);
    EXPECT_EQ(s.removeAll(c.pattern), c.found) << c.text << " - " << c.pattern;
    EXPECT_EQ(s, c.result) << c.text << " - " << c.pattern;
  }
}

TEST(String8Test, ToLowerChangesOnlyAsciiLetters) {
  // The literal is split because a hex escape takes in all hex digits that follow, and 'B' and 'c'
  // are such digits. The two bytes are one non-ASCII letter in UTF-8 and must come through
  // unchanged.
  String8 s("\xC3\x84" "Bc-Z9");
  String8 copy(s);
  s.toLower();
  EXPECT_EQ(s,
            "\xC3\x84"
            "bc-z9");
  EXPECT_EQ(copy,
            "\xC3\x84"
            "Bc-Z9");
}

TEST(String8Test, OrdersByUnsignedBytes) {
  EXPECT_LT(String8("a"), String8("ab"));
  EXPECT_LT(String8("B"), String8("a"));
  // 0xC3 would be negative as a signed char and sort before 'z'; this holds only when bytes
  // compare as unsigned.
  EXPECT_GT(String8("\xC3"), String8("z"));
  EXPECT_EQ(String8("abc").compare(String8("abc")), 0);
  EXPECT_TRUE(String8("x") == "x");
  EXPECT_TRUE(String8("x") != "y");
}

TEST(String8Test, Construction) {
  EXPECT_TRUE(String8(static_cast<const char*>(nullptr)).isEmpty());
  EXPECT_TRUE(String8(static_cast<const char16_t*>(nullptr)).isEmpty());
  // With an explicit length the inner NUL is part of the text.
  EXPECT_EQ(String8("a\0b", 3).length(), 3u);
  EXPECT_EQ(String8("abcdef", 2), "ab");
  // 0xD800 is half of a surrogate pair with no partner; the conversion is expected to drop it and
  // keep its neighbours.
  const char16_t lone[] = {'o', 0xD800, 'k', 0};
  EXPECT_EQ(String8(lone), "ok");
  EXPECT_EQ(String8(String16(u"\u20AC1")),
            "\xE2\x82\xAC"
            "1");
  // Two UTF-16 units, a surrogate pair, become one four-byte UTF-8 sequence.
  EXPECT_EQ(String8(u"\U0001F600", 2), "\xF0\x9F\x98\x80");
  const char32_t wide[] = {U'x', 0x1F600};
  EXPECT_EQ(String8(wide, 2), "x\xF0\x9F\x98\x80");
  // Every empty string shares one buffer.
  EXPECT_EQ(String8().sharedBuffer(), String8("").sharedBuffer());
}

TEST(String8Test, CopiesShareUntilChanged) {
  String8 a("shared");
  String8 b(a);
  EXPECT_EQ(a.sharedBuffer(), b.sharedBuffer());
  // The append must give `b` its own buffer and leave `a` on the old one.
  b.append("!");
  EXPECT_NE(a.sharedBuffer(), b.sharedBuffer());
  EXPECT_EQ(a, "shared");
  EXPECT_EQ(b, "shared!");

  // Appending to an empty string takes over the other's buffer.
  String8 empty;
  empty.append(a);
  EXPECT_EQ(empty.sharedBuffer(), a.sharedBuffer());

  String8 moved(std::move(b));
  EXPECT_EQ(moved, "shared!");
  // Reading `b` after the move is intended: the move constructor leaves it holding the empty
  // string.
  EXPECT_TRUE(b.isEmpty());

  // A moved-from string stays usable; each buffer is released exactly once
  // (the sanitizer build checks for leaks and double frees).
  String8 target("old text");
  // Move assignment swaps the two, so `moved` now holds "old text" until the next assignment
  // releases it.
  target = std::move(moved);
  EXPECT_EQ(target, "shared!");
  moved = "again";
  EXPECT_EQ(moved, "again");
}

TEST(String8Test, AppendFromItself) {
  String8 s("ab");
  s.append(s);
  EXPECT_EQ(s, "abab");
  s.append(s.string() + 1, 2);
  EXPECT_EQ(s, "ababba");
  // The source lies inside the buffer being replaced: "ababba" from offset 2 is "abba".
  s.setTo(s.string() + 2);
  EXPECT_EQ(s, "abba");
  EXPECT_EQ(s + "!" + String8("?"), "abba!?");
  // A null pointer and a zero length both append nothing.
  s.append(static_cast<const char*>(nullptr));
  s.append("xyz", 0);
  EXPECT_EQ(s, "abba");
}

// Eight threads copy and drop references to one buffer at the same time. Every sixteenth round
// also appends to a copy, which must detach it and leave `shared` unchanged.
TEST(String8Test, CopiesAcrossThreads) {
  const String8 shared("a string shared by every thread");
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, and the slots are read after the joins, so no lock is
  // needed.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&shared, &good, t] {
      for (int i = 0; i < 20000; ++i) {
        String8 copy(shared);
        String8 other = copy;
        if (i % 16 == 0) other.append("+");
        if (copy == shared) ++good[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int g : good) EXPECT_EQ(g, 20000);
  // Once the threads are done, any reference gained or lost in the counting would show here.
  EXPECT_TRUE(shared.sharedBuffer()->onlyOwner());
}

}  // namespace
